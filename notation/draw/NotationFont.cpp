/*
 * Leads from a symbol code to a measured glyph: the table gives a code point, the raw font an
 * index, and the index an outline or, failing that, a drawn bitmap whose ink is scanned.
 * CNotationFonts::Create builds on this: it derives the staff space from point size and
 * resolution, makes the notation font at four staff spaces to the em, measures the widths the
 * layout needs and sizes the text fonts from the same staff space.
 */
#include "notation/draw/NotationFont.h"

#include "notation/StaffLayout.h"
#include "notation/StaffMath.h"

#include <QGlyphRun>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstddef>

extern const unsigned char g_hdNotationFont[];
extern const std::size_t g_hdNotationFontSize;

namespace {
// One symbol: the character that drawing code passes as its code, the code point in the font, and
// the glyph's name there. Digits keep their own character as code point.
struct GlyphEntry {
    int code;
    uint32_t codePoint;
    const char* name;
};

// Emmentaler 2.24.1's private-use code points; the octave-treble clef is the G clef, its small
// "8" drawn by DrawClef.
const GlyphEntry kGlyphs[] = {
    {'q', 0xE0EA, "noteheads.s2"},   {'h', 0xE0E9, "noteheads.s1"},     {'w', 0xE0E8, "noteheads.s0"},
    {'#', 0xE013, "accidentals.sharp"}, {'b', 0xE021, "accidentals.flat"}, {'n', 0xE01D, "accidentals.natural"},
    {'a', 0xE02A, "accidentals.flatflat"}, {'!', 0xE01C, "accidentals.doublesharp"},
    {'&', 0xE085, "clefs.G"},         {'?', 0xE083, "clefs.F"},          {'B', 0xE07F, "clefs.C"},
    {'O', 0xE085, "clefs.G"},
    {'c', 0xE0D2, "flags.u3"},        {'e', 0xE0D3, "flags.u4"},         {'j', 0xE0D4, "flags.u5"},
    {'d', 0xE0DA, "flags.d3"},        {'f', 0xE0DB, "flags.d4"},         {'l', 0xE0DC, "flags.d5"},
    {'u', 0xE00D, "rests.5"},         {'t', 0xE00C, "rests.4"},          {'s', 0xE00B, "rests.3"},
    {'r', 0xE008, "rests.2"},         {'P', 0xE099, "pedal.Ped"},        {'*', 0xE093, "pedal.*"},
    {'0', '0', "zero"}, {'1', '1', "one"}, {'2', '2', "two"}, {'3', '3', "three"}, {'4', '4', "four"},
    {'5', '5', "five"}, {'6', '6', "six"}, {'7', '7', "seven"}, {'8', '8', "eight"}, {'9', '9', "nine"},
};

// Codes are unique in the table, but '&' and 'O' share a glyph, so a code point does not lead back
// to one code.
const GlyphEntry* FindGlyph(int code)
{
    for (const GlyphEntry& e : kGlyphs)
        if (e.code == code)
            return &e;
    return nullptr;
}

// Rows with ink give height and ascent; a pixel counts when the glyph covers an eighth of it.
GlyphBox ScanImage(const QImage& image, int advance, int ascent)
{
    GlyphBox box;
    box.width = box.advance = advance;
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* row = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            // One such pixel settles the row; the scan then goes on with the next.
            if (row[x] < 224) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
        }
    }
    if (first >= 0) {
        // With ascent 30 and ink in rows 10 to 34, the height is 25 and the ascent 20. Without ink
        // both stay 0, while the width keeps the advance.
        box.height = last - first + 1;
        box.ascent = ascent - first;
    }
    return box;
}

QImage BlankImage(int width, int height)
{
    // At least 1 by 1, because a QImage without area is null and cannot be painted on. One byte
    // per pixel lets ScanImage index a row by x.
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_Grayscale8);
    image.fill(255);
    return image;
}
} // namespace

uint32_t NotationGlyphCodePoint(int code)
{
    const GlyphEntry* e = FindGlyph(code);
    return e ? e->codePoint : 0;
}

const char* NotationGlyphName(int code)
{
    const GlyphEntry* e = FindGlyph(code);
    return e ? e->name : nullptr;
}

