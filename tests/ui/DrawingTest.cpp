// Drawing helpers: colour arithmetic, recoloured pictures, frames, clipped text, gradients, dots.
#include "WidgetTestApp.h"

#include "platform/ui/DotPattern.h"
#include "platform/ui/GradientBackgrounds.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>
#include <QWidget>
#include <cstdlib>
#include <functional>

namespace {

// Draws with the colour, frame, text, gradient and dot helpers and compares the resulting pixels
// with values worked out by hand or drawn by Qt itself. Most tests paint on the fixture's small
// white picture through a CDC wrapped around a QPainter, close the painter's block and then read
// single pixels back. Text on windows is tested through a widget that paints with a given
// function, once with the helpers and once with drawText. The gradient switch and the mouse button
// state belong to the whole process, so the tests that depend on them set them right themselves.
class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        // The format has no transparency, so a pixel reads back as the plain colour painted there.
        // White marks what a helper left untouched.
        m_image = QImage(120, 60, QImage::Format_RGB32);
        m_image.fill(Qt::white);
    }
    // Turns the pixel into the form RGB() and GetSysColor() give, so colours compare directly. The
    // point must lie inside the 120 by 60 picture.
    COLORREF At(int x, int y) const { return FromQColor(QColor(m_image.pixel(x, y))); }

    QImage m_image;
};

// Each channel is compared by itself: with a tolerance of 2, all three may be off by 2, but one
// that is off by 3 fails.
void ExpectNear(COLORREF got, COLORREF want, int tolerance, const char* what)
{
    EXPECT_LE(std::abs(GetRValue(got) - GetRValue(want)), tolerance) << what << std::hex << " got " << got << " want " << want;
    EXPECT_LE(std::abs(GetGValue(got) - GetGValue(want)), tolerance) << what << std::hex << " got " << got << " want " << want;
    EXPECT_LE(std::abs(GetBValue(got) - GetBValue(want)), tolerance) << what << std::hex << " got " << got << " want " << want;
}

TEST(ColorMathTest, ScaleBlendBrightnessAndRounding)
{
    // Multiplies each channel by 3/2: 0x40 becomes 0x60 and 0x80 becomes 0xC0, while 255 would
    // become 382 and stops at 255.
    EXPECT_EQ(ScaleColor(RGB(0x40, 0x80, 0xFF), 3, 2), RGB(0x60, 0xC0, 0xFF));
    EXPECT_EQ(ScaleColor(RGB(3, 5, 7), 1, 2), RGB(2, 3, 4));  // halves round away from zero
    // Each channel is first + (second - first) * 1/2, with the difference rounded before it is
    // added: 0 + 127.5 gives 128, and 255 - 127.5 gives 127 because -127.5 rounds to -128.
    EXPECT_EQ(BlendColor(RGB(0, 100, 255), RGB(255, 0, 0), 1, 2), RGB(128, 50, 127));
    // The fraction may exceed 1 and then runs on past the second colour: 10 + 10 * 3 = 40.
    EXPECT_EQ(BlendColor(RGB(10, 10, 10), RGB(20, 20, 20), 3, 1), RGB(40, 40, 40));
    // Red would be 250 + 5 * 4 = 270 and green 5 - 5 * 4 = -15; they stop at 255 and 0.
    EXPECT_EQ(BlendColor(RGB(250, 5, 0), RGB(255, 0, 0), 4, 1), RGB(255, 0, 0));  // clamped
    // Agrees with the mean of the channels rounded down: 181 / 3 = 60.33.
    EXPECT_EQ(GetColorBrightness(RGB(30, 60, 91)), 60);
    // The product is divided with rounding to nearest, halves away from zero: 5 / 2 gives 3 and -5
    // / 2 gives -3. A zero divisor and a result too large for an int both give -1, so a caller
    // can't tell these from a true -1.
    const struct {
        int a, b, c, want;
    } cases[] = {{5, 1, 2, 3}, {-5, 1, 2, -3}, {7, 3, 0, -1}, {INT32_MAX, 2, 1, -1}, {10, 10, 3, 33}, {-7, 2, -3, 5}};
    for (const auto& k : cases)
        EXPECT_EQ(MulDiv(k.a, k.b, k.c), k.want) << k.a << "*" << k.b << "/" << k.c;
}

