// The rotary knob: a round control whose white pointer shows the value on a scale sweeping
// clockwise from the lower left over the top to the lower right, with a gap at the bottom. A press
// outside half the radius drags the pointer round; a press inside it starts an endless vertical
// drag in which the mouse pointer stays put and each pixel moves the value by 0.5 % of the range.
// Reports with posted codes (VCN_*), except the double-click and the focus, which are sent.
#pragma once

#include "platform/ui/Wnd.h"
#include "ui/ValueControl.h"
#include "ui/ValueRange.h"

#include <QString>

// The knob keeps its own virtual accessors and its own minimum and maximum rules over the model.
class CMFC_Knob2 : public CWnd, protected CValueRange {
public:
    explicit CMFC_Knob2(QWidget* parent = nullptr);
    ~CMFC_Knob2() override;

    // Stores the values unchecked and clears the dragging and focused flags.
    virtual void Init(float minimum, float maximum, float value, float reserved, float lowerLimit,
                      float upperLimit, int radius, int reserved1, int reserved2, int reserved3,
                      int reserved4, COLORREF backColor, COLORREF color);
    // False while no right press was recorded; else the point in client coordinates.
    virtual bool GetRightClickPoint(QPoint* pt) const;
    // Clamps into the span between minimum and maximum.
    virtual void SetDefaultValue(float v);
    virtual float GetDefaultValue() const { return m_default; }
    // Sets the minimum, raising the value and the maximum to it where they are below.
    virtual void SetMin(float a);
    virtual float GetMin() const { return m_min; }
    // Sets the maximum, lowering the value and the minimum to it where they are above.
    virtual void SetMax(float a);
    virtual float GetMax() const { return m_max; }
    virtual void SetLowerLimit(float a) { m_lower = a; }
    virtual float GetLowerLimit() const { return m_lower; }
    virtual void SetUpperLimit(float a) { m_upper = a; }
    virtual float GetUpperLimit() const { return m_upper; }
    // Clamps into the limits; posts VCN_VALUECHANGED on a change or when forced.
    void SetValue(float v, int force) override;
    virtual float GetValue() const { return m_value; }
    virtual void SetRadius(int r) { m_radius = r; }
    virtual int GetRadius() const { return m_radius; }
    virtual void SetLabel(const QString&) {}
    virtual QString GetLabel() const { return QString(); }
    virtual void SetColor(COLORREF c);
    virtual COLORREF GetColor() const { return m_color; }
    virtual void SetBackColor(COLORREF c) { m_backColor = c; }
    virtual COLORREF GetBackColor() const { return m_backColor; }
    // The MK_ flags of the last left press or mouse move.
    virtual unsigned GetMouseFlags() const { return m_mouseFlags; }
    virtual void SetPalette(HPALETTE pal) { m_palette = pal; }
    virtual HPALETTE GetPalette() const { return m_palette; }
    virtual void SetLocked(int locked);
    virtual int IsLocked() const { return m_locked; }
    // Value from the vertical offset of pt from the centre against the value at press.
    virtual int ValueFromVertical(QPoint pt, int ignoreLimits);
    // Value from the angle of pt round the centre; 0 and no change while the wrap guard holds.
    virtual int ValueFromAngle(QPoint pt, int ignoreLimits);
    // Recomputes the pointer tip; nonzero when it moved.
    virtual int UpdatePointer();

    QPoint GetPointerTip() const { return m_tip; }
    bool IsDragging() const { return m_dragging != 0; }
    // True while a vertical drag runs (shared by all knobs; only the one holding the mouse uses it).
    static bool IsVerticalDrag();

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    void OnSetFocus() override;
    void OnKillFocus() override;

private:
    // The scale angle of a client point: 0 straight below the centre, growing clockwise.
    double AngleOf(QPoint pt) const;

    int m_focusShown = 0;
    float m_default = 0.0f;
    double m_gap = 0.4f;
    int m_radius = 10;
    COLORREF m_color = 128;
    int m_cx = 0, m_cy = 0;
    int m_leftEnd = 0, m_rightEnd = 0;
    float m_valueAtPress = 0.0f;
    int m_dragging = 0;
    COLORREF m_backColor;
    int m_geometryPending = 1;
    QPoint m_pressPt{-1, -1};
    QPoint m_tip{-1, -1};
    int m_focused = 0;
    unsigned m_mouseFlags = 0;
    HPALETTE m_palette = nullptr;
    int m_locked = 0;
};
