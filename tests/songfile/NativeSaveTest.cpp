// Saving native project files: the chunk order of both versions, the forms chosen for clips and
// events, and byte-identical round trips of a song that touches every chunk.
#include "SongFileSupport.h"
#include "support/TestPaths.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AutomationTrack.h"
#include "song/MeterKeyMap.h"
#include "song/PercussionBindings.h"
#include "song/SeqBag.h"
#include "song/SongJson.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// The channel is set just for kinds that carry one, so the same helper also builds hairpins and
// sysex bank references, where the channel argument has no effect.
CEvent Ev(int type, int time, int channel = 0)
{
    CEvent e;
    e.Init(type, time);
    if (e.HasChannel())
        e.SetChannel(channel);
    return e;
}

// The insert position is looked up from the event's own time, so callers pass the event alone.
// ASSERT_TRUE returns from this helper, not from its caller: after a failed insert the test is
// marked failed but the song goes on being built.
void Add(CStream* clip, const CEvent& e) { ASSERT_TRUE(clip->InsertEvents(clip->FindTimeAfter(e.GetTime()), e, 1)); }

// A song that gives every chunk and every event kind something to carry.
SongPtr FullSong()
{
    SongPtr song = NewSong();
    CSeq* s = song.get();
    s->SetTimebase(480);
    s->SetNow(960);
    s->SetClock(CSeq::MidiClock);
    s->SetText(CSeq::Title, "Night Ferry");
    // The name holds a two-byte UTF-8 character, so a text path that changes bytes above 0x7F
    // shows up when the author is compared after loading.
    s->SetText(CSeq::Author, "R\xC3\xA9mi");
    // The line break is CR LF here, while the file stores a bare LF; the load test expects the CR
    // LF back.
    s->SetText(CSeq::Information, "line one\r\nline two");
    s->SetShowInfo(true);
    s->SetMarkForMediaPlayer(true);
    s->GetStringTable().Set(3, "Piano bank");
    CSeqBag* bag = CSeqBag::Create();
    bag->SetName("WindowInstanceData");
    // Bag contents are bytes with an explicit length, not text that ends at a zero.
    bag->SetData("\x01\x02\x03", 3);
    s->GetBags().Add(bag);
    bag = CSeqBag::Create();
    bag->SetName("FADERS");
    bag->SetData("fd", 2);
    s->GetBags().Add(bag);

    CSeq::Loop loop;
    loop.stopAtEnd = 1;
    loop.loopContinuously = 1;
    loop.start = 480;
    // At 480 ticks per quarter note this is one tick before 3840, the end of the eighth quarter,
    // so an off-by-one in the stored end would show.
    loop.end = 3839;
    s->SetLoop(loop);
    // Starts from the song's present settings and changes five fields, so those not named here
    // keep their defaults. The metronome and echo below are changed through references and need no
    // such write-back.
    CSeq::MidiOutSettings out = s->GetMidiOutSettings();
    out.sendClock = 1;
    out.syncPort = 2;
    out.sendMmc = 1;
    out.mmcUnitId = 17;
    out.locateDelay = 300;
    s->SetMidiOutSettings(out);
    CMetronome& m = s->GetMetronome();
    m.countInLength = 6;
    m.countInUnit = CMetronome::Beats;
    m.firstBeatKey = 37;
    m.noteDuration = 12;
    s->GetMidiEcho().SetMode(CMidiEcho::Manual);
    s->GetMidiEcho().SetPort(3);
    s->GetMidiEcho().SetKeyOffset(-12);

    CTempoMap* tempo = s->GetTempoMap();
    TempoEntry t;
    t.tick = 0;
    t.tempo = 12050;
    tempo->InsertEntry(t);
    t.tick = 1920;
    t.tempo = 9000;
    tempo->InsertEntry(t);
    tempo->SetSmpteFormat(smpte25);
    tempo->SetSmpteOffset(90000);
    MeterKeyEntry mk;
    mk.measure = 3;
    mk.beats = 6;
    mk.beatValue = 3;
    mk.key = -2;
    s->GetMeterKeyMap()->InsertEntry(mk);
    s->GetMeterKeyMap()->Recalc(0);
    CMarker marker(480, false, "Verse");
    s->GetMarkers()->Insert(marker);
    // Built at time 0 and moved to 1440 through the marker list before it is inserted, unlike the
    // first marker, whose time goes straight to the constructor.
    CMarker locked(0, true, "Hit");
    s->GetMarkers()->SetTime(locked, 1440);
    s->GetMarkers()->Insert(locked);

    // Number 3 ties three places together: this bank, the SysxBank event at tick 2020 that refers
    // to it, and the lookup after loading.
    CSysxBank* bank = CSysxBank::Create(s, 3);
    // The leading F0 and closing F7 belong to the stored data, which is why the load test expects
    // a length of 6.
    const uint8_t reset[] = {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7};
    bank->AppendData(reset, sizeof reset);
    bank->SetName("GM on");
    bank->SetPort(1);
    bank->SetAutoSend(1);

    // The tracks sit at 1, 10 and 12, with gaps between them, so a loader that merely numbered
    // tracks in order of arrival would fail the later lookups.
    CTrack* piano = CTrack::Create(s, 1);
    piano->SetName("Grand piano with a long name");
    piano->SetPort(2);
    piano->SetChannel(0);
    piano->SetBank(130);
    piano->SetPatch(4);
    piano->SetVolume(100);
    piano->SetPan(40);
    piano->SetKeyPlus(-3);
    piano->SetVelPlus(5);
    piano->SetTimePlus(-7);
    piano->SetMute(true);
    // One negative and one positive value, so that a lost sign is noticed when the pair is read
    // back.
    piano->SetStoredPair(-127, 9);
    piano->SetBankMethod(2);
    piano->SetMidiInputChannels(0x5, 0);
    piano->SetMixAutomationFlag(true);
    CStream* a = CStream::Create(piano, 16, true);
    CEvent note = Ev(CEvent::Note, 480, 0);
    note.SetKey(61);
    note.SetVelocity(90);
    note.SetDuration(240);
    note.SetSpelling(3);
    Add(a, note);
    CEvent aft = Ev(CEvent::KeyAft, 500, 0);
    aft.SetData1(61);
    aft.SetValue(33);
    aft.SetSpelling(2);
    Add(a, aft);
    CEvent cc = Ev(CEvent::Control, 520, 0);
    cc.SetParamNumber(64);
    cc.SetParamValue(127, 0);
    Add(a, cc);
    CEvent rpn = Ev(CEvent::Rpn, 600, 1);
    rpn.SetParamNumber(0);
    rpn.SetParamValue(256, 0);
    Add(a, rpn);
    CEvent nrpn = Ev(CEvent::Nrpn, 610, 2);
    // Too large for one 7-bit data byte: 136 is 1 * 128 + 8, so both halves of the parameter
    // number are non-zero. The value 8192 is 64 * 128 + 0.
    nrpn.SetParamNumber(136);
    nrpn.SetParamValue(8192, 0);
    Add(a, nrpn);
    struct P { int time, channel, bank, method, patch; };
    // Runs through bank methods 0 to 3, then repeats method 0 with a bank of -1. Each patch has
    // its own channel, 3 to 7, and bank 130 does not fit in seven bits.
    for (P p : {P{700, 3, 130, 0, 5}, P{1000, 4, 5, 1, 6}, P{1300, 5, 7, 2, 7}, P{1600, 6, 3, 3, 8}, P{1900, 7, -1, 0, 9}}) {
        CEvent patch = Ev(CEvent::Patch, p.time, p.channel);
        patch.SetBank(p.bank);
        patch.SetBankMethod(p.method);
        patch.SetPatch(p.patch);
        Add(a, patch);
    }
    CEvent press = Ev(CEvent::ChanAft, 2000, 8);
    press.SetValue(70);
    Add(a, press);
    CEvent wheel = Ev(CEvent::Wheel, 2010, 9);
    // 8192 is the centre of the 14-bit wheel range, so this is a bend of 100 above rest.
    wheel.SetWheelValue(8192 + 100);
    Add(a, wheel);
    CEvent ref = Ev(CEvent::SysxBank, 2020);
    ref.SetSysxBank(3);
    Add(a, ref);
    a->SetName("Intro");

    // A coloured clip with texts and notation symbols, and a clip linked to it.
    CStream* b = CStream::Create(piano, 8, true);
    // The first element spells out std::pair because it fixes the list's element type; the bare
    // braces after it could not be deduced alone.
    for (auto [type, text] : {std::pair{CEvent::Text, "hello"}, {CEvent::Lyric, "la"}, {CEvent::MciCmd, "play cd"},
                              {CEvent::Expression, "dolce"}}) {
        CEvent e;
        e.InitText(type, text);
        // The type's number is added to the time, which places each kind at its own tick.
        // Renumbering the event types would therefore move these events and change the golden
        // files.
        e.SetTime(3840 + type);
        Add(b, e);
    }
    CEvent hairpin = Ev(CEvent::Hairpin, 3900);
    hairpin.SetCrescendo(false);
    hairpin.SetDuration(480);
    Add(b, hairpin);
    CEvent chord;
    chord.InitText(CEvent::Chord, "Am7");
    chord.SetTime(3910);
    chord.SetChordStringCount(6);
    for (int i = 0; i < 6; ++i) {
        // String 0 gets fret -1 and strings 1 to 5 get frets 1 to 5; the fingers run 0, 1, 2, 0,
        // 1, 2. Every string differs from its neighbours, so swapped or shifted entries cannot
        // pass.
        chord.SetChordFret(i, i == 0 ? -1 : i);
        chord.SetChordFinger(i, i % 3);
    }
    Add(b, chord);
    const uint8_t sysx[] = {0xF0, 0x41, 0x10, 0xF7};
    CEvent data;
    data.InitSysxData(sysx, sizeof sysx);
    data.SetTime(3920);
    Add(b, data);
    b->SetColor(0x336699);
    b->SetName("Texts");
    // Cloned after the events, colour and name are in place, then moved to its own start time. It
    // becomes the third clip of this track, index 2, which the load test compares with index 1.
    CStream* linked = CStream::Clone(b, piano, CStream::CloneLinked);
    linked->SetStartTime(7680);

    CPercussionBindings* bindings = CPercussionBindings::Create();
    bindings->Bind(38, 72, 1, 2, 1);
    bindings->Bind(42, 79, 0, 0, 0);
    CTrack* drums = CTrack::Create(s, 10);
    drums->SetChannel(9);
    drums->SetPercussionBindings(bindings);
    CStream* d = CStream::Create(drums, 4, true);
    for (int i = 0; i < 4; ++i) {
        CEvent hit = Ev(CEvent::Note, 1920 + 240 * i, 9);
        // Alternates 38, 42, 38, 42 at ticks 1920, 2160, 2400 and 2640, so the hits use exactly
        // the two keys bound above.
        hit.SetKey(i % 2 ? 42 : 38);
        Add(d, hit);
    }

    CTrack* voice = CTrack::Create(s, 12);
    voice->SetPort(-1);
    voice->SetAudioInput(3);
    voice->SetName("Voice");
    CStream* v = CStream::Create(voice, 1, true);
    CAudEvent* take = CAudEvent::Create();
    take->SetDuration(88200);
    take->SetHotSpot(100);
    take->SetAnchorPoint(50);
    take->SetVolume(20000);
    take->SetDescription("Take");
    // The two envelopes use three different curve kinds between them, and the volume one has two
    // points, so both the point count and the curve of each point matter in the file.
    CAutomationTrack* fade = take->CreateAutomationTrack(CAudEvent::VolumeEnvelope);
    fade->Insert(0, 0.0, CAutomationTrack::FastCurve);
    fade->Insert(4410, 1.0, CAutomationTrack::Linear);
    take->CreateAutomationTrack(CAudEvent::PanEnvelope)->Insert(0, 0.25, CAutomationTrack::Jump);
    s->GetAudDocument()->SetCurrentCtrlValue(2, 7, 100);
    CEvent audio;
    audio.InitAudio(take);
    audio.SetTime(960);
    Add(v, audio);
    return song;
}

