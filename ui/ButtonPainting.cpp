// Button painting helpers.
#include "ui/ButtonPainting.h"

#include "platform/ui/Window.h"

// Draws the parts of a button's face: a raised or sunken edge, a tinted bitmap with a transparent
// background, and a resource bitmap fitted to the client area. The functions share no state, and
// empty rectangles or null images draw nothing.
bool IsToggleStyle(unsigned style)
{
    return (style & (1 | 2 | 8)) != 0;
}

void DrawButtonEdge(CDC& dc, const CRect& r, bool pressed)
{
    if (r.IsRectEmpty())
        return;
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    if (pressed)
        dc.Draw3dRect(r, shadow, light);
    else
        dc.Draw3dRect(r, light, shadow);
}

void DrawTransparentBitmap(CDC& dc, const QImage& bitmap, int x, int y, int width, int height, COLORREF tint)
{
    if (bitmap.isNull())
        return;
    if (width == kBitmapOwnSize)
        width = bitmap.width();
    if (height == kBitmapOwnSize)
        height = bitmap.height();
    if (width <= 0 || height <= 0)
        return;
    QImage img = bitmap.convertToFormat(QImage::Format_ARGB32);
    // Fast scaling does not blend pixels, so the key colour stays exact for the comparison below.
    if (img.width() != width || img.height() != height)
        img = img.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // Copied before the loop, which clears this very pixel.
    const QRgb key = img.pixel(0, 0) & 0xFFFFFF;
    const QRgb t = ToQColor(tint).rgb();
    for (int row = 0; row < img.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(row));
        for (int col = 0; col < img.width(); ++col) {
            const QRgb px = line[col] & 0xFFFFFF;
            if (px == key)
                line[col] = 0;  // transparent: the target shows through
            else
                line[col] = 0xFF000000u | (px & t);
        }
    }
    dc.Painter().drawImage(QPoint(x, y), img);
}

void DrawResourceBitmapFace(CDC& dc, const CRect& client, int resourceId, int textSysColor, int bkSysColor,
                            bool disabled, bool pressed)
{
    const QImage bmp = LoadSysColorBitmap(resourceId, disabled ? 1 : 0, textSysColor, COLOR_BTNSHADOW, bkSysColor,
                                          COLOR_BTNHIGHLIGHT);
    if (bmp.isNull())
        return;
    const int shift = pressed ? 1 : 0;
    // A bitmap too large in either direction is scaled into the area instead of centred.
    if (client.Width() < bmp.width() || client.Height() < bmp.height()) {
        dc.DrawImage(CRect(1 + shift, 1 + shift, client.Width() + shift, client.Height() + shift), bmp);
        return;
    }
    // A 16 pixel bitmap in a 30 pixel client starts at 7, or at 8 when pressed.
    const int x = (client.Width() - bmp.width()) / 2 + shift;
    const int y = (client.Height() - bmp.height()) / 2 + shift;
    dc.DrawImage(x, y, bmp);
}
