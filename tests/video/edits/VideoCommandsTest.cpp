// Insert Video, Delete Video and the Video Properties values through the song document: one undo
// step each, the audio import into tracks, the replace question, failures that leave the song as it
// was, and the trims' checks.
#include <gtest/gtest.h>

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudProgress.h"
#include "document/DocViews.h"
#include "document/TunemillDoc.h"
#include "editing/UndoHistory.h"
#include "platform/registry/Registry.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"
#include "support/TestHome.h"
#include "support/VideoClipFiles.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"
#include "song/SeqVideoHost.h"
#include "video/edits/InsertVideo.h"
#include "video/edits/VideoSongHost.h"
#include "video/edits/VideoTimes.h"
#include "video/edits/VideoTrackModify.h"
#include "support/TrackEvents.h"

using namespace hd::test;

namespace {

// Stands in for the windows and counts the updates the document sends, so a test can tell that the
// views were told of a change.
struct VideoHintViews : IDocViews {
    int hints = 0;
    void UpdateAllViews(CView*, int, intptr_t) override { ++hints; }
};

// Answers the replace question with a value the test sets beforehand, counts how often it was
// asked and keeps the warnings in order, so an insert runs without a dialog.
struct ScriptedPrompts : IVideoInsertPrompts {
    bool replace = true;
    int asked = 0;
    std::vector<std::string> warnings;
    bool AskReplace() override { ++asked; return replace; }
    void Warn(const std::string& text) override { warnings.push_back(text); }
};

// Answers 1 to a progress report whose total is 0 and 0 to the others. The import test relies on
// that 1 to cancel the audio import.
struct CancelAdvise : CAudProgressAdvise {
    int OnProgress(int64_t, int64_t total, const char*, int) override { return total == 0 ? 1 : 0; }
};

// Builds a document with a real video host and an audio store in a temporary folder. The registry,
// the store folder and the host are shared by the whole process, so TearDown resets them for the
// tests that follow.
class VideoCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        InstallVideoSongHost();
        std::string tmpl = (std::filesystem::temp_directory_path() / "hd-video-XXXXXX").string();
        // mkdtemp replaces the X's within the string itself, so m_store may take the name only
        // after the call.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_store = tmpl;
        CAudStore::SetFolder(m_store);
        doc = std::make_unique<CTunemillDoc>(32);
        doc->SetViews(&views);
        song = doc->GetSong();
    }
    void TearDown() override
    {
        // The document goes first, while the audio folder and the video host it works with are
        // still in place. The song pointer belongs to the document and must not be used after
        // this.
        doc.reset();
        CAudStore::SetFolder("");
        std::filesystem::remove_all(m_store);
        ISeqVideoHost::Install(nullptr);
        RegUnloadAll();
    }
    // Looks the track up at each call, so the tests hold no track pointer across an undo or a new
    // document.
    CVideoTrack* Track() { return CVideoPlayer::GetVideoTrack(song->GetAudDocument()); }
    // A name without a slash means one of the generated test clips; anything with a slash is taken
    // as a path as it stands. This lets a test pass a broken file of its own.
    EVideoInsert Insert(const std::string& clip, bool importAudio = true)
    {
        SVideoInsertOptions options;
        options.path = clip.find('/') == std::string::npos ? VideoClipFile(clip) : clip;
        options.importAudio = importAudio;
        return InsertVideoFile(doc.get(), options, prompts);
    }
    // The audio events of a track, by their durations.
    std::vector<int64_t> AudioOn(int number)
    {
        std::vector<int64_t> durations;
        for (const TrackEvent& e : EventsOnTrack(song->GetTrack(number)))
            if (e.event->GetType() == CEvent::Audio)
                durations.push_back(e.event->GetAudEvent()->GetDuration());
        return durations;
    }

    TestHome home;
    std::string m_store;
    VideoHintViews views;
    ScriptedPrompts prompts;
    // Declared after views, so it is destroyed before the views object it was given a pointer to,
    // even if TearDown did not run.
    std::unique_ptr<CTunemillDoc> doc;
    CSeq* song = nullptr;
};

