// The small hand-painted spin beside a property edit: an up zone, a down zone and a drag zone
// between them. Held, a zone steps at once, again after 500 ms, then every 50 ms; the right button
// makes large steps; dragging in the middle steps once per vertical movement.
#pragma once

#include "platform/ui/Wnd.h"

#include <cstdint>
#include <functional>

class CPropEditCtrl;

class CSpinCtrl : public CWnd {
public:
    explicit CSpinCtrl(CPropEditCtrl* edit);
    ~CSpinCtrl() override;

    bool Create(const CRect& rect, QWidget* parent, int id);

    enum EZone { zoneNone = 0, zoneUp, zoneDrag, zoneDown };
    EZone ZoneAt(QPoint pt) const;
    bool IsTracking() const { return m_zone != zoneNone; }

    // The millisecond clock the repeat reads; tests put a manual clock in its place.
    static void SetClock(std::function<uint32_t()> clock);
    // One pass of the repeat (the timer calls it); public so that a test can drive it.
    void Pump();

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    void OnRButtonUp(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    void OnTimer(int id) override;
    void OnEnable(bool enabled) override;

private:
    void Press(QPoint pt, bool right);
    void EndTracking();
    void SendStep(bool up);
    int ZoneHeight() const;

    CPropEditCtrl* m_pEdit;
    EZone m_zone = zoneNone;
    bool m_bRight = false;
    bool m_bFirstStep = true;
    uint32_t m_due = 0;
    unsigned m_buttons = 0;
    QPoint m_pressPt;
    QPoint m_lastPt;
};
