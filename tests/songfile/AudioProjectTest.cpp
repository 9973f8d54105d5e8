// Projects with their audio: a saved song names its store files in the archive chunk and each
// clip's segments in its record, so a reload plays the same samples and a second save gives the
// same bytes; a missing store file loads as silence with the missing-audio warning; a bundle
// brings its audio along.
#include "SongFileSupport.h"
#include "support/AudioStoreFixture.h"
#include "support/PageCache.h"

#include "audio/AudDocument.h"
#include "audio/AudTrack.h"
#include "audio/AutomationTrack.h"
#include "song/AudioFileRefs.h"
#include "song/Bundle.h"
#include "song/WriteAllAudio.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <vector>

namespace {

// Fixture for the project tests. It reads a song's audio back as plain samples and builds songs
// whose clips have been edited, so a test can compare two songs by what they play rather than by
// how their clips are stored.
class AudioProject : public AudioStoreFixture {
protected:
    // Every audio event of the song, in track and clip order.
    static std::vector<const CAudEvent*> AudioEvents(CSeq* song)
    {
        // The pointers are borrowed from the song, so a test reads them while that song lives. For
        // EditedSong the result is left, right, whole, mono, empty at indexes 0 to 4, and some
        // tests pick 0 or 3 by number.
        std::vector<const CAudEvent*> out;
        CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int t = 0; t < tracks.GetCount(); ++t) {
            CWArray<CStream*>& clips = tracks.GetValueAt(t)->GetStreams();
            for (int c = 0; c < clips.GetCount(); ++c)
                for (int i = 0; i < clips.GetAt(c)->GetEventCount(); ++i)
                    if (const CAudEvent* a = clips.GetAt(c)->GetEventPtr(i, nullptr)->GetAudEvent())
                        out.push_back(a);
        }
        return out;
    }
    static std::vector<double> Samples(const CAudEvent* a)
    {
        // GetDuration counts frames, so the buffer needs one value per channel and frame: 500
        // frames of stereo take 1000 values, interleaved left, right. A clip whose store file is
        // missing fails the expectation below but still returns its buffer.
        std::vector<double> v(static_cast<size_t>(a->GetDuration() * a->GetChannels()));
        EXPECT_TRUE(a->GetWaveData(0, a->GetDuration(), v.data()));
        return v;
    }
    // The clip takes a copy of the event; the one given is gone afterwards.
    static void AddClip(CSeq* song, int track, int time, CAudEvent* audio)
    {
        // A track that exists is reused, which lets EditedSong put two clips on track 3. The clip
        // made here is a new one on each call.
        CTrack* t = song->GetTrack(track) ? song->GetTrack(track) : CTrack::Create(song, track);
        CStream* clip = CStream::Create(t, 1, true);
        CEvent e;
        // From here the caller's pointer is spent. Whatever a test wants to know about the event
        // it handed in, such as its samples, has to be read before AddClip.
        e.InitAudio(audio);
        e.SetTime(time);
        // An ASSERT in a helper leaves the helper and not the test, so a failed insert shows up as
        // a failure here while the test carries on with a clip less.
        ASSERT_TRUE(clip->InsertEvents(0, e, 1));
    }

    // A song of clips that went through every edit: imported (split and whole), cut in the middle,
    // padded with silence, pasted into, emptied.
    SongPtr EditedSong()
    {
        // 0.4 s at 48 kHz is 19200 frames of stereo, long enough for the cuts below. The second
        // wave differs in rate, channel count and sample format, so the song mixes material that
        // is not alike.
        Sh("sox -D -n -r 48000 -c 2 -b 24 '" + File("st.wav") + "' synth 0.4 whitenoise vol 0.5");
        Sh("sox -D -n -r 44100 -c 1 -e floating-point -b 32 '" + File("cd.wav") + "' synth 0.2 sine 1000");
        SongPtr song = NewSong();
        CAudDocument* doc = song->GetAudDocument();
        EXPECT_NE(doc, nullptr);
        // The rate is fixed before the imports, so the 44.1 kHz wave arrives in a song that
        // already runs at 48000.
        if (doc)
            doc->SetSampleRate(48000);
        CAudEvent* left = CAudEvent::Create();
        CAudEvent* right = CAudEvent::Create();
        CAudEvent* whole = CAudEvent::Create();
        CAudEvent* mono = CAudEvent::Create();
        CAudEvent* empty = CAudEvent::Create();
        // Given a second event, the import splits the stereo file into two clips; without one, the
        // next line keeps it whole. The three imports leave three store files, the count that
        // several tests check.
        EXPECT_TRUE(left->ImportRiffWave(doc, File("st.wav").c_str(), right));
        EXPECT_TRUE(whole->ImportRiffWave(doc, File("st.wav").c_str()));
        EXPECT_TRUE(mono->ImportRiffWave(doc, File("cd.wav").c_str()));
        EXPECT_TRUE(left->Delete(1000, 5000));
        EXPECT_TRUE(right->InsertSilence(300, 2000));
        // The paste reads from mono and leaves it usable: mono becomes a clip of its own further
        // down.
        EXPECT_TRUE(right->Paste(100, mono));
        // The cut is at the very start, so what remains is still one segment.
        // MalformedSegmentsAreAReadErrorNotACrash searches the saved bytes for a stereo record
        // with a segment count of 1, and a cut in the middle here would break that search.
        EXPECT_TRUE(whole->Delete(0, 100));
        // The values are unusual and differ from each other, and the hot spot is negative, so a
        // field that is dropped, swapped or stripped of its sign on the way through the file shows
        // up in the comparison.
        whole->SetAnchorPoint(77);
        whole->SetHotSpot(-12);
        whole->SetVolume(12345);
        whole->SetDescription("Whole");
        empty->SetDuration(500); // a clip without store audio, as before
        // The order of tracks and times here sets the indexes that AudioEvents gives, so a clip
        // added or moved in front of mono would change what the tests find at index 3.
        AddClip(song.get(), 1, 0, left);
        AddClip(song.get(), 2, 0, right);
        AddClip(song.get(), 3, 480, whole);
        AddClip(song.get(), 3, 1920, mono);
        AddClip(song.get(), 4, 0, empty);
        return song;
    }
};

} // namespace

