// What the owner-painted buttons share: their window styles, the soft 3-D edge they draw
// themselves, transparent bitmaps and the recoloured picture face.
#pragma once

#include "platform/ui/Controls.h"
#include "platform/ui/DC.h"

#include <QImage>

// Window and button style bits the buttons read from their creating style.
enum EButtonWindowStyle : unsigned {
    WS_BORDER = 0x00800000, WS_DISABLED = 0x08000000,
    BS_LEFT = 0x100, BS_RIGHT = 0x200, BS_CENTER = 0x300,
};

// A width or height meaning "the bitmap's own".
constexpr int kBitmapOwnSize = static_cast<int>(0x80000000u);

// True for the check-box and radio kinds (style low bits include 1, 2 or 8), which toggle on a click.
bool IsToggleStyle(unsigned style);

// The buttons' own border: sunken while pressed (soft shadow top-left, highlight outer bottom-right),
// raised otherwise.
void DrawButtonEdge(CDC& dc, const CRect& client, bool pressed);

// Draws the bitmap at (x, y), stretched to width x height; the colour of its top-left pixel is
// transparent, the other pixels are ANDed with the tint. Nothing for a null bitmap or a size that
// is not positive.
void DrawTransparentBitmap(CDC& dc, const QImage& bitmap, int x, int y, int width, int height, COLORREF tint);

// The resource-picture face: recoloured with the text colour, button shadow, the background and
// button highlight (two-colour when disabled); stretched to the client at (1, 1) when the client is
// smaller, else centred; one pixel right and down while pressed.
void DrawResourceBitmapFace(CDC& dc, const CRect& client, int resourceId, int textSysColor, int bkSysColor,
                            bool disabled, bool pressed);
