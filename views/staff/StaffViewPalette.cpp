// The staff view's palette and display commands: the note value, dot and triplet with their
// insert arithmetic, the five symbols, Fill and Trim, zoom, Snap to Grid and Pick Tracks. None
// of them changes the song (Pick Tracks may create the tracks it shows).
#include "resources/CommandIds.h"
#include "views/staff/StaffView.h"

#include "document/TunemillDoc.h"
#include "song/Seq.h"
#include "ui/PickTracksDlg.h"
#include "ui/UiStrings.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "views/staff/StaffPalette.h"
#include "views/staff/StaffTool.h"
#include "views/staff/StaffViewFrame.h"

#include <QGuiApplication>
#include <QStatusBar>

namespace {

constexpr int kStrNoteValue = 16967;
// The snap dialog's list from its entry "Quarter".
constexpr int kSnapListFromQuarter = 4;

// Without a host, a main window or a status bar the message is simply dropped.
void ShowStatus(int stringId)
{
    if (IViewHost* host = IViewHost::GetInstalled())
        if (QWidget* main = host->GetMainWindow())
            if (auto* status = main->findChild<QStatusBar*>())
                status->showMessage(LoadUiString(stringId));
}

bool ShiftHeld()
{
    return QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
}

} // namespace

// A view with no palette button yet counts as inserting notes, and GetInsertEventKind gives the
// same answer.
bool CStaffView::InsertsNotes() const
{
    return !m_palette || m_palette->GetEventKind() == CEvent::Note;
}

int CStaffView::GetInsertEventKind() const
{
    return m_palette ? m_palette->GetEventKind() : CEvent::Note;
}

int CStaffView::GetPaletteCommand() const
{
    return m_palette ? m_palette->GetCommand() : 0;
}

void CStaffView::SetPaletteButton(int command)
{
    // A command that yields no button keeps the current one, so m_palette never goes back to null
    // here.
    if (auto button = CStaffPaletteButton::Create(command))
        m_palette = std::move(button);
}

int CStaffView::TicksPer32() const
{
    // The timebase counts ticks per quarter note, which holds eight thirty-seconds: 120 gives 15.
    // The floor of 1 keeps a timebase below 8 from making every duration zero.
    return std::max<int>(m_settings->timebase >> 3, 1);
}

// Works out length and duration from the chosen button, the dot and the triplet flag, so those
// must be set before the call. With a timebase of 120, note value 2 gives 32 >> 2 = 8
// thirty-seconds, or 120 ticks. A dot makes it 12 and 180 ticks; a triplet keeps the 8 but cuts
// the ticks to 80. A negative note value changes nothing.
void CStaffView::ApplyNoteValue()
{
    const int value = m_palette ? m_palette->GetNoteValue() : -1;
    if (value < 0)
        return;
    insertLength32 = 32 >> value;
    insertTied = false;
    if (insertDotted)
        insertLength32 = (insertLength32 >> 1) * 3;
    insertDuration = insertLength32 * TicksPer32();
    if (insertDivision == 48)
        insertDuration = insertDuration * 2 / 3;
    UpdateInsertSnap();
    AnnounceNoteValue();
}

// Call this after the insert fields are final: the tool, the duration and snap fields and the
// buttons all pick up the values as they stand now.
void CStaffView::AnnounceNoteValue()
{
    if (m_tool)
        m_tool->OnInsertSettingsChanged(this);
    ShowInsertDuration(insertDuration);
    ShowSnapValue(m_snapGrid.GetGrid());
    if (m_frame)
        m_frame->UpdatePaletteButtons();
    ShowStatus(kStrNoteValue);
}

void CStaffView::SetInsertSnapToLength()
{
    // The granularity follows the note; snapping stays on or off as it was.
    const bool enabled = m_snapGrid.IsEnabled();
    m_snapGrid.SetGrid(SnapForLength(-1));
    m_snapGrid.Enable(enabled);
}

