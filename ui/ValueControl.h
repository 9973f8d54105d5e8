// What the value controls (knob, faders, pan faders, lamps, zoom bar) share: their notification
// codes, the key codes they step on, the keyboard step, and pointer confinement and warping.
#pragma once

#include "platform/ui/Rect.h"

#include <QPoint>
#include <optional>

class QKeyEvent;
class QWidget;

// Notification codes of the knob, the faders and the pan faders (high word of the command).
enum EValueCtrlNotify {
    VCN_SETFOCUS = 0x0007,
    VCN_KEYDOWN = 0x0100,
    VCN_MOUSEMOVE = 0x0200,
    VCN_LBUTTONDOWN = 0x0201,
    VCN_LBUTTONUP = 0x0202,
    VCN_LBUTTONDBLCLK = 0x0203,
    VCN_RBUTTONDOWN = 0x0204,
    VCN_VALUECHANGED = 0x8000,
};

// Notification codes of the zoom bar; its popup reports to the bar with the same codes.
enum EZoomFaderNotify {
    ZFN_RELEASED = 0x8000,
    ZFN_CHANGED = 0x8001,
    ZFN_PRESSED = 0x8002,
    ZFN_RRELEASED = 0x8003,
    ZFN_RSTEP = 0x8004,
    ZFN_MOVED = 0x8005,
    ZFN_CANCELLED = 0x8006,
    ZFN_TAB = 0x80EA,
    ZFN_SHIFTTAB = 0x80EB,
    ZFN_KEYDOWN = 0x0100,
};

// The virtual key codes the controls react to.
enum EValueCtrlKey {
    VK_TAB = 0x09, VK_ESCAPE = 0x1B, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D,
    VK_OEM_PLUS = 0xBB, VK_OEM_MINUS = 0xBD, VK_OEM_4 = 0xDB, VK_OEM_6 = 0xDD,
};

// The virtual key of a Qt key event: keypad plus and minus are VK_ADD and VK_SUBTRACT, the main
// keyboard's '=' / '+' and '-' are VK_OEM_PLUS and VK_OEM_MINUS, '[' and ']' are VK_OEM_4 and
// VK_OEM_6 (with or without Shift). 0 for any other key.
int VirtualKeyOf(const QKeyEvent* e);

// The value after one of the four step keys: +-1 in value units, +- a tenth of the span. Nothing
// for any other key. The caller clamps.
std::optional<float> KeyStepValue(int vk, float value, float minimum, float maximum);

// Keeps the pointer inside a screen rectangle while a drag runs (null frees it). Qt has no
// confinement of its own: a confined drag calls KeepCursorConfined at each move, which warps the
// pointer back inside where the platform allows it.
void ConfineCursor(const CRect* screenRect);
void KeepCursorConfined();
// The screen rectangle the pointer is confined to, or null.
const CRect* GetCursorConfinement();

// Puts the pointer at a screen point. False where the platform refuses (Wayland), in which case
// a drag that relies on it measures from the last point instead.
bool WarpCursor(QPoint screenPt);

// A colour palette selected while painting. Every display here has more than 256 colours, so the
// controls keep the handle for their owners and paint in true colour.
using HPALETTE = const void*;