// Saves in the given version and checks the status. EXPECT is used because a gtest ASSERT cannot
// appear in a function that returns a value; after a failed save the caller still gets whatever
// bytes there are.
std::vector<uint8_t> Save(CSeq* song, int kind)
{
    int status = -1;
    std::vector<uint8_t> bytes = SaveBytes(song, kind, &status);
    EXPECT_EQ(status, sfsSuccess);
    return bytes;
}

} // namespace

TEST(NativeSave, EmptySongChunkOrderOfBothVersions)
{
    SongPtr song = NewSong();
    std::vector<uint8_t> current = Save(song.get(), CSeq::ProjectFile);
    // Eleven bytes of header: eight letters, the 0x1A byte and the two-byte version, low byte
    // first.
    EXPECT_EQ(std::vector<uint8_t>(current.begin(), current.begin() + 11),
              (Bytes{}.raw("TUNEMILL").u8(0x1A).u16(0x0300).v()));
    // The comparison covers order as well as presence: 60 really comes before 59, and 255 closes
    // the file.
    EXPECT_EQ(ChunkIds(current), (std::vector<int>{10, 3, 26, 28, 15, 23, 11, 47, 16, 31, 46, 51, 52, 56, 57, 58,
                                                   60, 59, 62, 64, 65, 66, 67, 255}));
    // The id list above has shown that these six are written, so an empty body here means a chunk
    // that is present with nothing in it.
    for (int id : {57, 58, 60, 62, 65, 67})
        EXPECT_TRUE(ChunkBody(current, id).empty()) << id;
    // The field name is padded with zeros to 32 bytes (5 + 27), and the text follows to the end of
    // the chunk.
    EXPECT_EQ(ChunkBody(current, 26), (Bytes{}.raw("Title").zeros(27).raw("untitled").v()));
    EXPECT_EQ(ChunkBody(current, 3).size(), 89u);

    std::vector<uint8_t> older = Save(song.get(), CSeq::OldProjectFile);
    // The version bytes are 0x00 then 0x02, which combine to 0x0200.
    EXPECT_EQ(older[9] | older[10] << 8, 0x0200);
    // Not simply a shorter list: 22, 5 and 17 appear in this version and not in the current one.
    EXPECT_EQ(ChunkIds(older), (std::vector<int>{10, 3, 26, 22, 28, 15, 5, 23, 11, 17, 16, 31, 255}));
}

