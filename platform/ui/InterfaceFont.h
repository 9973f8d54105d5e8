// The interface fonts (normal, bold, italic at 8 points) and the layout numbers taken from them.
#pragma once

#include <QFont>

class CInterfaceFont {
public:
    static const QFont& Normal();
    static const QFont& Bold();
    static const QFont& Italic();
    // The bold font's average character width.
    static int BoldAvgCharWidth();
    // The bold font's height plus its leading, at least 8.
    static int LineHeight();
    // Dialog base units: horizontal (average character width) and vertical (height) of the normal font.
    static int BaseUnitX();
    static int BaseUnitY();
};
