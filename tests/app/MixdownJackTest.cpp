// Mixdown Audio in real time on the private JACK server, through the program's command and its
// dialog: Start plays the song from Now, and the mix stops by itself where the song's audio ends
// (it used to go on until the user pressed Stop, the tail all silence): the new tracks' clips
// hold exactly the audio from Now to that end, sample for sample. A mono and a stereo wave just
// imported mix by the volumes and pans the song stores, as imported and as the track commands set
// them, as an offline mix does.
#include "JackAppFixture.h"
#include "JackTestServer.h"

#include "audio/AudEvent.h"
#include "audio/AudGain.h"
#include "document/TunemillDoc.h"
#include "editing/CmdAudMixdown.h"
#include "editing/CommandRegistry.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/MixdownDlg.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "views/base/WaveImport.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class MixdownJack : public JackAppFixture {
protected:
    // The program on the server with one output and no input, a new song open in it; null when
    // either failed.
    CTunemillDoc* NewSong()
    {
        capture = std::make_unique<jacktest::PeerClient>(jacktest::UniqueName("hdmixcap"));
        EXPECT_TRUE(capture->IsOpen());
        if (!capture->IsOpen())
            return nullptr;
        Start(*capture, nullptr, "AudioOutputs=1\nAudioInputs=0\nAudioConnectSystem=0\n");
        return HasFatalFailure() ? nullptr : app->OpenDocumentFile(std::string());
    }
    std::unique_ptr<jacktest::PeerClient> capture;  // what the program plays to
    // Mixdown Audio through its dialog: Start, then Stop only as a last resort, long after the
    // audio's end; whether it started and ended by itself.
    bool MixByTheDialog()
    {
        bool started = false, stoppedByHand = false;
        QElapsedTimer clock;
        QTimer driver;
        QObject::connect(&driver, &QTimer::timeout, [&] {
            CMixdownDlg* dlg = CMixdownDlg::GetOpen();
            if (!dlg || !dlg->isVisible())
                return;
            if (!started) {
                started = true;
                clock.start();
                dlg->GetStartButton()->click();
            } else if (clock.elapsed() > 20000 && dlg->GetState() == CMixdownDlg::stateRecording) {
                stoppedByHand = true;
                dlg->GetStartButton()->click();
            }
        });
        driver.start(20);
        EXPECT_TRUE(app->RunCommand(ID_MIXDOWN_AUDIO));
        driver.stop();
        EXPECT_TRUE(started) << "no dialog to start";
        EXPECT_FALSE(stoppedByHand) << "the mix went on past the end of the song's audio";
        return started && !stoppedByHand;
    }
    static std::vector<double> Samples(const CAudEvent* audio)
    {
        std::vector<double> s(static_cast<size_t>(audio->GetDuration() * audio->GetChannels()));
        EXPECT_TRUE(audio->GetWaveData(0, audio->GetDuration(), s.data()));
        return s;
    }
    static const CAudEvent* Clip(CSeq* song, int track)
    {
        const CTrack* t = song->GetTrack(track);
        if (!t || t->GetStreams().GetCount() != 1)
            return nullptr;
        const CEvent* e = t->GetStreams().GetAt(0)->GetEventPtr(0, nullptr);
        return e ? e->GetAudEvent() : nullptr;
    }
};

} // namespace

