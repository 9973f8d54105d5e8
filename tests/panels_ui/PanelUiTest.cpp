// The panels' Qt side: pictures drawn into QImages and probed pixel by pixel, and panel images
// through Qt's clipboard under their own MIME type (offscreen platform).
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/SharedBitmap.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/PanelBitmapDraw.h"
#include "panels/ui/PanelClipboardQt.h"
#include "platform/sys/File.h"
#include "platform/ui/UiApp.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>

namespace {

// Draws tiny pictures onto canvases of one known background colour and reads single pixels back,
// so an edge that is off by one shows up. Picture builds the bitmaps and Canvas the targets; each
// painter lives in an inner block, so it has finished before its image is probed. The last test
// copies a widget from one panel, pastes it into another and compares the selection images of
// both.
constexpr QRgb kBackground = 0xFF123456;

// A bottom-up 24-bit picture whose pixels are given top row first.
CSharedBitmap Picture(int width, int height, const std::vector<QRgb>& topFirst)
{
    // Rows are padded to a multiple of 4 bytes: 3 pixels are 72 bits, (72 + 31) / 32 = 3 units, so
    // 12 bytes for 9 bytes of colour.
    const int row = (24 * width + 31) / 32 * 4;
    std::vector<uint8_t> dib(40 + size_t(row) * height, 0);
    // Only the low byte of each size is written, so width and height must stay below 256. The
    // header fields not set here stay zero from the vector's fill.
    dib[0] = 40, dib[4] = uint8_t(width), dib[8] = uint8_t(height), dib[12] = 1, dib[14] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const QRgb c = topFirst[size_t(y * width + x)];
            // The last row is stored first: in a 2x2 picture with 8-byte rows, y = 0 lands at
            // offset 48 and y = 1 at offset 40.
            uint8_t* p = dib.data() + 40 + size_t(height - 1 - y) * row + 3 * x;
            // A 24-bit DIB keeps each pixel as blue, green, red.
            p[0] = uint8_t(qBlue(c)), p[1] = uint8_t(qGreen(c)), p[2] = uint8_t(qRed(c));
        }
    CSharedBitmap bitmap;
    EXPECT_TRUE(bitmap.SetDib(dib));
    return bitmap;
}

QImage Canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBackground);
    return image;
}

// The alpha byte is FF throughout because pixel() on an RGB32 image reports opaque colours, and
// the checks compare all 32 bits.
constexpr QRgb R = 0xFFFF0000, G = 0xFF00FF00, B = 0xFF0000FF, K = 0xFF000000, W = 0xFFFFFFFF;

} // namespace

TEST(PanelBitmapDraw, OwnSizeStretchedAndNothingForNonPositiveSizes)
{
    const CSharedBitmap pic = Picture(2, 2, {R, G, B, W});
    QImage canvas = Canvas(8, 8);
    {
        QPainter p(&canvas);
        DrawPanelBitmap(p, pic, 1, 1, kOwnBitmapSize, kOwnBitmapSize);
        // Each source pixel becomes a 2x2 block: red covers 4..5 both ways, green starts at x = 6,
        // and white ends at (7, 7).
        DrawPanelBitmap(p, pic, 4, 4, 4, 4);        // stretched twice, nearest pixels
        DrawPanelBitmap(p, pic, 0, 6, 0, 5);        // nothing
        DrawPanelBitmap(p, CSharedBitmap(), 0, 0, 8, 8); // an empty picture: nothing
    }
    EXPECT_EQ(canvas.pixel(1, 1), R);
    EXPECT_EQ(canvas.pixel(2, 1), G);
    EXPECT_EQ(canvas.pixel(1, 2), B);
    EXPECT_EQ(canvas.pixel(2, 2), W);
    EXPECT_EQ(canvas.pixel(3, 3), kBackground);
    EXPECT_EQ(canvas.pixel(5, 5), R);
    EXPECT_EQ(canvas.pixel(6, 5), G);
    EXPECT_EQ(canvas.pixel(7, 7), W);
    EXPECT_EQ(canvas.pixel(0, 7), kBackground);
    EXPECT_EQ(canvas.pixel(0, 0), kBackground);
}

TEST(PanelBitmapDraw, APartFillsItsInclusiveRectangleInsideTheClip)
{
    const CSharedBitmap pic = Picture(1, 1, {G});
    QImage canvas = Canvas(8, 8);
    {
        QPainter p(&canvas);
        // The part runs over 1..4 with both ends included, while the clip's bottom of 3 is
        // excluded: (4, 2) is painted, row 3 is not.
        DrawPanelBitmapPart(p, pic, {1, 1, 4, 4}, {0, 0, 8, 3});
        DrawPanelBitmapPart(p, pic, {6, 6, 6, 7}, {0, 0, 8, 8}); // empty: left not less than right
    }
    EXPECT_EQ(canvas.pixel(1, 1), G);
    EXPECT_EQ(canvas.pixel(4, 2), G) << "the right edge is inside";
    EXPECT_EQ(canvas.pixel(5, 2), kBackground);
    EXPECT_EQ(canvas.pixel(2, 3), kBackground) << "clipped";
    EXPECT_EQ(canvas.pixel(6, 6), kBackground);
}

