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

int CInterfaceFont::BoldAvgCharWidth()
{
    return std::max(1, QFontMetrics(Bold()).averageCharWidth());
}

int CInterfaceFont::LineHeight()
{
    const QFontMetrics fm(Bold());
    return std::max(8, fm.height() + fm.leading());
}

int CInterfaceFont::BaseUnitX()
{
    return std::max(1, QFontMetrics(Normal()).averageCharWidth());
}

int CInterfaceFont::BaseUnitY()
{
    return std::max(8, QFontMetrics(Normal()).height());
}
