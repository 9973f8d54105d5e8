// Horizontal slider.
#include "ui/VertFader.h"

// Passes false to the inherited PaintFader to get its own look.
void CMFC_VertFader::OnPaint(CDC& dc)
{
    PaintFader(dc, false);
}
