// The console's pan fader: a CMFC_PanFader with a default value that Shift-click and a
// double-click on the pointer restore.
#pragma once

#include "ui/PanFader.h"

class CMFC_PanFader2 : public CMFC_PanFader {
public:
    explicit CMFC_PanFader2(QWidget* parent = nullptr);

    // Clamps into the span between minimum and maximum.
    void SetDefaultValue(float v);
    float GetDefaultValue() const { return m_default; }

protected:
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;

private:
    float m_default;
    int m_onPointer = 0;
};
