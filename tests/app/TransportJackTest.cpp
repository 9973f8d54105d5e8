// The transport commands of the running application (offscreen) on a private JACK server: Play
// of a MIDI file that someone else wrote lands every note-on and note-off on the frame that
// mido computes from the file; Panic sends its exact list; Record splits what a peer plays on two
// channels over the armed tracks; loop passes become tracks of their own.
#include "JackAppFixture.h"
#include "JackTestServer.h"

#include "app/MainFrame.h"
#include "app/transport/TransportCommands.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "engine/MidiPorts.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QStatusBar>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

namespace {

// A note-on or note-off reduced to what both sides of the playback test can supply: the file
// listing fills it from text, Notes fills it from captured bytes. A note-on with velocity zero
// counts as an off on either side.
struct NoteMessage {
    int64_t frame;
    bool on;
    int channel, key;
    // Frame comes first, then off before on (false sorts below true), then channel and key.
    // Messages that share a frame therefore get one fixed order after sorting, and the order in
    // which they were sent within that frame does not matter.
    bool operator<(const NoteMessage& o) const
    {
        return std::tie(frame, on, channel, key) < std::tie(o.frame, o.on, o.channel, o.key);
    }
};

// Each note message of the file at its exact frame (halves rounded up), from mido's reading.
const char kExpect[] = R"PY(
import sys, mido
from fractions import Fraction
from math import floor
mid = mido.MidiFile(sys.argv[1])
seconds, us = Fraction(0), 500000
for msg in mido.merge_tracks(mid.tracks):
    seconds += Fraction(msg.time * us, 1000000 * mid.ticks_per_beat)
    if msg.type == 'set_tempo':
        us = msg.tempo
    if msg.type in ('note_on', 'note_off'):
        on = msg.type == 'note_on' and msg.velocity > 0
        print(int(on), msg.channel, msg.note, floor(seconds * 48000 + Fraction(1, 2)))
)PY";

// Helpers shared by the tests below. The peers are opened first and handed to Start, then a song
// is opened or built, a transport command is run, and the result is read back either as captured
// messages or as the clips, tracks and undo steps of the song.
class TransportJack : public JackAppFixture {
protected:
    // Waits until nothing more arrives at the capture port for a while.
    static size_t Settle(jacktest::PeerClient& peer)
    {
        // Two equal counts 200 ms apart end the wait, and there is no upper limit, so this returns
        // only once the stream pauses. The result also serves as an index: messages captured later
        // start at that position in Captured().
        size_t count = peer.CapturedCount();
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            size_t now = peer.CapturedCount();
            if (now == count)
                return now;
            count = now;
        }
    }
    // Picks the three-byte note messages out of a capture, in arrival order. For example the bytes
    // 0x91, 60, 0 become an off on channel 1, key 60, since velocity zero ends a note. The
    // argument from counts captured messages of every kind, the same unit that Settle returns.
    static std::vector<NoteMessage> Notes(const std::vector<jacktest::PeerClient::Event>& events, size_t from = 0)
    {
        std::vector<NoteMessage> out;
        for (size_t i = from; i < events.size(); ++i) {
            const auto& e = events[i];
            const int kind = e.bytes[0] & 0xF0;
            if (e.size == 3 && (kind == 0x80 || kind == 0x90))
                out.push_back({e.frame, kind == 0x90 && e.bytes[2] > 0, e.bytes[0] & 15, e.bytes[1]});
        }
        return out;
    }
    // Opens a document under an empty name and sets every bit of the record filter's kind mask, so
    // that no event kind is dropped by the mask. Returns null when the document does not open, so
    // callers check before using the song.
    CTunemillDoc* NewSong()
    {
        CTunemillDoc* doc = app->OpenDocumentFile(std::string());
        if (doc) {
            CSeq::RecordFilter all;
            all.kindMask = 0xFFFFFFFFu;
            doc->GetSong()->SetRecordFilter(all);
        }
        return doc;
    }
    // Track 1 of the song with a quiet note (key 40) every step ticks up to last, for the
    // recording modes to keep or wipe.
    static CStream* OldNotes(CSeq* song, int32_t last, int32_t step)
    {
        // Returns null if the clip cannot be made or an event cannot be appended. The last tick is
        // included: a last of 9600 with a step of 240 gives 41 notes. Key 40 is never played by a
        // peer, which is how the tests tell old notes from a take.
        CStream* old = CStream::Create(CTrack::Create(song, 1), 64, true);
        for (int32_t t = 0; old && t <= last; t += step) {
            CEvent e;
            e.Init(CEvent::Note, t);
            e.SetKey(40);
            e.SetVelocity(1);
            // Shorter than every step the tests pass in (60, 120 and 240), so no old note overlaps
            // the next one of the same key.
            e.SetDuration(10);
            if (!old->AppendEvent(e))
                return nullptr;
        }
        return old;
    }
    // Folds channel and key into one number, channel * 1000 + key, in clip order: key 61 on
    // channel 1 gives 1061, and on channel 0 the value is the key itself. Keys stay below 128, so
    // two channels cannot collide. Events other than notes are skipped.
    static std::vector<int> Keys(CStream* clip)
    {
        std::vector<int> keys;
        for (int i = 0; i < clip->GetEventCount(); ++i)
            if (const CEvent* e = clip->GetEventPtr(i, nullptr); e->GetType() == CEvent::Note)
                keys.push_back(e->GetChannel() * 1000 + e->GetKey());
        return keys;
    }

};