TEST_F(VideoCommandsTest, InsertWithStereoAudioIsOneUndoStep)
{
    // Starting from another clock makes the later check meaningful: the change to AudioClock must
    // come from the insert.
    song->SetClock(CSeq::Internal);
    ASSERT_EQ(Insert("stereo.avi"), videoInserted);
    EXPECT_TRUE(prompts.warnings.empty());
    EXPECT_EQ(Track()->GetClipCount(1), 1);
    // The clip lasts 4 seconds, and its length is expected in samples at the document's rate. The
    // left channel goes to track 0 and the right to track 1, one event each.
    const int64_t samples = 4 * song->GetAudDocument()->GetSampleRate();
    EXPECT_EQ(AudioOn(0), std::vector<int64_t>{samples});
    EXPECT_EQ(AudioOn(1), std::vector<int64_t>{samples});
    EXPECT_EQ(song->GetClock(), CSeq::AudioClock);
    EXPECT_TRUE(doc->IsModified());
    CUndoHistory& history = doc->GetUndoHistory();
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_STREQ(history.GetAt(0)->GetName(), "Insert Video");

    // A single undo must take out the clip and both audio events together, and the redo must bring
    // them all back.
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Track()->GetClipCount(0), 0);
    EXPECT_TRUE(AudioOn(0).empty());
    EXPECT_TRUE(AudioOn(1).empty());
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Track()->GetClipCount(1), 1);
    EXPECT_EQ(AudioOn(1).size(), 1u);
}