TEST_F(MixdownJack, ARealTimeMixStopsByItselfAtTheEndOfTheSongsAudio)
{
    REQUIRE_JACK();
    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    ASSERT_EQ(song->GetSampleRate(), int(jacktest::Rate));

    // A second of a sine on track 1, centred at full volume; the mix starts from tick 60.
    const std::string wave = home.File("sine.wav");
    auto [out, status] = RunCommandLine("sox -D -r 48000 -n -c 1 -b 16 '" + wave + "' synth 48000s sine 440 vol 0.5 2>&1");
    ASSERT_EQ(status, 0) << out;
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 0, 0, wave));
    CTrack* track = song->GetTrack(0);
    ASSERT_NE(track, nullptr);
    track->SetVolume(127);
    track->SetPan(64);
    const CAudEvent* source = Clip(song, 0);
    ASSERT_NE(source, nullptr);
    const std::vector<double> original = Samples(source);
    song->SetNow(60);
    const int64_t from = song->TicksToSamples(60);
    ASSERT_TRUE(from > 0 && from < 24000) << from;

    const int destination = CCmdAudMixdown::ProposeDestination(song);

    // Start in the dialog; Stop only as a last resort, long after the audio's end.
    ASSERT_TRUE(MixByTheDialog());
    EXPECT_FALSE(app->IsTransportRunning());

    // Left and right on the proposed tracks: the audio from Now to its end, no more.
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const CAudEvent* mixed = Clip(song, destination + side);
        ASSERT_NE(mixed, nullptr);
        EXPECT_EQ(mixed->GetDuration(), 48000 - from);
        const std::vector<double> got = Samples(mixed);
        double worst = 0;
        for (size_t i = 0; i < got.size(); ++i)
            worst = std::max(worst, std::fabs(got[i] - original[static_cast<size_t>(from) + i]));
        EXPECT_LE(worst * 32768, 1.0);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(MixdownJack, ARealTimeMixOfFreshImportsMixesByTheStoredVolumesAndPans)
{
    REQUIRE_JACK();
    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    const std::string mono = home.File("mono.wav"), stereo = home.File("stereo.wav");
    for (const std::string& make : {"sox -D -r 48000 -n -c 1 -b 16 '" + mono + "' synth 24000s sine 440 vol 0.3",
                                    "sox -D -r 48000 -n -c 2 -b 16 '" + stereo + "' synth 24000s sine 300 sine 500 vol 0.3"}) {
        auto [out, status] = RunCommandLine(make + " 2>&1");
        ASSERT_EQ(status, 0) << out;
    }
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 1, 0, mono));
    ASSERT_TRUE(ImportWaveIntoDocument(*doc, 3, 0, stereo));
    const int numbers[3] = {1, 3, 4};
    std::vector<double> sources[3];
    for (int t = 0; t < 3; ++t) {
        ASSERT_NE(Clip(song, numbers[t]), nullptr) << numbers[t];
        sources[t] = Samples(Clip(song, numbers[t]));
        ASSERT_EQ(sources[t].size(), 24000u);
    }

    struct Mix {
        int pan, volume;
    };
    struct Case {
        const char* name;
        Mix tracks[3];  // pan -1: as imported
    } cases[] = {
        {"imported", {{-1, -1}, {-1, -1}, {-1, -1}}},
        {"set", {{0, 100}, {127, 127}, {64, 0}}},
    };
    const Mix imported[3] = {{64, 127}, {0, 127}, {127, 127}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int t = 0; t < 3; ++t) {
            if (c.tracks[t].pan < 0)
                continue;
            const std::string number = std::to_string(numbers[t]);
            for (const auto& [name, value] : {std::pair{"TrackPan", c.tracks[t].pan}, std::pair{"TrackVolume", c.tracks[t].volume}}) {
                std::string error;
                ASSERT_TRUE(doc->RunCommandFromKsp(FindCommandMaker(name)->make(), {std::to_string(value), number}, error))
                    << name << " " << error;
            }
        }
        song->SetNow(0);
        const int destination = CCmdAudMixdown::ProposeDestination(song);
        ASSERT_TRUE(MixByTheDialog());
        EXPECT_FALSE(app->IsTransportRunning());
        for (int side = 0; side < 2; ++side) {
            SCOPED_TRACE(side);
            double gains[3];
            for (int t = 0; t < 3; ++t) {
                const Mix& m = c.tracks[t].pan >= 0 ? c.tracks[t] : imported[t];
                double left = 0, right = 0;
                AudPanToGains(m.pan, &left, &right);
                gains[t] = AudMidiVolToGain(m.volume) * (side == 0 ? left : right);
            }
            const CAudEvent* mixed = Clip(song, destination + side);
            ASSERT_NE(mixed, nullptr);
            ASSERT_EQ(mixed->GetDuration(), 24000);
            const std::vector<double> got = Samples(mixed);
            double worst = 0;
            for (size_t i = 0; i < got.size(); ++i)
                worst = std::max(worst, std::fabs(got[i] - (sources[0][i] * gains[0] + sources[1][i] * gains[1] +
                                                              sources[2][i] * gains[2])));
            EXPECT_LE(worst * 32768, 1.0);
        }
        // The mix's own tracks would play in the next one.
        ASSERT_TRUE(doc->GetUndoHistory().Undo());
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}
