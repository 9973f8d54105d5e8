/*
 * Shows MIDI activity as a two-lamp icon in the system tray. While the monitor is on, a timer
 * polls the ports every 20 ms and the icon is replaced only when the state differs from the last
 * one shown. Launch and toggling both go through the same start routine, with the on/off choice
 * and the residue read from one registry key.
 */
#include "options/ActivityMonitor.h"

#include "engine/MidiPorts.h"
#include "settings/RegKey.h"
#include "ui/UiStrings.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace {

const char* const kKey = "MIDI Activity Monitor";
constexpr int kPollMs = 20;
constexpr int kTipId = 16929;

// A function-local static, so the hook is constructed on first use, whatever the order of static
// initialisation.
std::function<bool()>& TrayHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool TrayAvailable()
{
    return TrayHook() ? TrayHook()() : QSystemTrayIcon::isSystemTrayAvailable();
}

}  // namespace

CActivityMonitor& CActivityMonitor::Get()
{
    static CActivityMonitor* monitor = new CActivityMonitor;  // lives as long as the program
    return *monitor;
}

CActivityMonitor::~CActivityMonitor() = default;

void CActivityMonitor::SetTrayAvailableHook(std::function<bool()> hook)
{
    TrayHook() = std::move(hook);
}

// Bit 0 lights the left lamp green and bit 1 the right lamp red, so state 3 lights both and 0
// leaves both dark.
QIcon CActivityMonitor::StateIcon(int state)
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    // A MIDI socket: a dark circle with two lamps.
    g.setPen(QColor(40, 40, 40));
    g.setBrush(QColor(70, 70, 80));
    g.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    const QColor off(30, 50, 30), in(60, 230, 60), out(250, 70, 50);
    g.setPen(Qt::NoPen);
    g.setBrush((state & 1) ? in : off);
    g.drawEllipse(QRectF(3, 5, 5, 5));
    g.setBrush((state & 2) ? out : off);
    g.drawEllipse(QRectF(8, 5, 5, 5));
    g.setBrush(QColor(160, 160, 170));
    g.drawRect(QRectF(6, 11, 4, 2));
    return QIcon(p);
}

bool CActivityMonitor::Start(uint32_t residue)
{
    if (IsOn() || !TrayAvailable())
        return false;
    m_residue = residue;
    m_tray = std::make_unique<QSystemTrayIcon>(StateIcon(0));
    m_tray->setToolTip(LoadUiString(kTipId));
    m_tray->show();
    // Matches the StateIcon(0) given to the new tray icon, so the first poll with no activity
    // changes nothing.
    m_state = 0;
    m_iconChanges = 0;
    m_timer = new QTimer(this);
    m_timer->setInterval(kPollMs);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] { Poll(); });
    m_timer->start();
    return true;
}

bool CActivityMonitor::Stop()
{
    if (!IsOn())
        return false;
    delete m_timer;
    m_timer = nullptr;
    m_tray.reset();
    return true;
}

void CActivityMonitor::Poll()
{
    if (!m_tray)
        return;
    // Without ports the state reads as 0, which darkens both lamps.
    const int state = static_cast<int>((m_ports ? m_ports->GetMidiActivity(m_residue) : 0) & 0xFFFF);
    // An answer beyond the four states is ignored for this poll.
    if (state >= 4 || state == m_state)
        return;
    m_state = state;
    ++m_iconChanges;
    m_tray->setIcon(StateIcon(state));
}

void CActivityMonitor::StartAtLaunch()
{
    CRegKey key(kKey);
    if (key.GetDword("Enabled", 1) != 0)
        Start(key.GetDword("Residue", 200));
}

void CActivityMonitor::Toggle()
{
    const bool wasOn = IsOn();
    CRegKey key(kKey, CRegKeyBase::modeCreate);
    if (wasOn)
        Stop();
    else
        Start(key.GetDword("Residue", 200));
    // Follows wasOn, not Start's result: with no tray available, 1 is still stored and the next
    // launch tries again.
    key.SetDword("Enabled", wasOn ? 0 : 1);
}