TEST_F(AudioProject, SaveAndReloadKeepEveryClipsAudio)
{
    SongPtr song = EditedSong();
    int status = -1;
    const std::vector<uint8_t> first = SaveBytes(song.get(), CSeq::ProjectFile, &status);
    ASSERT_EQ(status, sfsSuccess);
    ASSERT_FALSE(ChunkBody(first, 33).empty());

    SongPtr back = NewSong();
    ASSERT_EQ(LoadBytes(back.get(), first), sfsSuccess);
    const auto was = AudioEvents(song.get()), is = AudioEvents(back.get());
    ASSERT_EQ(was.size(), is.size());
    for (size_t i = 0; i < was.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(is[i]->GetDuration(), was[i]->GetDuration());
        EXPECT_EQ(is[i]->GetChannels(), was[i]->GetChannels());
        EXPECT_EQ(is[i]->GetAnchorPoint(), was[i]->GetAnchorPoint());
        EXPECT_EQ(is[i]->GetHotSpot(), was[i]->GetHotSpot());
        EXPECT_EQ(is[i]->GetVolume(), was[i]->GetVolume());
        // The samples are compared exactly, without a tolerance: both songs read the same store
        // files, so any difference means that the segments came back wrong.
        EXPECT_EQ(Samples(is[i]), Samples(was[i]));
    }
    // Whatever loads saves back the same.
    EXPECT_EQ(SaveBytes(back.get(), CSeq::ProjectFile), first);
    // The project names the store's files; saving wrote none of its own.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(Store()))
        files += e.path().extension() == ".wav";
    // The three come from the imports in EditedSong. A save or a load that copied audio into the
    // store would raise the count.
    EXPECT_EQ(files, 3u);
}

// The store writes its files without waiting for the disk; a saved project names none that a
// crash could take back: the save syncs every store file it names before the project is renamed
// into place (the kernel's count of their pages still to be written is then 0).
TEST_F(AudioProject, ASavedProjectsStoreFilesAreOnTheDisk)
{
    if (!CanCountPagesNotOnDisk())
        GTEST_SKIP() << "the kernel has no cachestat";
    SongPtr song = EditedSong();
    ASSERT_EQ(SaveSongToPath(song.get(), File("song.sqp")), sfsSuccess);
    std::vector<std::string> named;
    ASSERT_EQ(ReadAudioFileRefs(File("song.sqp"), named), sfsSuccess);
    // The five clips share three files between them. Checking the count first keeps the loop below
    // from passing merely because the project names nothing.
    ASSERT_EQ(named.size(), 3u);
    for (const auto& e : std::filesystem::directory_iterator(Store()))
        if (e.path().extension() == ".wav") {
            SCOPED_TRACE(e.path().string());
            // The count is read right after the save, because given time the kernel writes the
            // pages out by itself and the check would then prove nothing.
            EXPECT_EQ(PagesNotOnDisk(e.path().string()), 0);
        }
}

