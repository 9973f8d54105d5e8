// The vertical fader: a bitmap thumb moving up and down a slot. A press on the thumb grabs it, a
// press elsewhere makes it jump there; the right button held during a drag slows it down (fine
// mode) when the range has more steps than the travel has pixels; Ctrl lets the value pass the
// limits up to the range. Reports with sent codes (VCN_*), keys with posted ones.
#pragma once

#include "ui/FaderWnd.h"

#include <QImage>

class CMFC_Fader : public CFaderWnd {
public:
    explicit CMFC_Fader(QWidget* parent = nullptr);
    ~CMFC_Fader() override;

    // Clamps into the limits; sends VCN_VALUECHANGED on a change or when forced.
    void SetValue(float v, int force) override;
    void SetColor(COLORREF c);
    COLORREF GetColor() const { return m_color; }

    // The thumb's centre row, in client pixels.
    int GetThumbPos() const { return m_pos; }
    int GetTravelTop() const { return m_top; }
    int GetTravelBottom() const { return m_bottom; }

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    void OnSize(int cx, int cy) override;

    // Sets top and bottom of travel from the height.
    void UpdateTravel();
    // The value of the thumb position; clamped into the limits unless they are ignored.
    float PixelToValue(bool ignoreLimits) const;
    // The thumb position of a value, truncated toward zero.
    int ValueToPixel(float v) const;
    // Whether a press hits the thumb zone.
    bool HitsThumb(QPoint pt) const;
    // The press after the kind's own preamble: grab or jump, value, focus, capture, codes.
    void PressThumb(unsigned flags, QPoint pt);
    static const QImage& Thumb();
    // The rows a thumb centred on row pos may cover, over the fader's width.
    QRect ThumbBand(int pos) const;

    int m_top = 18, m_bottom = 0;
    int m_pressY = 0;
    COLORREF m_color = 196;
};
