// Extract Timing's Audition in the running program: with the audio view active, the page's
// Audition button marks the pulses of four sox-made bursts in the view's pulse strip, and closing
// the page takes the marks away; without an audio view the page has no Audition button.
#include "AudioViewFixture.h"

#include "audio/AudDocument.h"
#include "editing/CmdAudExtractTiming.h"
#include "support/PropertySheetDriver.h"
#include "ui/GenPropertySheet.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioViewMetrics.h"

#include <QPushButton>

#include <algorithm>
#include <fstream>

namespace {

constexpr int kBurstRate = 48000;

class ExtractTimingAuditionTest : public AudioViewFixture {
protected:
    void PrepareHome() override
    {
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nCore=virtual\nAudioOutputs=0\nAudioInputs=0\n";
        // The device layer is the program's setting, not the engine's.
        std::ofstream(home.File("TUNEMILL.INI")) << "[WINTUNE]\nAudExtDLL=virtual\n";
    }
    // Four 20 ms bursts half a second apart on track 1, its clip selected over the whole song.
    bool MakeBursts()
    {
        const std::string bursts = home.File("bursts.wav");
        if (RunCommandLine("sox -D -n -r " + std::to_string(kBurstRate) + " -c 1 -b 16 '" + bursts +
                           "' synth 0.02 sine 1000 pad 0 0.48 repeat 3 2>&1")
                .second != 0)
            return false;
        if (!OpenDocument(std::string()) || !ImportWaveIntoDocument(*doc, 0, 0, bursts))
            return false;
        CStream* clip = doc->GetSong()->GetTrack(0)->GetStreams().GetAt(0);
        CTrkEvtSelection* sel = doc->GetSelection();
        sel->SelectNone();
        sel->SelectTrack(0, true);
        sel->SelectEvent(clip, 0);
        sel->SetSampleRange(0, 3 * kBurstRate);
        doc->SetCurrentTrack(0);
        QApplication::processEvents();
        return true;
    }
    // Runs Extract Timing from the menu; drive gets its page once it shows and ends it.
    void RunPage(const std::function<void(CGenPropertySheet&)>& drive)
    {
        EXPECT_TRUE(DriveNextPropertySheet([&] { app->RunCommand(ID_AUDIO_EXTRACT_TIMING); }, drive));
    }
    static QPushButton* Button(CGenPropertySheet& sheet, int id)
    {
        return dynamic_cast<QPushButton*>(GetDlgItem(&sheet, id));
    }
    // The burst's first sample on the view's axis: the song's audio may run at another rate
    // than the file's.
    int64_t BurstSample(int k) const
    {
        return int64_t(k) * doc->GetSong()->GetAudDocument()->GetSampleRate() / 2;
    }
    // Whether a mark is drawn in the pulse strip within 10 ms of the sample, give or take the
    // mark's own width (an onset is found up to 10 ms after the burst begins).
    bool MarkNear(const QImage& pane, int64_t sample)
    {
        const int rate = doc->GetSong()->GetAudDocument()->GetSampleRate();
        const int x = view->Horizontal().ToPixel(sample);
        const int reach = view->Horizontal().ToPixel(sample + rate / 100) - x + AudioViewMetrics().W5;
        const QColor ink = ToQColor(GetScreenColor(scNoteOn));
        for (int px = std::max(x - reach, 0); px <= std::min(x + reach, pane.width() - 1); ++px)
            for (int y = 0; y < view->PulseStripHeight(); ++y)
                if (QColor(pane.pixel(px, y)) == ink)
                    return true;
        return false;
    }
    int InkInStrip(const QImage& pane)
    {
        const QColor ink = ToQColor(GetScreenColor(scNoteOn));
        int n = 0;
        for (int x = 0; x < pane.width(); ++x)
            for (int y = 0; y < view->PulseStripHeight(); ++y)
                n += QColor(pane.pixel(x, y)) == ink;
        return n;
    }
};

} // namespace

TEST_F(ExtractTimingAuditionTest, AuditionMarksThePulsesInTheActiveAudioViewUntilThePageCloses)
{
    ASSERT_TRUE(MakeBursts()) << "sox or the import failed";
    CCmdAudExtractTiming::StockPulseLoaded() = false;

    // No audio view: the page offers no Audition.
    bool hadButton = true;
    RunPage([&](CGenPropertySheet& sheet) {
        hadButton = Button(sheet, CGenPropertySheet::kAuditionId) != nullptr;
        Button(sheet, IDCANCEL)->click();
    });
    EXPECT_FALSE(hadButton);

    ASSERT_NE(OpenAudio(), nullptr);
    view->Horizontal().SetZoom(150.0);
    view->RebuildRows(-1);
    view->CentreHorizontal(view->Horizontal().VisibleUnits() / 2, true);
    QApplication::processEvents();
    ASSERT_EQ(InkInStrip(view->GetPane()->grab().toImage()), 0);
    const int steps = doc->GetUndoHistory().GetCursor();

    QImage during;
    bool shownDuring = false;
    RunPage([&](CGenPropertySheet& sheet) {
        QPushButton* audition = Button(sheet, CGenPropertySheet::kAuditionId);
        ASSERT_NE(audition, nullptr);
        ASSERT_TRUE(audition->isEnabled());
        audition->click();
        QApplication::processEvents();
        shownDuring = view->ArePulseMarksShown();
        during = view->GetPane()->grab().toImage();
        Grab(frame, "extract-timing-audition.png");
        // The page is usable again after its Audition.
        EXPECT_TRUE(Button(sheet, IDCANCEL)->isEnabled());
        Button(sheet, IDCANCEL)->click();
    });
    EXPECT_TRUE(shownDuring);
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(MarkNear(during, BurstSample(k))) << "burst " << k;
    EXPECT_FALSE(MarkNear(during, BurstSample(1) / 2)) << "between bursts";
    EXPECT_FALSE(MarkNear(during, BurstSample(1) * 3 / 2)) << "between bursts";
    // Closed: no marks, and the song is as it was.
    QApplication::processEvents();
    EXPECT_FALSE(view->ArePulseMarksShown());
    EXPECT_EQ(InkInStrip(view->GetPane()->grab().toImage()), 0);
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps);
}