namespace {

// A song of clips in every state the project keeps: store audio cut and padded, silence only, no
// audio at all; names (none, plain, UTF-8), anchors, envelopes of every curve kind (and empty
// ones), the document's and the audio tracks' control values.
SongPtr RandomSong(std::mt19937& rng, const std::string& wave)
{
    // Gives 0 to n - 1. The choices all draw from the one generator, so the seed that a failing
    // test reports builds the same song again. The remainder is taken unsigned, which keeps it
    // from going negative.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    SongPtr song = NewSong();
    CAudDocument* doc = song->GetAudDocument();
    doc->SetSampleRate(48000);
    // Runs 0 to 3 times, since the count is tested before it is lowered. The first argument goes
    // from -3 to 36 and the last from -1 to 198, so both also take values below zero, and the last
    // goes beyond 127.
    for (int k = pick(4); k-- > 0;)
        doc->SetCurrentCtrlValue(pick(40) - 3, pick(128), pick(200) - 1);
    // The third name holds a two-byte and a three-byte UTF-8 sequence, so its length in bytes is
    // not its length in characters.
    const char* names[] = {"", "Take 1", "Gesang \xC3\xA4 \xE2\x99\xAA", "x"};
    // One to three tracks, numbered 3, 6 and 9. The gaps make a track's number differ from its
    // position, so code that mixes up the two fails.
    for (int t = 1, tracks = 1 + pick(3); t <= tracks; ++t) {
        CTrack* track = CTrack::Create(song.get(), t * 3);
        // About half of the tracks get an audio track of the same number, so the song also has
        // tracks without one.
        if (pick(2)) {
            CAudTrack* audio = doc->SetTrack(t * 3);
            for (int k = pick(4); k-- > 0;)
                audio->SetCurrentCtrlValue(pick(16), pick(128), pick(128));
        }
        // Zero to two clips, so a track may stay empty.
        for (int c = pick(3); c-- > 0;) {
            CStream* clip = CStream::Create(track, 1, true);
            for (int i = 0, n = 1 + pick(3), time = 0; i < n; ++i) {
                CAudEvent* a = CAudEvent::Create();
                switch (pick(3)) {
                case 0:
                    // Both callers pass a wave of 0.1 s at 48 kHz, which is 4800 frames. The cut
                    // begins in the first 1000 frames and its second argument is at most 1999, so
                    // it stays inside the wave. The silence may be 0 frames long, and that has to
                    // succeed too.
                    EXPECT_TRUE(a->ImportRiffWave(doc, wave.c_str()));
                    EXPECT_TRUE(a->Delete(pick(1000), 1000 + pick(1000)));
                    EXPECT_TRUE(a->InsertSilence(pick(500), pick(300)));
                    break;
                case 1:
                    EXPECT_TRUE(a->InsertSilence(0, 1 + pick(5000)));
                    break;
                default:
                    // The duration alone is set, possibly to 0, so this event has a length but no
                    // audio was ever put into it.
                    a->SetDuration(pick(9000));
                }
                a->SetDescription(names[pick(4)]);
                // Ranges from -1000 to 1999, so the anchor may lie before the clip's start or
                // after its end.
                a->SetAnchorPoint(pick(3000) - 1000);
                for (int kind : {CAudEvent::VolumeEnvelope, CAudEvent::PanEnvelope}) {
                    // Skipped one time in three, so an event can have both envelopes, one of them
                    // or none.
                    if (!pick(3))
                        continue;
                    CAutomationTrack* env = a->CreateAutomationTrack(kind);
                    const int curves[] = {CAutomationTrack::Jump, CAutomationTrack::Linear, CAutomationTrack::FastCurve,
                                          CAutomationTrack::SlowCurve};
                    // With a count of 0 the envelope exists but holds no nodes, which the project
                    // must keep apart from having no envelope. The value is a 32-bit number
                    // divided by 2 to the 31st, from 0 to just under 2 (2147483648 gives 1.0). A
                    // double holds it exactly, so it can be compared with plain equality after a
                    // reload.
                    for (int k = pick(5); k-- > 0;)
                        env->Insert(pick(10000), std::ldexp(double(rng()), -31), curves[pick(4)]);
                }
                CEvent e;
                e.InitAudio(a);
                // Times add up, so the events are appended in order; a step of 0 puts two events
                // at the same time.
                e.SetTime(time += pick(2000));
                EXPECT_TRUE(clip->InsertEvents(clip->GetEventCount(), e, 1));
            }
        }
    }
    return song;
}

// Compares the two envelope kinds node by node. A failed ASSERT ends this function but not the
// calling test, which goes on with its next clip.
void ExpectSameEnvelopes(const CAudEvent* is, const CAudEvent* was)
{
    for (int kind : {CAudEvent::VolumeEnvelope, CAudEvent::PanEnvelope}) {
        const CAutomationTrack* a = is->GetAutomationTrack(kind);
        const CAutomationTrack* b = was->GetAutomationTrack(kind);
        // An envelope that is present but empty does not count as equal to a missing one. Past
        // this line both pointers are set or both are null, which is why the loop tests only one
        // of them.
        ASSERT_EQ(a != nullptr, b != nullptr) << kind;
        // Runs to the longer of the two counts, so a missing node trips one of the two ASSERT_LT
        // checks, which stop before GetAt is asked for a node that is not there. With 2 nodes
        // against 3 it fails at i = 2.
        for (int i = 0; a && i < std::max(a->GetCount(), b->GetCount()); ++i) {
            ASSERT_LT(i, a->GetCount());
            ASSERT_LT(i, b->GetCount());
            EXPECT_EQ(a->GetAt(i).offset, b->GetAt(i).offset);
            EXPECT_EQ(a->GetAt(i).value, b->GetAt(i).value);
            EXPECT_EQ(a->GetAt(i).curve, b->GetAt(i).curve);
        }
    }
}

// Entries are compared by position, so two dictionaries with the same pairs in a different order
// count as different.
bool SameDict(const CDict<int, int>& a, const CDict<int, int>& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a.GetKeyAt(i) != b.GetKeyAt(i) || a.GetValueAt(i) != b.GetValueAt(i))
            return false;
    return true;
}

// The file with the first chunk of an id given another body.
std::vector<uint8_t> WithChunkBody(const std::vector<uint8_t>& file, int id, const std::vector<uint8_t>& body)
{
    // The chunks begin after 11 bytes. Each is one id byte, a four-byte length with the low byte
    // first, and the body, so a chunk at 11 with a body of 4 bytes is followed by the next one at
    // 20.
    size_t at = 11;
    while (at + 5 <= file.size() && file[at] != id) {
        // The top byte is made unsigned before the shift, because a byte of 0x80 or more shifted
        // by 24 would not fit a signed int.
        uint32_t len = file[at + 1] | file[at + 2] << 8 | file[at + 3] << 16 | uint32_t(file[at + 4]) << 24;
        at += 5 + len;
    }
    EXPECT_LT(at + 5, file.size());
    uint32_t len = file[at + 1] | file[at + 2] << 8 | file[at + 3] << 16 | uint32_t(file[at + 4]) << 24;
    // Keeps the file up to and including the id byte, then writes the new length and body and
    // takes up the old file again behind the old body. As the length fits the new body, the chunks
    // that follow are still found.
    std::vector<uint8_t> out(file.begin(), file.begin() + long(at) + 1);
    const std::vector<uint8_t> head = Bytes{}.u32(int64_t(body.size())).v();
    out.insert(out.end(), head.begin(), head.end());
    out.insert(out.end(), body.begin(), body.end());
    out.insert(out.end(), file.begin() + long(at + 5 + len), file.end());
    return out;
}

} // namespace

