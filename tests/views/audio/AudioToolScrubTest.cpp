// The scrub tool's mouse without a sound device: which rows it makes heard as the mouse moves,
// what a click does, and that every row's mute and archive state comes back; with no audio engine
// at all the drag is silent but still moves Now and selects; the video view showing the picture at
// the place scrubbed (clips made with ffmpeg's testsrc2), also without FFmpeg's libraries. (What is
// heard is ScrubJackTest's.)
#include "AudioViewFixture.h"

#include "audio/AudDocument.h"
#include "audio/AudTrack.h"
#include "audio/AudTransport.h"
#include "document/DocFile.h"
#include "engine/Engine.h"
#include "song/TempoMap.h"
#include "support/MouseInput.h"
#include "support/ImagePixels.h"
#include "support/VideoClipFiles.h"
#include "video/FfmpegLibrary.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "video/edits/InsertVideo.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioToolScrub.h"
#include "views/video/VideoPicture.h"
#include "views/video/VideoView.h"
#include "views/video/VideoViewFactory.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

namespace {

class AudioToolScrubTest : public AudioViewFixture {
protected:
    // The silent engine without devices (the engine's core and the program's device layer): the
    // song's tracks have engine tracks whether or not a JACK server runs on the machine.
    void PrepareHome() override
    {
        std::ofstream(home.File("RODOVI.INI")) << "[Options]\nCore=virtual\n";
        std::ofstream(home.File("TUNEMILL.INI")) << "[WINTUNE]\nAudExtDLL=virtual\n";
    }
    void Open()
    {
        ASSERT_TRUE(MakeSong());
        ASSERT_NE(OpenAudio(), nullptr);
        ShowBothClips();
        ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolScrub));
        scrub = dynamic_cast<CAudioToolScrub*>(view->GetTool());
        ASSERT_NE(scrub, nullptr);
    }
    // The middle of a row, and a pane x inside both clips.
    int RowY(int row) const { return view->Vertical().ToPixel(row * CAudioRows::kRowUnits + CAudioRows::kRowUnits / 2); }
    int ClipX() const
    {
        const SAudViewClip& clip = view->Rows().GetRow(1).GetClip(0);
        return view->Horizontal().ToPixel(clip.start + (clip.end - clip.start) / 3);
    }
    bool Heard(int track) const
    {
        const CAudTrack* audio = doc->GetSong()->GetTrack(track)->GetAudTrack();
        if (!audio) {
            ADD_FAILURE() << "track " << track << " has no engine track";
            return false;
        }
        return !audio->GetArchive() && (!audio->GetMute() || audio->GetScrubAudible());
    }
    // Mute and archive of tracks 0 and 1, song side, and engine side where there is one.
    std::vector<bool> Flags() const
    {
        std::vector<bool> flags;
        for (int n : {0, 1}) {
            const CTrack* t = doc->GetSong()->GetTrack(n);
            flags.insert(flags.end(), {t->IsMuted(), t->IsArchived()});
            if (const CAudTrack* audio = t->GetAudTrack())
                flags.insert(flags.end(), {audio->GetMute(), audio->GetArchive(), audio->GetScrubAudible()});
        }
        return flags;
    }
    void Move(QWidget* w, QPoint at) { SendMouse(w, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }

    CAudioToolScrub* scrub = nullptr;
};

} // namespace

