// The waveform pane against the files themselves: each column's stroke spans numpy's minimum and
// maximum of soundfile's samples under it (alsa-utils' spoken words and both sides of a stereo
// file sox wrote, at three zooms, within a pixel), the staircase at four pixels a sample passes
// through each sample's height, and a clip whose picture the engine is still
// computing shows the busy pattern until the picture is ready, then its waveform.
#include "AudioViewFixture.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/WavePictureSource.h"
#include "editing/Hints.h"
#include "platform/ui/SysColor.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"
#include "ui/ScreenColors.h"
#include "views/audio/AudioPaneWnd.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

class WaveformPane : public AudioViewFixture {};

// The app's picture source with every picture still coming until the test says it is ready.
class SlowPictureSource : public IWavePictureSource {
public:
    explicit SlowPictureSource(IWavePictureSource* real) : m_real(real) {}
    bool GetWavePicture(const CAudEvent* event, int64_t first, int64_t last, int32_t* buffer, int width,
                        bool* notReady) override
    {
        if (!ready) {
            *notReady = true;
            return false;
        }
        return m_real->GetWavePicture(event, first, last, buffer, width, notReady);
    }
    bool IsPictureReady(const CAudEvent* event) override { return ready && m_real->IsPictureReady(event); }
    int GetRefCount(const CAudEvent* event) override { return m_real->GetRefCount(event); }
    bool ready = false;

private:
    IWavePictureSource* m_real;
};

} // namespace

TEST_F(WaveformPane, ColumnsSpanNumpysExtremesOfTheFilesAtThreeZooms)
{
    if (!QFile::exists(kLeft))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    if (Run("/usr/bin/python3 -c 'import numpy, soundfile' && echo ok").empty())
        GTEST_SKIP() << "python3-numpy or python3-soundfile is not installed";
    const std::string stereo = home.File("stereo.wav");
    if (std::system(("sox -n -r 48000 -b 16 -c 2 '" + stereo + "' synth 1.5 sine 300 sine 1700 gain -4 2>/dev/null").c_str()))
        GTEST_SKIP() << "sox is not installed";
    ASSERT_NE(OpenDocument(std::string()), nullptr);
    // A project at the files' rate, so that the clips hold the files' own samples (without a
    // device the song's audio is at 44.1 kHz and the import converts).
    doc->GetSong()->GetAudDocument()->SetSampleRate(48000);
    // The stereo file lands on tracks 2 and 3, a side each.
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, kLeft));
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 1, 0, stereo));
    for (int n : {0, 1, 2})
        doc->GetSelection()->SelectTrack(n, true);
    ASSERT_NE(OpenAudio(), nullptr);
    ASSERT_EQ(view->Rows().GetRowCount(), 3);
    struct Row {
        std::string file;
        int channel;
    } rows[] = {{kLeft, 0}, {stereo, 0}, {stereo, 1}};
    view->Vertical().SetZoom(400.0);  // the three rows in the pane
    const CAudioAxis& h = view->Horizontal();
    const CAudioAxis& v = view->Vertical();
    // numpy's extremes of the file's channel over spans [from, to) of the clip.
    auto numpy = [&](const Row& row, const std::vector<std::pair<int64_t, int64_t>>& spans) {
        std::ostringstream lines;
        for (const auto& [from, to] : spans)
            lines << from << " " << to << "\n";
        const std::string in = home.File("spans.txt");
        std::ofstream(in) << lines.str();
        std::istringstream out(Run("/usr/bin/python3 '" + hd::test::SourcePath("tests/views/audio/wave_numpy.py") + "' columns '" + row.file + "' " +
                                   std::to_string(row.channel) + " < '" + in + "'"));
        std::vector<std::pair<int64_t, int64_t>> extremes;
        int64_t low = 0, high = 0;
        while (out >> low >> high)
            extremes.emplace_back(low, high);
        return extremes;
    };

    const int x0 = 150, x1 = 190;
    for (float zoom : {150.0f, 60.0f, 20.0f}) {
        view->Horizontal().SetZoom(zoom);
        view->RebuildRows(-1);
        view->Horizontal().ScrollTo(9000, true);
        QApplication::processEvents();
        const QImage pane = view->GetPane()->grab().toImage();
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << " row " << r);
            const SAudViewClip clip = view->Rows().GetRow(r).GetClip(0);
            const int top = v.ToPixel(r * CAudioRows::kRowUnits), bottom = v.ToPixel((r + 1) * CAudioRows::kRowUnits);
            // Per column: its own samples, then those of it and its neighbours.
            std::vector<std::pair<int64_t, int64_t>> spans;
            for (int x = x0; x < x1; ++x) {
                spans.emplace_back(h.ToValue(x) - clip.start, h.ToValue(x + 1) - clip.start);
                spans.emplace_back(h.ToValue(x - 1) - clip.start, h.ToValue(x + 2) - clip.start);
            }
            const auto extremes = numpy(rows[r], spans);
            ASSERT_EQ(extremes.size(), spans.size());
            ExpectColumnsSpanTheirSamples(pane, top, bottom, x0, x1, [&](int x, SColumnExtremes& e) {
                const size_t i = static_cast<size_t>(2 * (x - x0));
                e = {extremes[i].first, extremes[i].second, extremes[i + 1].first, extremes[i + 1].second};
                return true;
            });
        }
    }
    Grab(view->GetPane(), "numpy-columns.png");

    // Four pixels a sample: the line holds each sample's height (numpy's) over its columns.
    view->Horizontal().SetZoom(0.25f);
    view->RebuildRows(-1);
    view->Horizontal().ScrollTo(20000, true);
    QApplication::processEvents();
    const QImage pane = view->GetPane()->grab().toImage();
    Grab(view->GetPane(), "numpy-staircase.png");
    for (int r = 0; r < 3; ++r) {
        SCOPED_TRACE(testing::Message() << "staircase row " << r);
        const SAudViewClip clip = view->Rows().GetRow(r).GetClip(0);
        const int top = v.ToPixel(r * CAudioRows::kRowUnits), bottom = v.ToPixel((r + 1) * CAudioRows::kRowUnits);
        // Columns x..x + 3 show the sample at x (the origin is a whole sample).
        std::vector<std::pair<int64_t, int64_t>> spans;
        for (int x = 200; x < 280; x += 4)
            spans.emplace_back(h.ToValue(x) - clip.start, h.ToValue(x) - clip.start + 1);
        const auto values = numpy(rows[r], spans);
        ASSERT_EQ(values.size(), spans.size());
        for (size_t i = 0; i < spans.size(); ++i) {
            const int x = 200 + 4 * static_cast<int>(i);
            EXPECT_TRUE(WaveformNear(pane, top, bottom, x + 2, WaveformY(top, bottom, values[i].first), 1)) << "x " << x;
        }
    }
}