// A song plays at the rate its audio is kept at: a project of 48 kHz audio loaded where a device
// runs at 44.1 kHz (or where none does) is a 48 kHz song, whose playback the transport converts;
// a project without audio keeps the device's rate.
TEST_F(AudioProject, ALoadedSongTakesTheRateOfItsAudio)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("v.wav") + "' synth 0.25 sine 440 vol 0.5");
    SongPtr song = NewSong();
    CAudEvent* audio = CAudEvent::Create();
    ASSERT_TRUE(audio->ImportRiffWave(song->GetAudDocument(), File("v.wav").c_str()));
    AddClip(song.get(), 1, 0, audio);
    // Nothing in this test sets a rate on this song: it reads 48000 after the import alone.
    ASSERT_EQ(song->GetSampleRate(), 48000);
    const std::vector<uint8_t> withAudio = SaveBytes(song.get(), CSeq::ProjectFile);
    // The temporary song lives until the end of this statement, long enough for the save.
    const std::vector<uint8_t> without = SaveBytes(NewSong().get(), CSeq::ProjectFile);
    struct Case {
        const char* what;
        int device;  // 0: no device set the rate
        // A reference, so the two byte vectors above must outlive the table.
        const std::vector<uint8_t>& bytes;
        int rate;
        // Whether the document counts its rate as set. In the last case it reports the default
        // rate and still says that none was set.
        bool set;
    } cases[] = {
        {"audio, a device at 44.1 kHz", 44100, withAudio, 48000, true},
        {"audio, no device", 0, withAudio, 48000, true},
        {"no audio, a device at 44.1 kHz", 44100, without, 44100, true},
        {"no audio, no device", 0, without, CAudDocument::DefaultSampleRate, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SongPtr loaded = NewSong();
        // Stands for the device: the rate is put on the document before the load, so the load has
        // to decide whether the song's audio overrides it.
        if (c.device)
            loaded->GetAudDocument()->SetSampleRate(c.device);
        ASSERT_EQ(LoadBytes(loaded.get(), c.bytes), sfsSuccess);
        EXPECT_EQ(loaded->GetSampleRate(), c.rate);
        EXPECT_EQ(loaded->GetAudDocument()->IsSampleRateSet(), c.set);
        // In the third case the song now has a rate of 44100, yet it must save the same bytes as a
        // song that was never given one: the device's rate does not get into the project.
        EXPECT_EQ(SaveBytes(loaded.get(), CSeq::ProjectFile), c.bytes);
    }
}

TEST_F(AudioProject, WhateverLoadsSavesBackTheSame)
{
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + File("base.wav") + "' synth 0.1 whitenoise vol 0.5");
    for (unsigned seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        SongPtr song = RandomSong(rng, File("base.wav"));
        int status = -1;
        const std::vector<uint8_t> first = SaveBytes(song.get(), CSeq::ProjectFile, &status);
        ASSERT_EQ(status, sfsSuccess);
        // The audio tracks come from the engine's bridge at open: here the test makes them.
        SongPtr back = NewSong();
        // Just the track numbers are handed over. The control values compared further down must
        // come from the file.
        for (int i = 0; i < song->GetAudDocument()->GetTracks().GetCount(); ++i)
            back->GetAudDocument()->SetTrack(song->GetAudDocument()->GetTracks().GetKeyAt(i));
        ASSERT_EQ(LoadBytes(back.get(), first), sfsSuccess);
        const auto was = AudioEvents(song.get()), is = AudioEvents(back.get());
        ASSERT_EQ(was.size(), is.size());
        for (size_t i = 0; i < was.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(is[i]->GetDescription(), was[i]->GetDescription());
            EXPECT_EQ(is[i]->GetAnchorPoint(), was[i]->GetAnchorPoint());
            EXPECT_EQ(is[i]->GetDuration(), was[i]->GetDuration());
            EXPECT_EQ(Samples(is[i]), Samples(was[i]));
            ExpectSameEnvelopes(is[i], was[i]);
        }
        EXPECT_TRUE(SameDict(back->GetAudDocument()->GetCtrlValDict(), song->GetAudDocument()->GetCtrlValDict()));
        const auto& tracks = song->GetAudDocument()->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            EXPECT_TRUE(SameDict(back->GetAudDocument()->GetTrack(tracks.GetKeyAt(i))->GetCtrlValDict(),
                                 tracks.GetValueAt(i)->GetCtrlValDict()));
        EXPECT_EQ(SaveBytes(back.get(), CSeq::ProjectFile), first);
    }
}