const int* NotationGlyphCodes()
{
    // Filled on the first call; the extra element stays 0 as the end mark. The first code doubles
    // as the sign that the array is filled, so no table entry may have code 0.
    static int codes[std::size(kGlyphs) + 1] = {};
    if (!codes[0])
        for (std::size_t i = 0; i < std::size(kGlyphs); ++i)
            codes[i] = kGlyphs[i].code;
    return codes;
}

QByteArray NotationFontData()
{
    // Wraps the array without copying, so the bytes must stay in place as long as the result or a
    // copy of it is in use.
    return QByteArray::fromRawData(reinterpret_cast<const char*>(g_hdNotationFont),
                                   static_cast<qsizetype>(g_hdNotationFontSize));
}

QRawFont MakeNotationFont(qreal pixelSize)
{
    // No hinting: the glyphs keep the proportions the layout spaces by at every size.
    return QRawFont(NotationFontData(), std::max<qreal>(pixelSize, 1), QFont::PreferNoHinting);
}

quint32 NotationGlyphIndex(const QRawFont& font, int code)
{
    const uint32_t cp = NotationGlyphCodePoint(code);
    // An unknown code and an invalid font both end as index 0, which CNotationDC::Glyph skips.
    if (!cp || !font.isValid())
        return 0;
    const char32_t c = cp;
    const QList<quint32> indexes = font.glyphIndexesForString(QString::fromUcs4(&c, 1));
    return indexes.isEmpty() ? 0 : indexes.first();
}

GlyphBox ScanGlyphBox(const QRawFont& font, int code)
{
    const quint32 index = NotationGlyphIndex(font, code);
    const QList<QPointF> advances = font.advancesForGlyphIndexes({index});
    const int advance = qRound(advances.isEmpty() ? 0 : advances.first().x());
    // Music glyphs reach far beyond the font's ascent and descent and left of their origin: an
    // image of three ems each way.
    const int ascent = static_cast<int>(std::ceil(font.pixelSize() * 1.5));
    // At pixel size 20 the ascent is 30, the image 60 high and the glyph's origin at (30, 30); ink
    // starting in row 10 then means an ascent of 20.
    const int height = 2 * ascent;
    QImage image = BlankImage(advance + 2 * ascent, height);
    {
        // The painter ends with this block, before the image is scanned.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({index});
        run.setPositions({QPointF(0, 0)});
        p.setPen(Qt::black);
        p.drawGlyphRun(QPointF(ascent, ascent), run);
    }
    return ScanImage(image, advance, ascent);
}

GlyphBox ScanGlyphBox(const QFont& font, QChar c)
{
    const QFontMetrics fm(font);
    const int advance = fm.horizontalAdvance(c);
    QImage image = BlankImage(advance, fm.height());
    {
        QPainter p(&image);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(0, fm.ascent(), QString(c));
    }
    return ScanImage(image, advance, fm.ascent());
}

GlyphBox GetGlyphBox(const QRawFont& font, int code, const QTransform& deviceTransform)
{
    GlyphBox box;
    const quint32 index = NotationGlyphIndex(font, code);
    const QPainterPath path = font.pathForGlyph(index);
    // Without an outline the bitmap has to do; its scan looks at rows and not at the left edge, so
    // left is 0.
    if (path.isEmpty()) {
        box = ScanGlyphBox(font, code);
        box.left = 0;
    } else {
        const QRectF r = path.boundingRect();
        box.width = qRound(r.width());
        box.height = qRound(r.height());
        box.left = qRound(r.left());
        // Qt's y points down, so ink above the baseline has a negative top.
        box.ascent = qRound(-r.top());
        const QList<QPointF> advances = font.advancesForGlyphIndexes({index});
        box.advance = qRound(advances.isEmpty() ? 0 : advances.first().x());
    }
    // Device pixels back to logical units.
    const qreal sx = std::hypot(deviceTransform.m11(), deviceTransform.m12());
    // The lengths of the transform's axes, so that a rotation does not count as scaling. At sx = 2
    // an advance of 24 pixels comes back as 12 units.
    const qreal sy = std::hypot(deviceTransform.m21(), deviceTransform.m22());
    if (sx > 0 && sy > 0 && (sx != 1 || sy != 1)) {
        box.width = qRound(box.width / sx);
        box.left = qRound(box.left / sx);
        box.advance = qRound(box.advance / sx);
        box.height = qRound(box.height / sy);
        box.ascent = qRound(box.ascent / sy);
    }
    return box;
}