TEST_F(WaveformPane, AClipWhosePictureIsComingShowsBusyThenItsWaveform)
{
    if (!MakeSong({0}))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    ShowBothClips();
    IWavePictureSource* real = IWavePictureSource::GetInstalled();
    ASSERT_NE(real, nullptr);
    const SAudViewClip clip = view->Rows().GetRow(0).GetClip(0);
    const int top = view->Vertical().ToPixel(0), bottom = view->Vertical().ToPixel(CAudioRows::kRowUnits);
    const QRect box(QPoint(std::max(0, view->Horizontal().ToPixel(clip.start)), top),
                    QPoint(std::min(view->GetPane()->width(), view->Horizontal().ToPixel(clip.end)) - 1, bottom - 1));
    const QImage drawn = view->GetPane()->grab().toImage().copy(box);

    SlowPictureSource slow(real);
    IWavePictureSource::Install(&slow);
    // The audio changed: every picture is asked for again, and this one is still coming.
    view->OnUpdate(nullptr, hintAudioData, 0);
    QApplication::processEvents();
    const QImage busy = view->GetPane()->grab().toImage().copy(box);
    Grab(view->GetPane(), "busy-clip.png");
    EXPECT_FALSE(view->GetPendingPictures().IsEmpty());
    // 2-pixel dashes, each row shifted by 2 from the one above, across the middle of the box.
    const QColor face = ToQColor(GetScreenColor(scAudioEvents)), ink = ToQColor(GetScreenColor(scAudioSamples));
    int dashes = 0, spots = 0;
    for (int y = busy.height() / 2 - 8; y < busy.height() / 2 + 8; ++y)
        for (int x = 40; x < busy.width() - 40; x += 13) {
            ++spots;
            const QColor a(busy.pixel(x, y)), b(busy.pixel(x + 2, y)), c(busy.pixel(x + 4, y)), d(busy.pixel(x + 2, y + 1));
            dashes += (a == face || a == ink) && (b == face || b == ink) && a != b && a == c && a == d;
        }
    EXPECT_EQ(dashes, spots);
    EXPECT_NE(busy, drawn);

    // Ready: the pending row is painted again at the next tick, with the waveform as before.
    slow.ready = true;
    view->PollPendingPictures();
    QApplication::processEvents();
    EXPECT_TRUE(view->GetPendingPictures().IsEmpty());
    const QImage after = view->GetPane()->grab().toImage().copy(box);
    IWavePictureSource::Install(real);
    EXPECT_EQ(after, drawn);
}
