// The horizontal slider of the console strips: a CMFC_PanFader2 in behaviour, drawn without the
// pan centre line and with its end marks from the top.
#pragma once

#include "ui/PanFader2.h"

class CMFC_VertFader : public CMFC_PanFader2 {
public:
    using CMFC_PanFader2::CMFC_PanFader2;

protected:
    void OnPaint(CDC& dc) override;
};