TEST_F(AudioProject, MalformedEnvelopesAreAReadError)
{
    SongPtr song = NewSong();
    CTrack* track = CTrack::Create(song.get(), 1);
    CStream* clip = CStream::Create(track, 1, true);
    CAudEvent* a = CAudEvent::Create();
    a->SetDuration(100);
    CEvent e;
    e.InitAudio(a);
    ASSERT_TRUE(clip->InsertEvents(0, e, 1));
    const std::vector<uint8_t> file = SaveBytes(song.get(), CSeq::ProjectFile);
    // One event without envelopes is saved as a single 32-bit mask of 0. The cases below replace
    // exactly this body, so they describe the envelopes of one event.
    ASSERT_EQ(ChunkBody(file, 65), Bytes{}.u32(0).v());
    // A node takes 20 bytes: a 64-bit offset, the 64 bits of a double and a 32-bit curve, with the
    // low word first in the two wide fields.
    auto node = [](Bytes b, int64_t offset, uint64_t bits, int32_t curve) {
        return b.u32(offset).u32(offset >> 32).u32(int64_t(bits & 0xFFFFFFFF)).u32(int64_t(bits >> 32)).u32(curve);
    };
    // The bit patterns of the double 0.5 and of a quiet NaN.
    const uint64_t half = 0x3FE0000000000000ull, nan = 0x7FF8000000000000ull;
    // A body is the mask (1 for volume, 2 for pan) and then, for an envelope that is set, a node
    // count and the nodes. The offset case uses 2 to the 40th, whose low word is 0: a reader that
    // ignored the high word would take it for a valid offset 0. In the case with too few bytes the
    // count says 3 and one node of 20 bytes follows. An empty body is accepted.
    struct Case {
        const char* what;
        Bytes body;
        int status;
    } cases[] = {
        {"a volume envelope of two nodes", node(node(Bytes{}.u32(1).u32(2), 0, half, 2), 50, half, -2), sfsSuccess},
        {"a song saved before envelopes were kept", Bytes{}, sfsSuccess},
        {"an envelope kind beyond pan", Bytes{}.u32(4), sfsReadError},
        {"more nodes than bytes", node(Bytes{}.u32(1).u32(3), 0, half, 1), sfsReadError},
        {"a curve kind of none", node(Bytes{}.u32(1).u32(1), 0, half, 3), sfsReadError},
        {"a value that is no number", node(Bytes{}.u32(2).u32(1), 0, nan, 1), sfsReadError},
        {"an offset beyond 32 bits", node(Bytes{}.u32(1).u32(1), int64_t(1) << 40, half, 1), sfsReadError},
        {"the mask cut short", Bytes{}.u16(1), sfsReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new song for each case, so that nothing left by a failed load reaches the next one.
        SongPtr back = NewSong();
        EXPECT_EQ(LoadBytes(back.get(), WithChunkBody(file, 65, c.body.v())), c.status);
    }
}

TEST_F(AudioProject, AMissingStoreFileLoadsAsSilenceWithTheWarning)
{
    SongPtr song = EditedSong();
    const std::vector<uint8_t> bytes = SaveBytes(song.get(), CSeq::ProjectFile);
    const CAudEvent* mono = AudioEvents(song.get())[3];
    // The path is copied into a string because the event, and the material it points to, go away
    // with the song on the next line.
    const std::string lost = mono->GetMaterial()->GetSegments()[0].file->GetPath();
    song.reset();
    std::filesystem::remove(lost);
    SongPtr back = NewSong();
    EXPECT_EQ(LoadBytes(back.get(), bytes), sfsMissingAudio);
    const CAudEvent* again = AudioEvents(back.get())[3];
    // Filled with 1.0 beforehand, so the zeros counted below must have been written by
    // GetWaveData. One value per frame is enough because this clip is mono.
    std::vector<double> v(static_cast<size_t>(again->GetDuration()), 1.0);
    // The call reports that audio is missing and still fills the whole buffer with silence, so a
    // caller that ignores the result does not play leftover memory.
    EXPECT_FALSE(again->GetWaveData(0, again->GetDuration(), v.data()));
    EXPECT_EQ(std::count(v.begin(), v.end(), 0.0), again->GetDuration());
    // The song still names the file, so a save keeps the clip as it was.
    EXPECT_EQ(SaveBytes(back.get(), CSeq::ProjectFile), bytes);
}

TEST_F(AudioProject, MalformedSegmentsAreAReadErrorNotACrash)
{
    SongPtr song = EditedSong();
    std::vector<uint8_t> bytes = SaveBytes(song.get(), CSeq::ProjectFile);
    // Find the whole clip's record part (channels 2, rate 48000, one segment) and break it.
    const std::vector<uint8_t> part = Bytes{}.u32(2).u32(48000).u32(1).v();
    auto at = std::search(bytes.begin(), bytes.end(), part.begin(), part.end());
    ASSERT_NE(at, bytes.end());
    // Offsets count from the start of the part found above: channels at 0, rate at 4, segment
    // count at 8, then the first segment with its file index at 12 and its channel at 16. The
    // project lists three files, so index 9 is past the end, and channel 5 is past a stereo file's
    // two.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"file index past the list", 12, 9},
        {"segment count past the record", 8, 1000},
        {"channel past the file's", 16, 5},
        {"no channels", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> broken = bytes;
        const size_t p = static_cast<size_t>(at - bytes.begin()) + c.offset;
        // Overwrites four bytes with the low byte first, as the file stores its numbers: 1000
        // becomes E8 03 00 00. The size of the file stays the same, so the value itself is what
        // the loader has to reject.
        for (int i = 0; i < 4; ++i)
            broken[p + i] = static_cast<uint8_t>(c.value >> (8 * i));
        SongPtr back = NewSong();
        EXPECT_EQ(LoadBytes(back.get(), broken), sfsReadError);
    }
}

TEST_F(AudioProject, TheOlderFormEmbedsWavesThatReadBackEqual)
{
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("m.wav") + "' synth 0.3 sine 500");
    Sh("sox -D -n -r 48000 -c 2 -b 24 '" + File("s.wav") + "' synth 0.2 whitenoise");
    SongPtr song = NewSong();
    song->GetAudDocument()->SetSampleRate(48000);
    // Makes sure that the song starts on the internal clock, so the audio clock found after the
    // reload cannot have been its setting before the save.
    ASSERT_EQ(song->GetClock(), CSeq::Internal);
    CAudEvent* mono = CAudEvent::Create();
    CAudEvent* stereo = CAudEvent::Create();
    ASSERT_TRUE(mono->ImportRiffWave(song->GetAudDocument(), File("m.wav").c_str()));
    ASSERT_TRUE(stereo->ImportRiffWave(song->GetAudDocument(), File("s.wav").c_str()));
    // The cut leaves audio on both sides, so the embedded wave has to be put together from pieces
    // and cannot be a plain copy of the imported file.
    ASSERT_TRUE(mono->Delete(100, 2000));
    // Taken now, because AddClip uses up both events.
    const std::vector<double> monoSamples = Samples(mono), stereoSamples = Samples(stereo);
    AddClip(song.get(), 1, 0, mono);
    AddClip(song.get(), 2, 240, stereo);
    // The temporary waves go to a folder of the test's own, and are gone after the save.
    const std::string temp = Scratch() + "/tmp";
    std::filesystem::create_directories(temp);
    const char* oldTemp = std::getenv("TMPDIR");
    // The old value is copied, since the pointer from getenv may no longer be valid once setenv
    // has changed the variable.
    const std::string keep = oldTemp ? oldTemp : "";
    setenv("TMPDIR", temp.c_str(), 1);
    int status = -1;
    const std::vector<uint8_t> older = SaveBytes(song.get(), CSeq::OldProjectFile, &status);
    // The variable belongs to the whole process, so it is put back before the first ASSERT that
    // could leave the test. A variable that was not set is removed again rather than left empty.
    if (oldTemp)
        setenv("TMPDIR", keep.c_str(), 1);
    else
        unsetenv("TMPDIR");
    ASSERT_EQ(status, sfsSuccess);
    EXPECT_TRUE(std::filesystem::is_empty(temp));
    // The same bytes are loaded once from memory and once from a file opened by path, and both
    // ways must give the same clips.
    for (bool fromDisk : {false, true}) {
        SCOPED_TRACE(fromDisk);
        SongPtr back = NewSong();
        back->GetAudDocument()->SetSampleRate(48000);
        if (fromDisk) {
            const std::string path = File("older.sqp");
            {
                // The inner block ends the writing file's life before the same path is opened for
                // reading.
                CFile f;
                ASSERT_TRUE(f.Open(path, CFile::modeCreate | CFile::modeWrite));
                f.Write(older.data(), static_cast<uint32_t>(older.size()));
                f.Close();
            }
            CFile f;
            ASSERT_TRUE(f.Open(path, CFile::modeRead));
            ASSERT_EQ(LoadSong(back.get(), f, path.c_str()), sfsSuccess);
        } else {
            ASSERT_EQ(LoadBytes(back.get(), older), sfsSuccess);
        }
        EXPECT_EQ(back->GetClock(), CSeq::AudioClock);
        const auto events = AudioEvents(back.get());
        // The stereo wave comes back as its two channels, one clip each.
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(Samples(events[0]), monoSamples);
        std::vector<double> left, right;
        // The samples are interleaved, so even positions are the left channel and odd ones the
        // right: L0 R0 L1 R1 splits into L0 L1 and R0 R1.
        for (size_t i = 0; i < stereoSamples.size(); i += 2) {
            left.push_back(stereoSamples[i]);
            right.push_back(stereoSamples[i + 1]);
        }
        EXPECT_EQ(Samples(events[1]), left);
        EXPECT_EQ(Samples(events[2]), right);
    }
}

