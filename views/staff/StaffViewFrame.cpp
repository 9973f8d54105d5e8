/*
 * Puts a staff view into a child window with a time ruler, two scroll bars and two tool bars, and
 * answers for that view towards the rest of the program. Tool bar buttons run their commands
 * through the view and then ask its update handlers what to show, while the fader, the resolution
 * box and the duration field each have a path of their own. Values travel back to the controls
 * through the Set and Show methods. The view must exist before CreateToolBars, because the
 * controls take their first values from it. Title, tracks and saved state are read from the view
 * as well.
 */
#include "views/staff/StaffViewFrame.h"

#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandIds.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/UiStrings.h"
#include "ui/ValueControl.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "resources/CommandTable.h"
#include "views/base/CmdUI.h"
#include "views/staff/DurationEdit.h"
#include "views/staff/ResolutionComboBox.h"
#include "views/staff/StaffTimeRuler.h"
#include "views/staff/StaffView.h"
#include "views/staff/StaffViewFactory.h"
#include "ui/SplitterWnd.h"
#include "views/timeline/TimelineFrame.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QResizeEvent>
#include <QScrollBar>
#include <QAction>
#include <QToolBar>

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kFaderLength = 100;
constexpr int kFaderThickness = 18;

QLabel* MakeField(QWidget* parent, int id, int width, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(CInterfaceFont::Normal());
    // The width is fixed so that a changing text does not push the neighbouring controls about.
    label->setFixedWidth(width);
    ::SetDlgCtrlID(label, id);
    return label;
}

} // namespace

CStaffViewFrame::CStaffViewFrame(CTunemillDoc* doc, CStaffView* view) : CChildFrame(doc, nullptr), m_view(view)
{
    // A caller may pass null, and the frame then makes the view itself; from here on m_view is
    // never null.
    if (!m_view)
        m_view = new CStaffView(doc);
    m_view->SetFrame(this);
    m_main = new QMainWindow;
    // A QMainWindow is a top-level window by default. As a plain widget it can sit inside the
    // child window and still offer its tool bar areas.
    m_main->setWindowFlags(Qt::Widget);
    auto* central = new QWidget(m_main);
    auto* grid = new QGridLayout(central);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The staff time ruler above the view and its scroll bar.
    m_ruler = new CStaffTimeRulerWnd;
    m_ruler->SetView(m_view);
    grid->addWidget(m_ruler, 0, 0, 1, 2);
    grid->addWidget(m_view, 1, 0);
    auto* vbar = new QScrollBar(Qt::Vertical, central);
    auto* hbar = new QScrollBar(Qt::Horizontal, central);
    hbar->setSingleStep(1);
    hbar->setPageStep(1);
    vbar->setSingleStep(1);
    vbar->setPageStep(1);
    grid->addWidget(vbar, 1, 1);
    grid->addWidget(hbar, 2, 0);
    // Only the view's cell stretches, so the ruler and both scroll bars keep their natural
    // thickness when the window grows.
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    m_main->setCentralWidget(central);
    CreateToolBars();
    setWidget(m_main);
    m_view->installEventFilter(this);

    // The view decides how far it really scrolls, so after each move the slider is set from the
    // view's own position and not from the one requested.
    ConnectTimelineScrollBar(hbar, [this, hbar](int code, int pos) {
        m_view->ScrollHorizontally(code, pos);
        hbar->setSliderPosition(m_view->LeftMeasure());
    });
    ConnectTimelineScrollBar(vbar, [this, vbar](int code, int pos) {
        m_view->ScrollVertically(code, pos);
        vbar->setSliderPosition(m_view->GetFirstVisibleStaff());
    });
    m_view->SetScrollBars(hbar, vbar);
    m_view->setFocus();
}

CStaffViewFrame::~CStaffViewFrame()
{
    // This has to run in this destructor: once a base destructor is running, virtual calls no
    // longer reach this class's overrides, and its members are gone.
    SaveStateToRegistry();
}

