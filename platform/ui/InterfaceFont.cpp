// Interface fonts, made once from the application's font family.
#include "platform/ui/InterfaceFont.h"

#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

namespace {
QFont Make(int weight, bool italic)
{
    QFont f = QApplication::font();
    f.setPointSize(8);
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    return f;
}
}  // namespace

const QFont& CInterfaceFont::Normal()
{
    static const QFont f = Make(400, false);
    return f;
}

const QFont& CInterfaceFont::Bold()
{
    static const QFont f = Make(600, false);
    return f;
}

const QFont& CInterfaceFont::Italic()
{
    static const QFont f = Make(400, true);
    return f;
}

// The layout numbers are measured once, as the fonts are made once: views ask for them at every
// paint and every hint.
int CInterfaceFont::BoldAvgCharWidth()
{
    static const int width = std::max(1, QFontMetrics(Bold()).averageCharWidth());
    return width;
}

int CInterfaceFont::LineHeight()
{
    static const int height = [] {
        const QFontMetrics fm(Bold());
        return std::max(8, fm.height() + fm.leading());
    }();
    return height;
}

int CInterfaceFont::BaseUnitX()
{
    static const int unit = std::max(1, QFontMetrics(Normal()).averageCharWidth());
    return unit;
}

int CInterfaceFont::BaseUnitY()
{
    static const int unit = std::max(8, QFontMetrics(Normal()).height());
    return unit;
}