namespace {
// Lets a rewrite run until a given count is done and then answers false, which stops it. With 2 it
// agrees at 0 and 1 and refuses at 2. A total of 0 is always agreed to.
struct CancelAt : IAudioRewriteProgress {
    int at;
    explicit CancelAt(int n) : at(n) {}
    bool Report(int done, int total) override { return total == 0 || done < at; }
};

// Adds up the regular files directly in the folder; subfolders are not entered.
uintmax_t FolderBytes(const std::string& folder)
{
    uintmax_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        n += e.is_regular_file() ? e.file_size() : 0;
    return n;
}
} // namespace

TEST_F(AudioProject, CompactionThenCleanAudioDiskShrinksTheFolder)
{
    // Two clips cut down to a few pieces of two long takes.
    Sh("sox -D -n -r 48000 -c 2 -b 24 '" + File("long.wav") + "' synth 3 whitenoise vol 0.5");
    Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("voice.wav") + "' synth 2 sine 300");
    SongPtr song = NewSong();
    song->GetAudDocument()->SetSampleRate(48000);
    CAudEvent* a = CAudEvent::Create();
    CAudEvent* b = CAudEvent::Create();
    ASSERT_TRUE(a->ImportRiffWave(song->GetAudDocument(), File("long.wav").c_str()));
    ASSERT_TRUE(b->ImportRiffWave(song->GetAudDocument(), File("voice.wav").c_str()));
    ASSERT_TRUE(a->Delete(20000, 140000));
    ASSERT_TRUE(a->InsertSilence(100, 48000));
    // 2 s at 48 kHz are 96000 frames, so 6000 of them remain. With most of the other take cut as
    // well, the compacted files can come out far smaller than the takes.
    ASSERT_TRUE(b->Delete(0, 90000));
    AddClip(song.get(), 1, 0, a);
    AddClip(song.get(), 2, 0, b);
    std::vector<std::vector<double>> before;
    for (const CAudEvent* a : AudioEvents(song.get()))
        before.push_back(Samples(a));
    // Measured before the compaction, while the folder holds just the two imported takes.
    const uintmax_t full = FolderBytes(Store());
    // Starts as true, so the check below shows that the call itself cleared it.
    bool cancelled = true;
    ASSERT_TRUE(CompactAudioData(*song, nullptr, &cancelled));
    EXPECT_FALSE(cancelled);
    const auto after = AudioEvents(song.get());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(Samples(after[i]), before[i]) << i;
    // Saved, the project names only the new files; the old ones are what the scan offers.
    const std::string project = File("songs/compact.sqp");
    std::filesystem::create_directories(File("songs"));
    ASSERT_EQ(SaveSongToPath(song.get(), project), sfsSuccess);
    // The scan looks for projects in the songs folder, so the save has to come first: the saved
    // project is what marks the new files as used. The two files left over are the imported takes.
    SAudioDiskScan scan = FindUnusedAudioFiles({File("songs")}, 0, Store(), {});
    ASSERT_EQ(scan.unused.size(), 2u);
    for (const std::string& f : scan.unused)
        EXPECT_TRUE(DeleteUnusedAudioFile(Store(), f));
    EXPECT_LT(FolderBytes(Store()), full / 2);
    SongPtr back = NewSong();
    ASSERT_EQ(LoadSongFromPath(back.get(), project), sfsSuccess);
    const auto reloaded = AudioEvents(back.get());
    // Read after the deletion, so equal samples also show that the project needed nothing from the
    // deleted files.
    for (size_t i = 0; i < reloaded.size(); ++i)
        EXPECT_EQ(Samples(reloaded[i]), before[i]) << i;
}