TEST_F(TransportJack, PlayOfAForeignMidiFileSendsEveryNoteOnItsFrame)
{
    REQUIRE_JACK();
    if (!std::filesystem::exists(kForeignSong))
        GTEST_SKIP() << kForeignSong << " is missing (package planetblupi-music-midi)";
    const std::string script = home.File("expect.py");
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before Python is started on it.
    std::ofstream(script) << kExpect;
    const std::string listing = home.File("expected.txt");
    if (std::system(("/usr/bin/python3 " + script + " " + kForeignSong + " > " + listing).c_str()) != 0)
        GTEST_SKIP() << "python3-mido is not installed";
    std::vector<NoteMessage> expected;
    {
        std::ifstream in(listing);
        NoteMessage n{};
        int on = 0;
        // The fields are read in the order the script prints them, which is not the order of the
        // struct's members.
        while (in >> on >> n.channel >> n.key >> n.frame) {
            n.on = on != 0;
            expected.push_back(n);
        }
    }
    // Guards against a listing that is empty or stopped parsing early, which would leave little to
    // compare.
    ASSERT_GT(expected.size(), 1000u);

    jacktest::PeerClient capture(jacktest::UniqueName("hdplaycap"));
    ASSERT_TRUE(capture.IsOpen());
    Start(capture, nullptr);
    CTunemillDoc* doc = app->OpenDocumentFile(kForeignSong);
    ASSERT_NE(doc, nullptr);
    // Opening the song may itself send messages. Counting once the port is quiet keeps them out of
    // the comparison, which starts at this index.
    const size_t before = Settle(capture);
    const int64_t began = capture.FrameNow();
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_PLAY));
    ASSERT_TRUE(app->IsTransportRunning());
    // Six seconds are played but only four are compared, counted from the first note-on. The rest
    // leaves room for the start of playback and for silence at the head of the file.
    RunUntil(capture, began + 6 * jacktest::Rate);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    EXPECT_FALSE(app->IsTransportRunning());
    Settle(capture);

    // Frames from the first note-on; only what lies well before the stop is compared (the stop
    // ends the notes still sounding).
    auto fromFirstOn = [](std::vector<NoteMessage> notes) {
        // Playback starts at an arbitrary server frame, while the listing counts from the start of
        // the file. Subtracting the frame of the first note-on puts both on the same origin: 96500
        // becomes 500 if the first note-on was at 96000. With no note-on the frames stay as they
        // are.
        auto first = std::find_if(notes.begin(), notes.end(), [](const NoteMessage& n) { return n.on; });
        const int64_t origin = first == notes.end() ? 0 : first->frame;
        for (auto& n : notes)
            n.frame -= origin;
        // The comparison goes index by index, so both lists must be in the same order.
        std::sort(notes.begin(), notes.end());
        return notes;
    };
    const int64_t window = 4 * jacktest::Rate;
    auto inWindow = [window](std::vector<NoteMessage> notes) {
        std::erase_if(notes, [window](const NoteMessage& n) { return n.frame >= window; });
        return notes;
    };
    std::vector<NoteMessage> got = inWindow(fromFirstOn(Notes(capture.Captured(), before)));
    std::vector<NoteMessage> want = inWindow(fromFirstOn(expected));
    ASSERT_GT(want.size(), 50u);
    const auto offs = [](const std::vector<NoteMessage>& v) {
        return std::count_if(v.begin(), v.end(), [](const NoteMessage& n) { return !n.on; });
    };
    // Checked before the total so that lost or extra note-offs show up by themselves in a failure.
    EXPECT_EQ(offs(got), offs(want));
    // Has to stop the test on a mismatch, because the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(got.size(), want.size());
    int64_t worst = 0;
    // What each message is and when it came are checked separately: a wrong kind, channel or key
    // is reported with its index, while timing is gathered into the single largest deviation. That
    // must be zero, so not even one frame of drift passes.
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(std::tie(got[i].on, got[i].channel, got[i].key), std::tie(want[i].on, want[i].channel, want[i].key))
            << i;
        worst = std::max<int64_t>(worst, std::llabs(got[i].frame - want[i].frame));
    }
    EXPECT_EQ(worst, 0);
}

