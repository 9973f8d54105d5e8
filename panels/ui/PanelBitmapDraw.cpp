// Drawing shared pictures.
#include "panels/ui/PanelBitmapDraw.h"

#include "panels/model/SharedBitmap.h"

#include <QPainter>

#include <memory>

namespace {

// What the picture's image keeps for drawing: the decoded pixels, and the form with the
// top-left colour transparent against a white mask (the one every control uses).
struct SDrawable {
    // Stays null when the picture could not be decoded; keyedWhite is null until the first draw
    // with a white mask.
    QImage plain;
    QImage keyedWhite;
    // The last few sizes each form was stretched to: controls draw their pictures at their
    // body's size on every paint.
    std::vector<std::pair<QSize, QImage>> stretched[2];
};

// The image at width x height (nearest pixels), kept with the picture.
const QImage& Stretched(SDrawable& drawable, int form, const QImage& image, int width, int height)
{
    // form is 0 for the plain image and 1 for the keyed one; a size kept for one must not answer
    // for the other. The returned reference holds until the next call for the same form, which may
    // move or drop entries, so callers draw with it at once.
    auto& sizes = drawable.stretched[form];
    for (const auto& [size, scaled] : sizes)
        if (size == QSize(width, height))
            return scaled;
    // Room for eight sizes per form; the oldest made goes first, however often it was used.
    if (sizes.size() >= 8)
        sizes.erase(sizes.begin());
    sizes.emplace_back(QSize(width, height), image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return sizes.back().second;
}

// Builds the drawing form on first use and stores it with the picture, so later calls skip the
// decoding. A failed decode is stored too, with a null plain image, and is not tried again. No
// picture or an empty one gives null.
SDrawable* Drawable(const CSharedBitmap& bitmap)
{
    const CSharedBitmap::CImp* imp = bitmap.GetImp();
    if (!imp || imp->IsEmpty())
        return nullptr;
    if (!imp->GetDrawable()) {
        auto made = std::make_shared<SDrawable>();
        int32_t width = 0, height = 0;
        std::vector<uint32_t> pixels = DecodeDib(bitmap.GetDib(), &width, &height);
        if (!pixels.empty()) {
            // The rows are copied because an image laid over the vector's own memory would outlive
            // it.
            made->plain = QImage(width, height, QImage::Format_RGB32);
            for (int32_t y = 0; y < height; ++y)
                std::copy_n(pixels.data() + size_t(y) * size_t(width), width,
                            reinterpret_cast<uint32_t*>(made->plain.scanLine(y)));
        }
        imp->SetDrawable(made);
    }
    return static_cast<SDrawable*>(const_cast<void*>(imp->GetDrawable().get()));
}

QColor FromColorRef(uint32_t c)
{
    // Red is the lowest byte, the reverse of QRgb: 0xFF8040 means red 0x40, green 0x80, blue 0xFF.
    return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF));
}

// The own-size rule of the drawing calls: false when nothing is to be drawn.
bool Resolve(const QImage& image, int32_t& width, int32_t& height)
{
    if (image.isNull())
        return false;
    // Each side is replaced by itself, so one may be given and the other left at the picture's own
    // size.
    if (width == kOwnBitmapSize)
        width = image.width();
    if (height == kOwnBitmapSize)
        height = image.height();
    return width > 0 && height > 0;
}

void Place(QPainter& painter, const QImage& image, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (width == image.width() && height == image.height()) {
        painter.drawImage(x, y, image);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(x, y, width, height), image);
    painter.restore();
}

} // namespace

QImage PanelBitmapImage(const CSharedBitmap& bitmap)
{
    const SDrawable* drawable = Drawable(bitmap);
    return drawable ? drawable->plain : QImage();
}

void DrawPanelBitmap(QPainter& painter, const CSharedBitmap& bitmap, int32_t x, int32_t y, int32_t width, int32_t height)
{
    SDrawable* drawable = Drawable(bitmap);
    const QImage image = drawable ? drawable->plain : QImage();
    if (!Resolve(image, width, height))
        return;
    if (width == image.width() && height == image.height())
        painter.drawImage(x, y, image);
    else
        painter.drawImage(x, y, Stretched(*drawable, 0, image, width, height));
}