TEST_F(DrawingTest, SysColorBitmapRecolouring)
{
    // The four key colours at indexes 0, 8, 7, 15; the other twelve are left alone in mode 0.
    QImage pic(16, 1, QImage::Format_Indexed8);
    const QRgb table[16] = {0xFF000000, 0xFF800000, 0xFF008000, 0xFF808000, 0xFF000080, 0xFF800080,
                            0xFF008080, 0xFFC0C0C0, 0xFF808080, 0xFFFF0000, 0xFF00FF00, 0xFFFFFF00,
                            0xFF0000FF, 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFFFF};
    // Only the colour table is checked in the loaded pictures; the pixels play no part.
    pic.setColorTable(QList<QRgb>(std::begin(table), std::end(table)));
    RegisterBitmapResource(9001, pic);
    auto sys = [](int index) { return ToQColor(GetSysColor(index)).rgb(); };

    // The four system colours replace entries 0, 8, 7 and 15, in the order of the arguments.
    const QImage m0 = LoadSysColorBitmap(9001, 0, COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT);
    // Stops the test here if the palette is shorter, since the lines below read entries up to 15.
    ASSERT_EQ(m0.colorCount(), 16);
    EXPECT_EQ(m0.color(0), sys(COLOR_BTNTEXT));
    EXPECT_EQ(m0.color(8), sys(COLOR_BTNSHADOW));
    EXPECT_EQ(m0.color(7), sys(COLOR_BTNFACE));
    EXPECT_EQ(m0.color(15), sys(COLOR_BTNHIGHLIGHT));
    for (int i : {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14})
        EXPECT_EQ(m0.color(i), table[i]) << i;

    // In mode 1 only entry 7 takes the face colour. All others take the second colour given, even
    // 0 and 15, so the text and highlight colours don't show at all.
    const QImage m1 = LoadSysColorBitmap(9001, 1, COLOR_BTNTEXT, COLOR_GRAYTEXT, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT);
    EXPECT_EQ(m1.color(7), sys(COLOR_BTNFACE));
    for (int i : {0, 1, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15})
        EXPECT_EQ(m1.color(i), sys(COLOR_GRAYTEXT)) << i;

    // An id without a registered picture gives a null image.
    EXPECT_TRUE(LoadSysColorBitmap(9999, 0, 0, 0, 0, 0).isNull());
    EXPECT_FALSE(LoadSysColorBitmap(331, 0, COLOR_BTNTEXT, COLOR_BTNSHADOW, COLOR_BTNFACE, COLOR_BTNHIGHLIGHT).isNull());
}

TEST_F(DrawingTest, FramesPaintTheirTwoColoursAtTheEdges)
{
    {
        // The painter has a block of its own so that it has finished before the pixels are read.
        QPainter p(&m_image);
        CDC dc(p);
        DrawSunkenFrame(dc, CRect(10, 10, 30, 20));
        DrawRaisedFrame(dc, CRect(40, 10, 60, 20));
    }
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF white = RGB(255, 255, 255);
    // Right and bottom edges are exclusive, so the first frame covers columns 10 to 29 and rows 10
    // to 19. Its top and left lines stop one pixel short and the other two start one pixel late,
    // which leaves the corners (29,10) and (10,19) white. The raised frame has the same shape with
    // the two colours exchanged.
    const struct {
        int x, y;
        COLORREF want;
    } points[] = {
        {10, 10, shadow}, {28, 10, shadow}, {29, 10, white}, {10, 18, shadow}, {10, 19, white},
        {11, 19, light},  {29, 19, light},  {29, 11, light}, {29, 18, light},  {20, 15, white},
        {40, 10, light},  {58, 10, light},  {41, 19, shadow}, {59, 11, shadow},
    };
    for (const auto& pt : points)
        EXPECT_EQ(At(pt.x, pt.y), pt.want) << pt.x << "," << pt.y;
}

TEST_F(DrawingTest, GradientsRunFromTheFirstColourTowardTheSecond)
{
    // Red and green rise while blue falls, so steps in both directions are covered.
    const COLORREF from = RGB(0, 40, 200), to = RGB(200, 240, 0);
    {
        QPainter p(&m_image);
        CDC dc(p);
        FillGradientHorizontal(dc, CRect(0, 0, 100, 10), from, to, RGB(1, 2, 3));
        FillGradientVertical(dc, CRect(0, 20, 10, 60), from, to, RGB(1, 2, 3));
        FillGradientDiagonal(dc, CRect(20, 20, 60, 60), from, to, RGB(1, 2, 3));
    }
    // Step i of n is from + (to - from) * i / n.
    ExpectNear(At(0, 5), from, 2, "left column");
    // The last of 100 columns is step 99, so the second colour itself is never reached: red ends
    // at 198, not 200.
    ExpectNear(At(99, 5), BlendColor(from, to, 99, 100), 2, "right column");
    ExpectNear(At(50, 0), BlendColor(from, to, 50, 100), 2, "middle column");
    ExpectNear(At(5, 20), from, 2, "top row");
    ExpectNear(At(5, 59), BlendColor(from, to, 39, 40), 2, "bottom row");
    ExpectNear(At(20, 20), from, 2, "diagonal start");
    // Diagonal steps count columns and rows together, out of 40 + 40 = 80. The last pixel is 39
    // across and 39 down, which makes step 78.
    ExpectNear(At(59, 59), BlendColor(from, to, 78, 80), 2, "diagonal end");
    // Both corners are 39 steps from the start, so they lie on the same diagonal line and have the
    // same colour.
    ExpectNear(At(59, 20), At(20, 59), 1, "diagonal lines");
    EXPECT_TRUE(m_image.save(TestOutputPath("gradients.png")));
}