TEST_F(TransportJack, PanicSendsTheResetRowsOnEveryChannelInOrder)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdpaniccap"));
    ASSERT_TRUE(capture.IsOpen());
    Start(capture, nullptr);
    for (bool strong : {false, true}) {
        SCOPED_TRACE(strong ? "PanicStrength 1" : "PanicStrength 0");
        app->WriteIniInt("PanicStrength", strong ? 1 : 0);
        const size_t before = Settle(capture);
        ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RESET));
        const std::vector<uint32_t> want = CTransportCommands::PanicMessages(strong);
        // The expected list comes from the application's own code, so its length is pinned here
        // independently: 137 * 16 = 2192 messages for the strong reset, 9 * 16 = 144 for the
        // other.
        ASSERT_EQ(want.size(), strong ? 137u * 16 : 9u * 16);
        ASSERT_TRUE(capture.WaitCaptured(before + want.size(), 10000));
        // Waiting for the full number shows that nothing is missing; settling on the same number
        // shows that nothing extra follows.
        EXPECT_EQ(Settle(capture), before + want.size());
        const auto got = capture.Captured();
        for (size_t i = 0; i < want.size(); ++i) {
            const auto& e = got[before + i];
            ASSERT_EQ(e.size, 3u) << i;
            // Packs the status byte lowest and the data bytes above it, to match the entries of
            // the expected list: 0xB0, 0x7B, 0x00 becomes 0x7BB0.
            const uint32_t packed = e.bytes[0] | e.bytes[1] << 8 | e.bytes[2] << 16;
            ASSERT_EQ(packed, want[i]) << i;
        }
    }
}

