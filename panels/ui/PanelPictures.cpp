// The built-in pictures, drawn with QPainter. The pictures drawn transparently keep their key
// colour (magenta) in the top-left pixel and outside their shape.
#include "panels/ui/PanelPictures.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr QRgb kKey = 0xFFFF00FF;

CSharedBitmap& PictureSlot(int which)
{
    // Constructed on first use and shared by every caller. The index is not checked here, so
    // callers must check the range first.
    static CSharedBitmap pictures[kPanelPictureCount];
    return pictures[which];
}

// Brushed dark slate: rows of slightly varying grey from a fixed sequence, so the tile repeats
// without seams.
QImage Wallpaper()
{
    QImage image(64, 64, QImage::Format_RGB32);
    // The fixed start value makes the tile come out the same each time it is drawn.
    uint32_t seed = 0x9E3779B9u;
    for (int y = 0; y < 64; ++y) {
        seed = seed * 1664525u + 1013904223u;
        // The top four bits give 0 to 15, so row runs from -8 to 7 and shifts a whole line.
        const int row = int(seed >> 28) - 8;
        for (int x = 0; x < 64; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // The top three bits give 0 to 7, so grain runs from -4 to 3 and varies each pixel.
            const int grain = int(seed >> 29) - 4;
            // The extremes are 92 - 4 - 4 = 84 and 92 + 3 + 3 = 98. Even with 12 added for blue
            // the value stays far below 255, so no clamping is needed.
            const int v = 92 + row / 2 + grain;
            image.setPixel(x, y, qRgb(v, v + 4, v + 12));
        }
    }
    return image;
}

QImage Keyed(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // A new QImage has undefined pixels; the fill gives each one the key colour before a shape is
    // drawn over it.
    image.fill(kKey);
    return image;
}

// Hard edges only: a soft edge would blend with the key colour.
void Solid(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
}

QImage KnobFace()
{
    QImage image = Keyed(40, 40);
    QPainter p(&image);
    Solid(p);
    p.setBrush(QColor(24, 24, 28));
    // The one-pixel margin and the round outline leave the corners in the key colour, as the
    // transparent drawing needs for the top-left pixel.
    p.drawEllipse(QRect(1, 1, 38, 38));
    QRadialGradient shine(QPointF(15, 13), 24);
    shine.setColorAt(0, QColor(150, 152, 160));
    shine.setColorAt(1, QColor(62, 64, 72));
    p.setBrush(shine);
    p.drawEllipse(QRect(4, 4, 32, 32));
    p.setPen(QColor(190, 192, 200));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
    // Starting at 45 degrees and spanning 180, the highlight runs from the upper right over the
    // top to the lower left.
    p.drawArc(QRect(5, 5, 30, 30), 45 * 16, 180 * 16);
    return image;
}

QImage KnobPointer()
{
    QImage image = Keyed(7, 7);
    QPainter p(&image);
    Solid(p);
    p.setBrush(QColor(40, 20, 0));
    // The disc fills the picture's full width, yet its corners stay in the key colour: the centre
    // of pixel (0, 0) is about 4.2 from the middle, beyond the radius of 3.5.
    p.drawEllipse(QRect(0, 0, 7, 7));
    p.setBrush(QColor(255, 176, 32));
    p.drawEllipse(QRect(1, 1, 5, 5));
    return image;
}

QImage Button(bool on)
{
    QImage image = Keyed(24, 24);
    QPainter p(&image);
    Solid(p);
    QPainterPath shape;
    // The rounding is what keeps pixel (0, 0) in the key colour; square corners would make the
    // border colour the transparent one.
    shape.addRoundedRect(QRectF(0, 0, 24, 24), 3, 3);
    p.setBrush(QColor(30, 30, 34));
    p.drawPath(shape);
    QLinearGradient face(0, 1, 0, 23);
    face.setColorAt(0, on ? QColor(120, 230, 120) : QColor(176, 178, 186));
    face.setColorAt(1, on ? QColor(20, 130, 30) : QColor(96, 98, 106));
    p.setBrush(face);
    // Without a pen this fills rows 2 to 21 exactly, so the two one-pixel strips below fall on its
    // first and last rows.
    p.drawRect(QRect(2, 2, 20, 20));
    p.fillRect(QRect(2, 2, 20, 1), on ? QColor(200, 255, 200) : QColor(220, 222, 228));
    p.fillRect(QRect(2, 21, 20, 1), QColor(40, 40, 44));
    return image;
}

// A fader cap for an upright slider: its width spans the body, its height is the thumb's
// thickness scaled with it.
QImage SliderCap()
{
    QImage image = Keyed(28, 13);
    QPainter p(&image);
    Solid(p);
    // Starts at column 1 and ends at column 26, leaving the outer columns, and with them the
    // top-left pixel, in the key colour.
    p.fillRect(QRect(1, 0, 26, 13), QColor(20, 20, 22));
    QLinearGradient face(0, 1, 0, 12);
    face.setColorAt(0, QColor(210, 212, 218));
    face.setColorAt(0.5, QColor(120, 122, 130));
    face.setColorAt(1, QColor(200, 202, 208));
    p.fillRect(QRect(2, 1, 24, 11), face);
    p.fillRect(QRect(2, 6, 24, 1), QColor(250, 250, 250));
    return image;
}

QImage PaintPicture(int which)
{
    switch (which) {
    case kPictureWallpaper: return Wallpaper();
    case kPictureKnobBack: return KnobFace();
    case kPictureKnobFore: return KnobPointer();
    case kPictureButtonBack: return Button(false);
    case kPictureButtonFore: return Button(true);
    case kPictureSliderFore: return SliderCap();
    // A null image for an unknown number.
    default: return {};
    }
}

} // namespace

