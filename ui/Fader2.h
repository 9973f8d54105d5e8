// The console's fader: a CMFC_Fader with its slot down the left side, scale markings with labels,
// and a default value that Shift-click and a double-click on the thumb restore.
#pragma once

#include "ui/Fader.h"
#include "ui/Markings.h"

#include <QFont>

class CMFC_Fader2 : public CMFC_Fader, public CMarkings {
public:
    explicit CMFC_Fader2(QWidget* parent = nullptr);
    ~CMFC_Fader2() override;

    // Clamps into the span between minimum and maximum.
    void SetDefaultValue(float v);
    float GetDefaultValue() const { return m_default; }
    // The thumb's painted centre row (rounded).
    int GetPaintedThumbPos() const;

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;

private:
    float m_default;
    int m_onThumb = 0;
};
