// The level meter: range and tick rules, empty and full bars, the clip latch, peak hold and fall,
// the scale, the range menu, partial repaints, a feed from a worker thread, and its pictures.
#include "ControlTestKit.h"

#include "ui/MeterCtrl.h"

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

constexpr COLORREF kLowLit = 0x00F500, kLowUnlit = 0x008000, kClipLit = 0x0000FF, kClipUnlit = 0x000080;

struct MeterFixture : ::testing::Test {
    void SetUp() override
    {
        parent.ShowActive();
        meter = new CMeterCtrl;
        meter->Create(&parent, CRect(10, 10, 50, 222), 77);  // 40 x 212: bars of 200 pixels
        meter->SetRange(60);
        meter->grab();
        parent.Drain();
    }
    COLORREF At(const QImage& img, int x, int y) { return FromQColor(img.pixelColor(x, y)); }
    CodeParent parent;
    CMeterCtrl* meter = nullptr;
};

TEST_F(MeterFixture, RangeAndTickStepTakeOnlyTheirValues)
{
    const std::pair<int, int> ranges[] = {{24, 24}, {42, 42}, {60, 60}, {78, 78}, {90, 90}, {50, 60}, {0, 60}, {-90, 60}};
    for (auto [in, out] : ranges) {
        meter->SetRange(in);
        EXPECT_EQ(meter->GetRange(), out) << in;
        EXPECT_EQ(meter->GetFloor(), -static_cast<float>(out));
    }
    const std::pair<int, int> steps[] = {{2, 2}, {3, 3}, {6, 6}, {12, 12}, {4, 6}, {0, 6}, {-3, 6}};
    for (auto [in, out] : steps) {
        meter->SetTickStep(in);
        EXPECT_EQ(meter->GetTickStep(), out) << in;
    }
    meter->SetScaleBetween(true);
    EXPECT_TRUE(meter->GetScaleBetween());
    meter->SetStereo(false);
    meter->SetScaleBetween(true);  // a mono meter has no place between bars
    EXPECT_FALSE(meter->GetScaleBetween());
}

TEST_F(MeterFixture, ScaleLabelsRunFrom6To54TopToBottom)
{
    meter->SetTickStep(6);
    const auto marks = meter->ScaleMarks();
    std::vector<int> labels;
    for (size_t i = 0; i < marks.size(); ++i) {
        labels.push_back(marks[i].second);
        if (i > 0)
            EXPECT_GT(marks[i].first, marks[i - 1].first);
    }
    EXPECT_EQ(labels, (std::vector<int>{6, 12, 18, 24, 30, 36, 42, 48, 54}));
    EXPECT_EQ(marks.front().first, 12 + 200 / 10);
}

TEST_F(MeterFixture, NoSignalIsEmptyAndAnOverIsFullAndLatchesTheClipLampUntilAClick)
{
    meter->SetLevels(CMeterCtrl::kNoSignal, CMeterCtrl::kNoSignal);
    EXPECT_EQ(meter->LevelPixels(CMeterCtrl::kNoSignal), 0);
    QImage img = meter->grab().toImage();
    EXPECT_EQ(At(img, 5, 200), kLowUnlit);
    EXPECT_FALSE(meter->IsClipLit(0));

    meter->SetLevels(3.0f, 0.0f);  // over the ceiling on both
    EXPECT_EQ(meter->LevelPixels(3.0f), 200);
    img = meter->grab().toImage();
    EXPECT_EQ(At(img, 5, 200), kLowLit);
    EXPECT_EQ(At(img, 5, 5), kClipLit);
    EXPECT_EQ(At(img, 35, 5), kClipLit);

    meter->SetLevels(-20.0f, -20.0f);
    img = meter->grab().toImage();
    EXPECT_TRUE(meter->IsClipLit(0));
    EXPECT_TRUE(meter->IsClipLit(1));
    EXPECT_EQ(At(img, 35, 5), kClipLit);

    Press(meter, QPoint(10, 100));
    EXPECT_EQ(parent.Drain(), Codes{CMeterCtrl::kPressed});
    img = meter->grab().toImage();
    EXPECT_FALSE(meter->IsClipLit(0));
    EXPECT_EQ(At(img, 5, 5), kClipUnlit);
    EXPECT_EQ(meter->GetLatestPeak(0), -20.0f);
}

TEST_F(MeterFixture, APeakHoldsFor40PaintsAndThenFallsOneDbPerPaint)
{
    // A new meter (and one after a reset) holds the first peak it sees.
    EXPECT_EQ(meter->GetDisplayedPeak(0), -60.0f);
    meter->SetLevels(-10.0f, -50.0f);
    meter->SetLevels(-40.0f, -50.0f);
    EXPECT_EQ(meter->GetDisplayedPeak(0), -10.0f);
    for (int i = 0; i < 40; ++i)
        meter->grab();
    EXPECT_EQ(meter->GetDisplayedPeak(0), -10.0f);
    meter->grab();
    EXPECT_EQ(meter->GetDisplayedPeak(0), -11.0f);
    meter->grab();
    EXPECT_EQ(meter->GetDisplayedPeak(0), -12.0f);
    // A later rise above the falling line is a new peak that holds again.
    meter->SetLevels(-5.0f, -50.0f);
    meter->grab();
    EXPECT_EQ(meter->GetDisplayedPeak(0), -5.0f);
}