void DrawPanelBitmapPart(QPainter& painter, const CSharedBitmap& bitmap, const SPanelRect& destination, const SPanelRect& clip)
{
    const QImage image = PanelBitmapImage(bitmap);
    if (image.isNull() || destination.left >= destination.right || destination.top >= destination.bottom)
        return;
    painter.save();
    painter.setClipRect(QRect(clip.left, clip.top, clip.Width(), clip.Height()), Qt::IntersectClip);
    // The destination's right and bottom edges belong to the picture, hence the + 1: 0 to 9 is 10
    // pixels wide. The clip's edges do not.
    Place(painter, image, destination.left, destination.top, destination.Width() + 1, destination.Height() + 1);
    painter.restore();
}

void DrawPanelBitmapTransparent(QPainter& painter, const CSharedBitmap& bitmap, int32_t x, int32_t y, int32_t width,
                                int32_t height, uint32_t colourMask)
{
    SDrawable* drawable = Drawable(bitmap);
    QImage image = drawable ? drawable->plain : QImage();
    if (!Resolve(image, width, height))
        return;
    const bool white = (colourMask & 0xFFFFFF) == 0xFFFFFF;
    // The finished white form is used again, skipping the pixel loop. drawable cannot be null
    // here, as Resolve has turned away null images.
    if (white && !drawable->keyedWhite.isNull()) {
        const QImage& keyed = drawable->keyedWhite;
        if (width == keyed.width() && height == keyed.height())
            painter.drawImage(x, y, keyed);
        else
            painter.drawImage(x, y, Stretched(*drawable, 1, keyed, width, height));
        return;
    }
    // The top-left pixel names the transparent colour. It is read with an alpha of 255 and the
    // conversion below gives the pixels the same, so whole words can be compared.
    const QRgb transparent = image.pixel(0, 0);
    const QRgb mask = FromColorRef(colourMask).rgb();
    const bool black = (transparent & 0xFFFFFF) == 0;
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Other pixels are ANDed with the mask unless the transparent colour is black: under a
    // colourMask of 0x0000FF, 0xFF804020 becomes 0xFF800000, its alpha kept. A white mask changes
    // nothing.
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < image.width(); ++col) {
            if (line[col] == transparent)
                line[col] = 0;
            else if (!black)
                line[col] &= mask;
        }
    }
    if (!white) {
        Place(painter, image, x, y, width, height);
        return;
    }
    // The white form alone is kept, since other masks give other pixels.
    drawable->keyedWhite = image;
    if (width == image.width() && height == image.height())
        painter.drawImage(x, y, image);
    else
        painter.drawImage(x, y, Stretched(*drawable, 1, image, width, height));
}

void TilePanelBitmap(QPainter& painter, const CSharedBitmap& bitmap, const SPanelRect& rect, int32_t originX,
                     int32_t originY, uint32_t fillColour)
{
    if (rect.IsEmpty())
        return;
    const QRect area(rect.left, rect.top, rect.Width(), rect.Height());
    const QImage image = PanelBitmapImage(bitmap);
    if (image.isNull()) {
        painter.fillRect(area, FromColorRef(fillColour));
        return;
    }
    const int64_t w = image.width(), h = image.height();
    // The first copy reaching into the rectangle, whichever side of it the origin lies.
    auto first = [](int64_t origin, int64_t edge, int64_t size) {
        // Finds the copy at or before the edge, on either side of the origin: origin 10, edge 3
        // and size 4 give d = -7, copies = -(10 / 4) = -2 and a corner at 2.
        const int64_t d = edge - origin;
        const int64_t copies = d >= 0 ? d / size : -((-d + size - 1) / size);
        return origin + copies * size;
    };
    const int64_t x0 = first(originX, rect.left, w), y0 = first(originY, rect.top, h);
    // One fill with the picture as a brush whose origin is a copy's corner.
    painter.save();
    painter.setBrushOrigin(QPointF(double(x0), double(y0)));
    painter.fillRect(area, QBrush(image));
    painter.restore();
}
