// Codes, keys and pointer handling shared by the value controls.
#include "ui/ValueControl.h"

#include <QCursor>
#include <QKeyEvent>

namespace {
// Translates keys into value steps and holds one confinement rectangle for the whole program. The
// code from VirtualKeyOf is what KeyStepValue takes. ConfineCursor stores a copy of the rectangle
// or clears it, GetCursorConfinement points at that copy, and KeepCursorConfined applies it to the
// pointer when called.
std::optional<CRect>& Confinement()
{
    static std::optional<CRect> r;
    return r;
}
}  // namespace

int VirtualKeyOf(const QKeyEvent* e)
{
    if (!e)
        return 0;
    const bool keypad = (e->modifiers() & Qt::KeypadModifier) != 0;
    switch (e->key()) {
    case Qt::Key_Plus: return keypad ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Minus: return keypad ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    default: return 0;
    }
}

std::optional<float> KeyStepValue(int vk, float value, float minimum, float maximum)
{
    // With a range of 0 to 50 a bracket key moves 5.
    const float step10 = (maximum - minimum) * 0.1f;
    switch (vk) {
    case VK_ADD:
    case VK_OEM_PLUS: return value + 1.0f;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: return value - 1.0f;
    case VK_OEM_6: return value + step10;
    case VK_OEM_4: return value - step10;
    default: return std::nullopt;
    }
}

void ConfineCursor(const CRect* screenRect)
{
    if (screenRect)
        Confinement() = *screenRect;
    else
        Confinement().reset();
}

const CRect* GetCursorConfinement()
{
    return Confinement() ? &*Confinement() : nullptr;
}

void KeepCursorConfined()
{
    if (!Confinement())
        return;
    const CRect& r = *Confinement();
    // An empty rectangle would give std::clamp a low bound above the high one, which is undefined.
    if (r.IsRectEmpty())
        return;
    const QPoint p = QCursor::pos();
    // Right and bottom lie just outside, so 0 to 100 keeps the pointer in 0 to 99.
    const QPoint q(std::clamp(p.x(), r.left, r.right - 1), std::clamp(p.y(), r.top, r.bottom - 1));
    if (q != p)
        QCursor::setPos(q);
}

bool WarpCursor(QPoint screenPt)
{
    QCursor::setPos(screenPt);
    // setPos reports nothing, so the position is read back.
    return QCursor::pos() == screenPt;
}