// A press in the pane hears only its row; rows below the last none; up into the ruler every row,
// and back down the row under the mouse again. Afterwards each track is as it was, also a mute
// and an archive set after the tool was chosen.
TEST_F(AudioToolScrubTest, TheRowsHeardFollowTheMouseAndEveryTrackComesBackAsItWas)
{
    Open();
    CSeq* song = doc->GetSong();
    song->GetTrack(0)->SetMute(true);
    song->GetTrack(1)->SetArchive(true);
    const std::vector<bool> before = Flags();
    QWidget* pane = view->GetPane();
    const int x = ClipX();

    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(1)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    EXPECT_TRUE(app->GetEngine()->GetAudioTransport().IsScrubbing());
    EXPECT_EQ(app->GetEngine()->GetAudioTransport().GetPlayDocument(), scrub->GetPrivateDocument());
    EXPECT_TRUE(view->IsScrubbing());
    EXPECT_FALSE(Heard(0));
    EXPECT_TRUE(Heard(1));

    struct Step {
        int y;
        bool ruler, heard0, heard1;
    };
    const int belowRows = view->Vertical().ToPixel(view->Rows().GetRowCount() * CAudioRows::kRowUnits) + 5;
    ASSERT_LT(belowRows, pane->height());
    for (const Step& step : {Step{RowY(0), false, true, false}, Step{belowRows, false, false, false},
                             Step{-5, true, true, true}, Step{RowY(1), false, false, true}}) {
        Move(pane, QPoint(x + 3, step.y));
        EXPECT_EQ(scrub->IsRulerMode(), step.ruler) << step.y;
        EXPECT_EQ(Heard(0), step.heard0) << step.y;
        EXPECT_EQ(Heard(1), step.heard1) << step.y;
    }
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x + 3, RowY(1)), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    EXPECT_FALSE(app->GetEngine()->GetAudioTransport().IsScrubbing());
    EXPECT_FALSE(view->IsScrubbing());
    EXPECT_EQ(app->GetEngine()->GetAudioTransport().GetPlayDocument(), song->GetAudDocument());
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The first press over the ruler after a scrub in the pane hears every row: which rows start
// heard follows the press's own place, not the last scrub's.
TEST_F(AudioToolScrubTest, APressOverTheRulerAfterAPaneScrubHearsEveryRow)
{
    Open();
    QWidget* pane = view->GetPane();
    const int x = ClipX();
    DragLeft(pane, {QPoint(x, RowY(0)), QPoint(x + 4, RowY(0))});
    ASSERT_FALSE(scrub->IsScrubbing());

    QWidget* ruler = view->GetRuler();
    const QPoint inScale(x, ruler->height() - 3);
    SendMouse(ruler, QEvent::MouseButtonPress, inScale, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    EXPECT_TRUE(scrub->IsRulerMode());
    EXPECT_TRUE(Heard(0));
    EXPECT_TRUE(Heard(1));
    // The mouse is the pane's now: above it is the ruler still.
    Move(pane, QPoint(x + 6, -4));
    EXPECT_TRUE(Heard(0) && Heard(1));
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x + 6, -4), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
}

