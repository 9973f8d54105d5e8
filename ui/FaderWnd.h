// What the vertical fader and the pan fader share beyond the value model: the window's drag state
// (dragging, lock, mouse flags, fine divisor, right-click point), the owner's palette, and the
// focus, which both report with a sent VCN_SETFOCUS.
#pragma once

#include "platform/ui/Wnd.h"
#include "ui/ValueControl.h"
#include "ui/ValueRange.h"

class CFaderWnd : public CWnd, public CValueRange {
public:
    explicit CFaderWnd(QWidget* parent = nullptr) : CWnd(parent) {}

    void SetPalette(HPALETTE pal) { m_palette = pal; }
    HPALETTE GetPalette() const { return m_palette; }
    // False while no right press was recorded; else the point.
    bool GetRightClickPoint(QPoint* pt) const;
    void SetFineDivisor(float d) { m_fineDivisor = d; }
    float GetFineDivisor() const { return m_fineDivisor; }
    void SetDragging(int d) { m_dragging = d; }
    int IsDragging() const { return m_dragging; }
    // The owner sets the flag and repaints the fader itself.
    void SetLocked(int locked) { m_locked = locked; }
    int IsLocked() const { return m_locked; }
    unsigned GetMouseFlags() const { return m_mouseFlags; }

protected:
    void OnSetFocus() override;
    void OnKillFocus() override;

    int m_pos = 50;
    int m_grab = 0;
    float m_fineDivisor = 4.0f;
    int m_dragging = 0;
    QPoint m_rightPt{-1, -1};
    unsigned m_mouseFlags = 0;
    HPALETTE m_palette = nullptr;
    int m_focused = 0;
    int m_locked = 0;
};
