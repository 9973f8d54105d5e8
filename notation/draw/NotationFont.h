// The notation font: Emmentaler compiled into the program, the table from the notation's symbol
// codes to its glyphs, glyph boxes (from outlines, or scanned from a drawn bitmap when a font has
// none), and the fonts a staff drawing is made with for one device.
#pragma once

#include "notation/StaffDoc.h"
#include "notation/StaffMetrics.h"

#include <QFont>
#include <QImage>
#include <QRawFont>
#include <QTransform>

#include <cstdint>

class QPaintDevice;
class IStaffLayoutHost;

// The symbol codes the drawing uses ('q' filled head, '#' sharp, '&' treble clef, ...; digits are
// themselves). Each maps to a glyph of the font; 0 when a code has none.
uint32_t NotationGlyphCodePoint(int code);
// The glyph's name in the font, as the table intends it ("noteheads.s2"); null for no code.
const char* NotationGlyphName(int code);
// Every code of the table, ending with 0.
const int* NotationGlyphCodes();

// The font file as compiled in.
QByteArray NotationFontData();
// The notation font at a pixel size (its em); four staff spaces to the em.
QRawFont MakeNotationFont(qreal pixelSize);
// The glyph index of a code in a raw font (0 when none).
quint32 NotationGlyphIndex(const QRawFont& font, int code);

// A glyph's black box: width and height, its left and top relative to the origin (the top as the
// distance above the baseline), and the advance.
struct GlyphBox {
    int width = 0;
    int height = 0;
    int left = 0;
    int ascent = 0;
    int advance = 0;
};

// The box of a code's glyph. The font is taken as made for the device, whose pixels the transform
// maps logical units to; the box comes back in logical units. The outline gives it; a font without
// outlines is measured from the glyph drawn into a bitmap.
GlyphBox GetGlyphBox(const QRawFont& font, int code, const QTransform& deviceTransform = QTransform());
// The bitmap measurement itself: the glyph drawn black on white into an image as wide as its
// advance, the first and last rows with ink giving height and ascent; width and advance are the
// advance. Public so that outline and bitmap measurements can be compared.
GlyphBox ScanGlyphBox(const QRawFont& font, int code);
// The same scan for a character of a text font.
GlyphBox ScanGlyphBox(const QFont& font, QChar c);

// The fonts a staff drawing uses on one device.
class CNotationFonts {
public:
    // Makes every font for a device: the notation font at the point size (Emmentaler at 0.76 of
    // the height the original font had, so that a staff keeps its size), its metrics measured,
    // then the text fonts of the settings, the bold expression font and the parenthesis font.
    // deviceTransform maps the painter's logical units to the device's pixels (a printer's
    // mapping); dots per inch are the device's. When a painter cannot begin on the device, the
    // host is told (string 17183) and the answer is false.
    bool Create(const CStaffDoc& settings, int pointSize, int dotsPerInch, QPaintDevice* device = nullptr,
                IStaffLayoutHost* host = nullptr, const QTransform& deviceTransform = QTransform());

    QRawFont notation;
    QFont text[StaffFontCount];
    QFont boldExpression;
    QFont parenthesis;
    StaffMetrics metrics;
};

// Staff space and the notation font's pixel size of a point size on a device.
int NotationStaffSpace(int pointSize, int dotsPerInch);
