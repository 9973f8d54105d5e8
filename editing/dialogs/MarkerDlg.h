// "Marker": a marker's name, whether it is locked to SMPTE (real-world) time, and its time, shown
// in the marker's own terms (SMPTE when locked, measure:beat:tick otherwise) while the dialog is
// open; the user's time display comes back when it closes. RunMarkerDialog edits a marker record
// only: the caller adds or replaces it in the song. InsertMarkerAtNow is Insert > Marker.
#pragma once

#include "props/PropBool.h"
#include "props/PropText.h"
#include "props/PropTime.h"
#include "ui/GenDialog.h"

#include <climits>

class CMarker;
class CSeq;

class CMarkerDlg : public CGenDialog {
public:
    enum { kTemplateId = 258, kNameId = 1044, kLockId = 1277, kTimeId = 1019 };

    CMarkerDlg(CSeq* song, const CMarker& marker, QWidget* parent = nullptr);
    ~CMarkerDlg() override;

    CPropText m_name{std::string(), UINT_MAX};
    CPropBool m_lock{0};
    CPropTime m_time{0, 0, INT32_MAX};

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    void OnDestroy() override;

private:
    void RestoreTimeDisplay();

    int m_savedTimeDisplay;
    bool m_restored = false;
    // The time field reads and writes in the marker's song while the dialog is open.
    CSeq* m_savedActiveSong;
};

// The dialog on the marker; on OK the name, the lock and the time (stored in the marker's unit
// after its new lock state) go into the record and the answer is true. Cancel leaves it alone.
bool RunMarkerDialog(CSeq* song, CMarker& marker, QWidget* parent = nullptr);

// A marker at the song's Now time as one undo step "Add Marker": while the transport runs it
// takes the list's next automatic name without a dialog, otherwise the Marker dialog names it
// (Cancel adds nothing). Every view of the song hears of it, the one that asked too. False when
// nothing was added.
bool InsertMarkerAtNow(CSeq* song, bool transportRunning, QWidget* parent = nullptr);