TEST_F(DrawingTest, GradientSwitchOffPaintsTheFallback)
{
    EXPECT_TRUE(GetGradientBackgrounds());  // on until the application reads its option
    SetGradientBackgrounds(false);
    {
        QPainter p(&m_image);
        CDC dc(p);
        FillGradientHorizontal(dc, CRect(0, 0, 10, 10), RGB(10, 20, 30), RGB(200, 200, 200), RGB(1, 2, 3));
        // A fallback of -1 stands for no colour of its own: the area is filled with the gradient's
        // first colour instead.
        FillGradientVertical(dc, CRect(10, 0, 20, 10), RGB(10, 20, 30), RGB(200, 200, 200), static_cast<COLORREF>(-1));
        FillGradientDiagonal(dc, CRect(20, 0, 30, 10), RGB(10, 20, 30), RGB(200, 200, 200), RGB(4, 5, 6));
        FillGradientVerticalDithered(dc, CRect(30, 0, 40, 10), RGB(10, 20, 30), RGB(200, 200, 200), static_cast<COLORREF>(-1));
    }
    // The switch holds for the whole process, so it goes back on before the checks; later tests
    // expect to find it on.
    SetGradientBackgrounds(true);
    for (int x : {0, 9})
        EXPECT_EQ(At(x, 9), RGB(1, 2, 3));
    EXPECT_EQ(At(15, 9), RGB(10, 20, 30));
    EXPECT_EQ(At(29, 9), RGB(4, 5, 6));
    EXPECT_EQ(At(39, 9), RGB(10, 20, 30));
}

TEST_F(DrawingTest, ClippedTextFillsAroundItsBox)
{
    const CRect r(10, 10, 110, 40);
    const COLORREF bk = RGB(200, 220, 240);
    // Black differs from the background colour, so the last checks can tell where the fill ended.
    m_image.fill(Qt::black);
    {
        QPainter p(&m_image);
        CDC dc(p);
        dc.SetBkColor(bk);
        dc.SetTextColor(RGB(0, 0, 0));
        // The fill is larger than the rectangle: the loop below also takes in row 40 and column
        // 110, the first ones outside it.
        DrawTextClipped(dc, r, QStringLiteral("Wm"), -1, DT_RIGHT | DT_VCENTER);
    }
    // The text box ends 2 pixels left of the right edge; everything right of it is background,
    // including one column past the rectangle.
    for (int y = r.top; y <= r.bottom; ++y)
        for (int x = r.right - 2; x <= r.right; ++x)
            ASSERT_EQ(At(x, y), bk) << x << "," << y;
    // Left of the text: background; some text pixels are dark.
    EXPECT_EQ(At(r.left, r.top), bk);
    // Searches only columns 60 to 107, the right half, so a dark pixel also shows that the text is
    // right-aligned. The background's brightness is 220, far above the limit of 100.
    bool dark = false;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left + 50; x < r.right - 2; ++x)
            dark = dark || GetColorBrightness(At(x, y)) < 100;
    EXPECT_TRUE(dark);
    // Nothing outside the filled area was touched.
    EXPECT_EQ(At(r.right + 1, r.top), RGB(0, 0, 0));
    EXPECT_EQ(At(r.left - 1, r.top), RGB(0, 0, 0));
}

// A window that paints with a function: text drawn on a window goes its own way.
class CPaintedBy : public QWidget {
public:
    explicit CPaintedBy(std::function<void(QPainter&)> paint) : m_paint(std::move(paint))
    {
        resize(640, 48);
        // Tells Qt not to clear the background first. paintEvent has to cover the whole widget for
        // this, which its white fill does.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        m_paint(p);
    }

private:
    // May refer to local variables of the test, so these must still exist whenever the widget
    // paints.
    std::function<void(QPainter&)> m_paint;
};