TEST_F(MeterFixture, ARangeFromTheMenuResetsTheLevelsToTheFloorUntilTheNextUpdate)
{
    meter->SetLevels(-12.0f, -6.0f);
    meter->OnRangeCommand(24);
    EXPECT_EQ(meter->GetRange(), 24);
    EXPECT_EQ(meter->GetTickStep(), 3);
    EXPECT_EQ(meter->GetLevel(0), -24.0f);
    EXPECT_EQ(meter->GetLevel(1), -24.0f);
    meter->SetLevels(-12.0f, -6.0f);
    EXPECT_EQ(meter->GetLevel(1), -6.0f);
    const std::pair<int, int> menu[] = {{90, 6}, {60, 6}, {42, 3}};
    for (auto [range, step] : menu) {
        meter->OnRangeCommand(range);
        EXPECT_EQ(meter->GetRange(), range);
        EXPECT_EQ(meter->GetTickStep(), step);
    }
}

TEST_F(MeterFixture, AnUpdateRepaintsOnlyTheBandsItChanged)
{
    meter->SetLevels(-30.0f, -30.0f);
    meter->grab();
    ASSERT_TRUE(meter->PendingRepaint().isEmpty());
    meter->SetLevels(-31.0f, -30.0f);  // a 1 dB step: a few pixels, plus the clip lamps' band
    const QRect band = meter->PendingRepaint().boundingRect();
    EXPECT_LE(meter->PendingRepaint().boundingRect().height(), 212);
    int pixels = 0;
    for (const QRect& r : meter->PendingRepaint())
        pixels += r.width() * r.height();
    EXPECT_LT(pixels, 40 * (12 + 12)) << band.y() << "+" << band.height();
    meter->grab();
    meter->SetLevels(-31.0f, -30.0f);  // unchanged: nothing
    EXPECT_TRUE(meter->PendingRepaint().isEmpty());
}

// A worker thread feeds at 50 Hz while this thread takes the levels and paints. Under the thread
// sanitizer the feed runs for 10 seconds, otherwise for one.
TEST_F(MeterFixture, AWorkerThreadFeedsAt50HzWhileTheInterfacePaints)
{
#if defined(__SANITIZE_THREAD__)
    const int seconds = 10;
#else
    const int seconds = 1;
#endif
    std::atomic<bool> done{false};
    std::atomic<int> fed{0};
    std::thread feeder([&] {
        auto next = std::chrono::steady_clock::now();
        for (int i = 0; i < seconds * 50; ++i) {
            const float db = -60.0f + static_cast<float>(i % 61);
            meter->SetLevels(db, db - 3.0f);
            fed.fetch_add(1);
            next += std::chrono::milliseconds(20);
            std::this_thread::sleep_until(next);
        }
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        meter->grab();
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    feeder.join();
    meter->ApplyQueuedLevels();
    EXPECT_EQ(meter->QueuedLevelCount(), 0);
    const int last = seconds * 50 - 1;
    EXPECT_EQ(meter->GetLevel(0), -60.0f + static_cast<float>(last % 61));
    EXPECT_EQ(meter->GetLevel(1), -63.0f + static_cast<float>(last % 61));
    EXPECT_EQ(fed.load(), seconds * 50);
}

TEST(MeterPicture, StereoMonoAndHorizontalMeters)
{
    CodeParent panel;
    panel.setGeometry(0, 0, 330, 240);
    panel.setAutoFillBackground(true);
    auto* stereo = new CMeterCtrl;
    stereo->Create(&panel, CRect(10, 10, 70, 230), 1);
    stereo->SetRange(24);
    stereo->SetTickStep(3);
    stereo->SetScaleBetween(true);
    stereo->SetLevels(-2.0f, 1.0f);  // right in the top zone, left over the ceiling once
    stereo->SetLevels(-4.0f, -9.0f);

    auto* mono = new CMeterCtrl;
    mono->Create(&panel, CRect(90, 10, 110, 230), 2);
    mono->SetStereo(false);
    mono->SetRange(60);
    mono->SetLevels(-12.0f, 0.0f);
    mono->SetLevels(-30.0f, 0.0f);

    auto* plain = new CMeterCtrl;
    plain->Create(&panel, CRect(130, 10, 170, 230), 3);
    plain->SetRange(90);
    plain->SetLevels(-40.0f, CMeterCtrl::kNoSignal);

    auto* horz = new CMeterCtrl;
    horz->Create(&panel, CRect(180, 10, 320, 60), 4);
    horz->SetHorizontal(true);
    horz->SetRange(60);
    horz->SetTickStep(12);
    horz->SetLevels(-3.0f, -20.0f);
    horz->SetLevels(-10.0f, -25.0f);

    const QImage img = panel.grab().toImage();
    EXPECT_TRUE(img.save(GalleryPath(QStringLiteral("meter.png"))));
    // The right channel went over between two paints: its lamp is lit, the left one is not.
    EXPECT_EQ(FromQColor(img.pixelColor(10 + 55, 10 + 5)), kClipLit);
    EXPECT_EQ(FromQColor(img.pixelColor(10 + 5, 10 + 5)), kClipUnlit);
}

}  // namespace