TEST_F(AudioProject, AFormatChangeThatFailsOrIsCancelledChangesNothing)
{
    SongPtr song = EditedSong();
    song->GetAudDocument()->SetBitDepth(24);
    const auto clips = AudioEvents(song.get());
    // Holding the materials lets the check below compare identity: after a failed or cancelled
    // change a clip must have the very same material object, not an equal copy.
    std::vector<AudMaterialPtr> was;
    for (const CAudEvent* a : clips)
        was.push_back(a->GetMaterial());
    auto unchanged = [&] {
        for (size_t i = 0; i < clips.size(); ++i)
            EXPECT_EQ(clips[i]->GetMaterial(), was[i]) << i;
        EXPECT_EQ(song->GetAudDocument()->GetBitDepth(), 24);
    };
    // Cancelled at the third track.
    CancelAt cancel(2);
    bool cancelled = false;
    // Cancelling is not a failure: the call returns true and reports it through the flag. The
    // failed change further down is the reverse, with a false result and the flag cleared.
    EXPECT_TRUE(ChangeAudioFormat(*song, 16, true, &cancel, &cancelled));
    EXPECT_TRUE(cancelled);
    unchanged();
    // The audio folder cannot be written.
    std::ofstream(File("in-the-way")) << "x";
    CAudStore::SetFolder(File("in-the-way") + "/audio");
    EXPECT_FALSE(ChangeAudioFormat(*song, 16, true, nullptr, &cancelled));
    EXPECT_FALSE(cancelled);
    unchanged();
    // The real folder is set again before the change that has to succeed, which needs somewhere to
    // write.
    CAudStore::SetFolder(Store());
    ASSERT_TRUE(ChangeAudioFormat(*song, 16, false, nullptr, &cancelled));
    EXPECT_EQ(song->GetAudDocument()->GetBitDepth(), 16);
    for (const CAudEvent* a : AudioEvents(song.get()))
        if (a->GetMaterial() && a->GetMaterial()->GetFormat())
            EXPECT_EQ(a->GetMaterial()->GetFormat(), 16);
}

namespace {

// Makes a bundle as an outside script would: a RIFF "WAVE" form with a foreign chunk, each store
// file in a chunk "hdbf" under the path the project names, then a foreign top-level chunk and the
// project image in "sqp4".
const char* const kMakeBundle =
    "import struct, sys\n"
    "out, sqp, waves = sys.argv[1], sys.argv[2], sys.argv[3:]\n"
    "def chunk(cid, body):\n"
    "    return cid + struct.pack('<I', len(body)) + body + (b'\\\\0' if len(body) % 2 else b'')\n"
    "form = chunk(b'LIST', b'INFOx')\n"
    "for w in waves:\n"
    "    p = w.encode()\n"
    "    form += chunk(b'hdbf', struct.pack('<I', len(p)) + p + open(w, 'rb').read())\n"
    "data = chunk(b'RIFF', b'WAVE' + form) + chunk(b'note', b'odd') + chunk(b'sqp4', open(sqp, 'rb').read())\n"
    "open(out, 'wb').write(data)\n";

void Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // when the next call opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// Reads the raw bytes, white space included. A file that cannot be opened gives an empty vector.
std::vector<uint8_t> Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(AudioProject, ABundleMadeByAScriptOpensWithItsAudio)
{
    std::vector<std::vector<double>> expected;
    std::vector<std::string> waves;
    {
        // The song ends with this block, before its store folder is moved away, so the samples it
        // should play are collected here.
        SongPtr song = EditedSong();
        for (const CAudEvent* a : AudioEvents(song.get()))
            expected.push_back(Samples(a));
        Write(File("p.sqp"), SaveBytes(song.get(), CSeq::ProjectFile));
    }
    for (const auto& e : std::filesystem::directory_iterator(Store()))
        waves.push_back(e.path().string());
    ASSERT_EQ(waves.size(), 3u);
    // The script reaches Python through the shell in double quotes, so it uses single quotes for
    // its own strings. The shell also halves a doubled backslash, which is why the pad byte is
    // written with four of them in the C++ source.
    std::string command = "/usr/bin/python3 -c \"" + std::string(kMakeBundle) + "\" '" + File("b.bun") + "' '" +
                          File("p.sqp") + "'";
    for (const std::string& w : waves)
        command += " '" + w + "'";
    Sh(command);
    // Another machine: the waves the project names are not there, the audio folder is empty.
    std::filesystem::rename(Store(), m_root + "/elsewhere");
    std::filesystem::create_directories(Store());

    SongPtr back = NewSong();
    int status = -1;
    ASSERT_TRUE(LoadBundle(back.get(), File("b.bun"), &status));
    EXPECT_EQ(status, sfsSuccess);
    const auto is = AudioEvents(back.get());
    ASSERT_EQ(is.size(), expected.size());
    for (size_t i = 0; i < is.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Samples(is[i]), expected[i]);
        // Clips may have no material and segments may have no file, so both are tested first.
        // Those with a file must point into this machine's store folder and not at the path that
        // the project named.
        if (is[i]->GetMaterial())
            for (const SAudSegment& s : is[i]->GetMaterial()->GetSegments())
                if (s.file)
                    EXPECT_EQ(std::filesystem::path(s.file->GetPath()).parent_path(), Store());
    }
    // The bundle's waves are now store files of this machine, in their own formats.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(Store()))
        files += e.path().extension() == ".wav";
    EXPECT_EQ(files, 3u);
    // The paths stand in only while the bundle loads: the same project alone misses its audio.
    SongPtr plain = NewSong();
    EXPECT_EQ(LoadBytes(plain.get(), Read(File("p.sqp"))), sfsMissingAudio);