// Works in two modes. With a CCmdUI it only reports whether the command is enabled and checked,
// and without one it carries the command out. False means the id is not one of these commands.
bool CStaffView::OnPaletteCommand(int id, CCmdUI* ui)
{
    const int resolution = m_settings->resolution;
    const int noteValue = m_palette ? m_palette->GetNoteValue() : -1;
    switch (id) {
    case ID_STAFF_WHOLE_NOTE:
    case ID_STAFF_HALF_NOTE:
    case ID_STAFF_QUARTER_NOTE:
    case ID_STAFF_EIGHTH_NOTE:
    case ID_STAFF_SIXTEENTH_NOTE:
    case ID_STAFF_THIRTY_SECOND_NOTE:
        if (ui) {
            // Each resolution step allows one shorter note: 0 stops at the quarter, 3 reaches the
            // thirty-second. This relies on the six command ids being consecutive, from the
            // longest note to the shortest.
            ui->Enable(resolution + 2 >= id - ID_STAFF_WHOLE_NOTE);
            ui->SetCheck(GetPaletteCommand() == id ? 1 : 0);
            return true;
        }
        // A new note value starts without dot or triplet. These fields are reset first because
        // ApplyNoteValue reads them.
        noteValueFromPalette = true;
        insertDotted = false;
        insertDivision = 32;
        insertPhase = 0;
        SetPaletteButton(id);
        ApplyNoteValue();
        return true;
    case ID_STAFF_DOTTED:
        if (ui) {
            // A dot adds half the note's length, so the shortest value the resolution allows
            // cannot take one. At resolution 2 that is the sixteenth.
            ui->Enable(noteValue != resolution + 2 && noteValue != -1);
            ui->SetCheck(insertDotted ? 1 : 0);
            return true;
        }
        insertDivision = 32; // a dotted value is never a triplet
        insertDotted = !insertDotted;
        // Length 8 becomes 12 with the dot and returns to 8 without it.
        insertLength32 = insertDotted ? (insertLength32 * 3) >> 1 : insertLength32 * 2 / 3;
        insertDuration = insertLength32 * TicksPer32();
        insertTied = false;
        insertPhase = 0;
        SetInsertSnapToLength();
        AnnounceNoteValue();
        return true;
    case ID_STAFF_TRIPLET:
        if (ui) {
            ui->Enable(noteValue != resolution + 2 && noteValue != 0 && noteValue != -1);
            ui->SetCheck(insertDivision == 48 ? 1 : 0);
            return true;
        }
        insertDivision = insertDivision == 48 ? 32 : 48;
        // Dot and triplet exclude each other, so the dot's half is taken off first, from 12 back
        // to 8.
        if (insertDotted) {
            insertDotted = false;
            insertLength32 = insertLength32 * 2 / 3;
        }
        // Only the duration is shortened for a triplet, never insertLength32. Switching the
        // triplet off can therefore restore the full 120 ticks from the length of 8.
        insertDuration = insertLength32 * TicksPer32();
        if (insertDivision == 48)
            insertDuration = insertDuration * 2 / 3;
        insertTied = false;
        insertPhase = 0;
        SetInsertSnapToLength();
        AnnounceNoteValue();
        return true;
    case ID_STAFF_LYRIC:
    case ID_STAFF_CHORD:
    case ID_STAFF_EXPRESSION:
    case ID_STAFF_HAIRPIN:
    case ID_STAFF_PEDAL: {
        if (ui) {
            // The pedal symbol can be chosen only while the layout settings show pedal events.
            ui->Enable(id != ID_STAFF_PEDAL || m_settings->showPedalEvents);
            ui->SetCheck(GetPaletteCommand() == id ? 1 : 0);
            return true;
        }
        // The length, dot, triplet, duration and snap stay for the next note.
        SetPaletteButton(id);
        if (m_frame)
            m_frame->UpdatePaletteButtons();
        const int status = id == ID_STAFF_LYRIC        ? 16968
                           : id == ID_STAFF_CHORD      ? 16969
                           : id == ID_STAFF_EXPRESSION ? 16970
                           : id == ID_STAFF_HAIRPIN    ? 16971
                                                       : 16972;
        ShowStatus(status);
        return true;
    }
    case ID_STAFF_FILL_DURATIONS:
    case ID_STAFF_TRIM_DURATIONS: {
        uint8_t& setting = id == ID_STAFF_FILL_DURATIONS ? m_settings->fill : m_settings->trim;
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(setting ? 1 : 0);
            return true;
        }
        // A drag in progress is cancelled first, so that it cannot begin under one setting and end
        // under the other.
        EndMouseGesture(CTool::kFlagsCancel);
        setting = setting ? 0 : 1;
        m_settings->SaveSettings();
        PostToStaffViews(nullptr, id == ID_STAFF_FILL_DURATIONS ? MsgFill : MsgTrim, 0, 0);
        if (m_frame)
            m_frame->UpdatePaletteButtons();
        return true;
    }
    case ID_STAFF_ZOOM_OUT:
    case ID_STAFF_ZOOM_IN: {
        const bool in = id == ID_STAFF_ZOOM_IN;
        if (ui) {
            ui->Enable(in ? m_pointSize < 128 : m_pointSize > 7);
            return true;
        }
        const bool shift = ShiftHeld();
        int size = in ? (shift ? 128 : m_pointSize + 1) : (shift ? 7 : m_pointSize - 1);
        // At the limit the command does nothing: a plain step from 127 to 128 goes through, but
        // one from 128 would give 129 and returns. With Shift the size jumps straight to the
        // limit.
        if (in ? (shift ? m_pointSize >= 128 : size > 128) : (shift ? m_pointSize <= 7 : size < 7))
            return true;
        SetDisplayPointSize(size);
        if (m_frame)
            m_frame->UpdatePaletteButtons();
        return true;
    }
    case ID_SNAP_TO_GRID:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_snapOn ? 1 : 0);
            return true;
        }
        // A Shift-click on the button opens the snap dialog; the key N only switches.
        SnapToGrid(ShiftHeld());
        return true;
    case ID_AUDIO_PICK_TRACKS:
        if (ui) {
            ui->Enable(true);
            return true;
        }
        PickTracks();
        return true;
    default:
        return false;
    }
}