// A click without motion: Now where it was, the clip under it alone selected (Ctrl toggles it);
// a click on no clip clears the selection. Released over another window, the next move ends the
// scrub and puts everything back without touching the selection.
TEST_F(AudioToolScrubTest, AClickSetsNowAndSelectsTheClipAndAReleaseElsewhereEndsTheScrub)
{
    Open();
    QWidget* pane = view->GetPane();
    CTrkEvtSelection* sel = doc->GetSelection();
    const SAudViewClip clip = view->Rows().GetRow(1).GetClip(0);
    const int x = ClipX();
    sel->SelectEvent(view->Rows().GetRow(0).GetClip(0).stream, view->Rows().GetRow(0).GetClip(0).index);

    DragLeft(pane, {QPoint(x, RowY(1))});
    // On the tick nearest the click.
    EXPECT_NEAR(view->GetNowSamples(), view->Horizontal().ToValue(x), doc->GetSong()->TicksToSamples(1) + 1);
    EXPECT_TRUE(sel->IsEventSelected(clip.stream, clip.index));
    EXPECT_FALSE(sel->IsEventSelected(view->Rows().GetRow(0).GetClip(0).stream, view->Rows().GetRow(0).GetClip(0).index));
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(1)), Qt::LeftButton, Qt::LeftButton, Qt::ControlModifier);
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, RowY(1)), Qt::LeftButton, Qt::NoButton, Qt::ControlModifier);
    EXPECT_FALSE(sel->IsEventSelected(clip.stream, clip.index));
    sel->SelectEvent(clip.stream, clip.index);
    const int empty = view->Vertical().ToPixel(view->Rows().GetRowCount() * CAudioRows::kRowUnits) + 5;
    DragLeft(pane, {QPoint(x, empty)});
    EXPECT_FALSE(sel->IsEventSelected(clip.stream, clip.index));

    doc->GetSong()->GetTrack(1)->SetMute(true);
    const std::vector<bool> before = Flags();
    sel->SelectEvent(clip.stream, clip.index);
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(0)), Qt::LeftButton, Qt::LeftButton);
    Move(pane, QPoint(x + 5, RowY(0)));
    QWidget other;
    other.resize(100, 100);
    other.show();
    SendMouse(&other, QEvent::MouseButtonRelease, QPoint(10, 10), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    SendMouse(pane, QEvent::MouseMove, QPoint(x + 40, RowY(0)), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    EXPECT_FALSE(app->GetEngine()->GetAudioTransport().IsScrubbing());
    EXPECT_EQ(Flags(), before);
    EXPECT_TRUE(sel->IsEventSelected(clip.stream, clip.index));
}

// A scrub never starts while the song plays, and a tool change in the middle puts everything back.
TEST_F(AudioToolScrubTest, NoScrubWhilePlayingAndAToolChangeEndsOne)
{
    Open();
    QWidget* pane = view->GetPane();
    const int x = ClipX();
    const std::vector<bool> before = Flags();
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(0)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolSelect));
    EXPECT_FALSE(app->GetEngine()->GetAudioTransport().IsScrubbing());
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, RowY(0)), Qt::LeftButton, Qt::NoButton);

    ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolScrub));
    scrub = dynamic_cast<CAudioToolScrub*>(view->GetTool());
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    QApplication::processEvents();
    ASSERT_TRUE(app->IsTransportRunning());
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(0)), Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x, RowY(0)), Qt::LeftButton, Qt::NoButton);
    app->RunCommand(ID_TRANSPORT_STOP);
}