// On a window a text is laid out once, to measure it and to draw it: what shows, and the width
// measured, are what drawText shows in the text's cell and what the font's metrics say. Texts of
// several scripts and directions, glyphs that reach past their advance, tabs and line breaks
// (drawText's own handling), in several fonts and in each painter direction.
TEST_F(DrawingTest, TextOnAWindowShowsWhatDrawTextShowsInItsCell)
{
    // The "&" has to show as itself, since neither side asks for mnemonics. When adding texts,
    // mind that a \x escape takes in every hex digit after it, so a letter from a to f must not
    // follow one directly.
    const QString texts[] = {QStringLiteral("  12:03:123"), QStringLiteral("00:00:01:29"), QStringLiteral("fi ffl AVA f"),
                             QStringLiteral("Vf/"), QStringLiteral("trail  "), QStringLiteral(" "), QString(),
                             QStringLiteral("x&y"), QString::fromUtf8("\xC3\xA9t\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87"),
                             QString::fromUtf8("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc"),
                             QString::fromUtf8("\xD8\xA7\xD9\x84\xD8\xB9\xD8\xB1\xD8\xA8\xD9\x8A\xD8\xA9 12"),
                             QString::fromUtf8("W\xCC\x81 gyp|"), QStringLiteral("a\tb"), QStringLiteral("one\ntwo"),
                             QStringLiteral("cr\rhere")};
    QFont fonts[4] = {CInterfaceFont::Normal(), CInterfaceFont::Bold(), CInterfaceFont::Italic(), CInterfaceFont::Normal()};
    fonts[3].setPointSize(20);
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::LayoutDirectionAuto, Qt::RightToLeft})
        for (const QFont& font : fonts)
            for (const QString& text : texts) {
                const QFontMetrics fm(font);
                // Filled while the first widget paints, so it holds nothing useful before the grab
                // below.
                QSize measured;
                CPaintedBy ours([&](QPainter& p) {
                    p.setLayoutDirection(direction);
                    CDC dc(p);
                    dc.SelectFont(font);
                    dc.SetBkMode(TRANSPARENT);
                    measured = dc.GetTextExtent(text);
                    dc.TextOut(7, 5, text);
                });
                CPaintedBy theirs([&](QPainter& p) {
                    p.setLayoutDirection(direction);
                    p.setFont(font);
                    p.setPen(Qt::black);
                    p.drawText(QRect(7, 5, fm.horizontalAdvance(text), fm.height()),
                               Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
                });
                // grab() runs paintEvent without the window being shown, so both functions have
                // been called by the time the pictures are compared.
                const QImage a = ours.grab().toImage(), b = theirs.grab().toImage();
                EXPECT_EQ(a, b) << text.toStdString() << " in " << font.toString().toStdString() << ", direction "
                                << direction;
                EXPECT_EQ(measured, QSize(fm.horizontalAdvance(text), fm.height())) << text.toStdString();
            }
}

TEST_F(DrawingTest, DotPatternDarkensOnlyItsDots)
{
    m_image.fill(QColor(200, 100, 50));
    {
        QPainter p(&m_image);
        CDC dc(p);
        CDotPattern(8, 8, 0, 0, 0).Fill(dc, CRect(0, 0, 40, 20));
        CDotPattern(9, 8, 1, 0, 1).Fill(dc, CRect(50, 0, 110, 20));
    }
    const COLORREF orange = RGB(200, 100, 50);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            ASSERT_EQ(At(x, y), ((x + y) % 2 == 0) ? RGB(0, 0, 0) : orange) << x << "," << y;
    // The sparse pattern: odd rows untouched, dotted rows one dot in three.
    int dots = 0;
    // Counts the dots in one dotted row over 60 columns; one in three makes 20.
    for (int x = 50; x < 110; ++x) {
        EXPECT_EQ(At(x, 1), orange);
        dots += At(x, 0) == RGB(0, 0, 0);
    }
    EXPECT_EQ(dots, 20);
    EXPECT_EQ(At(40, 0), orange);
}

TEST_F(DrawingTest, AutoRepeatReturnsAtOnceWhenTheButtonIsUp)
{
    QWidget w;
    // The application's idea of the buttons is process-wide: an earlier test's click whose
    // release went to a window that had closed leaves the left button down.
    QTest::mouseRelease(&w, Qt::LeftButton);
    // Must hold before the call below: with the button down the function would have a repeat to
    // wait for.
    ASSERT_FALSE(QGuiApplication::mouseButtons() & Qt::LeftButton);
    EXPECT_FALSE(WaitMouseAutoRepeat(&w, nullptr, 0, 0));
}

}  // namespace