// 0.76 of the pixel height, divided by 4, is 0.19 of it; with 72 points to the inch that makes 19
// / 7200. 24 points at 96 dots per inch give 2304 * 19 / 7200, about 6. The result is at least 2.
int NotationStaffSpace(int pointSize, int dotsPerInch)
{
    // The original font's height is the point size on the device; Emmentaler at 0.76 of it has the
    // same staff space, a quarter of its em.
    return std::max(2, StaffMulDiv(pointSize * dotsPerInch, 19, 7200));
}

// The order matters: staff space, notation font, metrics, text fonts, since the later ones are
// sized by the first. After a failed probe no member has changed; after an invalid font only
// notation has been replaced.
bool CNotationFonts::Create(const CStaffDoc& settings, int pointSize, int dotsPerInch, QPaintDevice* device,
                            IStaffLayoutHost* host, const QTransform& deviceTransform)
{
    // The device serves only to find out whether painting can start; sizes come from the
    // resolution and the transform.
    if (device) {
        QPainter probe;
        if (!probe.begin(device)) {
            if (host)
                host->WarningMessage(17183);
            return false;
        }
        probe.end();
    }
    const int s = NotationStaffSpace(pointSize, dotsPerInch);
    notation = MakeNotationFont(4 * s);
    if (!notation.isValid())
        return false;
    const qreal scale = std::hypot(deviceTransform.m11(), deviceTransform.m12());
    // Measured at the device's pixel size: with s = 6 and a scale of 4 the measured font has an em
    // of 96 where notation has 24, and box brings the results back to logical units.
    const QRawFont measured = scale > 0 && scale != 1 ? MakeNotationFont(4 * s * scale) : notation;
    auto box = [&](int code) { return GetGlyphBox(measured, code, deviceTransform); };
    metrics = StaffMetrics{};
    metrics.staffSpace = static_cast<int16_t>(s);
    metrics.headWidth = static_cast<int16_t>(box('q').width);
    metrics.doubleFlatWidth = static_cast<int16_t>(box('a').width);
    metrics.halfHeadWidth = static_cast<int16_t>(box('h').width);
    metrics.sharpWidth = static_cast<int16_t>(box('#').width);
    metrics.bassClefWidth = static_cast<int16_t>(box('?').width);
    metrics.wholeHeadWidth = static_cast<int16_t>(box('w').width);
    const GlyphBox pedal = box('P');
    metrics.pedalWidth = static_cast<int16_t>(pedal.width);
    metrics.pedalHeight = static_cast<int16_t>(pedal.height);

    auto textFont = [&](const StaffFontDesc& d, int weight) {
        QFont f(QString::fromStdString(d.face));
        // Sizes in the settings are 128ths of a staff space: 256 at s = 6 gives 12 pixels.
        f.setPixelSize(std::max(1, StaffMulDiv(d.size, s, 128)));
        f.setWeight(weight == 700 ? QFont::Bold : QFont::Normal);
        f.setItalic(d.italic != 0);
        return f;
    };
    for (int i = 0; i < StaffFontCount; ++i)
        text[i] = textFont(settings.fonts[i], settings.fonts[i].bold ? 700 : 400);
    // Must follow the loop: it replaces the expression font with one of normal weight whatever its
    // bold setting, as boldExpression holds the bold one.
    text[StaffFontExpr] = textFont(settings.fonts[StaffFontExpr], 400);
    boldExpression = textFont(settings.fonts[StaffFontExpr], 700);
    parenthesis = QFont(QStringLiteral("Times New Roman"));
    // One and a half staff spaces, the size DrawHeadShape also gives its parentheses.
    parenthesis.setPixelSize(std::max(1, StaffMulDiv(s, 3, 2)));
    return true;
}