void CStaffViewFrame::CreateToolBars()
{
    const QFontMetrics metrics(CInterfaceFont::Normal());
    // A sample text sets the width, so the snap and duration fields fit their values in whatever
    // font the interface uses.
    const int textWidth = metrics.horizontalAdvance(QStringLiteral("0:000"));
    const int avg = std::max(1, metrics.averageCharWidth());

    m_bar1 = new QToolBar(m_main);
    m_bar1->setObjectName(QStringLiteral("staffBar"));
    m_bar1->setMovable(false);
    m_bar1->setFloatable(false);
    m_bar1->setFocusPolicy(Qt::NoFocus);
    // The range of 7 to 128 points matches the limits of the zoom commands and of LoadState;
    // change them together.
    m_zoom = new CZoomFader(7.0f, 128.0f, 7.0f, 128.0f, static_cast<float>(m_view->GetDisplayPointSize()), 26.0f, 0, 1,
                            QStringLiteral("Zoom"), QString(), 1, RGB(0, 0, 0), RGB(0, 96, 192), 0, kFaderThickness,
                            kFaderLength, 0, 0, 1, 0, 4, 0, m_bar1);
    m_zoom->Create(m_bar1, CRect(0, 0, kFaderLength, kFaderThickness), ID_STAFF_ZOOM);
    m_zoom->setFixedSize(kFaderLength, kFaderThickness);
    m_zoom->SetMarkingCount(2);
    m_zoom->SetMarking(0, QStringLiteral("Out"), 7.0f, 0);
    m_zoom->SetMarking(1, QStringLiteral("In"), 128.0f, 0);
    AddButton(m_bar1, ID_STAFF_ZOOM_OUT);
    m_bar1->addWidget(m_zoom);
    AddButton(m_bar1, ID_STAFF_ZOOM_IN);
    m_bar1->addSeparator();
    AddButton(m_bar1, ID_SNAP_TO_GRID);
    m_snap = MakeField(m_bar1, ID_SNAP_FIELD, textWidth + avg, QStringLiteral("0:000"));
    m_snap->setToolTip(QStringLiteral("Snap"));
    m_bar1->addWidget(m_snap);
    m_bar1->addSeparator();
    m_resolution = new CResolutionComboBox(m_bar1);
    ::SetDlgCtrlID(m_resolution, ID_RESOLUTION);
    m_resolution->setFixedWidth(std::max(6 * avg, 40) + 24);
    if (CStaffDoc* settings = m_view->GetStaffDoc())
        m_resolution->ShowIndex(settings->resolution);
    // The activated signal comes only from a choice by the user, so ShowIndex can move the box
    // without running OnResolutionSelected again.
    QObject::connect(m_resolution, &QComboBox::activated, m_resolution, [this](int index) {
        OnResolutionSelected(index);
        m_view->setFocus();
    });
    m_bar1->addWidget(m_resolution);
    m_bar1->addSeparator();
    AddButton(m_bar1, ID_STAFF_FILL_DURATIONS);
    AddButton(m_bar1, ID_STAFF_TRIM_DURATIONS);
    AddButton(m_bar1, ID_AUDIO_PICK_TRACKS);
    m_main->addToolBar(Qt::TopToolBarArea, m_bar1);

    m_bar2 = new QToolBar(m_main);
    m_bar2->setObjectName(QStringLiteral("paletteBar"));
    m_bar2->setMovable(false);
    m_bar2->setFloatable(false);
    m_bar2->setFocusPolicy(Qt::NoFocus);
    // The palette: note values, dot and triplet, the duration field, the symbols, the read-out.
    for (const int id : {ID_STAFF_WHOLE_NOTE, ID_STAFF_HALF_NOTE, ID_STAFF_QUARTER_NOTE, ID_STAFF_EIGHTH_NOTE,
                         ID_STAFF_SIXTEENTH_NOTE, ID_STAFF_THIRTY_SECOND_NOTE})
        AddButton(m_bar2, id);
    m_bar2->addSeparator();
    AddButton(m_bar2, ID_STAFF_DOTTED);
    AddButton(m_bar2, ID_STAFF_TRIPLET);
    m_bar2->addSeparator();
    // The field holds 16 bits. Without the clamp a duration of 70000 ticks would wrap to 4464.
    m_duration.m_value = static_cast<uint16_t>(std::clamp(m_view->insertDuration, 0, 65535));
    // The edit gets the address of m_duration, which the class declares before m_durationEdit so
    // that it is destroyed after it. Keep that order.
    m_durationEdit = std::make_unique<CDurationEdit>(&m_duration, [this](bool commit) { OnDurationLeft(commit); });
    QLineEdit* edit = m_durationEdit->Create(m_bar2, CRect(0, 0, textWidth + avg + 2, metrics.height() * 5 / 4), ID_DURATION);
    if (edit) {
        edit->setAlignment(Qt::AlignCenter);
        // The keys stay the view's until the field is clicked.
        edit->setFocusPolicy(Qt::ClickFocus);
        edit->setFixedWidth(textWidth + avg + 2 + 8);
        m_bar2->addWidget(edit);
    }
    m_bar2->addSeparator();
    for (const int id : {ID_STAFF_LYRIC, ID_STAFF_CHORD, ID_STAFF_EXPRESSION, ID_STAFF_HAIRPIN, ID_STAFF_PEDAL})
        AddButton(m_bar2, id);
    m_bar2->addSeparator();
    m_noteInfo = MakeField(m_bar2, ID_NOTE_INFO, metrics.horizontalAdvance(QStringLiteral("18:888 G#8 (88)")) + avg,
                           QString());
    m_bar2->addWidget(m_noteInfo);
    m_main->addToolBar(Qt::TopToolBarArea, m_bar2);
    SetDurationValue(m_view->insertDuration);
    UpdatePaletteButtons();
}

