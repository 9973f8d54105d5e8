// A patch of one colour: the sample of the colour chosen in the clip and colour dialogs.
#pragma once

#include "platform/ui/Wnd.h"

class CColorSwatch : public CWnd {
public:
    explicit CColorSwatch(QWidget* parent = nullptr);

    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF color);

protected:
    void OnPaint(CDC& dc) override;

private:
    COLORREF m_color = 0;
};
