/*
 * Builds the status bar's permanent panes once, then keeps them current by polling. OnUpdateCmdUI
 * does all the refreshing, and each group of panes has its own test for whether work is due:
 * elapsed time for the disk text and the locks, the document and its change count for the flag
 * panes. The message works separately: a new message or a resize measures it again against the
 * room left of the panes and registers or drops its tool tip.
 */
#include "app/MainStatusBar.h"

#include "document/TunemillDoc.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <QDateTime>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace {
constexpr int kMessageTool = 1;
} // namespace

// A fixed-width light that paints itself: plain button background when off, its colour with black
// text when on. The width does not depend on the state, so switching never shifts the neighbouring
// panes.
class CMainStatusBar::CFlagPane : public QWidget {
public:
    CFlagPane(const char* text, QColor colour, QWidget* parent) : QWidget(parent), m_text(text), m_colour(colour)
    {
        setFixedWidth(2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8);
    }
    void SetLit(bool lit)
    {
        m_lit = lit;
        update();
    }
    bool IsLit() const { return m_lit; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!m_lit) {
            p.fillRect(rect(), palette().button());
            return;
        }
        p.fillRect(rect(), m_colour);
        p.setPen(Qt::black);
        p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_text);
    }

private:
    QString m_text;
    QColor m_colour;
    bool m_lit = false;
};

CMainStatusBar::CMainStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("statusBar"));
    m_panes[0] = new CFlagPane("MUTE", QColor(255, 255, 0), this);
    m_panes[1] = new CFlagPane("SOLO", QColor(0, 255, 0), this);
    m_panes[2] = new CFlagPane("ARM", QColor(255, 0, 0), this);
    for (CFlagPane* pane : m_panes)
        addPermanentWidget(pane);
    m_disk = new QLabel(this);
    // Ten scroll-bar widths, or as much as the longest text takes where the scroll bars are thin.
    const int longest = m_disk->fontMetrics().horizontalAdvance(QStringLiteral("Disk space: 9999999MB (100%)"));
    // With scroll bars 16 pixels wide and a longest text of 190, this gives max(160, 190) + 20 =
    // 210.
    m_disk->setFixedWidth(std::max(10 * style()->pixelMetric(QStyle::PM_ScrollBarExtent), longest) + 20);
    addPermanentWidget(m_disk);
    // A lock pane shows its name while the lock is on. Each is its name's width and a few
    // pixels either side, so that none touches its neighbour or the window's edge (where the
    // size grip is gone, as in a maximised window).
    int n = 0;
    for (const char* text : {"CAP", "NUM", "SCRL"}) {
        auto* lock = new QLabel(QString::fromLatin1(text), this);
        lock->setAlignment(Qt::AlignCenter);
        lock->setFixedWidth(lock->fontMetrics().horizontalAdvance(lock->text()) + 2 * kLockPanePadding);
        // The enabled state doubles as the lock's state: a disabled label is drawn greyed, and
        // IsLockShown reads the same flag back.
        lock->setEnabled(false);
        addPermanentWidget(lock);
        m_locks[n++] = lock;
    }
    // SetLockQuery can replace this reader; an empty function stops the lock polling altogether.
    m_lockQuery = ReadKeyLocks;
    m_tips.Create(this);
    connect(this, &QStatusBar::messageChanged, this, [this] { UpdateMessageTip(); });
}

QRect CMainStatusBar::GetMessageRect() const
{
    // As the bar draws it: from a small margin up to the first pane.
    int right = width() - 12;
    // The leftmost visible pane sets the limit; hidden children and children that are windows of
    // their own take no room. In a bar 800 wide whose first pane starts at 500, right becomes 498
    // and the rectangle is 492 wide from x = 6.
    for (const QObject* child : children())
        if (auto* pane = qobject_cast<const QWidget*>(child); pane && pane->isVisible() && !pane->isWindow())
            right = std::min(right, pane->x() - 2);
    return QRect(6, 0, std::max(0, right - 6), height());
}

