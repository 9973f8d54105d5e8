// The audio view's draw-line tool with real mouse events: the gain follows the line's distance
// from the row's centre line, the export of the clip measured with sox and numpy against the
// levels; Shift puts the levels on quarters of the unchanged level; a click draws nothing; from
// the label strip one level covers the whole track.
#include "AudioViewFixture.h"

#include "audio/AudEvent.h"
#include "editing/UndoHistory.h"
#include "song/Stream.h"
#include "support/CommandLine.h"
#include "support/MouseInput.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioToolLine.h"

#include <QTest>

#include <cstdio>

namespace {

class AudioToolLineTest : public AudioViewFixture {
protected:
    // Track 1's clip in a row of 128 pixels (a pixel is 256 row units, so the centre line and the
    // edges are exact pixels), snapping off, the line tool current.
    bool Open()
    {
        if (!MakeSong({0, 1}) || !OpenAudio())
            return false;
        ShowBothClips();
        view->Vertical().SetZoom(256.0);
        view->RebuildRows(-1);
        view->CentreVertical(view->Vertical().VisibleUnits() / 2, true);
        QApplication::processEvents();
        EXPECT_EQ(view->Vertical().GetOrigin(), 0);
        view->GetSnapGrid().Enable(false);
        EXPECT_TRUE(view->SelectToolByKind(CAudioView::kToolLine));
        pane = view->GetPane();
        clip = view->Rows().GetRow(0).GetClip(0);
        rate = doc->GetSong()->GetSampleRate();
        return pane && Export("before.wav");
    }
    CAudioToolLine* Tool() { return dynamic_cast<CAudioToolLine*>(view->GetTool()); }
    std::string Path(const char* name) { return home.File(name); }
    bool Export(const char* name)
    {
        CStream* s = doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0);
        const CAudEvent* a = s->GetEventPtr(0, nullptr)->GetAudEvent();
        return a && a->ExportRiffWave(rate, Path(name).c_str());
    }
    int X(int64_t sample) { return view->Horizontal().ToPixel(sample); }
    int64_t S(int x) { return view->Horizontal().ToValue(x); }
    int Yv(int64_t units) { return view->Vertical().ToPixel(units); }
    // The largest difference, in 16-bit steps, between after.wav and before.wav scaled by the
    // ramp from level a at sample `from` to level b at `to` (clip samples), unchanged elsewhere.
    double RampError(const char* after, int64_t from, int64_t to, int64_t a, int64_t b)
    {
        char args[160];
        std::snprintf(args, sizeof args, " %lld %lld %lld %lld", static_cast<long long>(from), static_cast<long long>(to),
                      static_cast<long long>(a), static_cast<long long>(b));
        auto [out, status] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
            "x, _ = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "y, _ = sf.read(sys.argv[2], dtype='float64', always_2d=True)\n"
            "f, t, a, b = map(int, sys.argv[3:7])\n"
            "g = np.ones(len(x))\n"
            "g[f:t] = (a + (b - a) * np.arange(t - f) / (t - f)) / 16384.0\n"
            "print(np.max(np.abs(x * g[:, None] - y)) * 32768)\" '" +
            Path("before.wav") + "' '" + Path(after) + "'" + args + " 2>&1");
        EXPECT_EQ(status, 0) << out;
        return status == 0 ? std::stod(out) : 1e9;
    }
    // Press, two moves and release in the pane, with the keys given.
    void Line(QPoint a, QPoint b, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        DragLeft(pane, {a, (a + b) / 2, b}, mods);
        QApplication::processEvents();
    }

    QWidget* pane = nullptr;
    SAudViewClip clip;
    int rate = 0;
};

} // namespace

