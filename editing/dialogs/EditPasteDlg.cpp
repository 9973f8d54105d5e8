/*
 * Runs the Paste dialog, whose advanced part can be folded away, and greys the choices that make
 * no sense for the clipboard or for the other settings. The constructor creates both parts and
 * binds them to the caller's options; Layout then shows or hides the advanced controls, moves the
 * buttons and resizes the window. Three update methods handle enabling, and OnCommand calls the
 * one that a click affects. UpdateExistingEnabling ends in UpdateIntervalEnabling, since the
 * interval also depends on the blend choice. The options are held by reference and must outlive
 * the dialog.
 */
#include "editing/dialogs/EditPasteDlg.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <utility>

#include "editing/PasteOptions.h"
#include "platform/ui/Wnd.h"

namespace {

// The controls of the advanced part, hidden while it is closed.
const int kAdvancedIds[] = {1029, 1014, 1011, 1023, 1024, 1025, 1015, 1016, 1017,
                            1012, 1028, 1026, 1027, 1007, 1008, 1009, 1010, 1304};

} // namespace

CEditPasteDlg::CEditPasteDlg(CPasteOptions& options, const SClipboardKinds& kinds, CSeq* song, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_options(options), m_kinds(kinds), m_song(song)
{
    setWindowTitle(tr("Paste"));
    // The basic part.
    AddStatic(kStartLabel, tr("Starting at &Time:"), CRect(10, 12, 120, 30));
    AddEdit(kStart, CRect(124, 10, 214, 30));
    AddStatic(kTrackLabel, tr("Starting at Trac&k:"), CRect(10, 42, 120, 60));
    AddEdit(kTrack, CRect(124, 40, 214, 60));
    AddStatic(kRepetitionsLabel, tr("&Repetitions:"), CRect(10, 72, 120, 90));
    AddEdit(kRepetitions, CRect(124, 70, 214, 90));
    AddCheckBox(kOneTrack, tr("Paste to &One Track"), CRect(10, 102, 214, 122));
    AddButton(kAdvanced, tr("&Advanced >>"), CRect(10, 134, 120, 157));
    QLabel* edge = AddStatic(kBasicEdge, QString(), CRect(236, 8, 238, 230));
    edge->setFrameShape(QFrame::VLine);
    // The advanced part: interval and existing material, then what to paste and how.
    AddStatic(kIntervalLabel, tr("&Interval:"), CRect(250, 12, 320, 30));
    AddEdit(kInterval, CRect(324, 10, 414, 30));
    AddCheckBox(kAlign, tr("Align to &Measures"), CRect(250, 38, 430, 58));
    AddCheckBox(kLinkRepetitions, tr("&Link Repetitions"), CRect(250, 60, 430, 80));
    AddStatic(kExistingLabel, tr("What to do with existing material:"), CRect(250, 90, 470, 108));
    AddRadio(kBlend, tr("&Blend Old and New"), CRect(262, 110, 470, 130), true);
    AddRadio(kReplace, tr("&Replace Old with New"), CRect(262, 132, 470, 152), false);
    AddRadio(kSlide, tr("&Slide Over Old to Make Room"), CRect(262, 154, 470, 174), false);
    AddCheckBox(kSplitAudio, tr("Split A&udio Events"), CRect(250, 182, 470, 202));
    QLabel* separator = AddStatic(kSeparator, QString(), CRect(480, 8, 482, 230));
    separator->setFrameShape(QFrame::VLine);
    AddStatic(kWhatLabel, tr("What to paste:"), CRect(494, 12, 660, 30));
    AddCheckBox(kEvents, tr("E&vents/Clips"), CRect(494, 34, 660, 54));
    AddCheckBox(kTempo, tr("Tempo C&hanges"), CRect(494, 56, 660, 76));
    AddCheckBox(kMeterKey, tr("Meter/Ke&y Changes"), CRect(494, 78, 660, 98));
    AddCheckBox(kMarkers, tr("Mar&kers"), CRect(494, 100, 660, 120));
    AddRadio(kNewClips, tr("Paste as New &Clips"), CRect(494, 132, 680, 152), true);
    AddRadio(kExistingClips, tr("Paste into &Existing Clips"), CRect(494, 154, 680, 174), false);
    // The left edge of 0 is provisional: Layout moves the three buttons to the right of whatever
    // is showing.
    AddButton(IDOK, tr("OK"), CRect(0, 10, 75, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(0, 39, 75, 62));
    AddButton(ID_HELP, tr("Help"), CRect(0, 68, 75, 91));
    SetHelpContextId(kTemplateId);

    BindProperty(kMarkers, &options.markers);
    BindProperty(kTempo, &options.tempo);
    BindProperty(kAlign, &options.alignToMeasures);
    BindProperty(kRepetitions, &options.repetitions);
    BindProperty(kSplitAudio, &options.splitAudio);
    BindProperty(kOneTrack, &options.oneTrack);
    BindProperty(kLinkRepetitions, &options.linkRepetitions);
    BindProperty(kEvents, &options.events);
    BindProperty(kMeterKey, &options.meterKey);
    BindProperty(kStart, &options.start);
    BindProperty(kTrack, &options.track);
    BindProperty(kInterval, &options.interval);
    // Only the first radio button of a group is bound: kBlend for the three ways to treat existing
    // material, kNewClips for the two paste methods.
    BindProperty(kBlend, &options.existing);
    BindProperty(kNewClips, &options.method);

    // The labels' mnemonics move the focus to their edits.
    for (auto [label, edit] : {std::pair{kStartLabel, kStart}, std::pair{kTrackLabel, kTrack},
                               std::pair{kRepetitionsLabel, kRepetitions}, std::pair{kIntervalLabel, kInterval}})
        if (auto* l = dynamic_cast<QLabel*>(GetDlgItem(this, label)))
            l->setBuddy(GetDlgItem(this, edit));

    m_advanced = GetPasteAdvanced();
    // Remembers the user's own choice, because the box itself is unchecked while Blend is
    // selected.
    m_splitWanted = options.splitAudio.m_value != 0;
    // With a single track the One Track box is always grey, so its value is settled here.
    if (kinds.tracks == 1)
        options.oneTrack.m_value = 1;
}

bool CEditPasteDlg::OnInitDialog()
{
    bool ok = CGenDialog::OnInitDialog();
    // Typing a repetition count changes whether the interval matters, so the enabling follows the
    // text as it is edited.
    if (auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(this, kRepetitions)))
        connect(edit, &QLineEdit::textChanged, this, [this] { UpdateIntervalEnabling(); });
    UpdateEventsEnabling();
    UpdateExistingEnabling();
    Layout();
    if (QWidget* start = GetDlgItem(this, kStart))
        start->setFocus();
    return ok;
}

bool CEditPasteDlg::Checked(int id) const
{
    auto* button = dynamic_cast<QAbstractButton*>(GetDlgItem(this, id));
    return button && button->isChecked();
}

void CEditPasteDlg::Enable(int id, bool on)
{
    if (QWidget* w = GetDlgItem(this, id))
        w->setEnabled(on);
}

// Text that is not a whole number counts as 1, as does a missing edit: "3" gives 3 and "abc" gives
// 1. Zero and negative numbers are returned as typed.
int CEditPasteDlg::Repetitions() const
{
    auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(this, kRepetitions));
    bool ok = false;
    int n = edit ? edit->text().trimmed().toInt(&ok) : 1;
    return ok ? n : 1;
}