// Saves, loads, saves, loads and saves again. The second and third saves must agree in both
// versions, since whatever the older one cannot hold is already gone after the first load.
TEST(NativeSave, EveryChunkRoundTripsByteForByte)
{
    AudioOutputs outputs(1);  // the full song's voice track plays on the first one
    for (int kind : {int(CSeq::ProjectFile), int(CSeq::OldProjectFile)}) {
        SCOPED_TRACE(kind);
        SongPtr song = FullSong();
        std::vector<uint8_t> first = Save(song.get(), kind);
        SongPtr loaded = NewSong();
        ASSERT_EQ(LoadBytes(loaded.get(), first), sfsSuccess);
        EXPECT_EQ(loaded->GetFileKind(), kind);
        std::vector<uint8_t> second = Save(loaded.get(), kind);
        SongPtr again = NewSong();
        ASSERT_EQ(LoadBytes(again.get(), second), sfsSuccess);
        std::vector<uint8_t> third = Save(again.get(), kind);
        EXPECT_EQ(second, third);
        EXPECT_EQ(SongToJson(*loaded, 12), SongToJson(*again, 12));
        if (kind == CSeq::ProjectFile) {
            // The current version holds the whole song; the older one drops what it has no room for.
            EXPECT_EQ(first, second);
            // Equal bytes alone would not reveal a value the writer ignores, as both saves would
            // lack it. Comparing the original song with the loaded one does.
            EXPECT_EQ(SongToJson(*song, 12), SongToJson(*loaded, 12));
            // Guards the fixture: if FullSong stopped producing one of these chunks, the round
            // trip would still pass without testing it. 45 and 49 are both listed because the song
            // has plain clips as well as coloured, linked ones.
            for (int id : {8, 21, 25, 44, 49, 45, 50, 54, 55, 36})
                EXPECT_FALSE(ChunkBody(first, id).empty()) << id;
        }
    }
}

