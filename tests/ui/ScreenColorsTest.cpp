// The screen colours: the two default tables by the display's colours, system colours followed at
// every call, the older "Color Assignments" under "Colors", "Custom Colors" of exactly 64 bytes,
// a save and reload giving the same table, and FillBlackRect's corners.
#include "WidgetTestApp.h"

#include "platform/registry/Registry.h"
#include "platform/ui/DC.h"
#include "platform/ui/DisplayColorOverride.h"
#include "settings/RegKey.h"
#include "support/TestHome.h"
#include "ui/ScreenColors.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

namespace {

class ScreenColorsTest : public testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        RegUnloadAll();
    }
    void TearDown() override
    {
        OverrideDisplayColorCount(0);
        QApplication::setPalette(QPalette());
        RegUnloadAll();
        InitScreenColors();
    }
    TestHome home;
};

TEST_F(ScreenColorsTest, DefaultsFollowTheDisplaysColours)
{
    const struct { uint32_t colours; COLORREF drawing, erasing; } cases[] = {
        {16, RGB(0, 128, 0), RGB(128, 0, 0)},
        {256, RGB(0, 128, 0), RGB(128, 0, 0)},
        {65536, RGB(188, 255, 188), RGB(255, 188, 188)},
        {1u << 24, RGB(188, 255, 188), RGB(255, 188, 188)},
    };
    for (const auto& c : cases) {
        OverrideDisplayColorCount(c.colours);
        InitScreenColors();
        EXPECT_EQ(GetScreenColor(scDrawing), c.drawing) << c.colours;
        EXPECT_EQ(GetScreenColor(scErasing), c.erasing) << c.colours;
    }
    EXPECT_EQ(GetScreenColorName(scDrawing), "Drawing");
    EXPECT_EQ(GetScreenColorName(scAudioVolumeEnvelope), "Audio view volume envelope");
}

TEST_F(ScreenColorsTest, SystemColoursAreReadAtEveryCall)
{
    InitScreenColors();
    SetScreenColorValue(scRules, kSysWindowText);
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, QColor(10, 20, 30));
    QApplication::setPalette(palette);
    EXPECT_EQ(GetScreenColor(scRules), RGB(10, 20, 30));
    palette.setColor(QPalette::Text, QColor(200, 100, 50));
    QApplication::setPalette(palette);
    EXPECT_EQ(GetScreenColor(scRules), RGB(200, 100, 50));
    // The pens are made from the colour at the time they are made.
    RecreateScreenPens();
    EXPECT_EQ(GetRulesPen().color(), QColor(200, 100, 50));
    const struct { uint32_t code; QPalette::ColorRole role; } codes[] = {
        {kSysWindow, QPalette::Base}, {kSysWindowText, QPalette::Text}, {kSysButtonFace, QPalette::Button},
        {kSysButtonText, QPalette::ButtonText}, {kSysButtonHighlight, QPalette::Light},
        {kSysButtonShadow, QPalette::Dark}};
    for (const auto& c : codes) {
        EXPECT_TRUE(IsSysColorCode(c.code));
        EXPECT_EQ(ResolveScreenColor(c.code), FromQColor(QApplication::palette().color(c.role)));
    }
    EXPECT_FALSE(IsSysColorCode(0x70000000));
    EXPECT_FALSE(IsSysColorCode(0x10000001));
}

// An older assignment of 16 follows the window background unless "Colors" holds a value.
TEST_F(ScreenColorsTest, OlderAssignmentsUnderColors)
{
    {
        CRegKey legacy("Color Assignments", CRegKeyBase::modeCreate);
        legacy.SetDword("Drawing", 16);
        legacy.SetDword("Erasing", 16);
        legacy.SetDword("Values", 12);
        legacy.SetDword("Rules", 22);  // outside the palette: ignored
        CRegKey("Colors", CRegKeyBase::modeCreate).SetDword("Erasing", RGB(1, 2, 3));
    }
    OverrideDisplayColorCount(1u << 24);
    InitScreenColors();
    EXPECT_EQ(GetScreenColorValue(scDrawing), uint32_t(kSysWindow));
    EXPECT_EQ(GetScreenColorValue(scErasing), RGB(1, 2, 3));
    EXPECT_EQ(GetScreenColorValue(scValues), RGB(255, 0, 0));
    EXPECT_EQ(GetScreenColorValue(scRules), RGB(0, 128, 128));
}

TEST_F(ScreenColorsTest, SavedTableReloadsTheSame)
{
    InitScreenColors();
    for (int i = 0; i < kScreenColorCount; ++i)
        SetScreenColorValue(i, i % 3 == 0 ? uint32_t(kSysButtonShadow) : RGB(i, 2 * i, 3 * i));
    SaveScreenColors();
    RegUnloadAll();
    InitScreenColors();
    for (int i = 0; i < kScreenColorCount; ++i)
        EXPECT_EQ(GetScreenColorValue(i), i % 3 == 0 ? uint32_t(kSysButtonShadow) : RGB(i, 2 * i, 3 * i)) << i;
}

TEST_F(ScreenColorsTest, CustomColoursAreExactly64Bytes)
{
    COLORREF colors[16];
    for (int i = 0; i < 16; ++i)
        colors[i] = RGB(i, i, 255 - i);
    SaveCustomColors(colors, sizeof colors);
    COLORREF back[16] = {};
    LoadCustomColors(back, sizeof back);
    EXPECT_EQ(std::vector<COLORREF>(back, back + 16), std::vector<COLORREF>(colors, colors + 16));
    // 63 bytes read as zeros.
    uint8_t bytes[63] = {1, 2, 3};
    CRegKey("Colors", CRegKeyBase::modeCreate).SetBinary("Custom Colors", bytes, sizeof bytes);
    std::fill(back, back + 16, 7u);
    LoadCustomColors(back, sizeof back);
    EXPECT_EQ(std::vector<COLORREF>(back, back + 16), std::vector<COLORREF>(16, 0u));
}

// Corners in any order fill the same rectangle; x1 = x2 fills one unit; a scaled-down mapping
// still fills a device pixel.
TEST_F(ScreenColorsTest, FillBlackRectCorners)
{
    auto render = [](int x1, int y1, int x2, int y2, qreal scale) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        CDC dc(painter);
        FillBlackRect(dc, x1, y1, x2, y2);
        painter.end();
        return image;
    };
    auto blackCount = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0, 0, 0);
        return n;
    };
    EXPECT_EQ(render(2, 3, 6, 8, 1), render(6, 8, 2, 3, 1));
    EXPECT_EQ(blackCount(render(2, 3, 6, 8, 1)), 4 * 5);
    EXPECT_EQ(blackCount(render(5, 2, 5, 12, 1)), 1 * 10);
    EXPECT_EQ(blackCount(render(5, 5, 5, 5, 1)), 1);
    // One unit at a tenth of a pixel still prints a pixel.
    EXPECT_GE(blackCount(render(50, 50, 50, 100, 0.1)), 1);
}

}  // namespace
