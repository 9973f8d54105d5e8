// Spin control.
#include "ui/SpinCtrl.h"

#include "platform/sys/SysClock.h"
#include "platform/ui/Window.h"
#include "ui/PropEditCtrl.h"

#include <QCursor>
#include <QLineEdit>

namespace {
// Turns mouse presses and drags into scroll codes for the property edit beside it. A button press
// goes through Press, which picks the zone and starts tracking; in the up and down zones Pump then
// decides, on timer ticks and mouse moves, when SendStep passes the next step to the edit. The
// drag zone steps from OnMouseMove instead. EndTracking undoes all of it: timer, zone, buttons and
// cursor. The clock is one function shared by all spins.
std::function<uint32_t()>& SpinClock()
{
    static std::function<uint32_t()> c = [] { return GetMsecTime(); };
    return c;
}
constexpr int kSpinRepeatTimer = 1;
}  // namespace

void CSpinCtrl::SetClock(std::function<uint32_t()> clock)
{
    // An empty function puts the system clock back.
    SpinClock() = clock ? std::move(clock) : std::function<uint32_t()>([] { return GetMsecTime(); });
}

CSpinCtrl::CSpinCtrl(CPropEditCtrl* edit) : m_pEdit(edit)
{
    // Tab never stops here: the edit beside it has the focus.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

CSpinCtrl::~CSpinCtrl() = default;

bool CSpinCtrl::Create(const CRect& rect, QWidget* parent, int id)
{
    return CWnd::Create(parent, rect, id);
}

int CSpinCtrl::ZoneHeight() const
{
    // Two fifths of the inner height, rounded: at height 22 the inner 20 gives 8 up, 4 drag and 8
    // down.
    return MulDiv(height() - 2, 2, 5);
}

CSpinCtrl::EZone CSpinCtrl::ZoneAt(QPoint pt) const
{
    const int y = pt.y() - 1, h = height() - 2, a = ZoneHeight();
    if (pt.x() < 0 || pt.x() >= width() || y < 0 || y >= h)
        return zoneNone;
    if (y < a)
        return zoneUp;
    if (y >= h - a)
        return zoneDown;
    return zoneDrag;
}

void CSpinCtrl::OnPaint(CDC& dc)
{
    const CRect outer = GetClientRect();
    DrawSunkenFrame(dc, outer);
    CRect c = outer;
    c.DeflateRect(1, 1);
    dc.FillSolidRect(c, GetSysColor(COLOR_BTNFACE));
    const int a = ZoneHeight();
    const CRect up(c.left, c.top, c.right, c.top + a), down(c.left, c.bottom - a, c.right, c.bottom);
    const CRect drag(c.left, up.bottom, c.right, down.top);
    for (const CRect& z : {up, drag, down})
        DrawRaisedFrame(dc, z);
    if (isEnabled()) {
        dc.SelectStockBlackPen();
        const int midUp = (up.top + up.bottom) / 2, midDown = (down.top + down.bottom) / 2;
        dc.MoveTo(up.left + 2, midUp);
        dc.LineTo(up.right - 3, midUp);
        const int vx = up.left + up.Width() / 2 - 1;
        dc.MoveTo(vx, up.top + 2);
        dc.LineTo(vx, up.bottom - 2);
        dc.MoveTo(down.left + 2, midDown);
        dc.LineTo(down.right - 3, midDown);
    }
    if (m_zone == zoneUp)
        dc.InvertRect(up);
    else if (m_zone == zoneDown)
        dc.InvertRect(down);
    else if (m_zone == zoneDrag)
        dc.InvertRect(drag);
}

void CSpinCtrl::OnEnable(bool)
{
    update();
}

void CSpinCtrl::Press(QPoint pt, bool right)
{
    QWidget* grabber = QWidget::mouseGrabber();
    QLineEdit* edit = m_pEdit ? m_pEdit->GetEdit() : nullptr;
    // A second button pressed during tracking is ignored here, so it can't change the zone or the
    // step size.
    if ((grabber && grabber != this) || m_zone != zoneNone || !edit || !edit->isEnabled())
        return;
    const EZone zone = ZoneAt(pt);
    if (zone == zoneNone)
        return;
    m_zone = zone;
    m_bRight = right;
    m_bFirstStep = true;
    m_pressPt = m_lastPt = pt;
    edit->setFocus(Qt::MouseFocusReason);
    update();
    if (zone == zoneDrag) {
        setCursor(Qt::SizeVerCursor);
        return;
    }
    // The first step comes at once, at the time of the press.
    m_due = SpinClock()();
    Pump();
    // Pump may already have ended the tracking, and EndTracking can't stop a timer started after
    // it.
    if (m_zone != zoneNone)
        SetTimer(kSpinRepeatTimer, 10);
}

void CSpinCtrl::SendStep(bool up)
{
    if (!m_pEdit)
        return;
    m_pEdit->OnVScroll(up ? (m_bRight ? SB_PAGEUP : SB_LINEUP) : (m_bRight ? SB_PAGEDOWN : SB_LINEDOWN));
}

void CSpinCtrl::Pump()
{
    QLineEdit* edit = m_pEdit ? m_pEdit->GetEdit() : nullptr;
    if (m_zone == zoneNone)
        return;
    if (!edit || !edit->isEnabled()) {
        EndTracking();
        return;
    }
    if (m_zone == zoneDrag)
        return;
    // Leaving the zone ends the repeat for good; coming back needs a new press.
    if (ZoneAt(m_lastPt) != m_zone) {
        EndTracking();
        return;
    }
    const uint32_t now = SpinClock()();
    // The signed difference stays right when the 32-bit clock wraps: due at 0xFFFFFFF0 and now 5
    // gives 21, so the step is due.
    if (static_cast<int32_t>(now - m_due) < 0)
        return;
    SendStep(m_zone == zoneUp);
    // Counted from now and not from the old due time, so a late timer gives one step and no burst
    // to catch up.
    m_due = now + (m_bFirstStep ? 500 : 50);
    m_bFirstStep = false;
}

void CSpinCtrl::EndTracking()
{
    KillTimer(kSpinRepeatTimer);
    m_zone = zoneNone;
    // Forgets buttons still held; their later release finds no zone and does nothing.
    m_buttons = 0;
    unsetCursor();
    if (m_pEdit && m_pEdit->GetEdit())
        m_pEdit->GetEdit()->setFocus(Qt::MouseFocusReason);
    update();
}

void CSpinCtrl::OnTimer(int id)
{
    if (id == kSpinRepeatTimer)
        Pump();
}

void CSpinCtrl::OnLButtonDown(unsigned, QPoint pt)
{
    // Noted before Press, which can run EndTracking and clear it again.
    m_buttons |= MK_LBUTTON;
    Press(pt, false);
}

void CSpinCtrl::OnRButtonDown(unsigned, QPoint pt)
{
    m_buttons |= MK_RBUTTON;
    Press(pt, true);
}

void CSpinCtrl::OnLButtonUp(unsigned, QPoint)
{
    m_buttons &= ~MK_LBUTTON;
    if (!(m_buttons & (MK_LBUTTON | MK_RBUTTON)) && m_zone != zoneNone)
        EndTracking();
}

void CSpinCtrl::OnRButtonUp(unsigned flags, QPoint pt)
{
    m_buttons &= ~MK_RBUTTON;
    OnLButtonUp(flags, pt);
}

void CSpinCtrl::OnMouseMove(unsigned, QPoint pt)
{
    m_lastPt = pt;
    if (m_zone == zoneNone) {
        if (ZoneAt(pt) == zoneDrag)
            setCursor(Qt::SizeVerCursor);
        else
            unsetCursor();
        return;
    }
    if (m_zone != zoneDrag) {
        Pump();
        return;
    }
    // Also drops the move event that the setPos below causes, which comes in at the press height;
    // without this, one movement would go on stepping.
    if (pt.y() == m_pressPt.y())
        return;
    SendStep(pt.y() < m_pressPt.y());
    if (m_pEdit && m_pEdit->GetEdit())
        m_pEdit->GetEdit()->repaint();
    // Back to the height of the press, so that every vertical movement is one step.
    QCursor::setPos(mapToGlobal(QPoint(pt.x(), m_pressPt.y())));
    m_lastPt = QPoint(pt.x(), m_pressPt.y());
}