// Expected values come partly from the original song and partly from the constants in FullSong, so
// a change to that fixture must be repeated here.
TEST(NativeSave, LoadedSongKeepsSettingsTheJsonDoesNotShow)
{
    AudioOutputs outputs(1);  // the full song's voice track plays on the first one
    SongPtr song = FullSong();
    SongPtr loaded = NewSong();
    ASSERT_EQ(LoadBytes(loaded.get(), Save(song.get(), CSeq::ProjectFile)), sfsSuccess);
    CSeq* s = loaded.get();
    EXPECT_EQ(s->GetNow(), 960);
    EXPECT_EQ(s->GetClock(), CSeq::MidiClock);
    EXPECT_EQ(s->GetLoop(), song->GetLoop());
    EXPECT_EQ(s->GetMidiOutSettings(), song->GetMidiOutSettings());
    EXPECT_EQ(s->GetMetronome(), song->GetMetronome());
    EXPECT_EQ(s->GetMidiEcho(), song->GetMidiEcho());
    EXPECT_STREQ(s->GetText(CSeq::Information), "line one\r\nline two");
    EXPECT_TRUE(s->GetShowInfo());
    EXPECT_STREQ(s->GetText(CSeq::Author), "R\xC3\xA9mi");
    EXPECT_TRUE(s->GetMarkForMediaPlayer());
    const char* text = nullptr;
    // An ASSERT, because the text pointer stays null unless the lookup fills it.
    ASSERT_TRUE(s->GetStringTable().Get(3, text));
    EXPECT_STREQ(text, "Piano bank");
    EXPECT_TRUE(s->GetBags().Find("WindowInstanceData"));
    EXPECT_TRUE(s->GetBags().Find("FADERS"));
    EXPECT_EQ(s->GetTempoMap()->GetSmpteFormat(), smpte25);
    EXPECT_EQ(s->GetTempoMap()->GetSmpteOffset(), 90000);

    CTrack* piano = s->GetTrack(1);
    ASSERT_TRUE(piano);
    EXPECT_EQ(piano->GetBankMethod(), 2);
    EXPECT_EQ(piano->GetMidiInputChannels(), 0x5u);
    EXPECT_TRUE(piano->GetMixAutomationFlag());
    // Both start at 0, which is neither expected value, so outputs left unwritten fail the checks.
    int first = 0, second = 0;
    piano->GetStoredPair(&first, &second);
    EXPECT_EQ(first, -127);
    EXPECT_EQ(second, 9);
    // The coloured clip and its linked copy share one storage again.
    ASSERT_EQ(piano->GetStreams().GetCount(), 3);
    EXPECT_EQ(piano->GetStreams().GetAt(1)->GetImp(), piano->GetStreams().GetAt(2)->GetImp());
    EXPECT_EQ(piano->GetStreams().GetAt(1)->GetColor(), 0x336699);
    EXPECT_EQ(s->GetTrack(12)->GetAudioInput(), 3);
    EXPECT_TRUE(s->GetTrack(10)->GetPercussionBindings()->IsBound(38));
    CSysxBank* bank = nullptr;
    ASSERT_TRUE(s->GetSysxBanks().Lookup(3, bank));
    EXPECT_EQ(bank->GetName(), "GM on");
    EXPECT_EQ(bank->GetPort(), 1);
    EXPECT_EQ(bank->GetLength(), 6);
}

