// Panel measures from the interface fonts, the screen and the palette.
#include "app/AppPanelMetrics.h"

#include "panels/ui/PanelDC.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <algorithm>

namespace {

// Only red, green and blue go into the result; the colour's alpha part is dropped.
uint32_t ToColorRef(const QColor& c)
{
    return PanelRgb(c.red(), c.green(), c.blue());
}

// The palette is read afresh on each call, so a colour follows a palette change. The Active group
// keeps it the same when the window loses the focus.
QColor Role(QPalette::ColorRole role)
{
    return QApplication::palette().color(QPalette::Active, role);
}

} // namespace

int CAppPanelMetrics::GetAvgCharWidth()
{
    return CInterfaceFont::BoldAvgCharWidth();
}

int CAppPanelMetrics::GetLineHeight()
{
    return CInterfaceFont::LineHeight();
}

int CAppPanelMetrics::GetTextHeight(int font)
{
    // A copy, so the 6 points set below for kPanelFontSmall leave the shared interface font alone.
    // Any other font number is measured at the normal size.
    QFont f = CInterfaceFont::Normal();
    if (font == kPanelFontSmall)
        f.setPointSize(6);
    return QFontMetrics(f).boundingRect(QStringLiteral("Xy")).height();
}

int CAppPanelMetrics::GetTextWidth(int font, const char* text)
{
    // The font the panels draw their texts in.
    return text ? QFontMetrics(PanelFont(font)).horizontalAdvance(QString::fromUtf8(text)) : 0;
}

int CAppPanelMetrics::GetScreenHeight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the base class supplies the height.
    return screen ? screen->geometry().height() : IPanelMetrics::GetScreenHeight();
}

bool CAppPanelMetrics::HasManyColors()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // A missing screen counts as having many colours. A depth of 8 bits, or 256 colours, is the
    // least that passes.
    return !screen || screen->depth() >= 8;
}

uint32_t CAppPanelMetrics::GetButtonHighlight()
{
    return ToColorRef(Role(QPalette::Light));
}

uint32_t CAppPanelMetrics::GetButtonFace()
{
    return ToColorRef(Role(QPalette::Button));
}

uint32_t CAppPanelMetrics::GetButtonText()
{
    return ToColorRef(Role(QPalette::ButtonText));
}

uint32_t CAppPanelMetrics::GetButtonShadow()
{
    return ToColorRef(Role(QPalette::Dark));
}

void CAppPanelMetrics::Beep()
{
    MessageBeep();
}