// Along the row's top edge the audio stays as it was; on the centre line it is silent over the
// line's samples (sox's maximum 0) and as it was outside them; a ramp matches numpy within one
// step; dragged leftwards it is the same ramp as the mirrored drag rightwards; each one undo step.
TEST_F(AudioToolLineTest, TheLinesDistanceFromTheCentreIsTheGain)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    CUndoHistory& history = doc->GetUndoHistory();
    const int steps = history.GetCount();
    const int x0 = X(clip.start + (clip.end - clip.start) / 5), x1 = X(clip.start + (clip.end - clip.start) * 3 / 5);
    const int64_t from = S(x0) - clip.start, to = S(x1) - clip.start;
    const int top = Yv(0), centre = Yv(CAudioRows::kRowUnits / 2);

    Line({x0, top}, {x1, top});
    EXPECT_EQ(Tool()->GetStartLevel(), CAudioToolLine::kFullLevel);
    EXPECT_EQ(Tool()->GetEndLevel(), CAudioToolLine::kFullLevel);
    EXPECT_EQ(history.GetCount(), steps + 1);
    ASSERT_TRUE(Export("top.wav"));
    EXPECT_EQ(RampError("top.wav", from, to, 16384, 16384), 0.0);
    ASSERT_TRUE(history.Undo());

    Line({x0, centre}, {x1, centre});
    EXPECT_EQ(Tool()->GetStartLevel(), 0);
    EXPECT_EQ(Tool()->GetEndLevel(), 0);
    ASSERT_TRUE(Export("centre.wav"));
    char trim[64];
    std::snprintf(trim, sizeof trim, " trim %llds %llds", static_cast<long long>(from), static_cast<long long>(to - from));
    const std::string stat = ShellOutput("sox '" + Path("centre.wav") + "' -n" + trim + " stat 2>&1");
    EXPECT_NE(stat.find("Maximum amplitude:     0.000000"), std::string::npos) << stat;
    EXPECT_EQ(RampError("centre.wav", from, to, 0, 0), 0.0);
    ASSERT_TRUE(history.Undo());

    // From a quarter below the top edge down to a little above the centre, rightwards, then the
    // same line drawn leftwards.
    const QPoint a(x0, Yv(4096 + 300)), b(x1, Yv(14000));
    Line(a, b);
    const int64_t la = Tool()->GetStartLevel(), lb = Tool()->GetEndLevel();
    EXPECT_GT(la, lb);
    ASSERT_TRUE(Export("ramp.wav"));
    EXPECT_LE(RampError("ramp.wav", from, to, la, lb), 1.0);
    ASSERT_TRUE(history.Undo());
    Line(b, a);
    EXPECT_EQ(Tool()->GetStartLevel(), la) << "the earlier end's level first";
    EXPECT_EQ(Tool()->GetEndLevel(), lb);
    ASSERT_TRUE(Export("leftwards.wav"));
    EXPECT_EQ(RampError("leftwards.wav", from, to, la, lb), RampError("ramp.wav", from, to, la, lb));
    EXPECT_EQ(history.GetCount(), steps + 1);
    ASSERT_TRUE(history.Undo());
    ASSERT_TRUE(Export("undone.wav"));
    EXPECT_EQ(RampError("undone.wav", 0, 0, 0, 0), 0.0);
}

// A click without motion draws and applies nothing; while a line is dragged its preview and the
// line show over the waveform, and Delete ends the drag with nothing applied.
TEST_F(AudioToolLineTest, AClickOrACancelledLineAppliesNothing)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const int steps = doc->GetUndoHistory().GetCount();
    const QPoint at(X(clip.start + (clip.end - clip.start) / 3), Yv(8000));
    DragLeft(pane, {at});
    EXPECT_FALSE(Tool()->IsDrawing());
    EXPECT_FALSE(Tool()->IsCaptured());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);

    SendMouse(pane, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(pane, QEvent::MouseMove, at + QPoint(200, 20), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(Tool()->IsDrawing());
    EXPECT_GE(view->GetLinePreview().from, 0);
    EXPECT_TRUE(view->GetStatus().startsWith("X = ")) << view->GetStatus().toStdString();
    EXPECT_TRUE(view->GetStatus().endsWith("%")) << view->GetStatus().toStdString();
    Grab(pane, "line-preview.png");
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_FALSE(Tool()->IsCaptured());
    EXPECT_LT(view->GetLinePreview().from, 0);
    SendMouse(pane, QEvent::MouseButtonRelease, at + QPoint(200, 20), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    ASSERT_TRUE(Export("after.wav"));
    EXPECT_EQ(RampError("after.wav", 0, 0, 0, 0), 0.0);
}

// With Shift the levels fall on multiples of 4096, below the row's edge too (louder than before).
TEST_F(AudioToolLineTest, ShiftPutsTheLevelsOnQuarters)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const int x0 = X(clip.start + (clip.end - clip.start) / 4), x1 = X(clip.start + (clip.end - clip.start) / 2);
    const int64_t centre = CAudioRows::kRowUnits / 2;
    // Pressed below the centre line near a quarter, then dragged to near k quarters: past the
    // row's bottom edge for k = 5.
    for (int64_t k = 0; k <= 5; ++k) {
        const QPoint a(x0, Yv(centre + 4096 + 700)), b(x1, Yv(centre + k * 4096 + (k % 2 ? 1500 : -1500)));
        Line(a, QPoint(b.x(), std::max(b.y(), Yv(centre))), Qt::ShiftModifier);
        EXPECT_EQ(Tool()->GetStartLevel(), 4096) << k;
        EXPECT_EQ(Tool()->GetEndLevel(), k * 4096) << k;
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
    }
}

// Pressed in the label strip and moved 6 pixels, one level covers the whole track.
TEST_F(AudioToolLineTest, FromTheLabelStripOneLevelCoversTheTrack)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    QWidget* labels = view->GetLabels();
    const QPoint press(labels->width() / 2, Yv(2048));
    SendMouse(labels, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    SendMouse(labels, QEvent::MouseMove, press + QPoint(0, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(Tool()->IsDrawing()) << "5 pixels are not yet a line";
    const QPoint end(press.x() + 30, Yv(8192));
    SendMouse(labels, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(Tool()->IsDrawing());
    SendMouse(labels, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    const int64_t level = Tool()->GetStartLevel();
    EXPECT_EQ(level, Tool()->GetEndLevel());
    EXPECT_EQ(level, 16384 - 8192);
    ASSERT_TRUE(Export("track.wav"));
    EXPECT_LE(RampError("track.wav", 0, clip.end - clip.start, level, level), 1.0);
}