// The JACK core looking for a server that is not there, so the audio engine does not open; and
// the song's tracks have no engine tracks (also none left by an earlier test's engine).
class AudioToolScrubWithoutEngineTest : public AudioToolScrubTest {
protected:
    void PrepareHome() override
    {
        for (const char* name : {"JACK_DEFAULT_SERVER", "JACK_NO_START_SERVER"})
            if (const char* value = std::getenv(name))
                saved.emplace_back(name, value);
            else
                saved.emplace_back(name, std::nullopt);
        setenv("JACK_DEFAULT_SERVER", ("hearthdesk-none-" + std::to_string(getpid())).c_str(), 1);
        setenv("JACK_NO_START_SERVER", "1", 1);
    }
    void TearDown() override
    {
        AudioToolScrubTest::TearDown();
        for (const auto& [name, value] : saved)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
    }
    // The view's Now once the scrub's timer has moved it near the sample, or where it stopped.
    int64_t NowNear(int64_t sample)
    {
        const int64_t near = view->Horizontal().ToValue(1) - view->Horizontal().ToValue(0) + 1;
        for (int i = 0; i < 100 && std::llabs(view->GetNowSamples() - sample) > near; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QApplication::processEvents();
        }
        return view->GetNowSamples();
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// The drag runs as with an engine, only silent: the transport is left alone, the rows under the
// mouse are followed, Now follows the mouse, the release selects the clip under it, and every
// row is as it was.
TEST_F(AudioToolScrubWithoutEngineTest, TheDragIsSilentButMovesNowAndSelectsTheClip)
{
    Open();
    CSeq* song = doc->GetSong();
    for (int n = 0; n < 4; ++n)
        song->GetAudDocument()->DestroyTrack(n);
    ASSERT_EQ(song->GetTrack(1)->GetAudTrack(), nullptr);
    song->GetTrack(0)->SetMute(true);
    const std::vector<bool> before = Flags();
    CAudDocument* const playDocument = app->GetEngine()->GetAudioTransport().GetPlayDocument();
    CTrkEvtSelection* sel = doc->GetSelection();
    sel->SelectNone();
    const SAudViewClip clip = view->Rows().GetRow(1).GetClip(0);
    QWidget* pane = view->GetPane();
    const int x = ClipX();

    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(1)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    EXPECT_FALSE(scrub->IsSounding());
    EXPECT_FALSE(app->GetEngine()->GetAudioTransport().IsScrubbing());
    EXPECT_EQ(app->GetEngine()->GetAudioTransport().GetPlayDocument(), playDocument);
    EXPECT_TRUE(view->IsScrubbing());
    EXPECT_EQ(scrub->GetAudibleTrack(), 1);
    Move(pane, QPoint(x + 10, RowY(0)));
    EXPECT_EQ(scrub->GetAudibleTrack(), 0);
    Move(pane, QPoint(x + 20, -5));
    EXPECT_TRUE(scrub->IsRulerMode());
    Move(pane, QPoint(x + 30, RowY(1)));
    EXPECT_FALSE(scrub->IsRulerMode());
    EXPECT_EQ(scrub->GetAudibleTrack(), 1);
    const int64_t at = view->Horizontal().ToValue(x + 30);
    EXPECT_NEAR(NowNear(at), at, view->Horizontal().ToValue(1) - view->Horizontal().ToValue(0) + 1);

    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x + 30, RowY(1)), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    EXPECT_FALSE(view->IsScrubbing());
    EXPECT_NEAR(view->GetNowSamples(), at, song->TicksToSamples(1) + 1);
    EXPECT_TRUE(sel->IsEventSelected(clip.stream, clip.index));
    EXPECT_EQ(app->GetEngine()->GetAudioTransport().GetPlayDocument(), playDocument);
    EXPECT_EQ(Flags(), before);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

// The song's video clip: 4 s of testsrc2 at 25 frames a second from the song's start.
class AudioToolScrubVideoTest : public AudioToolScrubTest {
protected:
    void RegisterFactories() override
    {
        AudioToolScrubTest::RegisterFactories();
        RegisterVideoViewFactory();
    }
    struct AcceptPrompts : IVideoInsertPrompts {
        bool AskReplace() override { return true; }
        void Warn(const std::string&) override {}
    };
    void InsertClip()
    {
        SVideoInsertOptions options;
        options.path = hd::test::VideoClipFile("stereo.avi");
        options.importAudio = false;
        AcceptPrompts prompts;
        ASSERT_EQ(InsertVideoFile(doc, options, prompts), videoInserted);
    }
    // The audio view with the scrub tool, and the video view in frames and the native size.
    void OpenWithVideoView()
    {
        ASSERT_NE(OpenAudio(), nullptr);
        ShowBothClips();
        ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolScrub));
        scrub = dynamic_cast<CAudioToolScrub*>(view->GetTool());
        ASSERT_NE(scrub, nullptr);
        ASSERT_TRUE(OpenView(doc, ID_VIEW_VIDEO));
        QApplication::processEvents();
        video = CVideoView::FindVideoView(doc);
        ASSERT_NE(video, nullptr);
        video->GetChildFrame()->resize(400, 360);
        video->OnCommand(CVideoView::ID_VIDEO_ORIGINAL);
        video->OnCommand(CVideoView::ID_VIDEO_FRAMES);
        QApplication::processEvents();
    }
    int32_t TicksAt(int x) const { return doc->GetSong()->SamplesToTicks(view->Horizontal().ToValue(x)); }
    // The frame of testsrc2's clip at a song time in ticks, counted from the rate alone.
    int64_t FrameAt(int32_t ticks) const
    {
        return doc->GetSong()->GetTempoMap()->TicksToRefTime(ticks) * 25 / kVideoUnitsPerSecond;
    }