TEST_F(TransportJack, RecordingTwoChannelsSplitsTheTakeOverTheArmedTracksInOneStep)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdreccap"));
    jacktest::PeerClient source(jacktest::UniqueName("hdrecsrc"));
    ASSERT_TRUE(capture.IsOpen() && source.IsOpen());
    Start(capture, &source);
    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    for (int n : {1, 2}) {
        CTrack* track = song->GetTrack(n) ? song->GetTrack(n) : CTrack::Create(song, n);
        ASSERT_NE(track, nullptr);
        // One bit per channel: track 1 gets bit 0 and so channel 0, track 2 gets bit 1 and so
        // channel 1. The masks do not overlap, so each note has exactly one armed track to go to.
        track->SetMidiInputChannels(1u << (n - 1), 0xFFFFFFFFu);
        track->SetRecordArmed(true);
    }
    doc->SetCurrentTrack(1);
    // Taken after the tracks are set up, so that only what the recording adds is counted.
    const int steps = doc->GetUndoHistory().GetCount();

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    ASSERT_TRUE(app->IsTransportRunning());
    ASSERT_NE(app->GetTransportState().recording, 0);
    // Half a second ahead, so that the first note is still in the future when it is scheduled and
    // recording is under way when it sounds.
    const int64_t at = source.FrameNow() + jacktest::Rate / 2;
    // Even steps play on channel 0 and odd ones on channel 1, with rising keys. Step 3, for
    // example, is key 63 on channel 1, starting 14400 frames after the first note and ending 2400
    // frames later.
    for (int i = 0; i < 6; ++i) {
        const uint8_t channel = static_cast<uint8_t>(i % 2);
        const uint8_t key = static_cast<uint8_t>(60 + i);
        ASSERT_TRUE(source.Schedule(at + i * 4800, {static_cast<uint8_t>(0x90 | channel), key, 100}));
        ASSERT_TRUE(source.Schedule(at + i * 4800 + 2400, {static_cast<uint8_t>(0x80 | channel), key, 0}));
    }
    RunUntil(source, at + 6 * 4800 + jacktest::Rate / 2);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    EXPECT_FALSE(app->IsTransportRunning());
    EXPECT_EQ(app->GetTransportState().recording, 0);

    ASSERT_EQ(song->GetTrack(1)->GetStreams().GetCount(), 1);
    ASSERT_EQ(song->GetTrack(2)->GetStreams().GetCount(), 1);
    CStream* first = song->GetTrack(1)->GetStreams().GetAt(0);
    CStream* second = song->GetTrack(2)->GetStreams().GetAt(0);
    EXPECT_EQ(Keys(first), (std::vector<int>{60, 62, 64}));
    EXPECT_EQ(Keys(second), (std::vector<int>{1061, 1063, 1065}));
    EXPECT_EQ(std::string(first->GetName()), "Record 1");
    EXPECT_EQ(std::string(second->GetName()), "Record 1");
    // Both tracks received a clip, yet the history grew by one: a take is a single step however
    // many tracks it reaches, and the one Undo below must empty both.
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    std::string name;
    doc->GetUndoHistory().GetUndoMenuText(name);
    EXPECT_NE(name.find("Recording"), std::string::npos) << name;
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetCount() + song->GetTrack(2)->GetStreams().GetCount(), 0);
}

TEST_F(TransportJack, ThreeLoopPassesBecomeThreeTracks)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdloopcap"));
    jacktest::PeerClient source(jacktest::UniqueName("hdloopsrc"));
    ASSERT_TRUE(capture.IsOpen() && source.IsOpen());
    Start(capture, &source);
    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    // The length of one loop pass in ticks at the song's tempo, chosen so that a pass lasts
    // exactly one second of frames and the notes can be placed by frame.
    const int32_t pass = song->GetTempoMap()->SamplesToTicks(jacktest::Rate, jacktest::Rate);  // a second
    CSeq::Loop loop;
    loop.stopAtEnd = loop.loopContinuously = 1;
    loop.end = pass;
    song->SetLoop(loop);
    doc->SetCurrentTrack(3);
    app->GetTransportState().loopRecToTracks = 1;

    const int64_t began = source.FrameNow();
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    for (int i = 0; i < 3; ++i) {
        // Each note falls in the middle of its pass, at 0.5, 1.5 and 2.5 seconds. Playback begins
        // a little after the frame read above, and the half second of margin keeps that delay from
        // pushing a note into the neighbouring pass.
        const int64_t at = began + i * jacktest::Rate + jacktest::Rate / 2;
        ASSERT_TRUE(source.Schedule(at, {0x90, static_cast<uint8_t>(60 + i), 100}));
        ASSERT_TRUE(source.Schedule(at + 2400, {0x80, static_cast<uint8_t>(60 + i), 0}));
    }
    // Stops at 2.8 seconds, after the third note has ended and before a fourth pass could begin
    // and add another take.
    RunUntil(source, began + 3 * jacktest::Rate - jacktest::Rate / 5);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));

    for (int n : {3, 4, 5}) {
        SCOPED_TRACE(n);
        ASSERT_NE(song->GetTrack(n), nullptr);
        ASSERT_EQ(song->GetTrack(n)->GetStreams().GetCount(), 1);
        // Track 3 holds key 60 as Take 1, track 4 key 61 as Take 2 and track 5 key 62 as Take 3.
        EXPECT_EQ(Keys(song->GetTrack(n)->GetStreams().GetAt(0)), (std::vector<int>{60 + n - 3}));
        EXPECT_EQ(std::string(song->GetTrack(n)->GetStreams().GetAt(0)->GetName()),
                  "Record 1, Take " + std::to_string(n - 2));
        // Only the newest take stays audible.
        EXPECT_EQ(song->GetTrack(n)->IsMuted(), n != 5);
    }
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    // The tracks made for the later passes belong to the same undo step as the takes, so they
    // disappear with them.
    EXPECT_EQ(song->GetTrack(4), nullptr);
    EXPECT_EQ(song->GetTrack(5), nullptr);
}

