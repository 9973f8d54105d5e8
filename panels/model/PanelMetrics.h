// What the panel model measures on the screen: the library fonts' sizes, the screen height and
// the button system colours; and the warning beep. The Qt side installs the real one (the interface fonts and the
// screen); without it the fixed numbers below are used, which tests rely on.
#pragma once

#include "QRVUtil/Installed.h"

#include <cstdint>

// COLORREF: red in the low byte, then green, then blue.
constexpr uint32_t PanelRgb(int r, int g, int b)
{
    return uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16;
}

// The library's two fonts; a control with no font of its own uses one of them.
enum EPanelFont : int32_t {
    kPanelFontNone = -1,
    kPanelFontValue = 0,  // "MS Sans Serif", 8 points (also every cluster's label)
    kPanelFontSmall = 1,  // "Small Fonts", 6 points (the label font of the other controls)
};

constexpr int kStrPanelFontName = 29067;
constexpr int kStrPanelSmallFontName = 29130;

class IPanelMetrics : public CInstalled<IPanelMetrics> {
public:
    virtual ~IPanelMetrics() = default;
    // Average character width of the bold panel font.
    virtual int GetAvgCharWidth() { return 7; }
    // Line height of the bold panel font (height plus external leading, at least 8).
    virtual int GetLineHeight() { return 16; }
    // The height of one line of "Xy" in the font.
    virtual int GetTextHeight(int font) { return font == kPanelFontSmall ? 11 : 13; }
    // The width of one line of text (UTF-8) in the font; 0 where it cannot be measured.
    virtual int GetTextWidth(int font, const char* text)
    {
        (void)font;
        (void)text;
        return 0;
    }
    virtual int GetScreenHeight() { return 768; }
    // Whether the display shows at least 256 colours (wallpaper and default bitmaps).
    virtual bool HasManyColors() { return true; }
    virtual uint32_t GetButtonHighlight() { return PanelRgb(255, 255, 255); }
    virtual uint32_t GetButtonFace() { return PanelRgb(192, 192, 192); }
    virtual uint32_t GetButtonText() { return PanelRgb(0, 0, 0); }
    virtual uint32_t GetButtonShadow() { return PanelRgb(128, 128, 128); }
    // The warning beep of a refused request.
    virtual void Beep() {}
};
