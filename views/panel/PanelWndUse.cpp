// The panel window in use mode: the mouse plays the widgets (the one holding the mouse, else the
// one under it), Ctrl-click grouping, Shift range calibration, the recorded gestures, the
// characters that step the focus widget, and the right button's assignment dialog.
#include "views/panel/PanelWnd.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/PanelDC.h"
#include "panels/ui/PanelDesignerDialogs.h"
#include "views/panel/PanelViewTrace.h"

#include <QPainter>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

// Returns true only when this call began a recording: without a panel, or while one is already
// running, it changes nothing and returns false.
bool CPanelWnd::StartRecording()
{
    if (!m_panel || m_recording)
        return false;
    m_recording = m_panel->StartRecording();
    if (m_recording)
        PanelTrace("panel recording start %d", int(m_panel->GetNow()));
    return m_recording;
}

// Does nothing unless m_recording is set, so UseLButtonUp can call it even after a Shift press,
// which begins no recording.
void CPanelWnd::StopRecording()
{
    if (!m_panel || !m_recording)
        return;
    m_recording = false;
    m_panel->StopRecording();
    PanelTrace("panel recording stop %d", int(m_panel->GetNow()));
}

void CPanelWnd::TraceValue(CWidget* widget, int32_t before)
{
    if (widget && widget->GetValue() != before)
        PanelTrace("panel value %d %s %d", widget->GetTrackNumber(), widget->GetValueText(), int(widget->GetValue()));
}

void CPanelWnd::UseLButtonDown(int32_t x, int32_t y, unsigned keys, bool doubleClick)
{
    // The view takes the focus and its frame comes to the top.
    if (QWidget* view = parentWidget()) {
        view->setFocus(Qt::MouseFocusReason);
        if (QWidget* frame = view->parentWidget())
            frame->raise();
    }
    setFocus(Qt::MouseFocusReason);
    CWidget* target = Target(x, y);
    CWidgetCtl* ctl = target ? target->GetCtl() : nullptr;
    if (!ctl)
        return;
    if (!ctl->IsActive()) {
        IPanelMetrics::Get().Beep();
        return;
    }
    // Frame and body are tested separately, so one press can both choose the focus widget and play
    // the control.
    if (ctl->HitTestFrame(x, y)) {
        // With Ctrl the focus widget stays where it is and the clicked one joins or leaves its
        // group. A cluster is excluded, so Ctrl-clicking its frame just makes it the focus widget.
        if ((keys & kMkControl) && ctl->GetType() != kWidgetCluster) {
            CWidget* focus = GetCurrentWidget();
            if (!focus)
                SetCurrentWidget(target);
            else if (focus != target) {
                if (target->IsInGroupOf(focus))
                    focus->LeaveGroup(focus, target, 1);
                else
                    focus->JoinGroup(target, 1);
                PaintNow([ctl](CPanelDC& dc) { ctl->Draw(dc, nullptr); });
            }
        } else {
            SetCurrentWidget(target);
        }
    }
    if (!ctl->HitTestBody(x, y))
        return;
    // Shift on a widget with no group partner neither calibrates nor records; the control still
    // gets the press below.
    if (keys & kMkShift) {
        if (target->GetGroupSize() > 1) {
            m_calibrating = true;
            // The target's range is put aside and replaced by the control's own for the length of
            // the drag. ApplyCalibration needs the saved pair on release, and UseCancelMode puts
            // it back.
            m_savedLow = target->GetMin();
            m_savedHigh = target->GetMax();
            target->SetMin(ctl->GetMin());
            target->SetMax(ctl->GetMax());
        }
    } else {
        StartRecording();
    }
    const int32_t before = target->GetValue();
    ctl->OnLButtonDown(this, doubleClick, x, y, keys | kMkLButton);
    TraceValue(target, before);
}

void CPanelWnd::UseMouseMove(int32_t x, int32_t y, unsigned keys)
{
    SetCursorKind(kCursorShape, Qt::ArrowCursor);
    CWidget* target = Target(x, y);
    CWidgetCtl* ctl = target ? target->GetCtl() : nullptr;
    if (ctl && ctl->IsActive()) {
        const int32_t before = target->GetValue();
        ctl->OnMouseMove(this, x, y, keys, 0);
        TraceValue(target, before);
    }
}

