// Window and drawing helpers shared by the controls and views: work area, bitmaps recoloured to the
// system colours, bitmap buttons, flicker-free clipped text, one-pixel 3D frames, mouse auto-repeat,
// colour arithmetic and gradient fills. Colours are COLORREF (0x00BBGGRR).
#pragma once

#include "platform/ui/DC.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SysColor.h"

#include <QImage>
#include <QString>
#include <cstdint>

class QWidget;

// The rounding multiply-divide: a * b / c rounded half away from zero; -1 when c is 0 or the
// result does not fit.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// Number of display colours, 1 << depth capped at 31 bits; read once.
uint32_t GetDisplayColorCount();
bool HasAtLeast256Colors();
// The screen's work area; the whole screen when that is not known.
CRect GetWorkArea();
// A window's screen rectangle, frame included.
CRect GetWindowRectOf(const QWidget* window);
// Centres a top-level window in the work area, measured from the screen origin.
void CenterWindowInWorkArea(QWidget* window, bool repaint);
// A copy of the context's current font.
QFont CreateFontFromDC(const CDC& dc);

// Pictures the program draws itself, by resource id; 16-colour indexed images.
void RegisterBitmapResource(int id, const QImage& image);
// The picture with its first 16 colour-table entries recoloured: mode 0 maps black, dark grey,
// light grey and white to the four system colours; any other mode maps light grey to the third
// and every other entry to the second. A null image when the id is unknown.
QImage LoadSysColorBitmap(int resourceId, int mode, int sysBlack, int sysDarkGrey, int sysLightGrey,
                          int sysWhite);

// Owner-draw record of a button.
enum EOwnerDraw { ODA_DRAWENTIRE = 1, ODA_SELECT = 2, ODA_FOCUS = 4, ODS_SELECTED = 1, ODS_DISABLED = 4, ODS_FOCUS = 0x10 };
struct COwnerDrawItem {
    int itemAction = ODA_DRAWENTIRE;
    int itemState = 0;
    CRect rcItem;
    CDC* pDC = nullptr;
};
void DrawBitmapButton(int bitmapId, const COwnerDrawItem& item);

// Text in a rectangle without erasing it first; the flags are DT_ flags. length < 0: whole text.
void DrawTextClipped(CDC& dc, const CRect& rect, const QString& text, int length, unsigned flags);

void DrawSunkenFrame(CDC& dc, const CRect& rect);
void DrawRaisedFrame(CDC& dc, const CRect& rect);

// One repeat step of a control held down with the left button: returns when the button is released
// (nothing posted) or when delay ms after msgTime have passed (a mouse move posted to the window).
// True when the move was posted.
bool WaitMouseAutoRepeat(QWidget* window, QWidget* update, int delayMsec, uint32_t msgTime);

int GetColorBrightness(COLORREF c);
COLORREF ScaleColor(COLORREF c, int num, int den);
COLORREF BlendColor(COLORREF from, COLORREF to, int num, int den);

// Gradient fills; with the gradient switch (GetGradientBackgrounds) off, the fallback colour (the from colour when fallback is -1).
void FillGradientHorizontal(CDC& dc, const CRect& rect, COLORREF from, COLORREF to, COLORREF fallback);
void FillGradientVertical(CDC& dc, const CRect& rect, COLORREF from, COLORREF to, COLORREF fallback);
void FillGradientDiagonal(CDC& dc, const CRect& rect, COLORREF from, COLORREF to, COLORREF fallback);
// Every display here has more than 256 colours, so these are the plain fills.
void FillGradientHorizontalDithered(CDC& dc, const CRect& rect, COLORREF from, COLORREF to, COLORREF fallback);
void FillGradientVerticalDithered(CDC& dc, const CRect& rect, COLORREF from, COLORREF to, COLORREF fallback);
