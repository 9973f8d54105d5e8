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
    const QColor ink = ToQColor(GetScreenColor(scAudioSamples));
    const QColor selectedInk = ToQColor(GetScreenColor(scEvents));
    const CAudioAxis& h = view->Horizontal();
    const CAudioAxis& v = view->Vertical();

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
            const int H = bottom - top - 2, centre = top + H / 2;
            auto waveY = [&](int64_t value) { return centre - static_cast<int>((value * H) >> 32); };
            // Per column: its own samples, and those of it and its neighbours (a picture's columns
            // are whole-clip columns, up to one off the pixel grid).
            std::ostringstream spans;
            const int x0 = 150, x1 = 190;
            for (int x = x0; x < x1; ++x)
                spans << h.ToValue(x) - clip.start << " " << h.ToValue(x + 1) - clip.start << "\n"
                      << h.ToValue(x - 1) - clip.start << " " << h.ToValue(x + 2) - clip.start << "\n";
            const std::string in = home.File("spans.txt");
            std::ofstream(in) << spans.str();
            std::istringstream numpy(Run("/usr/bin/python3 '" HD_WAVE_NUMPY "' columns '" + rows[r].file + "' " +
                                         std::to_string(rows[r].channel) + " < '" + in + "'"));
            int64_t peak = INT64_MIN, trough = INT64_MAX;
            int inkTop = bottom, inkBottom = top;
            for (int x = x0; x < x1; ++x) {
                int64_t ownLo = 0, ownHi = 0, lo = 0, hi = 0;
                ASSERT_TRUE(numpy >> ownLo >> ownHi >> lo >> hi) << "x " << x;
                // Inside the selected range the face takes the waveform's colour and the waveform
                // the selection's.
                const QColor pen = QColor(pane.pixel(x, bottom - 3)) == ink ? selectedInk : ink;
                int first = -1, last = -1;
                for (int y = top + 1; y < bottom - 1; ++y)
                    if (QColor(pane.pixel(x, y)) == pen) {
                        if (first < 0)
                            first = y;
                        last = y;
                    }
                ASSERT_GE(first, 0) << "x " << x;
                EXPECT_GE(first, waveY(hi) - 1) << "x " << x;
                EXPECT_LE(last, waveY(lo) + 1) << "x " << x;
                if (x > x0 && x < x1 - 1) {
                    peak = std::max(peak, ownHi);
                    trough = std::min(trough, ownLo);
                    inkTop = std::min(inkTop, first);
                    inkBottom = std::max(inkBottom, last);
                }
            }
            EXPECT_NEAR(inkTop, waveY(peak), 1);
            EXPECT_NEAR(inkBottom, waveY(trough), 1);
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
        const int H = bottom - top - 2, centre = top + H / 2;
        std::ostringstream spans;
        for (int x = 200; x < 280; x += 4) {
            // Columns x..x + 3 show the sample at x (the origin is a whole sample).
            const int64_t sample = h.ToValue(x) - clip.start;
            spans << sample << " " << sample + 1 << "\n";
        }
        const std::string in = home.File("samples.txt");
        std::ofstream(in) << spans.str();
        std::istringstream numpy(Run("/usr/bin/python3 '" HD_WAVE_NUMPY "' columns '" + rows[r].file + "' " +
                                     std::to_string(rows[r].channel) + " < '" + in + "'"));
        for (int x = 200; x < 280; x += 4) {
            int64_t value = 0, same = 0;
            ASSERT_TRUE(numpy >> value >> same) << "x " << x;
            const int y = centre - static_cast<int>((value * H) >> 32);
            const QColor pen = QColor(pane.pixel(x + 2, bottom - 3)) == ink ? selectedInk : ink;
            bool found = false;
            for (int yy = y - 1; yy <= y + 1; ++yy)
                found = found || (yy > top && yy < bottom - 1 && QColor(pane.pixel(x + 2, yy)) == pen);
            EXPECT_TRUE(found) << "x " << x << " y " << y;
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
