/*
 * Edits how each track of a staff view is written: its clef or treble and bass split, its
 * percussion bindings, and the display options and fonts of the notation. Selecting a track runs
 * ShowTrackStaff, which loads that track's state into the controls. The clef and split handlers
 * change the layout and the track together, mark the document modified and call ShowTrackStaff
 * again, so the controls show what was really accepted. These changes apply at once and do not
 * wait for the Close button; the percussion sheet alone works against a copy that can be put back.
 */
#include "views/staff/StaffLayoutDlg.h"

#include "document/TunemillDoc.h"
#include "notation/StaffAssignment.h"
#include "notation/StaffDoc.h"
#include "notation/StaffLayout.h"
#include "platform/ui/MessageBox.h"
#include "song/PercussionBindings.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/UiStrings.h"
#include "views/staff/StaffView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <memory>

namespace {

constexpr int kClefStrings[CStaffLayoutDlg::ClefChoiceCount] = {16608, 16609, 16610, 16611, 16612, 16613, 16614, 17237};
// Runs parallel to kClefStrings and is indexed by the combo's choice, so both tables must keep the
// same order. ApplyClef handles TrebleBass before it reads this table, so that choice needs no
// clef code.
constexpr int kClefCodes[CStaffLayoutDlg::ClefChoiceCount] = {ClefTreble, ClefBass, 0, ClefAlto, ClefTenor,
                                                              ClefOctaveTreble, ClefPercussionStaff, ClefPercussionLine};
constexpr int kFontStrings[StaffFontCount] = {17262, 17263, 17264, 17265, 17266, 17267};

// The way back from a staff's clef to the combo's choice. It never gives TrebleBass, since a split
// is known by the entry's split pitch and not by a clef; a code without a case shows as Treble.
int ClefChoiceOfCode(int clef)
{
    switch (clef) {
    case ClefTenor: return CStaffLayoutDlg::Tenor;
    case ClefOctaveTreble: return CStaffLayoutDlg::OctaveTreble;
    case ClefAlto: return CStaffLayoutDlg::Alto;
    case ClefBass: return CStaffLayoutDlg::Bass;
    case ClefPercussionLine: return CStaffLayoutDlg::PercussionLine;
    case ClefPercussionStaff: return CStaffLayoutDlg::Percussion;
    default: return CStaffLayoutDlg::Treble;
    }
}

} // namespace

// Returns a reference to the one shared runner, so assigning to the result replaces the sheet for
// later calls. EditPercussion treats an empty runner as a cancelled sheet.
std::function<int(CStaffView*, CTrack*, const StaffInfo&, QWidget*)>& CStaffLayoutDlg::PercussionSheetRunner()
{
    static std::function<int(CStaffView*, CTrack*, const StaffInfo&, QWidget*)> runner = RunPercussionSheet;
    return runner;
}

std::function<bool(QFont&, QWidget*)>& CStaffLayoutDlg::FontDialogRunner()
{
    static std::function<bool(QFont&, QWidget*)> runner = [](QFont& font, QWidget* parent) {
        bool ok = false;
        // Only fonts that scale: the notation's texts are sized in staff spaces.
        const QFont chosen = QFontDialog::getFont(&ok, font, parent, QString(), QFontDialog::ScalableFonts);
        if (ok)
            font = chosen;
        return ok;
    };
    return runner;
}

CStaffLayoutDlg::CStaffLayoutDlg(CStaffView* view, QWidget* parent) : CGenDialog(kTemplateId, parent), m_view(view)
{
    setWindowTitle(QStringLiteral("Staff View Layout"));
    m_tracks = new QListWidget(this);
    m_tracks->setGeometry(10, 28, 180, 190);
    AddStatic(0, QStringLiteral("&Track:"), CRect(10, 8, 180, 26))->setBuddy(m_tracks);
    m_clef = AddCombo(kClefId, CRect(205, 28, 360, 52), false);
    AddStatic(0, QStringLiteral("&Clef:"), CRect(205, 8, 360, 26))->setBuddy(m_clef);
    m_split = AddEdit(kSplitId, CRect(250, 62, 360, 86));
    AddStatic(0, QStringLiteral("&Split:"), CRect(205, 64, 248, 84))->setBuddy(m_split);
    m_percussion = AddButton(kPercussionId, QStringLiteral("&Percussion Settings..."), CRect(205, 96, 360, 120));
    m_checks[0] = AddCheckBox(kBeamRestsId, QStringLiteral("&Beam Rests"), CRect(10, 230, 190, 250));
    m_checks[1] = AddCheckBox(kPedalId, QStringLiteral("Show Pe&dal Events"), CRect(10, 252, 190, 272));
    m_checks[2] = AddCheckBox(kChordGridsId, QStringLiteral("Show Chord &Grids"), CRect(10, 274, 190, 294));
    m_fontChoice = AddCombo(kFontChoiceId, CRect(205, 230, 360, 254), false);
    QPushButton* fontButton = AddButton(kFontButtonId, QStringLiteral("Set &Font..."), CRect(205, 262, 300, 286));
    AddButton(IDOK, QStringLiteral("Close"), CRect(375, 8, 450, 31), true);
    AddButton(ID_HELP, LoadUiString(17251), CRect(375, 37, 450, 60));
    SetClientSize(460, 306);
    // Ties the split box to m_pitch: UpdateData(false) writes the pitch into the box,
    // UpdateData(true) reads it back.
    BindProperty(kSplitId, &m_pitch);

    QObject::connect(m_tracks, &QListWidget::currentRowChanged, this, [this](int) { ShowTrackStaff(); });
    // activated comes only from the user's choice, not from setCurrentIndex, so ShowTrackStaff can
    // set the combo without applying a clef.
    QObject::connect(m_clef, &QComboBox::activated, this, [this](int choice) {
        const int entry = SelectedEntry();
        if (entry >= 0)
            ApplyClef(entry, choice);
    });
    // Waits for Return or the loss of focus, so a half-typed pitch is not applied.
    QObject::connect(m_split, &QLineEdit::editingFinished, this, [this] { ApplySplit(); });
    QObject::connect(m_percussion, &QPushButton::clicked, this, [this] { EditPercussion(); });
    QObject::connect(fontButton, &QPushButton::clicked, this, [this] { SetFont(); });
}