// Pins the exact bytes of a plain clip, reads them back, then shows that one property is enough to
// switch the clip to the other chunk.
TEST(NativeSave, ClipAndEventForms)
{
    SongPtr song = NewSong();
    CTrack* track = CTrack::Create(song.get(), 1);
    CStream* clip = CStream::Create(track, 4, true);
    CEvent rpn = Ev(CEvent::Rpn, 0, 1);
    // 256 is 2 * 128 + 0, which gives the value 2 for controller 6 and 0 for controller 38 in the
    // expected records.
    rpn.SetParamValue(256, 0);
    Add(clip, rpn);
    CEvent note = Ev(CEvent::Note, 10, 0);
    note.SetKey(60);
    note.SetVelocity(100);
    note.SetSpelling(3);
    Add(clip, note);

    // A plain clip is a chunk 45: track, name, count (the RPN expands to four records), records.
    std::vector<uint8_t> file = Save(song.get(), CSeq::ProjectFile);
    EXPECT_TRUE(ChunkBody(file, 49).empty());
    Bytes want;
    // Five records for two events: four for the RPN and one for the note.
    want.u16(1).str("").u32(5);
    for (auto [num, val] : {std::pair{101, 0}, {100, 0}, {6, 2}, {38, 0}})
        want.u8(0).u8(0).u8(0).u8(0xB1).u8(num).u8(val);
    // Key and velocity need seven bits each, so their top bits are free to carry the spelling: 3
    // sets both, making 60 into 188 and 100 into 228. The closing 120 is the duration of a note
    // that never had one set.
    want.u8(10).u8(0).u8(0).u8(0x90).u8(60 | 0x80).u8(100 | 0x80).u16(120);
    EXPECT_EQ(ChunkBody(file, 45), want.v());

    SongPtr loaded = NewSong();
    ASSERT_EQ(LoadBytes(loaded.get(), file), sfsSuccess);
    CStream* back = loaded->GetTrack(1)->GetStreams().GetAt(0);
    // The reader must fold the four controller records back into one RPN; otherwise the count
    // would be 5.
    ASSERT_EQ(back->GetEventCount(), 2);
    CEvent e;
    back->GetEvent(e, 0);
    EXPECT_EQ(e.GetType(), CEvent::Rpn);
    // Starts at -1 so that the 0 expected below proves the call wrote it.
    int coarse = -1;
    EXPECT_EQ(e.GetParamValue(&coarse), 256);
    EXPECT_EQ(coarse, 0);
    back->GetEvent(e, 1);
    EXPECT_EQ(e.GetSpelling(), 3);

    // A colour makes it the full form.
    clip->SetColor(5);
    file = Save(song.get(), CSeq::ProjectFile);
    EXPECT_TRUE(ChunkBody(file, 45).empty());
    EXPECT_FALSE(ChunkBody(file, 49).empty());
}