void CStaffViewFrame::AddButton(QToolBar* bar, int id)
{
    QAction* action = bar->addAction(ButtonFace(id), QString());
    // Zoom Out, Zoom In and Pick Tracks are plain actions with no state to show, so they never
    // look pressed.
    action->setCheckable(id != ID_STAFF_ZOOM_OUT && id != ID_STAFF_ZOOM_IN && id != ID_AUDIO_PICK_TRACKS);
    SetCommandTips(action, id, true);
    // The button's own checking is the update handler's: a click only runs the command.
    QObject::connect(action, &QAction::triggered, bar, [this, id] {
        m_view->RunIfEnabled(id);
        // Qt has already flipped a checkable action by the time triggered arrives. The refresh
        // therefore runs even if the command was disabled: clicking the note value that is already
        // chosen would otherwise leave its button unpressed. Since setChecked does not emit
        // triggered, this cannot loop.
        UpdatePaletteButtons();
        m_view->setFocus();
    });
    m_buttons.emplace_back(id, action);
}

// Returns null for an id that has no button on either bar.
QAction* CStaffViewFrame::GetButton(int id) const
{
    for (const auto& [command, action] : m_buttons)
        if (command == id)
            return action;
    return nullptr;
}

// Passing a CCmdUI makes the view's handlers report a command's state instead of running it. A
// command that nobody answers for leaves its button as it was.
void CStaffViewFrame::UpdatePaletteButtons()
{
    for (const auto& [id, action] : m_buttons) {
        CCmdUI ui(id);
        if (!m_view->OnCmdMsg(id, &ui))
            continue;
        action->setEnabled(ui.IsEnabled());
        action->setChecked(ui.GetCheck() != 0);
    }
}

QLineEdit* CStaffViewFrame::GetDurationField() const
{
    return m_durationEdit ? m_durationEdit->GetEdit() : nullptr;
}

bool CStaffViewFrame::IsPaletteWrapped() const
{
    return m_wrapped;
}

void CStaffViewFrame::WrapPaletteBar()
{
    if (!m_bar1 || !m_bar2)
        return;
    // The palette bar goes below the first one when both do not fit side by side.
    const int need = m_bar1->sizeHint().width() + m_bar2->sizeHint().width() + 1;
    // With hints of 500 and 400 the bars need 901 pixels, so a width of 900 wraps and 901 does
    // not.
    const bool wrap = m_main->width() < need;
    // Resize events arrive in streams; the tool bar break is touched only when the answer changes,
    // which also keeps a break from being inserted twice.
    if (wrap == m_wrapped)
        return;
    m_wrapped = wrap;
    if (wrap)
        m_main->insertToolBarBreak(m_bar2);
    else
        m_main->removeToolBarBreak(m_bar2);
}

void CStaffViewFrame::resizeEvent(QResizeEvent* e)
{
    CChildFrame::resizeEvent(e);
    WrapPaletteBar();
}

void CStaffViewFrame::focusInEvent(QFocusEvent* e)
{
    CChildFrame::focusInEvent(e);
    // The frame has no use for the keyboard itself, so focus goes on to the view, where the
    // palette keys are handled.
    m_view->setFocus();
}

void CStaffViewFrame::SetSnapText(const QString& text)
{
    if (m_snap && m_snap->text() != text)
        m_snap->setText(text);
}

void CStaffViewFrame::SetNoteInfoText(const QString& text)
{
    if (m_noteInfo && m_noteInfo->text() != text)
        m_noteInfo->setText(text);
}

void CStaffViewFrame::SetDurationValue(int ticks)
{
    m_duration.m_value = static_cast<uint16_t>(std::clamp(ticks, 0, 65535));
    QLineEdit* edit = GetDurationField();
    // While the user is typing, only m_duration follows the new value; rewriting the text would
    // destroy the entry. OnDurationLeft brings the field up to date afterwards.
    if (!edit || edit->hasFocus())
        return;
    std::string text;
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    m_duration.Format(text, song);
    edit->setText(QString::fromStdString(text));
}