void CStaffView::PickTracks()
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = m_layout->GetSong();
    if (!doc || !song)
        return;
    CSet<int> numbers;
    // The dialog opens with the tracks now shown and edits this set in place. Cancelling discards
    // the set and leaves the view alone.
    for (const auto& [number, track] : m_picked)
        numbers.Add(number);
    CPickTracksDlg dialog(&numbers, window());
    if (dialog.DoModal() != IDOK)
        return;
    // Each track picked is made to exist with a clip; one that cannot be is left out.
    std::map<int, CTrack*> picked;
    for (int i = 0; i < numbers.GetCount(); ++i) {
        const int number = numbers.GetAt(i);
        if (doc->EnsureTrackWithStream(number))
            picked[number] = song->GetTrack(number);
    }
    ApplyPickedTracks(picked);
}

void CStaffView::SnapToGrid(bool dialog)
{
    if (dialog) {
        if (!m_snapGrid.RunDialog(kSnapListFromQuarter, -1, nullptr))
            return;
        // Notation snaps no coarser than a quarter note.
        if (m_snapGrid.GetGrid() > m_settings->timebase)
            m_snapGrid.SetGrid(m_settings->timebase);
        // Choosing a grid in the dialog also turns snapping on. The flag m_snapOn and the grid's
        // own switch are set together in both branches, since the button shows one and the grid
        // obeys the other.
        m_snapGrid.Enable(true);
        m_snapOn = true;
        ShowSnapValue(m_snapGrid.GetGrid());
    } else {
        m_snapOn = !m_snapOn;
        m_snapGrid.Enable(m_snapOn);
        if (m_tool)
            m_tool->OnInsertSettingsChanged(this);
        ShowSnapValue(m_snapGrid.GetGrid());
    }
    if (m_frame)
        m_frame->UpdatePaletteButtons();
}

// Asks the update handler first and runs the command only if it is enabled. Buttons and keys both
// come through here, so a key cannot run what its button shows as disabled.
bool CStaffView::RunIfEnabled(int id)
{
    CCmdUI ui(id);
    if (!OnCmdMsg(id, &ui) || !ui.IsEnabled())
        return false;
    OnCmdMsg(id, nullptr);
    return true;
}

// True means the key was used up, even if its command was disabled at the time. Combinations with
// Ctrl or Alt are left to others.
bool CStaffView::PaletteKey(int key, const QString& text, Qt::KeyboardModifiers mods)
{
    if (mods & (Qt::ControlModifier | Qt::AltModifier))
        return false;
    // The digits and the period as typed characters.
    static const struct {
        char c;
        int id;
    } characters[] = {{'1', ID_STAFF_WHOLE_NOTE},     {'2', ID_STAFF_HALF_NOTE},
                      {'4', ID_STAFF_QUARTER_NOTE},   {'8', ID_STAFF_EIGHTH_NOTE},
                      {'6', ID_STAFF_SIXTEENTH_NOTE}, {'3', ID_STAFF_THIRTY_SECOND_NOTE},
                      {'.', ID_STAFF_DOTTED}};
    // Comparing the typed text instead of the key code also covers the numeric keypad and layouts
    // that put digits behind Shift.
    if (text.size() == 1)
        for (const auto& c : characters)
            if (text[0] == QLatin1Char(c.c)) {
                RunIfEnabled(c.id);
                return true;
            }
    // The letters, plain or with Shift.
    int id = 0;
    switch (key) {
    case Qt::Key_P: id = ID_STAFF_TRIPLET; break;
    case Qt::Key_F: id = ID_STAFF_FILL_DURATIONS; break;
    case Qt::Key_M: id = ID_STAFF_TRIM_DURATIONS; break;
    case Qt::Key_T: id = ID_AUDIO_PICK_TRACKS; break;
    case Qt::Key_N:
        // Calls the method directly, because the command would see a held Shift and open the
        // dialog.
        SnapToGrid(false);
        return true;
    default: return false;
    }
    RunIfEnabled(id);
    return true;
}
