#include "app/bars/MeterKeyStaff.h"

#include "notation/draw/NotationDC.h"
#include "notation/draw/NotationGlyphs.h"
#include "platform/ui/DC.h"

void DrawMeterKeyStaff(CDC& dc, const CRect& rect, const MeterKeyEntry& entry)
{
    // The notation's own preview, in the notation font.
    QPainter& p = dc.Painter();
    p.save();
    {
        CNotationDC notation(p);
        DrawSignaturePreview(notation, rect, entry);
    }
    p.restore();
}
