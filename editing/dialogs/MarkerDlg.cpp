/*
 * Edits a marker's name, lock and time, and inserts new markers at the current position. While
 * CMarkerDlg exists it changes two globals, the active song and DisplayTimeMBT, so that the time
 * is shown for the right song and in the marker's own form. Both are saved at construction and put
 * back once. RunMarkerDialog wraps the dialog and applies the result, and InsertMarkerAtNow uses
 * it unless the transport is running.
 */
#include "editing/dialogs/MarkerDlg.h"

#include "editing/AddMarker.h"
#include "editing/dialogs/BuddyLabel.h"
#include "platform/ui/Window.h"

#include <QLineEdit>
#include "props/DisplayOptions.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "song/Seq.h"
#include "ui/ActiveSong.h"
#include "ui/UiStrings.h"

namespace {

enum { kStrTitle = 17477, kStrName = 17478, kStrLock = 17479, kStrTime = 17480, kStrOk = 17475,
       kStrCancel = 17476 };

} // namespace

CMarkerDlg::CMarkerDlg(CSeq* song, const CMarker& marker, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_savedTimeDisplay(DisplayTimeMBT), m_savedActiveSong(GetActiveSong())
{
    // The old active song was saved in the initializer list; a null song leaves it in place.
    if (song)
        SetActiveSong(song);
    setWindowTitle(LoadUiString(kStrTitle));
    AddBuddyLabel(this, LoadUiString(kStrName), CRect(10, 12, 70, 30), AddEdit(kNameId, CRect(74, 10, 330, 30)));
    AddCheckBox(kLockId, LoadUiString(kStrLock), CRect(10, 40, 330, 60));
    AddBuddyLabel(this, LoadUiString(kStrTime), CRect(10, 72, 70, 90), AddEdit(kTimeId, CRect(74, 70, 200, 90)));
    AddButton(IDOK, LoadUiString(kStrOk), CRect(346, 10, 421, 33), true);
    AddButton(IDCANCEL, LoadUiString(kStrCancel), CRect(346, 39, 421, 62));
    SetClientSize(431, 100);
    m_name.m_text = marker.GetName();
    m_lock.m_value = marker.IsLocked() ? 1 : 0;
    const CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    // With a song its marker list works out the time; without one the marker's own value is used.
    m_time.m_value = markers ? markers->GetTime(marker) : marker.GetTime();
    // The time shows as the marker keeps it: SMPTE when locked.
    DisplayTimeMBT = marker.IsLocked() ? 0 : 1;
    BindProperty(kNameId, &m_name);
    BindProperty(kLockId, &m_lock);
    BindProperty(kTimeId, &m_time);
}

CMarkerDlg::~CMarkerDlg()
{
    RestoreTimeDisplay();
}

// Called from both OnDestroy and the destructor. The flag lets just the first call act, so the
// second cannot overwrite what was set in between.
void CMarkerDlg::RestoreTimeDisplay()
{
    if (!m_restored) {
        DisplayTimeMBT = m_savedTimeDisplay;
        SetActiveSong(m_savedActiveSong);
    }
    m_restored = true;
}

void CMarkerDlg::OnDestroy()
{
    CGenDialog::OnDestroy();
    RestoreTimeDisplay();
}

bool CMarkerDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kLockId && code == BN_CLICKED) {
        // The time is shown again in the other form.
        if (UpdateData(true)) {
            // Changed between the two exchanges: the text is read in the form it was typed in and
            // then written in the new one. If reading fails, the display stays as it is.
            DisplayTimeMBT = m_lock.m_value ? 0 : 1;
            UpdateData(false);
        }
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

bool RunMarkerDialog(CSeq* song, CMarker& marker, QWidget* parent)
{
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    CMarkerDlg dlg(song, marker, parent);
    if (dlg.DoModal() != IDOK)
        return false;
    // Edits go to a copy, so a cancel or a refused name leaves the caller's marker as it was.
    CMarker edited(marker);
    if (!edited.SetName(dlg.m_name.m_text.c_str()))
        return false;
    edited.SetLocked(dlg.m_lock.m_value != 0);
    if (markers)
        markers->SetTime(edited, dlg.m_time.m_value);
    else
        edited.SetTime(dlg.m_time.m_value);
    marker = std::move(edited);
    return true;
}

// Needs a song with a marker list. With the transport running, the marker gets an automatic name
// and no dialog opens; otherwise the user can edit it first, and cancelling adds nothing.
bool InsertMarkerAtNow(CSeq* song, bool transportRunning, QWidget* parent)
{
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    if (!markers)
        return false;
    // The position is taken before the dialog opens, so time spent in it does not move the marker.
    CMarker marker(song->GetNow(), false, "");
    if (transportRunning) {
        char name[32] = {};
        markers->NextAutoName(name, sizeof name);
        if (!marker.SetName(name))
            return false;
    } else if (!RunMarkerDialog(song, marker, parent)) {
        return false;
    }
    return AddMarkerUndoable(song, marker, nullptr);
}