TEST(NativeSave, LinkedClipsWriteTheirEventsOnce)
{
    SongPtr song = NewSong();
    CTrack* track = CTrack::Create(song.get(), 2);
    CStream* clip = CStream::Create(track, 1, true);
    Add(clip, Ev(CEvent::Note, 0, 0));
    // The link alone is enough to bring in the full form: neither clip has a colour, yet both are
    // looked up as chunk 49.
    CStream::Clone(clip, track, CStream::CloneLinked)->SetStartTime(960);
    std::vector<uint8_t> file = Save(song.get(), CSeq::ProjectFile);
    std::vector<uint8_t> firstBody = ChunkBody(file, 49, 0), secondBody = ChunkBody(file, 49, 1);
    ASSERT_FALSE(secondBody.empty());
    // Offset 10 follows a two-byte track number and two four-byte fields (2 + 4 + 4). It is the
    // low byte of the flag.
    EXPECT_EQ(firstBody[10], 1);  // events follow
    // The whole body is 14 bytes and ends with the flag at 0, so the copy carries its own start
    // time, 960, but no events.
    EXPECT_EQ(secondBody, (Bytes{}.u16(2).u32(960).u32(1).u32(0).v()));
}

// Without the engine no effect can be made: a MIDI track's effects go back into the file as they
// were read, and an audio track has none.
TEST(NativeSave, MidiEffectsWithoutTheEngineAreWrittenBackAsRead)
{
    AudioOutputs outputs(1);
    // Track 1 with two effects, each a 152-byte block followed by a data length and the data. One
    // has three bytes and the other none, and the differing first bytes, 0x42 and 0x43, would
    // expose a swap.
    Bytes effects = Bytes{}.u32(1).u32(2).u8(0x42).zeros(151).u32(3).raw("abc").u8(0x43).zeros(151).u32(0);
    Bytes audioTrack;
    audioTrack.u16(2).str("").u16(-1).u16(-1).u16(-1).u16(-1).u8(0).u8(0).u32(0).u8(0).u8(0).str("");
    audioTrack.u8(-1).u8(-1).u8(0).u8(0);
    Bytes audioEffects = Bytes{}.u32(2).u32(1).zeros(152).u32(0);
    SongPtr song = NewSong();
    // Chunk 36 stands before the second chunk 63, so track 2 is already known as an audio track
    // when its effects are reached. Track 1 has no track chunk of its own here.
    ASSERT_EQ(LoadBytes(song.get(), NativeFile(0x0300, {{63, effects}, {36, audioTrack}, {63, audioEffects}})),
              sfsSuccess);
    std::vector<uint8_t> file = Save(song.get(), CSeq::ProjectFile);
    EXPECT_EQ(ChunkBody(file, 63), effects.v());
    // Index 1 asks for a second effects chunk, which would be the one for the audio track.
    EXPECT_TRUE(ChunkBody(file, 63, 1).empty());
}