    CVideoView* video = nullptr;
};

// In the pane, where Now stays put while dragging, the picture and the frames readout go to the
// frame under the mouse at every move, back as well as on (ffmpeg's own frame there); the view's
// frame steps wait for the drag's end. After the release both show the new Now.
TEST_F(AudioToolScrubVideoTest, TheVideoShowsTheFrameUnderTheMouseWhileScrubbing)
{
    ASSERT_TRUE(MakeSong());
    InsertClip();
    OpenWithVideoView();
    ASSERT_TRUE(video->IsAttached());
    ASSERT_EQ(video->GetShownFrame(), 0);
    const int32_t now = doc->GetSong()->GetNow();
    QWidget* pane = view->GetPane();
    const int w = pane->width();
    const int xs[] = {w / 5, w / 2, w * 9 / 10, w / 3};
    int64_t last = -1;
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(xs[0], RowY(0)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    EXPECT_TRUE(CVideoPlayer::m_bScrubbing);
    for (int at : xs) {
        Move(pane, QPoint(at, RowY(0)));
        const int32_t ticks = TicksAt(at);
        const int64_t frame = FrameAt(ticks);
        ASSERT_LT(frame, 100) << "x " << at << " lies past the clip's end";
        EXPECT_NE(frame, last) << "x " << at;
        last = frame;
        EXPECT_EQ(video->GetShownFrame(), frame) << "x " << at;
        EXPECT_EQ(video->GetReadoutTicks(), ticks) << "x " << at;
        EXPECT_EQ(video->ReadoutText(video->GetReadoutTicks()), QString::number(frame)) << "x " << at;
        EXPECT_EQ(doc->GetSong()->GetNow(), now);
    }
    EXPECT_GE(hd::test::PicturePsnr(hd::test::ImagePixels(video->GetPicture()->Frame()),
                          hd::test::FfmpegFrame(hd::test::VideoClipFile("stereo.avi"), last, 320, 240)),
              40.0);
    video->setFocus();
    Key(video, Qt::Key_Right);
    EXPECT_EQ(video->GetShownFrame(), last);
    Grab(video->GetChildFrame(), "scrub-video.png");

    const int release = xs[3] + 9;
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(release, RowY(0)), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    EXPECT_FALSE(CVideoPlayer::m_bScrubbing);
    const int32_t after = doc->GetSong()->GetNow();
    EXPECT_NE(after, now);
    EXPECT_EQ(video->GetReadoutTicks(), after);
    EXPECT_EQ(video->GetShownFrame(), FrameAt(after));
}

// Over the ruler too, where the press sets Now; a tool change in the middle of a drag shows Now
// again, and a song whose video view is closed keeps its video where it stood.
TEST_F(AudioToolScrubVideoTest, ACancelledScrubShowsNowAgainAndWithoutTheViewTheVideoStays)
{
    ASSERT_TRUE(MakeSong());
    InsertClip();
    OpenWithVideoView();
    QWidget* ruler = view->GetRuler();
    const int x = view->GetPane()->width() / 5, x2 = view->GetPane()->width() * 4 / 5;
    SendMouse(ruler, QEvent::MouseButtonPress, QPoint(x, ruler->height() - 3), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    const int32_t now = doc->GetSong()->GetNow();
    SendMouse(ruler, QEvent::MouseMove, QPoint(x2, ruler->height() - 3), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(video->GetShownFrame(), FrameAt(TicksAt(x2)));
    ASSERT_NE(FrameAt(TicksAt(x2)), FrameAt(now));
    ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolSelect));
    EXPECT_FALSE(CVideoPlayer::m_bScrubbing);
    EXPECT_EQ(doc->GetSong()->GetNow(), now);
    EXPECT_EQ(video->GetShownFrame(), FrameAt(now));
    EXPECT_EQ(video->GetReadoutTicks(), now);
    SendMouse(ruler, QEvent::MouseButtonRelease, QPoint(x2, ruler->height() - 3), Qt::LeftButton, Qt::NoButton);

    video->GetChildFrame()->close();
    QApplication::processEvents();
    ASSERT_EQ(CVideoView::FindVideoView(doc), nullptr);
    ASSERT_TRUE(view->SelectToolByKind(CAudioView::kToolScrub));
    const CAudDocument* audio = doc->GetSong()->GetAudDocument();
    const int64_t position = CVideoPlayer::GetVideoPosition(audio);
    QWidget* pane = view->GetPane();
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(0)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(dynamic_cast<CAudioToolScrub*>(view->GetTool())->IsScrubbing());
    Move(pane, QPoint(x2, RowY(0)));
    EXPECT_FALSE(CVideoPlayer::m_bScrubbing);
    EXPECT_EQ(CVideoPlayer::GetVideoPosition(audio), position);
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x2, RowY(0)), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(CVideoPlayer::GetVideoPosition(audio), position);
}