// Overwrite: the recording track is muted for the pass, and when the transport stops whatever the
// track held from the pass's start to the stop goes, in the same undo step as the take.
TEST_F(TransportJack, OverwriteReplacesWhatThePassCoveredOnTheRecordingTrack)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdowcap"));
    jacktest::PeerClient source(jacktest::UniqueName("hdowsrc"));
    ASSERT_TRUE(capture.IsOpen() && source.IsOpen());
    Start(capture, &source);
    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    CStream* old = OldNotes(song, 9600, 240);
    ASSERT_NE(old, nullptr);
    const int before = old->GetEventCount();
    doc->SetCurrentTrack(1);
    app->GetTransportState().overwriteMode = 1;

    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    EXPECT_TRUE(song->GetTrack(1)->IsMuted());
    const int64_t at = source.FrameNow() + jacktest::Rate / 2;
    ASSERT_TRUE(source.Schedule(at, {0x90, 72, 100}));
    ASSERT_TRUE(source.Schedule(at + 2400, {0x80, 72, 0}));
    RunUntil(source, at + jacktest::Rate);
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_STOP));
    // Read after the stop, this is the end of the range that the pass covered, and the expected
    // remainder is worked out from it.
    const int32_t stopped = song->GetNow();
    EXPECT_FALSE(song->GetTrack(1)->IsMuted());

    std::vector<int32_t> oldLeft;
    int takes = 0;
    const CWArray<CStream*>& clips = song->GetTrack(1)->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        // A clip holding key 72 and nothing else is the take. Any other clip contributes the times
        // of its events to what is left of the old notes, so a take merged into the old clip would
        // show up as a mismatch.
        if (Keys(clips.GetAt(c)) == std::vector<int>{72}) {
            ++takes;
            continue;
        }
        for (int i = 0; i < clips.GetAt(c)->GetEventCount(); ++i) {
            int32_t t = 0;
            clips.GetAt(c)->GetEventPtr(i, &t);
            oldLeft.push_back(t);
        }
    }
    EXPECT_EQ(takes, 1);
    // Only old notes strictly after the stop survive. With a stop at 2880, for instance, the note
    // at 2880 is gone and the first one left is at 3120.
    std::vector<int32_t> want;
    for (int32_t t = 0; t <= 9600; t += 240)
        if (t > stopped)
            want.push_back(t);
    // Makes sure the pass covered at least the old notes at 0 and 240, so that something really
    // had to be wiped.
    ASSERT_GT(stopped, 240);
    EXPECT_EQ(oldLeft, want);
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);
    // A single Undo must both remove the take and bring back the wiped notes, leaving one clip
    // with its full event count.
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_EQ(song->GetTrack(1)->GetStreams().GetCount(), 1);
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetAt(0)->GetEventCount(), before);
}