TEST_F(VideoCommandsTest, WhatTheAudioImportFillsOrLeaves)
{
    struct Case {
        const char* clip;
        bool import, cancel;
        size_t left, right;
    };
    // The last two columns are the audio events expected on tracks 0 and 1. Mono sound fills only
    // the first, and a cancelled import leaves both empty while the clip itself stays.
    const Case cases[] = {
        {"mono.mpg", true, false, 1, 0},
        {"silent.avi", true, false, 0, 0},
        {"stereo.avi", false, false, 0, 0},
        {"distant.mov", true, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        // Each pass needs an empty song, or the next insert would find the last clip and ask to
        // replace it. SetUp does not clear prompts, so the check for warnings covers the passes so
        // far.
        SetUp();
        CancelAdvise cancel;
        AudSetProgressAdvise(c.cancel ? &cancel : nullptr);
        const EVideoInsert result = Insert(c.clip, c.import);
        // The progress hook points to a local object of this pass, so it has to be taken out
        // before that object goes away.
        AudSetProgressAdvise(nullptr);
        EXPECT_EQ(result, videoInserted);
        EXPECT_EQ(Track()->GetClipCount(1), 1);
        EXPECT_EQ(AudioOn(0).size(), c.left);
        EXPECT_EQ(AudioOn(1).size(), c.right);
        // A cancel is no failure: no message.
        EXPECT_TRUE(prompts.warnings.empty());
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
        TearDown();
    }
}

TEST_F(VideoCommandsTest, AudioThatCannotBeStoredDropsOnlyTheImport)
{
    // The audio folder cannot be made below a file: the engine cannot store the samples.
    CAudStore::SetFolder("/dev/null/store");
    ASSERT_EQ(Insert("stereo.avi"), videoInserted);
    EXPECT_EQ(Track()->GetClipCount(1), 1);
    EXPECT_TRUE(AudioOn(0).empty());
    ASSERT_EQ(prompts.warnings.size(), 1u);
    // rfind with position 0 tests only how the text begins, which leaves the reason after it open.
    EXPECT_EQ(prompts.warnings[0].rfind("The video's audio stream could not be imported", 0), 0u) << prompts.warnings[0];
    // The insert was recorded although its audio was dropped, so one undo still removes the clip.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(Track()->GetClipCount(0), 0);
}

TEST_F(VideoCommandsTest, ReplaceAsksAndOneUndoBringsTheOldClipBack)
{
    ASSERT_EQ(Insert("silent.avi"), videoInserted);
    EXPECT_EQ(prompts.asked, 0);
    CVideoClip* old = Track()->GetActive();
    // A copy, not a reference: the facts are read again after the clip they came from has been
    // replaced.
    const VideoFacts f = old->GetFacts();
    old->SetPosition(3 * kVideoUnitsPerSecond);
    ASSERT_EQ(old->SetTrim(f.FrameStart(4), f.FrameStart(50)), vidOk);

    prompts.replace = false;
    // A no to the question leaves both the clip and the history alone; the one step counted below
    // is the first insert.
    EXPECT_EQ(Insert("mono.mpg", false), videoNotInserted);
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_EQ(Track()->GetActive()->GetPath(), VideoClipFile("silent.avi"));

    prompts.replace = true;
    ASSERT_EQ(Insert("mono.mpg", false), videoInserted);
    EXPECT_EQ(Track()->GetClipCount(0), 1);
    EXPECT_EQ(Track()->GetActive()->GetPath(), VideoClipFile("mono.mpg"));
    // The replacement is one step, so a single undo removes the new clip and restores the old one
    // with its position and both trims, not just its path.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_EQ(Track()->GetClipCount(0), 1);
    const CVideoClip* back = Track()->GetActive();
    EXPECT_EQ(back->GetPath(), VideoClipFile("silent.avi"));
    EXPECT_EQ(back->GetPosition(), 3 * kVideoUnitsPerSecond);
    int64_t in = 0, out = 0;
    back->GetTrim(in, out);
    EXPECT_EQ(in, f.FrameStart(4));
    EXPECT_EQ(out, f.FrameStart(50));
}

TEST_F(VideoCommandsTest, AFileThatIsNoVideoLeavesTheSongAsItWas)
{
    const std::string text = m_store + "/text.avi";
    { std::ofstream(text) << "no video here"; }
    ASSERT_EQ(Insert("silent.avi"), videoInserted);
    doc->SetModifiedFlag(false);
    const int hints = views.hints;
    // The scripted answer is still yes, so it is the unreadable file and not a refusal that stops
    // this insert.
    EXPECT_EQ(Insert(text), videoNotInserted);
    ASSERT_EQ(prompts.warnings.size(), 1u);
    // The warning has two parts: a fixed sentence, then on its own line FFmpeg's text for the
    // failure.
    EXPECT_EQ(prompts.warnings[0], "Unable to import video - Unrecognised file format or invalid file.\n"
                                   "Invalid data found when processing input");
    // The replaced clip is back, nothing was recorded.
    EXPECT_EQ(Track()->GetActive()->GetPath(), VideoClipFile("silent.avi"));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_GT(views.hints, hints);
}

TEST_F(VideoCommandsTest, DeleteAndUndo)
{
    // With no clip there is nothing to delete and the call returns false. It also records nothing,
    // as the count of two steps further down shows: one insert and one delete.
    EXPECT_FALSE(DeleteVideo(doc.get(), nullptr, 0));
    ASSERT_EQ(Insert("silent.avi"), videoInserted);
    // Moved directly on the track, which adds no undo step. The undo of the delete must still
    // bring back 12345, so the clip's state at the time of the delete counts, not that at the
    // insert.
    Track()->MoveClip(0, 12345);
    ASSERT_TRUE(DeleteVideo(doc.get(), nullptr, Track()->GetActiveClip()));
    EXPECT_EQ(Track()->GetClipCount(0), 0);
    CUndoHistory& history = doc->GetUndoHistory();
    ASSERT_EQ(history.GetCount(), 2);
    EXPECT_STREQ(history.GetAt(history.GetCount() - 1)->GetName(), "Delete Video");
    ASSERT_TRUE(history.Undo());
    ASSERT_EQ(Track()->GetClipCount(0), 1);
    EXPECT_EQ(Track()->GetActive()->GetPosition(), 12345);
    ASSERT_TRUE(history.Redo());
    EXPECT_EQ(Track()->GetClipCount(0), 0);
}

TEST_F(VideoCommandsTest, PropertiesCheckTrimsAndChangeOnlyWhenChanged)
{
    ASSERT_EQ(Insert("stereo.avi", false), videoInserted);
    doc->SetModifiedFlag(false);
    SVideoTimes times;
    ASSERT_TRUE(GetVideoTimes(song, times));
    const CTempoMap* map = song->GetTempoMap();
    const int64_t d = Track()->GetActive()->GetDuration(1);
    // The frames in these values are those of the song's tempo map, converted from the clip's
    // duration, and need not be the clip's own frames.
    EXPECT_EQ(times.length, map->RefTimeToFrames(d));
    EXPECT_EQ(times.trimOut, times.length);

    // OK without a change: nothing happens, the song stays clean.
    EXPECT_EQ(ApplyVideoTimes(doc.get(), times), videoTimesUnchanged);
    EXPECT_FALSE(doc->IsModified());

    struct Bad {
        int32_t in, out;
    };
    // The pairs are an empty range, a reversed one, an end one frame too far and a range wholly
    // past the end. The trim-out must be greater than the trim-in and at most the length.
    for (Bad b : {Bad{10, 10}, Bad{20, 10}, Bad{0, times.length + 1}, Bad{times.length + 1, times.length + 2}}) {
        SVideoTimes bad = times;
        bad.trimIn = b.in;
        bad.trimOut = b.out;
        EXPECT_EQ(ApplyVideoTimes(doc.get(), bad), videoTimesBadTrims) << b.in << " " << b.out;
    }
    EXPECT_FALSE(doc->IsModified());

    // New start and trim-in; the trim-out on the last frame is the exact length.
    SVideoTimes edit = times;
    edit.start = 960;
    edit.trimIn = 5;
    edit.trimOut = times.length;
    const int64_t before = Track()->GetActive()->GetDuration(0);
    // First one frame short, then the full length, so that the second call has a real change to
    // make and must move the trim-out back to the end.
    edit.trimOut = times.length - 1;
    ASSERT_EQ(ApplyVideoTimes(doc.get(), edit), videoTimesChanged);
    edit.trimOut = times.length;
    ASSERT_EQ(ApplyVideoTimes(doc.get(), edit), videoTimesChanged);
    EXPECT_TRUE(doc->IsModified());
    int64_t in = 0, out = 0;
    Track()->GetActive()->GetTrim(in, out);
    // The full length in frames must give the exact duration. A time converted back from a whole
    // number of frames could miss it by part of a frame.
    EXPECT_EQ(out, d);
    EXPECT_EQ(map->RefTimeToFrames(in), 5);
    // The trim-in may lie at most one time unit after the time converted from frame 5, and it must
    // still read back as frame 5.
    EXPECT_LE(in - map->FramesToRefTime(5), 1);
    EXPECT_LT(Track()->GetActive()->GetDuration(0), before);
    // The start is given in ticks, unlike the trims, and goes through the tempo map to become the
    // clip's position.
    EXPECT_EQ(Track()->GetActive()->GetPosition(), map->TicksToRefTime(960));
    SVideoTimes now;
    ASSERT_TRUE(GetVideoTimes(song, now));
    // Reading the values back must return exactly what was applied, or pressing OK again without
    // an edit would count as a change.
    EXPECT_EQ(now, edit);
}

TEST(VideoTexts, AudioAndFramesWithHundredthsInTwoDigits)
{
    VideoFacts f;
    f.hasAudio = true;
    f.audioFormatTag = 1;
    f.audioRate = 44100;
    f.audioBits = 16;
    f.audioChannels = 2;
    f.audioDuration = 30500000;  // 3.05 s
    SVideoAudioTexts t = DescribeVideoAudio(f, "Unknown");
    EXPECT_EQ(t.tag, "PCM");
    EXPECT_EQ(t.format, "44100 Hz, 16 Bits, Stereo");
    // 3.05 s x 44100 gives 134505 samples. The hundredths keep their leading zero: 3.05, not 3.5.
    EXPECT_EQ(t.length, "134505 Samples (3.05 Seconds)");
    // Tag 1 is named PCM; with 0 the caller's own word is shown instead.
    f.audioFormatTag = 0;
    f.audioChannels = 1;
    t = DescribeVideoAudio(f, "Unknown");
    EXPECT_EQ(t.tag, "Unknown");
    EXPECT_EQ(t.format, "44100 Hz, 16 Bits, Mono");
    // Without sound the caller's word still fills the tag, but format and length stay empty,
    // although the rate and duration are still set in the facts.
    f.hasAudio = false;
    t = DescribeVideoAudio(f, "Unknown");
    EXPECT_EQ(t.tag, "Unknown");
    EXPECT_TRUE(t.format.empty() && t.length.empty());
    EXPECT_EQ(DescribeVideoFrames(100, 40000000), "100 Frames (4.00 Seconds)");
    // 30400000 units of 100 ns are 3.04 seconds, again with a zero to keep before the 4.
    EXPECT_EQ(DescribeVideoFrames(76, 30400000), "76 Frames (3.04 Seconds)");
}

}  // namespace