std::vector<uint8_t> PanelDibFromImage(const QImage& source)
{
    // The conversion guarantees 32-bit pixels, so the scan lines can be read as QRgb below.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    // DIB rows are padded to a multiple of four bytes. For width 7 this is (168 + 31) / 32 * 4 =
    // 24 bytes, 21 of colour and 3 of padding.
    const int row = (24 * w + 31) / 32 * 4;
    // The zero fill also supplies the padding and the header fields not written below, among them
    // compression, where 0 means uncompressed.
    std::vector<uint8_t> dib(40 + size_t(row) * size_t(h), 0);
    // Writes the low byte first whatever the host's byte order, as the header requires.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            dib[at + i] = uint8_t(v >> (8 * i));
    };
    put32(0, 40);
    put32(4, uint32_t(w));
    put32(8, uint32_t(h));
    // Planes and bits per pixel are 16-bit fields; their high bytes stay zero from the fill.
    dib[12] = 1;
    dib[14] = 24;
    for (int y = 0; y < h; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        // A positive height means the bottom row comes first. In a 7 x 7 picture, image row 0 goes
        // to stored row 6, at byte 40 + 6 * 24 = 184.
        uint8_t* out = dib.data() + 40 + size_t(h - 1 - y) * size_t(row);
        for (int x = 0; x < w; ++x) {
            // A 24-bit DIB stores blue, green, red.
            out[3 * x] = uint8_t(qBlue(line[x]));
            out[3 * x + 1] = uint8_t(qGreen(line[x]));
            out[3 * x + 2] = uint8_t(qRed(line[x]));
        }
    }
    return dib;
}

const CSharedBitmap& GetPanelPicture(int which)
{
    if (which < 0 || which >= kPanelPictureCount)
        return CSharedBitmap::GetEmptyDefault();
    // The reference is to the shared slot itself, so a later load or emptying shows through it.
    return PictureSlot(which);
}

bool LoadPanelPicture(int which)
{
    if (which < 0 || which >= kPanelPictureCount)
        return false;
    CSharedBitmap& slot = PictureSlot(which);
    if (!slot.SetDib(PanelDibFromImage(PaintPicture(which))))
        return false;
    // Reached only once SetDib has accepted the picture, so a failed load is not marked here.
    CSharedBitmap::SetBuiltIn(slot, true);
    return true;
}

void EmptyPanelPicture(int which)
{
    if (which >= 0 && which < kPanelPictureCount)
        PictureSlot(which).Empty();
}

const char* PanelPictureName(int which)
{
    // Indexed by EPanelPicture, so the order must follow the enum: a picture added there needs its
    // name at the same place.
    static const char* const names[kPanelPictureCount] = {"PANELWALLPAPER", "PNLBACKKNOB", "PNLFOREKNOB",
                                                          "PNLBACKBUTT",    "PNLFOREBUTT", "PNLFORESLID"};
    return which >= 0 && which < kPanelPictureCount ? names[which] : "";
}

QImage PanelInsertPicture(int commandId)
{
    // The switch below has a case for each id this lets through; a wider range needs a new case,
    // or the result is a plain grey square.
    if (commandId < 9151 || commandId > 9158)
        return {};
    QImage image(16, 15, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor dark(64, 64, 64), light(255, 255, 255);
    switch (commandId) {
    case 9151: // button
        p.fillRect(QRect(3, 3, 10, 9), QColor(176, 176, 176));
        p.fillRect(QRect(3, 3, 10, 1), light);
        p.fillRect(QRect(3, 3, 1, 9), light);
        p.fillRect(QRect(3, 11, 10, 1), dark);
        p.fillRect(QRect(12, 3, 1, 9), dark);
        break;
    case 9152: // cluster
        p.setPen(dark);
        // A one-pixel pen draws the right and bottom edges one pixel beyond the QRect, so this
        // outline spans x 1 to 14 and y 2 to 13.
        p.drawRect(QRect(1, 2, 13, 11));
        p.fillRect(QRect(3, 5, 3, 6), QColor(0, 128, 0));
        p.fillRect(QRect(8, 5, 4, 4), QColor(160, 0, 0));
        break;
    case 9153: // knob
        p.setPen(dark);
        p.setBrush(QColor(160, 160, 160));
        p.drawEllipse(QRect(2, 2, 11, 11));
        p.setPen(light);
        p.drawLine(7, 7, 4, 10);
        break;
    case 9154: // slider
        p.fillRect(QRect(7, 1, 2, 13), Qt::black);
        // Drawn after the black track so that the cap lies over it.
        p.fillRect(QRect(3, 7, 10, 4), QColor(0, 128, 0));
        p.fillRect(QRect(3, 8, 10, 1), light);
        break;
    case 9155: // text
        p.fillRect(QRect(3, 3, 10, 2), Qt::black);
        p.fillRect(QRect(7, 3, 2, 10), Qt::black);
        break;
    case 9156: // LED
        p.setPen(dark);
        p.setBrush(QColor(255, 0, 0));
        p.drawEllipse(QRect(3, 3, 9, 9));
        p.setPen(light);
        p.drawPoint(6, 5);
        break;
    case 9157: // image
        p.fillRect(QRect(1, 2, 14, 11), QColor(96, 160, 224));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 112, 0));
        p.drawPolygon(QPolygon({QPoint(1, 13), QPoint(6, 6), QPoint(10, 10), QPoint(12, 8), QPoint(15, 13)}));
        break;
    case 9158: // meter
        p.fillRect(QRect(5, 1, 6, 13), Qt::black);
        // Inset in the black body, the bar leaves one black pixel at the left, right and bottom,
        // and the unlit part above it.
        p.fillRect(QRect(6, 6, 4, 7), QColor(0, 255, 0));
        break;
    }
    return image;
}