// Auto Punch: the punch range is wiped from the track as its own undo step when Record starts,
// and only what is played inside the range is recorded.
TEST_F(TransportJack, AutoPunchRecordsOnlyInsideThePunchRangeAndWipesItFirst)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdapcap"));
    jacktest::PeerClient source(jacktest::UniqueName("hdapsrc"));
    ASSERT_TRUE(capture.IsOpen() && source.IsOpen());
    Start(capture, &source);
    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    CTempoMap* map = song->GetTempoMap();
    const int32_t in = map->SamplesToTicks(jacktest::Rate / 2, jacktest::Rate);
    // One tick short of the full second because the punch range includes both of its ends.
    const int32_t out = map->SamplesToTicks(jacktest::Rate, jacktest::Rate) - 1;
    // The old notes run to about four times the end of the range, well beyond the two seconds
    // played. Notes that were passed over outside the range must therefore survive, unlike in
    // Overwrite.
    CStream* old = OldNotes(song, 4 * out, 60);
    ASSERT_NE(old, nullptr);
    std::vector<int32_t> outside;
    for (int32_t t = 0; t <= 4 * out; t += 60)
        if (t < in || t > out)
            outside.push_back(t);
    doc->SetCurrentTrack(1);
    STransportState& state = app->GetTransportState();
    state.autoPunch = 1;
    state.punchIn = in;
    state.punchOut = out;

    // The three notes are placed from this frame at 0.2, 0.75 and 1.5 seconds, against a range of
    // 0.5 to 1 second. The middle one has a quarter second on either side, which absorbs the delay
    // before playback starts.
    const int64_t began = source.FrameNow();
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 1);  // "Auto Punch", at once
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate / 5, {0x90, 50, 100}));      // before
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate / 5 + 100, {0x80, 50, 0}));
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate * 3 / 4, {0x90, 51, 100}));  // inside
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate * 3 / 4 + 100, {0x80, 51, 0}));
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate * 3 / 2, {0x90, 52, 100}));  // after
    ASSERT_TRUE(source.Schedule(began + jacktest::Rate * 3 / 2 + 100, {0x80, 52, 0}));
    RunUntil(source, began + jacktest::Rate * 2);
    // Record again in Auto Punch ends the whole pass.
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    EXPECT_FALSE(app->IsTransportRunning());

    std::vector<int32_t> oldLeft;
    std::vector<std::vector<int>> taken;
    const CWArray<CStream*>& clips = song->GetTrack(1)->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        std::vector<int> keys = Keys(clips.GetAt(c));
        // A first key other than 40 marks a recorded clip. An empty clip is treated as old and
        // adds no times.
        if (!keys.empty() && keys[0] != 40) {
            taken.push_back(keys);
            continue;
        }
        for (int i = 0; i < clips.GetAt(c)->GetEventCount(); ++i) {
            int32_t t = 0;
            clips.GetAt(c)->GetEventPtr(i, &t);
            oldLeft.push_back(t);
        }
    }
    // One clip with one note: the notes before and after the range leave neither events nor empty
    // takes behind.
    EXPECT_EQ(taken, (std::vector<std::vector<int>>{{51}}));
    EXPECT_EQ(oldLeft, outside);
    // The wipe made when Record started and the take are separate steps.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 2);
}

// Escape while Record waits for the outside MIDI clock cancels the start: nothing plays, nothing
// records, the "Auto Punch" wipe is undone and no "Recording" step is left.
TEST_F(TransportJack, EscapeWhileWaitingToStartCancelsRecordAndUndoesTheAutoPunchWipe)
{
    REQUIRE_JACK();
    jacktest::PeerClient capture(jacktest::UniqueName("hdesccap"));
    jacktest::PeerClient source(jacktest::UniqueName("hdescsrc"));
    ASSERT_TRUE(capture.IsOpen() && source.IsOpen());
    Start(capture, &source);
    CTunemillDoc* doc = NewSong();
    ASSERT_NE(doc, nullptr);
    CSeq* song = doc->GetSong();
    // With this clock Record waits for an outside clock that the source peer never sends, so the
    // command stays in its waiting state until it is cancelled.
    song->SetClock(CSeq::MidiClock);
    CStream* old = OldNotes(song, 1920, 120);
    ASSERT_NE(old, nullptr);
    const int before = old->GetEventCount();
    doc->SetCurrentTrack(1);
    STransportState& state = app->GetTransportState();
    state.autoPunch = 1;
    // The range covers the old notes at 480, 600, 720 and 840, four of the 17, so the wipe changes
    // the event count and the final comparison can tell whether it was undone.
    state.punchIn = 480;
    state.punchOut = 959;

    // Posted before the command because RunCommand does not return while it waits. The key press
    // sits in the queue until the wait processes events, and Qt takes ownership of the event
    // object.
    QApplication::postEvent(app->GetMainFrame()->statusBar(),
                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    ASSERT_TRUE(app->RunCommand(ID_TRANSPORT_RECORD));
    EXPECT_FALSE(app->IsTransportRunning());
    EXPECT_EQ(state.recording, 0);
    EXPECT_EQ(app->GetMainFrame()->statusBar()->currentMessage(), QStringLiteral("Ready"));
    // The wipe was pushed and undone: it can be redone, and nothing else is in the history.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_FALSE(doc->GetUndoHistory().CanUndo());
    EXPECT_TRUE(doc->GetUndoHistory().CanRedo());
    ASSERT_EQ(song->GetTrack(1)->GetStreams().GetCount(), 1);
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetAt(0)->GetEventCount(), before);
}

} // namespace