void CStaffViewFrame::OnDurationLeft(bool commit)
{
    QLineEdit* edit = GetDurationField();
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    if (commit && edit) {
        // Parsing goes into a copy, so a text that cannot be read leaves both m_duration and the
        // view's duration alone.
        CPropDur copy(m_duration.m_value);
        if (copy.Parse(edit->text().toUtf8().constData(), song)) {
            m_duration.m_value = copy.m_value;
            m_view->insertDuration = copy.m_value;
        }
    }
    if (edit) {
        std::string text;
        // The text is rebuilt from the view's duration in every case. An accepted entry appears in
        // its standard form, and a cancelled or unreadable one is replaced by the value still in
        // force.
        CPropDur(static_cast<uint16_t>(std::clamp(m_view->insertDuration, 0, 65535))).Format(text, song);
        edit->setText(QString::fromStdString(text));
    }
    m_view->setFocus();
}

void CStaffViewFrame::SetZoomPosition(int pointSize)
{
    // The comparison is in whole points, cut off the same way as in OnCommand. A fader dragged to
    // 26.7 already stands for 26 and is not pulled back under the mouse.
    if (m_zoom && static_cast<int>(m_zoom->GetPos()) != pointSize)
        m_zoom->SetPos(static_cast<float>(pointSize), 0);
}

void CStaffViewFrame::ShowResolution(int index)
{
    if (m_resolution)
        m_resolution->ShowIndex(index);
}

void CStaffViewFrame::OnResolutionSelected(int index)
{
    CStaffDoc* settings = m_view->GetStaffDoc();
    // Choosing the current entry again neither saves nor notifies. The new value is stored before
    // the message goes out, so a view that handles it finds the setting already changed.
    if (!settings || index < 0 || index > 3 || index == settings->resolution)
        return;
    settings->SetResolution(index);
    settings->SaveSettings();
    PostToStaffViews(nullptr, CStaffView::MsgResolution, 0, 0);
}

void CStaffViewFrame::RecalcLayout()
{
    // Activating the layout places the bars and the view at once instead of waiting for the event
    // loop.
    if (m_main && m_main->layout())
        m_main->layout()->activate();
}

void CStaffViewFrame::UpdateRuler()
{
    if (m_ruler)
        m_ruler->update();
}

bool CStaffViewFrame::OnCommand(int id, int code, QWidget*)
{
    if (id == ID_STAFF_ZOOM && code == ZFN_CHANGED && m_zoom) {
        // The fader moves in fractions, but the view takes whole points, so the fraction is
        // dropped.
        m_view->SetDisplayPointSize(static_cast<int>(m_zoom->GetPos()));
        return true;
    }
    return false;
}

// --- the view base ---------------------------------------------------------------------------

CAppViewFactory* CStaffViewFrame::GetFactory()
{
    return GetStaffViewFactory();
}

CView* CStaffViewFrame::GetView()
{
    return m_view;
}

void CStaffViewFrame::GetFrameTitle(std::string& title)
{
    BeginTimelineFrameTitle(GetDocument(), title);
    title += LoadUiString(kStrStaff).toStdString();
    title += " - ";
    const auto& picked = m_view->GetPickedTracks();
    // Track keys count from zero and the title from one, so key 0 reads as track 1. Any other
    // number of picked tracks, none included, takes the general text.
    if (picked.size() == 1) {
        CTrack* track = picked.begin()->second;
        char text[400];
        const QString format = LoadUiString(kStrTrackTitle);
        // The resource text must hold a number and then a string, in that order, like the fallback
        // used when it is empty. A title too long for the buffer is cut off.
        std::snprintf(text, sizeof text, format.isEmpty() ? "Track %d %s" : format.toUtf8().constData(),
                      picked.begin()->first + 1, track ? track->GetName() : "");
        title += text;
    } else {
        title += LoadUiString(kStrMultipleTracks).toStdString();
    }
}

bool CStaffViewFrame::GetTracks(int flag, std::set<CTrack*>& tracks)
{
    return m_view->GetTracks(flag != 0, tracks);
}

bool CStaffViewFrame::SaveState(CFile& file)
{
    return m_view->SaveState(file);
}

bool CStaffViewFrame::LoadState(CFile& file, const GUID& guid, uint32_t size, bool placementOnly)
{
    // The GUID tells which record layout follows, and the last argument passes that on. An unknown
    // GUID is refused before anything is read from the file.
    if (guid == CStaffViewFactory::kGuid)
        return m_view->LoadState(file, size, placementOnly, false);
    if (guid == CStaffViewFactory::kOldGuid)
        return m_view->LoadState(file, size, placementOnly, true);
    return false;
}