// A project with video opened where FFmpeg's libraries cannot be loaded: the clip stands as a
// missing one, the video view has no picture to show, and a scrub still runs its course, the
// readout following it.
TEST_F(AudioToolScrubVideoTest, WithoutFfmpegTheScrubRunsAndTheReadoutFollows)
{
    ASSERT_TRUE(MakeSong());
    InsertClip();
    const std::string path = home.File("with-video.sqp");
    ASSERT_TRUE(OnSaveDocument(*doc, path));

    static constexpr const char* kMissing[5] = {"libavutil-not-here.so", "libswresample-not-here.so",
                                                "libswscale-not-here.so", "libavcodec-not-here.so",
                                                "libavformat-not-here.so"};
    const FfmpegApi without = LoadFfmpeg(kMissing);
    UseFfmpegForTesting(&without);
    struct Restore {
        ~Restore() { UseFfmpegForTesting(nullptr); }
    } restore;
    ASSERT_FALSE(FfmpegAvailable());
    ASSERT_NE(ReopenDocument(path), nullptr);
    const CVideoTrack* track = CVideoPlayer::FindVideoTrack(doc->GetSong()->GetAudDocument());
    ASSERT_TRUE(track);
    ASSERT_EQ(track->GetClipCount(0), 1);
    ASSERT_TRUE(track->GetClip(0)->IsMissing());
    doc->SetCurrentTrack(0);
    for (int n : {0, 1})
        doc->GetSelection()->SelectTrack(n, true);
    OpenWithVideoView();
    EXPECT_EQ(video->GetShownFrame(), -1);

    QWidget* pane = view->GetPane();
    const int x = ClipX(), x2 = x - pane->width() / 10;
    SendMouse(pane, QEvent::MouseButtonPress, QPoint(x, RowY(1)), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(scrub->IsScrubbing());
    Move(pane, QPoint(x2, RowY(1)));
    EXPECT_EQ(video->GetReadoutTicks(), TicksAt(x2));
    EXPECT_EQ(video->GetShownFrame(), -1);
    SendMouse(pane, QEvent::MouseButtonRelease, QPoint(x2, RowY(1)), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(scrub->IsScrubbing());
    EXPECT_NEAR(view->GetNowSamples(), view->Horizontal().ToValue(x2), doc->GetSong()->TicksToSamples(1) + 1);
    EXPECT_EQ(video->GetReadoutTicks(), doc->GetSong()->GetNow());
    const SAudViewClip clip = view->Rows().GetRow(1).GetClip(0);
    EXPECT_TRUE(doc->GetSelection()->IsEventSelected(clip.stream, clip.index));
}