bool CStaffLayoutDlg::OnInitDialog()
{
    const bool answer = CGenDialog::OnInitDialog();
    const CStaffLayout* layout = m_view->GetLayout();
    // Rows are added in entry order without gaps, because SelectedEntry uses the row number as the
    // entry index.
    for (int i = 0; i < layout->GetTrackEntryCount() && i < MaxStaffTracks; ++i) {
        const int number = layout->GetTrackEntry(i).track;
        CTrack* track = TrackOfEntry(i);
        const QString name = track ? QString::fromUtf8(track->GetName()) : QString();
        m_tracks->addItem(name.isEmpty() ? QStringLiteral("Untitled -- %1").arg(number + 1) : name);
    }
    // The combo has to be filled before a track is shown, as ShowTrackStaff picks the clef by
    // index.
    for (int id : kClefStrings)
        m_clef->addItem(LoadUiString(id));
    for (int id : kFontStrings)
        m_fontChoice->addItem(LoadUiString(id));
    m_fontChoice->setCurrentIndex(0);
    if (m_tracks->count() > 0)
        m_tracks->setCurrentRow(0);
    ShowTrackStaff();
    return answer;
}

void CStaffLayoutDlg::DoDataExchange(CDataExchange* pDX)
{
    CGenDialog::DoDataExchange(pDX);
    // Same order as m_checks in the constructor: beam rests, pedal, chord grids.
    int* values[3] = {&m_beamRests, &m_showPedal, &m_showChordGrids};
    for (int i = 0; i < 3; ++i) {
        if (pDX->m_bSaveAndValidate)
            *values[i] = m_checks[i]->isChecked() ? 1 : 0;
        else
            m_checks[i]->setChecked(*values[i] != 0);
    }
}

// Gives null for no selection (-1), an entry past the end or a layout without a song; the editing
// methods then do nothing.
CTrack* CStaffLayoutDlg::TrackOfEntry(int entry) const
{
    const CStaffLayout* layout = m_view->GetLayout();
    if (entry < 0 || entry >= layout->GetTrackEntryCount() || !layout->GetSong())
        return nullptr;
    return layout->GetSong()->GetTrack(layout->GetTrackEntry(entry).track);
}

int CStaffLayoutDlg::SelectedEntry() const
{
    return m_tracks->currentRow();
}

void CStaffLayoutDlg::MarkModified()
{
    if (CTunemillDoc* doc = m_view->GetDocument())
        doc->SetModifiedFlag(true);
}

void CStaffLayoutDlg::ShowTrackStaff()
{
    const int entry = SelectedEntry();
    if (entry < 0)
        return;
    const CStaffLayout* layout = m_view->GetLayout();
    const StaffTrackEntry& e = layout->GetTrackEntry(entry);
    // The key signature is set along with the pitch, before UpdateData below puts m_pitch into the
    // box.
    m_pitch.m_keySig = layout->GetSlot(0).keySig[e.firstStaff];
    if (e.splitPitch) {
        m_split->setEnabled(true);
        m_pitch.m_value = e.splitPitch;
        m_percussion->setEnabled(false);
        m_clef->setCurrentIndex(TrebleBass);
    } else {
        m_split->setEnabled(false);
        // Only a filler for the disabled box; it equals the pitch at which ApplyClef first splits
        // a staff.
        m_pitch.m_value = 60;
        const int choice = ClefChoiceOfCode(layout->GetStaff(e.firstStaff).clef);
        m_clef->setCurrentIndex(choice);
        m_percussion->setEnabled(choice == Percussion || choice == PercussionLine);
    }
    UpdateData(false);
}