void CEditPasteDlg::Layout()
{
    for (int id : kAdvancedIds)
        if (QWidget* w = GetDlgItem(this, id))
            w->setVisible(m_advanced);
    if (auto* button = dynamic_cast<QPushButton*>(GetDlgItem(this, kAdvanced)))
        button->setText(m_advanced ? tr("&Advanced <<") : tr("&Advanced >>"));
    // The buttons go right of what shows: the last advanced column, or the basic part's edge.
    QWidget* edge = GetDlgItem(this, m_advanced ? kExistingClips : kBasicEdge);
    int left = edge ? edge->geometry().right() + 2 : 240;
    int bottom = 0;
    for (int id : {static_cast<int>(IDOK), static_cast<int>(IDCANCEL), static_cast<int>(ID_HELP)})
        if (QWidget* b = GetDlgItem(this, id)) {
            QRect r = b->geometry();
            r.moveLeft(left);
            b->setGeometry(r);
        }
    // isHidden() is true only for widgets hidden explicitly. isVisible() would be false for every
    // child until the dialog is on screen, and the first layout, run from OnInitDialog, would find
    // a bottom of 0.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!w->isHidden())
            bottom = std::max(bottom, w->geometry().bottom());
    // The height of a title bar serves as the margin to the right of the buttons and below the
    // lowest control.
    int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    QWidget* ok = GetDlgItem(this, IDOK);
    int right = ok ? ok->geometry().right() : left + 75;
    SetClientSize(right + caption, bottom + caption);
}

