// A round lamp 9 pixels across at a fixed place of its window, in an on or an off colour, drawn
// over what is behind it (transparent) or over a background colour.
#pragma once

#include "platform/ui/Wnd.h"
#include "ui/ValueControl.h"

class CMFC_LEDIndicator : public CWnd {
public:
    explicit CMFC_LEDIndicator(QWidget* parent = nullptr);

    // Stores the five values; no repaint.
    void Setup(int state, COLORREF onColor, COLORREF offColor, int transparent, COLORREF backColor);
    // Repaints only when the state changes; any nonzero state is on.
    void SetState(int state);
    int GetState() const { return m_state; }
    void SetPalette(HPALETTE pal) { m_palette = pal; }
    HPALETTE GetPalette() const { return m_palette; }

protected:
    void OnPaint(CDC& dc) override;

    COLORREF m_onColor = 255;
    COLORREF m_offColor = 60;
    int m_state = 0;
    int m_transparent = 1;
    COLORREF m_backColor;
    HPALETTE m_palette = nullptr;
};