TEST(NativeSave, OlderVersionSplitsLongTrackNames)
{
    SongPtr song = NewSong();
    CTrack* track = CTrack::Create(song.get(), 4);
    track->SetName("ABCDEFGHIJKLMNOPQRST");
    std::vector<uint8_t> file = Save(song.get(), CSeq::OldProjectFile);
    std::vector<uint8_t> props = ChunkBody(file, 1);
    // Skips the two bytes before the names. The 20 letters split as 15 + 5, and each string takes
    // one byte more than its letters, so the range is 16 + 6 = 22 bytes.
    EXPECT_EQ(std::vector<uint8_t>(props.begin() + 2, props.begin() + 24),
              (Bytes{}.str("ABCDEFGHIJKLMNO").str("PQRST").v()));
    // The unsplit name is saved as well, and the load below gets it back without the separator.
    EXPECT_EQ(ChunkBody(file, 24), (Bytes{}.u16(4).str("ABCDEFGHIJKLMNOPQRST").v()));

    SongPtr loaded = NewSong();
    ASSERT_EQ(LoadBytes(loaded.get(), file), sfsSuccess);
    EXPECT_STREQ(loaded->GetTrack(4)->GetName(), "ABCDEFGHIJKLMNOPQRST");

    // Without the full name the two parts are joined.
    std::vector<uint8_t> withoutName = NativeFile(0x0200, {{1, Bytes{}.raw(props)}});
    SongPtr joined = NewSong();
    ASSERT_EQ(LoadBytes(joined.get(), withoutName), sfsSuccess);
    EXPECT_STREQ(joined->GetTrack(4)->GetName(), "ABCDEFGHIJKLMNO | PQRST");
}

TEST(NativeSave, InformationTextLayout)
{
    SongPtr song = NewSong();
    song->SetText(CSeq::Information, "abcde\r\nfghij");
    song->SetShowInfo(true);
    std::vector<uint8_t> file = Save(song.get(), CSeq::ProjectFile);
    // The stored text is 12 bytes: the @ sign and 11 characters, as the CR is dropped. Two zeros
    // bring it to the 14 given in front, which equals the 12 original characters plus the @ and
    // one terminator.
    EXPECT_EQ(ChunkBody(file, 8), (Bytes{}.u16(14).raw("@abcde\nfghij").zeros(2).v()));
}