    std::vector<uint8_t> image;
    ASSERT_TRUE(ReadBundleProject(File("b.bun"), image));
    // The project image comes out of the bundle byte for byte, without the bundle's pad byte.
    EXPECT_EQ(image, Read(File("p.sqp")));
    const std::vector<uint8_t> bundle = Read(File("b.bun"));
    // Bytes 4 to 7 hold the length of the RIFF form, which does not count the eight bytes of id
    // and length. The form therefore ends at 8 + form.
    const uint32_t form = bundle[4] | bundle[5] << 8 | bundle[6] << 16 | uint32_t(bundle[7]) << 24;
    // The first case drops the 12 bytes of RIFF header, so the data starts with the LIST chunk.
    // The second ends with the form and loses both chunks behind it. The third removes two bytes
    // because the last one may be padding, so at least one byte of the image itself is missing.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"no RIFF form", std::vector<uint8_t>(bundle.begin() + 12, bundle.end())},
        {"no sqp4 after the form", std::vector<uint8_t>(bundle.begin(), bundle.begin() + 8 + form)},
        {"an image cut short", std::vector<uint8_t>(bundle.begin(), bundle.end() - 2)},
        {"a project only", Read(File("p.sqp"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Write(File("bad.bun"), c.bytes);
        std::vector<uint8_t> got;
        EXPECT_FALSE(ReadBundleProject(File("bad.bun"), got));
        SongPtr song = NewSong();
        int s = -1;
        EXPECT_FALSE(LoadBundle(song.get(), File("bad.bun"), &s));
        EXPECT_EQ(s, -1); // no image was loaded
    }
}

namespace {

// The project's bytes with every store path replaced by its order of first appearance: a bundle
// opened elsewhere gives the same project over the store files it was copied into.
std::string WithPathsNumbered(const std::vector<uint8_t>& bytes, const std::string& folder)
{
    std::string text(bytes.begin(), bytes.end()), out;
    // Numbers the paths by first appearance, so the names A, B, A become #0, #1, #0. Just the
    // paths are replaced: the bytes around them, lengths included, must still match when two
    // results are compared.
    std::map<std::string, int> seen;
    const std::string prefix = folder + "/";
    for (size_t at = 0;;) {
        const size_t found = text.find(prefix, at);
        // With no further path, or no ending after it, this is npos, and the rest of the text is
        // copied as it stands.
        const size_t end = found == std::string::npos ? found : text.find(".wav", found);
        if (end == std::string::npos) {
            out += text.substr(at);
            return out;
        }
        const std::string path = text.substr(found, end + 4 - found);
        // The number offered is the size of the map before the insert, so the first path gets 0.
        // For a path already seen, emplace changes nothing and returns the entry with its first
        // number.
        out += text.substr(at, found - at) + "#" + std::to_string(seen.emplace(path, int(seen.size())).first->second);
        at = end + 4;
    }
}

} // namespace

TEST_F(AudioProject, WhateverABundleHoldsOpensElsewhereTheSame)
{
    Sh("sox -D -n -r 48000 -c 2 -b 16 '" + File("base.wav") + "' synth 0.1 whitenoise vol 0.5");
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        SongPtr song = RandomSong(rng, File("base.wav"));
        const std::string bundle = File("s" + std::to_string(seed) + ".bun");
        ASSERT_EQ(SaveBundle(song.get(), bundle), sfsSuccess);
        const std::vector<uint8_t> project = SaveBytes(song.get(), CSeq::ProjectFile);
        std::vector<uint8_t> image;
        ASSERT_TRUE(ReadBundleProject(bundle, image));
        EXPECT_EQ(image, project);
        // Collected while the store files are still in place. After the rename the song's own
        // paths lead to an empty folder, so the comparison below uses these samples and does not
        // read the first song again.
        std::vector<std::vector<double>> samples;
        for (const CAudEvent* a : AudioEvents(song.get()))
            samples.push_back(Samples(a));

        // Another machine: an audio folder of the same name, empty.
        const std::string away = m_root + "/away" + std::to_string(seed);
        std::filesystem::rename(Store(), away);
        std::filesystem::create_directories(Store());
        SongPtr back = NewSong();
        for (int i = 0; i < song->GetAudDocument()->GetTracks().GetCount(); ++i)
            back->GetAudDocument()->SetTrack(song->GetAudDocument()->GetTracks().GetKeyAt(i));
        int status = -1;
        ASSERT_TRUE(LoadBundle(back.get(), bundle, &status));
        const auto was = AudioEvents(song.get()), is = AudioEvents(back.get());
        ASSERT_EQ(was.size(), is.size());
        for (size_t i = 0; i < was.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(Samples(is[i]), samples[i]);
            ExpectSameEnvelopes(is[i], was[i]);
        }
        EXPECT_EQ(status, sfsSuccess);
        // The copied store files may have other names than the originals, so the two projects are
        // compared with their paths numbered. What remains to match is which clip uses which file,
        // and the rest of the bytes.
        EXPECT_EQ(WithPathsNumbered(SaveBytes(back.get(), CSeq::ProjectFile), Store()),
                  WithPathsNumbered(project, Store()));
        // Back to the first machine for the next song.
        std::filesystem::remove_all(Store());
        // The first folder returns under its old name, so the store is again as it was before this
        // song's bundle was opened.
        std::filesystem::rename(away, Store());
    }
}

TEST_F(AudioProject, ABundleWithoutAStoreFileOrAFolderToGoTo)
{
    SongPtr song = EditedSong();
    // A store file gone already: the bundle is written without it, and its clip misses its audio
    // when the bundle opens, as it does in the song.
    const std::string file = AudioEvents(song.get())[0]->GetMaterial()->GetSegments()[0].file->GetPath();
    std::filesystem::remove(file);
    ASSERT_EQ(SaveBundle(song.get(), File("b.bun")), sfsSuccess);
    SongPtr back = NewSong();
    int status = -1;
    // False with a status of missing audio means that the project was loaded and a wave was not
    // found. A bundle that cannot be read also gives false but leaves the status untouched, so a
    // caller needs both.
    EXPECT_FALSE(LoadBundle(back.get(), File("b.bun"), &status));
    EXPECT_EQ(status, sfsMissingAudio);

    // A folder that is not there: nothing is written, the last error says so.
    EXPECT_EQ(SaveBundle(song.get(), m_root + "/no/such/folder/b.bun"), sfsWriteError);
    EXPECT_EQ(AudGetLastError(), AUD_ERR_WRITE);
    // Looks at the topmost missing folder, so it also shows that no part of the path was created
    // on the way to the error.
    EXPECT_FALSE(std::filesystem::exists(m_root + "/no"));
}