// The track and clip choices apply to events, so they need tracks on the clipboard and the Events
// box checked. One Track needs two tracks or more: with one, the track edit is enabled but that
// box stays grey.
void CEditPasteDlg::UpdateEventsEnabling()
{
    Enable(kEvents, m_kinds.tracks > 0);
    bool events = Checked(kEvents) && m_kinds.tracks > 0;
    Enable(kTrack, events);
    Enable(kNewClips, events);
    Enable(kExistingClips, events);
    Enable(kOneTrack, events && m_kinds.tracks >= 2);
}

void CEditPasteDlg::UpdateIntervalEnabling()
{
    bool blend = Checked(kBlend);
    bool repeated = Repetitions() > 1;
    // A single blended paste has no use for an interval. Replace with one repetition enables it,
    // and so does Blend with three, but only the latter enables Link Repetitions. Aligning greys
    // the interval edit, as its value is then calculated.
    bool intervalMatters = repeated || !blend;
    Enable(kIntervalLabel, intervalMatters);
    Enable(kAlign, intervalMatters);
    Enable(kInterval, intervalMatters && !Checked(kAlign));
    Enable(kLinkRepetitions, repeated);
}

void CEditPasteDlg::UpdateExistingEnabling()
{
    bool blend = Checked(kBlend);
    bool slide = Checked(kSlide);
    Enable(kSplitAudio, !blend);
    // Blend clears the box and leaving Blend restores the remembered choice: if splitting was
    // wanted, going from Replace to Blend and back gives checked, unchecked, checked.
    if (auto* split = dynamic_cast<QAbstractButton*>(GetDlgItem(this, kSplitAudio)))
        split->setChecked(m_splitWanted && !blend);
    // Sliding makes these three kinds available even if the clipboard holds none of them.
    Enable(kTempo, slide || m_kinds.tempo);
    Enable(kMeterKey, slide || m_kinds.meterKey);
    Enable(kMarkers, slide || m_kinds.markers);
    UpdateIntervalEnabling();
}

bool CEditPasteDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    // Handled entirely here, without the base class. The new state is stored at once, so it is
    // kept even if the dialog is cancelled.
    if (id == kAdvanced && code == BN_CLICKED) {
        m_advanced = !m_advanced;
        SetPasteAdvanced(m_advanced);
        Layout();
        return true;
    }
    bool handled = CGenDialog::OnCommand(id, code, ctrl);
    if (code != BN_CLICKED)
        return handled;
    switch (id) {
    case kEvents:
        UpdateEventsEnabling();
        break;
    case kSplitAudio:
        m_splitWanted = Checked(kSplitAudio);
        break;
    case kAlign: {
        auto* interval = dynamic_cast<QLineEdit*>(GetDlgItem(this, kInterval));
        auto* start = dynamic_cast<QLineEdit*>(GetDlgItem(this, kStart));
        if (interval && start) {
            // The texts are parsed into copies, which leaves the options unchanged while the new
            // interval is worked out.
            CPropTime shownStart = m_options.start, shownInterval = m_options.interval;
            shownStart.Parse(start->text().toUtf8().constData(), m_song);
            shownInterval.Parse(interval->text().toUtf8().constData(), m_song);
            // Checking the box fills in the measure span for the start and interval now shown.
            // Unchecking it, or having no song, brings back the option's unaligned interval rather
            // than the text that was in the edit.
            int32_t value = Checked(kAlign) && m_song
                                ? MeasureSpanLength(m_song, shownStart.m_value, shownInterval.m_value)
                                : m_options.unalignedInterval;
            CPropTime shown = m_options.interval;
            shown.m_value = value;
            std::string text;
            shown.Format(text, m_song);
            interval->setText(QString::fromStdString(text));
        }
        UpdateIntervalEnabling();
        break;
    }
    case kBlend:
    case kReplace:
    case kSlide:
        UpdateExistingEnabling();
        break;
    default:
        break;
    }
    return handled;
}
