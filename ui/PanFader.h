// The horizontal pan fader: a triangular pointer moving left and right along a groove with a
// centre line. Shift-click centres it; the right button pressed during a drag starts the fine
// mode, in which the mouse pointer stays put and each sideways step moves the value by the fine
// step (1 % of the range) or ten of them; Ctrl lets the value pass the limits up to the range.
// Reports with sent codes (VCN_*), keys with posted ones, and passes keys on.
#pragma once

#include "ui/FaderWnd.h"

#include <QString>

class CMFC_PanFader : public CFaderWnd {
public:
    explicit CMFC_PanFader(QWidget* parent = nullptr);
    ~CMFC_PanFader() override;

    // Stores the values unchecked, copies the label and makes the pointer's brush in the colour.
    void Setup(float minimum, float maximum, float value, float lowerLimit, float upperLimit, int reserved,
               COLORREF color, const QString& label);
    // Clamps into the limits; sends VCN_VALUECHANGED on a change, posts it when only forced.
    void SetValue(float v, int force) override;
    void SetColor(COLORREF c);
    COLORREF GetColor() const { return m_color; }
    void SetFineStep(float s) { m_fineStep = s; }
    float GetFineStep() const { return m_fineStep; }

    int GetPointerPos() const { return m_pos; }
    // Whether the fine mode runs (shared by all pan faders).
    static bool IsFineMode();

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    void OnSize(int cx, int cy) override;

    void UpdateTravel();
    float PixelToValue(bool ignoreLimits) const;
    int ValueToPixel(float v) const;
    // The press after the kind's own preamble.
    void PressPointer(unsigned flags, QPoint pt);
    // panStyle: end marks from the groove and a centre line; otherwise end marks from the top and
    // no centre line (the horizontal slider).
    void PaintFader(CDC& dc, bool panStyle);

    int m_left = 6, m_right = 0;
    int m_pressX = 0;
    float m_fineStep = 0.01f;
    COLORREF m_color;
    COLORREF m_brushColor;
    QString m_label;
};