// The control handles the release before StopRecording, so a value it sets at that moment still
// falls within the recorded gesture. Calibration comes last because it works from the final value.
void CPanelWnd::UseLButtonUp(int32_t x, int32_t y, unsigned keys)
{
    CWidget* target = Target(x, y);
    CWidgetCtl* ctl = target ? target->GetCtl() : nullptr;
    if (!ctl || !ctl->IsActive())
        return;
    const int32_t before = target->GetValue();
    ctl->OnLButtonUp(this, x, y, keys);
    TraceValue(target, before);
    StopRecording();
    if (m_calibrating) {
        m_calibrating = false;
        ApplyCalibration(target);
        m_panel->SetModified();
    }
}

// Finds a range in which the target's value lies at the same fraction as the other member's value
// does in its own range, moving one end only. With the other at 25 in 0..100 and the target at 40
// in 0..127, the new low is 127 - 100 * 87 / 75 = 11, and 40 is a quarter of the way from 11 to
// 127.
void CPanelWnd::ApplyCalibration(CWidget* target)
{
    CWidgetCtl* ctl = target->GetCtl();
    CWidget* other = target->GetOtherGroupMember();
    if (!other) {
        target->SetMin(ctl->GetMin());
        target->SetMax(ctl->GetMax());
        return;
    }
    // Integer arithmetic, truncating, wide enough for any ranges.
    const int64_t e = other->GetValue(), f = other->GetMin(), g = other->GetMax();
    const int64_t v = target->GetValue(), low = m_savedLow, high = m_savedHigh;
    // The end nearer the other member's value moves, a tie moving the high end, so the division is
    // by the longer distance. That distance is zero only when value, minimum and maximum coincide,
    // and then the old end is kept.
    if (std::llabs(e - f) < std::llabs(e - g)) {
        const int64_t newLow = e == g ? low : high - (g - f) * (high - v) / (g - e);
        m_savedLow = int32_t(std::clamp<int64_t>(newLow, INT32_MIN, INT32_MAX));
        target->SetMin(m_savedLow);
        target->SetMax(int32_t(high));
        target->NormalizeGroupMin();
    } else {
        const int64_t newHigh = e == f ? high : low + (g - f) * (v - low) / (e - f);
        m_savedHigh = int32_t(std::clamp<int64_t>(newHigh, INT32_MIN, INT32_MAX));
        target->SetMin(int32_t(low));
        target->SetMax(m_savedHigh);
        target->NormalizeGroupMax();
    }
}

void CPanelWnd::UseCancelMode()
{
    if (m_capture && m_capture->GetCtl())
        m_capture->GetCtl()->OnCancelMode(this);
    if (m_calibrating && m_capture) {
        m_capture->SetMin(m_savedLow);
        m_capture->SetMax(m_savedHigh);
    }
    m_calibrating = false;
    StopRecording();
}

// With other buttons still down, a captured gesture is left running and the click only beeps. A
// capture with no button held is cancelled before the dialog can open.
void CPanelWnd::UseRButtonUp(int32_t x, int32_t y, unsigned buttonsHeld)
{
    if (m_capture && buttonsHeld) {
        IPanelMetrics::Get().Beep();
        return;
    }
    if (m_capture)
        UseCancelMode();
    CWidget* widget = nullptr;
    if (m_panel && m_panel->WidgetFromPoint(x, y, &widget) && widget)
        GetPanelDesignerDialogs().AssignWidget(this, m_panel, widget);
}

// True means the character was consumed. Without a focus widget nothing is, not even Escape.
bool CPanelWnd::UseChar(int character)
{
    CWidget* focus = GetCurrentWidget();
    if (!focus)
        return false;
    int step = 0;
    switch (character) {
    case 27:
        UseCancelMode();
        return true;
    case '-':
    case '_':
    case '%':
    case '(': step = -1; break;
    case '+':
    case '=':
    case '&':
    case '\'': step = 1; break;
    case '[':
    case '{': step = -10; break;
    case ']':
    case '}': step = 10; break;
    default: return false;
    }
    StartRecording();
    const int32_t value = focus->GetValue();
    // StepDown takes a positive count, so '[' with step -10 becomes StepDown(value, 10).
    focus->SetGroupValue(step > 0 ? focus->StepUp(value, step) : focus->StepDown(value, -step), 1, 0);
    TraceValue(focus, value);
    StopRecording();
    return true;
}