TEST(NativeSave, FailedSaveLeavesTheOldFile)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/hd-sqp-XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    std::string path = (dir / "song.sqp").string();
    {
        // The temporary stream is destroyed at the end of the statement, so the text is flushed
        // and the file closed before the save begins.
        std::ofstream(path) << "old contents";
    }
    SongPtr song = NewSong();
    // No writer exists for this kind, so the save has to fail while a file already stands at the
    // path.
    song->SetFileKind(99);
    EXPECT_EQ(SaveSongToPath(song.get(), path), sfsBadFormat);
    std::ifstream in(path);
    std::string contents((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(contents, "old contents");
    // Exactly one entry: the failed save must not leave a temporary file beside the old one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);

    // The same song and path now succeed, showing that the earlier failure came from the kind
    // alone.
    song->SetFileKind(CSeq::ProjectFile);
    EXPECT_EQ(SaveSongToPath(song.get(), path), sfsSuccess);
    SongPtr loaded = NewSong();
    EXPECT_EQ(LoadSongFromPath(loaded.get(), path), sfsSuccess);
    // The parent directory does not exist, so this save fails on writing and not on format, and
    // the load below fails on opening. Each cause has its own status.
    EXPECT_EQ(SaveSongToPath(song.get(), (dir / "missing" / "x.sqp").string()), sfsWriteError);
    EXPECT_EQ(LoadSongFromPath(loaded.get(), (dir / "missing.sqp").string()), sfsCannotOpen);
    // Reached even when a check has failed, because this test uses EXPECT throughout and never
    // returns early.
    std::filesystem::remove_all(dir);
}

// The files under tests/data/sqp fix the format: the writers must keep producing them byte for
// byte, and each must load and save back to itself. HD_WRITE_GOLDEN=1 rewrites them.
TEST(NativeSave, GoldenFiles)
{
    AudioOutputs outputs(1);  // the full song's voice track plays on the first one
    struct Golden {
        const char* name;
        // A function and not a finished song, so each entry builds a new one inside the loop.
        SongPtr (*make)();
        int kind;
    };
    const Golden goldens[] = {
        {"empty.sqp", NewSong, CSeq::ProjectFile},
        {"empty-old.sqp", NewSong, CSeq::OldProjectFile},
        {"full.sqp", FullSong, CSeq::ProjectFile},
        {"full-old.sqp", FullSong, CSeq::OldProjectFile},
    };
    for (const Golden& g : goldens) {
        SCOPED_TRACE(g.name);
        std::string path = hd::test::DataPath() + "/sqp/" + g.name;
        SongPtr song = g.make();
        std::vector<uint8_t> bytes = Save(song.get(), g.kind);
        // Being set is what counts: any value, even 0, rewrites the files. The checks below still
        // run afterwards, reading the new file back from disk.
        if (std::getenv("HD_WRITE_GOLDEN")) {
            ASSERT_TRUE(WriteWholeFileSafely(path, bytes.data(), bytes.size()));
        }
        std::vector<uint8_t> golden;
        ASSERT_TRUE(ReadWholeFile(path, golden));
        // Tests the writer against the stored file; the load and second save below test the reader
        // against the same bytes.
        EXPECT_EQ(bytes, golden);
        SongPtr loaded = NewSong();
        ASSERT_EQ(LoadSongFromPath(loaded.get(), path), sfsSuccess);
        EXPECT_EQ(loaded->GetFileKind(), g.kind);
        // The older version drops what it has no room for, so only the current one is its own
        // image after a load.
        if (g.kind == CSeq::ProjectFile) {
            EXPECT_EQ(Save(loaded.get(), g.kind), golden);
        }
    }
}