TEST(PanelBitmapDraw, TheTopLeftColourIsTransparentEvenWhenBlack)
{
    const CSharedBitmap pic = Picture(3, 1, {K, R, K});
    QImage canvas = Canvas(4, 2);
    {
        QPainter p(&canvas);
        // The last argument is the mask for the remaining pixels; white keeps all their bits, so
        // red stays red.
        DrawPanelBitmapTransparent(p, pic, 0, 0, kOwnBitmapSize, kOwnBitmapSize, 0xFFFFFF);
    }
    EXPECT_EQ(canvas.pixel(0, 0), kBackground);
    EXPECT_EQ(canvas.pixel(1, 0), R);
    EXPECT_EQ(canvas.pixel(2, 0), kBackground) << "black anywhere lets the background through";
    // Another transparent colour: the rest is ANDed with the mask.
    const CSharedBitmap white = Picture(2, 1, {W, 0xFFFF8040});
    QImage masked = Canvas(2, 1);
    {
        QPainter p(&masked);
        // A COLORREF has red in its low byte, so this mask keeps red and green and clears blue:
        // FF8040 becomes FF8000.
        DrawPanelBitmapTransparent(p, white, 0, 0, kOwnBitmapSize, kOwnBitmapSize, 0x00FFFF); // COLORREF yellow
    }
    EXPECT_EQ(masked.pixel(0, 0), kBackground);
    EXPECT_EQ(masked.pixel(1, 0), 0xFFFF8000u);
}

TEST(PanelBitmapDraw, TilesStartACopyOnTheOriginAndAlwaysCoverTheRectangle)
{
    const CSharedBitmap pic = Picture(2, 2, {R, G, B, W});
    struct SCase {
        const char* what;
        int ox, oy;
        QRgb atCorner; // the pixel at the rectangle's corner (2, 2)
    };
    // The corner's colour follows from its distance to the origin modulo the picture's size of 2.
    // Origin (1, 2) puts the corner one pixel into the tile, which is green; origin (9, 9) is 7
    // away both ways, which wraps to pixel (1, 1), white.
    for (const SCase& c : {SCase{"origin on the corner", 2, 2, R}, SCase{"origin one left", 1, 2, G},
                           SCase{"origin right of and below the rectangle", 9, 9, W}}) {
        QImage canvas = Canvas(10, 10);
        {
            QPainter p(&canvas);
            TilePanelBitmap(p, pic, {2, 2, 8, 8}, c.ox, c.oy, 0);
        }
        EXPECT_EQ(canvas.pixel(2, 2), c.atCorner) << c.what;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const bool inside = x >= 2 && x < 8 && y >= 2 && y < 8;
                // None of the picture's four colours equals the background, so a changed pixel
                // means a painted one. The right and bottom edges are outside here, unlike in
                // DrawPanelBitmapPart.
                ASSERT_EQ(canvas.pixel(x, y) != kBackground, inside) << c.what << " at " << x << "," << y;
            }
    }
    QImage filled = Canvas(4, 4);
    {
        QPainter p(&filled);
        // With no picture to repeat, the rectangle is filled with the colour given last.
        TilePanelBitmap(p, CSharedBitmap(), {0, 0, 2, 2}, 0, 0, 0x0000FF); // COLORREF red
    }
    EXPECT_EQ(filled.pixel(1, 1), R);
    EXPECT_EQ(filled.pixel(2, 2), kBackground);
}

TEST(PanelClipboardQt, CopiedWidgetsTravelThroughQtsClipboardUnderTheirOwnType)
{
    CUiApp::Ensure();
    CQtPanelClipboard clipboard;
    IPanelClipboard::Install(&clipboard);
    CPanelHostDefaults host;
    CPanel source(&host, nullptr);
    CWidget* knob = CWidgetCtlFactory::CreateWidget(kWidgetKnob, &source, source.GetRootCluster());
    knob->GetCtl()->SetText("Copied"); // before the layout, as a read does
    knob->SetRect(5, 6, 30, 40);
    knob->GetCtl()->SetForeBitmap(Picture(2, 2, {R, G, B, W}));
    source.ToggleWidgetSelection(knob);
    // Emptied first, so that CanPaste below does not answer for something left on the clipboard
    // earlier.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(source.CanPaste());
    ASSERT_TRUE(source.Copy());
    ASSERT_TRUE(source.CanPaste());
    const QByteArray onClipboard = QGuiApplication::clipboard()->mimeData()->data(QLatin1String(kMimePanelImage));
    CMemFile image;
    ASSERT_TRUE(source.WriteSelectionImage(image));
    // The clipboard must hold exactly the bytes that the selection writes to a file, with nothing
    // added around them.
    EXPECT_EQ(std::vector<uint8_t>(onClipboard.begin(), onClipboard.end()), image.Data());

    CPanel target(&host, nullptr);
    ASSERT_TRUE(target.Paste());
    ASSERT_EQ(target.GetRootCluster()->GetChildCount(), 1);
    CMemFile again;
    // Nothing is selected by hand in the target: the check relies on Paste leaving the pasted
    // widget selected.
    ASSERT_TRUE(target.WriteSelectionImage(again));
    EXPECT_EQ(again.Data(), image.Data()) << "the same tree";
    EXPECT_EQ(target.GetRootCluster()->GetChild(0)->GetCtl()->GetForeIdentity(), knob->GetCtl()->GetForeIdentity());
    // The clipboard object is a local of this test, so the installed pointer is withdrawn before
    // the object goes.
    IPanelClipboard::Install(nullptr);
}