// Keeps three things in step: the layout's staves, the pair stored in the track and the track's
// percussion bindings. Choosing TrebleBass on an entry that is already split changes nothing, so
// its split pitch survives.
void CStaffLayoutDlg::ApplyClef(int entry, int choice)
{
    CStaffLayout* layout = m_view->GetLayout();
    CTrack* track = TrackOfEntry(entry);
    if (!track || choice < 0 || choice >= ClefChoiceCount)
        return;
    const StaffTrackEntry& e = layout->GetTrackEntry(entry);
    if (choice == TrebleBass) {
        if (!e.splitPitch) {
            // A split needs one more staff, so at the limit the user is warned and the entry stays
            // as it was.
            if (layout->GetStaffCount() >= MaxStaves) {
                WarningMessageText(LoadUiString(kStrTooManyStaves).replace(QStringLiteral("%d"), QString::number(MaxStaves)));
            } else if (layout->SplitEntry(entry, 60)) {
                // Stored only after the layout has accepted the split, so the track does not
                // record a split that is not shown.
                track->SetStoredPair(ClefAutomatic, 60);
                track->SetPercussionBindings(nullptr);
                MarkModified();
            }
        }
    } else {
        const int clef = kClefCodes[choice];
        layout->SetStaffClef(e.firstStaff, clef);
        // Choosing a percussion clef starts from fresh default bindings, and choosing another clef
        // drops them.
        if (choice == Percussion || choice == PercussionLine)
            track->SetPercussionBindings(MakeDefaultPercussionBindings(choice == PercussionLine ? 1 : 0));
        else
            track->SetPercussionBindings(nullptr);
        track->SetStoredPair(clef, 0);
        MarkModified();
        if (e.splitPitch)
            layout->UnsplitEntry(entry);
    }
    // Also runs after a refused split, to put the combo back to the clef in force.
    ShowTrackStaff();
}

void CStaffLayoutDlg::ApplySplit()
{
    const int entry = SelectedEntry();
    CStaffLayout* layout = m_view->GetLayout();
    CTrack* track = TrackOfEntry(entry);
    if (!track || !layout->GetTrackEntry(entry).splitPitch)
        return;
    // Text that fails the exchange leaves the old split in place.
    if (!UpdateData(true))
        return;
    // A split pitch of 0 means an unsplit entry, so pitch 0 is raised to 1.
    const int split = std::max(m_pitch.Pitch(), 1);
    layout->SetEntrySplit(entry, split);
    track->SetStoredPair(ClefAutomatic, split);
    MarkModified();
    ShowTrackStaff();
}

void CStaffLayoutDlg::EditPercussion()
{
    const int entry = SelectedEntry();
    CTrack* track = TrackOfEntry(entry);
    if (!track)
        return;
    const StaffInfo staff = m_view->GetLayout()->GetStaff(m_view->GetLayout()->GetTrackEntry(entry).firstStaff);
    // What the sheet changes is kept only on OK.
    CPercussionBindings* before = track->GetPercussionBindings() ? track->GetPercussionBindings()->Clone() : nullptr;
    // Without a copy, Cancel could not restore the bindings, so the sheet is not opened at all.
    if (track->GetPercussionBindings() && !before)
        return;
    const int answer = PercussionSheetRunner() ? PercussionSheetRunner()(m_view, track, staff, this) : IDCANCEL;
    if (answer == IDOK) {
        CPercussionBindings::Destroy(before);
        MarkModified();
    } else {
        // The copy goes to the track and must not be destroyed here. If the track had no bindings,
        // this null takes away those the sheet may have made.
        track->SetPercussionBindings(before);
    }
}

void CStaffLayoutDlg::SetFont()
{
    const int which = m_fontChoice->currentIndex();
    if (which < 0 || which >= StaffFontCount)
        return;
    StaffFontDesc& desc = m_view->GetStaffDoc()->fonts[which];
    QFont font(QString::fromStdString(desc.face));
    // The stored size counts sixteenths of a point: 192 gives 12 points, and 12 points go back as
    // 192. The upper limit of 1024 points becomes 16384, which still fits the 16-bit field.
    font.setPointSize(std::clamp(desc.size / 16, 1, 1024));
    font.setBold(desc.bold != 0);
    font.setItalic(desc.italic != 0);
    if (!FontDialogRunner() || !FontDialogRunner()(font, this))
        return;
    desc.face = font.family().toStdString();
    desc.size = static_cast<int16_t>(std::clamp(font.pointSize(), 1, 1024) * 16);
    desc.bold = font.bold() ? 1 : 0;
    desc.italic = font.italic() ? 1 : 0;
    // The view's fonts are made again from the changed description.
    m_view->RecreateFonts();
}
