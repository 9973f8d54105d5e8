// The main window's status bar: the message pane (its whole text a tool tip while the panes cut
// it), the MUTE, SOLO and ARM flag panes lit while any track of the active song is muted, soloed
// or armed, the free space of the audio folder's disk, and the keyboard-lock indicators.
#pragma once

#include <QStatusBar>

#include <cstdint>
#include <functional>

#include "platform/sys/KeyLocks.h"
#include "ui/OurToolTipCtrl.h"

class CTunemillDoc;
class QLabel;

class CMainStatusBar : public QStatusBar {
public:
    explicit CMainStatusBar(QWidget* parent = nullptr);

    // Free and total bytes of the audio disk; false when unknown.
    using DiskQuery = std::function<bool(uint64_t& total, uint64_t& free)>;
    void SetDiskQuery(DiskQuery query) { m_diskQuery = std::move(query); }
    static QString DiskSpaceText(uint64_t total, uint64_t free);
    // The keyboard's lock states; the keyboard lights by default.
    using LockQuery = std::function<SKeyLocks()>;
    void SetLockQuery(LockQuery query) { m_lockQuery = std::move(query); }
    // Milliseconds for the refresh intervals; the system clock by default (tests set their own).
    using Clock = std::function<qint64()>;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

    // At every idle update: the disk pane (at most every 5 s, every 1 s while recording), the
    // lock panes and the flag panes of the active document.
    void OnUpdateCmdUI(CTunemillDoc* active, bool recording, bool forceDisk = false);

    bool IsMuteShown() const { return m_muteShown; }
    bool IsSoloShown() const { return m_soloShown; }
    bool IsArmShown() const { return m_armShown; }
    QString GetDiskText() const;
    // Whether the CAP, NUM or SCRL pane (0, 1, 2) is lit.
    bool IsLockShown(int lock) const;
    int GetPaneCount() const { return 8; }
    // Where the message is drawn, and the whole message as a tool tip there while it is cut.
    QRect GetMessageRect() const;
    QString GetMessageToolTip() const { return m_tips.TextAt(this, GetMessageRect().center()); }
    // Pixels left and right of a lock pane's name.
    static constexpr int kLockPanePadding = 4;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class CFlagPane;
    void UpdateMessageTip();

    CFlagPane* m_panes[3];
    QLabel* m_disk;
    DiskQuery m_diskQuery;
    QLabel* m_locks[3];
    LockQuery m_lockQuery;
    Clock m_clock;
    qint64 m_lastLockTick = -1;
    bool m_muteShown = false;
    bool m_soloShown = false;
    bool m_armShown = false;
    CTunemillDoc* m_scannedDocument = nullptr;
    int m_scannedChangeCount = -1;
    qint64 m_lastDiskSpaceTick = -1;
    COurToolTipCtrl m_tips;
};