void CMainStatusBar::UpdateMessageTip()
{
    const QString text = currentMessage();
    const QRect rect = GetMessageRect();
    // The old tool goes first, so a message that now fits leaves no stale tip and the id is never
    // registered twice.
    m_tips.DelTool(this, kMessageTool);
    if (fontMetrics().horizontalAdvance(text) > rect.width())
        m_tips.AddToolRect(this, text, CRect(rect), kMessageTool);
}

void CMainStatusBar::resizeEvent(QResizeEvent* e)
{
    QStatusBar::resizeEvent(e);
    UpdateMessageTip();
}

bool CMainStatusBar::IsLockShown(int lock) const
{
    // The range is tested before the array is read, so an index outside 0 to 2 answers false.
    return lock >= 0 && lock < 3 && m_locks[lock]->isEnabled();
}

QString CMainStatusBar::DiskSpaceText(uint64_t total, uint64_t free)
{
    // An unknown size gives an empty text and also keeps the division below from dividing by zero.
    // For 1000 MB in total with 250 MB free the result is "Disk space: 250MB (25%)".
    if (total == 0)
        return {};
    return QString::asprintf("Disk space: %dMB (%d%%)", int(free >> 20), int(free * 100 / total));
}

QString CMainStatusBar::GetDiskText() const
{
    return m_disk->text();
}

void CMainStatusBar::OnUpdateCmdUI(CTunemillDoc* active, bool recording, bool forceDisk)
{
    const qint64 now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    // A negative tick means the disk was never queried, so the first pass always asks. The tick
    // moves on even when the query fails: the text is then emptied and the next try waits for the
    // full interval.
    if (forceDisk || m_lastDiskSpaceTick < 0 || now - m_lastDiskSpaceTick > (recording ? 1000 : 5000)) {
        uint64_t total = 0, free = 0;
        m_disk->setText(m_diskQuery && m_diskQuery(total, free) ? DiskSpaceText(total, free) : QString());
        m_lastDiskSpaceTick = now;
    }
    // The lights are files: read a few times a second, not at every idle pass of playback.
    if (m_lockQuery && (m_lastLockTick < 0 || now - m_lastLockTick >= 250 || forceDisk)) {
        const SKeyLocks locks = m_lockQuery();
        m_locks[0]->setEnabled(locks.caps);
        m_locks[1]->setEnabled(locks.num);
        m_locks[2]->setEnabled(locks.scroll);
        m_lastLockTick = now;
    }
    if (!active) {
        // The flags are cleared once when the last document goes. After that m_scannedDocument is
        // null and later passes return without touching the panes.
        if (m_scannedDocument) {
            m_muteShown = m_soloShown = m_armShown = false;
            for (CFlagPane* pane : m_panes)
                pane->SetLit(false);
            m_scannedDocument = nullptr;
            m_scannedChangeCount = -1;
        }
        return;
    }
    // Walking every track at each idle pass is avoided while the document and its change count
    // stay the same. A mute, solo or arm change therefore reaches the panes only when it also
    // moves that count.
    if (active == m_scannedDocument && active->GetChangeCount() == m_scannedChangeCount)
        return;
    // One track is enough to light a pane, and a document without a song leaves all three dark.
    bool mute = false, solo = false, arm = false;
    if (CSeq* song = active->GetSong()) {
        for (int i = 0; i < song->GetTracks().GetCount(); ++i) {
            const CTrack* track = song->GetTracks().GetValueAt(i);
            mute = mute || track->IsMuted();
            solo = solo || track->IsSoloed();
            arm = arm || track->IsRecordArmed();
        }
    }
    // SetLit schedules a repaint, so the panes are left alone when the new scan gives the same
    // three answers.
    if (mute != m_muteShown || solo != m_soloShown || arm != m_armShown) {
        m_muteShown = mute;
        m_soloShown = solo;
        m_armShown = arm;
        m_panes[0]->SetLit(mute);
        m_panes[1]->SetLit(solo);
        m_panes[2]->SetLit(arm);
    }
    m_scannedDocument = active;
    m_scannedChangeCount = active->GetChangeCount();
}
