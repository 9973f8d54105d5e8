// Song-wide chunks of the native project file: settings, timebase, maps, markers, texts, named
// items, metronome, echo and the MIDI-out settings.
#include "song/SeqFileChunks.h"

#include "song/ChunkScope.h"
#include "song/CountedString.h"
#include "song/FileText.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqBag.h"
#include "song/SeqFileIo.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <algorithm>
#include <cstring>

namespace {

// The two tables run in parallel: the name at an index belongs to the text at the same index.
// ReadNamedItem and WriteNamedItems both walk them with a fixed count of 6, so a new entry needs
// both tables and both loops changed.
const char* const kInfoNames[] = {"Title", "Subtitle", "Instructions", "Author", "Copyright", "Keywords"};
const CSeq::EText kInfoTexts[] = {CSeq::Title, CSeq::Subtitle, CSeq::Instructions,
                                  CSeq::Author, CSeq::Copyright, CSeq::Keywords};
// The fader data has a chunk of its own in the file but lives in the song as a named item under
// this name. ReadFaders and WriteNamedItems must agree on it.
const char* const kFaders = "FADERS";

// Sharps (positive) or flats (negative) of the key whose tonic is the pitch class.
const int kKeyOfPitchClass[12] = {0, -5, 2, -3, 4, -1, -6, 1, -4, 3, -2, 5};

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p)
{
    // Only the top byte needs the cast: the bytes are promoted to signed int, and a value of 128
    // or more shifted left by 24 would not fit there. The bytes 10 27 00 00 (hex) give 0x2710,
    // which is 10000.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

// Older files address at most 16 ports; a negative port is stored as "none".
int OldPort(int port, int none) { return port < 0 ? none : port % 16; }

// The count-in as whole measures, for readers that find no exact count-in chunk.
int CountInMeasures(const CSeq& song)
{
    const CMetronome& m = song.GetMetronome();
    // A count-in already in measures, or one of zero length, goes out as it stands; only a
    // positive number of beats needs converting.
    if (m.countInUnit != CMetronome::Beats || m.countInLength <= 0)
        return m.countInLength;
    const CMeterKeyMap* map = song.GetMeterKeyMap();
    // The beats are turned into ticks from the start of the song and back into a measure, so the
    // song's own meter decides how many measures they fill. A count too short to reach measure 1
    // is stored as 1, so that a count-in in beats does not vanish.
    int measure = map ? map->TicksToMBT(map->MBTToTicks(0, m.countInLength, 0)).measure : 1;
    return measure > 0 ? measure : 1;
}

// ---- readers ----

void ReadSettings(NativeReader& r, CChunkScope& scope)
{
    // The block has a fixed size and fixed offsets that must match WriteSettings. It is read whole
    // before anything is applied, so a chunk that is too short changes nothing in the song.
    uint8_t b[89];
    if (!scope.Read(b, sizeof b))
        return;
    CSeq& song = r.song;
    song.SetNow(static_cast<int32_t>(Le32(b + 0)));
    // The old meter records carry no key, so the one key given here is kept in the load state for
    // ReadMeterOld, which puts it on every entry it adds. It must therefore be read before that
    // chunk. Pitch class 3 gives -3, three flats; a value above 11 gives 0.
    r.state.oldMeterKey = b[12] < 12 ? kKeyOfPitchClass[b[12]] : 0;
    // The reverse of kClockCode in WriteSettings. Any code other than 1, 3 or 4 falls back to the
    // internal clock.
    int clock = b[13] == 1 ? CSeq::MidiClock : b[13] == 3 ? CSeq::Smpte : b[13] == 4 ? CSeq::AudioClock
                                                                                    : CSeq::Internal;
    song.SetClock(clock);

    // The settings are fetched, changed and set as a whole, so that members this chunk does not
    // carry, such as the sync port and the MMC unit, keep their values.
    CSeq::MidiOutSettings out = song.GetMidiOutSettings();
    out.locateDelay = Le16(b + 15);
    out.zeroControllers = b[17];
    out.sendSongPosition = b[18];
    // The file holds this flag the other way round: 0 there means that start is always sent in
    // place of continue. WriteSettings inverts it again.
    out.startNeverContinue = b[19] == 0 ? 1 : 0;
    out.searchback = b[20];
    song.SetMidiOutSettings(out);

    CSeq::Loop loop = song.GetLoop();
    loop.stopAtEnd = b[21];
    loop.end = static_cast<int32_t>(Le32(b + 22));
    loop.rewindOnStop = b[26];
    loop.start = static_cast<int32_t>(Le32(b + 27));
    loop.loopContinuously = b[57];
    song.SetLoop(loop);

    CMetronome& metronome = song.GetMetronome();
    metronome.soundDuringPlayback = b[31];
    metronome.soundDuringRecording = b[32];
    metronome.accentFirstBeat = b[33];
    metronome.countInLength = b[34];
    // This chunk can only express measures. A count-in in beats comes back through ReadCountIn,
    // whose chunk has to be read after this one and after the full metronome chunks, since each of
    // them sets the unit to measures.
    metronome.countInUnit = CMetronome::Measures;

    CSeq::RecordFilter filter = song.GetRecordFilter();
    filter.channelMask = Le16(b + 35);
    // The file keeps the mask's low byte only; a high byte would not survive the next save.
    if (const uint32_t kinds = Le16(b + 38) & 0xFF)
        filter.kindMask = kinds;
    song.SetRecordFilter(filter);

    if (CTempoMap* tempo = song.GetTempoMap()) {
        // The selection is an index into the three ratios just set, so a larger value from the
        // file is cut to 2.
        tempo->SetTempoRatio(0, b[59]);
        tempo->SetTempoRatio(1, b[60]);
        tempo->SetTempoRatio(2, b[61]);
        tempo->SelectTempoRatio(std::min<int>(b[58], 2));
    }

    CSeq::ChannelMap& map = song.GetChannelMap();
    map.flag = b[40];
    std::memcpy(map.tracks, b + 41, 16);

    // The upper seven bits act as a mark that the clock flag is present at all. 0xFF switches
    // sending the clock on, 0xFE switches it off, and any other pattern, such as 0, leaves the
    // song's setting alone.
    if ((b[77] & 0xFE) == 0xFE) {
        out = song.GetMidiOutSettings();
        out.sendClock = b[77] & 1;
        song.SetMidiOutSettings(out);
    }
}

void ReadTimebase(NativeReader& r, CChunkScope& scope)
{
    int value = scope.ReadWord();
    if (!scope.Ok())
        return;
    int valid = ValidTimebase(value);
    // A timebase this program does not keep would misplace every event: take the nearest and
    // report the file as damaged.
    if (valid != value)
        r.status = sfsReadError;
    r.song.SetTimebase(valid);
}

void ReadSmpte(NativeReader& r, CChunkScope& scope)
{
    int rate = scope.ReadWord();
    int32_t offset = scope.ReadSDword();
    if (!scope.Ok())
        return;
    // Rate 29 stands for the 30 drop format. Any rate other than 24, 25 and 29 is taken as plain
    // 30, which is also what WriteSmpte falls back to.
    int format = rate == 24 ? smpte24 : rate == 25 ? smpte25 : rate == 29 ? smpte30Drop : smpte30;
    if (CTempoMap* map = r.song.GetTempoMap()) {
        map->SetSmpteFormat(format);
        map->SetSmpteOffset(offset);
    }
}

// Serves both tempo chunks, whose records have the same 18 bytes and differ only in the unit of
// the tempo: hundredths of a beat per minute, or whole beats when wholeBeats is set.
void ReadTempoMap(NativeReader& r, CChunkScope& scope, bool wholeBeats)
{
    CTempoMap* map = r.song.GetTempoMap();
    int count = scope.ReadWord();
    if (!scope.Ok() || !map)
        return;
    // The old map is replaced by a single entry of 100 beats per minute at tick 0, so the song has
    // a tempo from its start even when the chunk lists none or its first entry lies later.
    TempoEntry first;
    first.tick = 0;
    first.tempo = 10000;
    map->ResetTo(first);
    for (int i = 0; i < count; ++i) {
        uint8_t rec[18];
        if (!scope.Read(rec, sizeof rec))
            return;
        TempoEntry e;
        // The tick is taken as unsigned in 64 bits and then limited, so a value from 0x80000000 up
        // becomes the largest int and not a negative position.
        int64_t tick = Le32(rec);
        e.tick = static_cast<int>(std::min<int64_t>(tick, 0x7FFFFFFF));
        // Whole beats per minute can name more than the word that saves the tempo holds.
        e.tempo = std::min(Le16(rec + 8) * (wholeBeats ? 100 : 1), 0xFFFF);
        if (!map->InsertEntry(e)) {
            r.status = sfsOutOfMemory;
            return;
        }
    }
    // The entries are inserted first and the map is recalculated once, from its first entry on.
    map->Recalc(0);
    r.song.SetLoop(r.song.GetLoop());
}

void ReadTempo(NativeReader& r, CChunkScope& scope) { ReadTempoMap(r, scope, false); }
void ReadTempoWhole(NativeReader& r, CChunkScope& scope) { ReadTempoMap(r, scope, true); }

// Reads either record layout: 5 bytes with a key, or 12 bytes without one, where the measure
// follows four unread bytes. Unlike the tempo map, the meter map is not reset first, so the
// entries join what it already holds.
void ReadMeterMap(NativeReader& r, CChunkScope& scope, bool withKeys)
{
    CMeterKeyMap* map = r.song.GetMeterKeyMap();
    int count = scope.ReadWord();
    if (!scope.Ok() || !map)
        return;
    for (int i = 0; i < count; ++i) {
        MeterKeyEntry e;
        if (withKeys) {
            uint8_t rec[5];
            if (!scope.Read(rec, sizeof rec))
                return;
            e.measure = Le16(rec);
            e.beats = rec[2];
            e.beatValue = rec[3];
            // The key is a signed count of sharps or flats, so the byte 0xFD has to become -3 and
            // not 253.
            e.key = static_cast<int8_t>(rec[4]);
        } else {
            uint8_t rec[12];
            if (!scope.Read(rec, sizeof rec))
                return;
            e.measure = Le16(rec + 4);
            e.beats = rec[6];
            e.beatValue = rec[7];
            // Set by ReadSettings from the settings chunk; the same key goes to every entry of the
            // old layout.
            e.key = r.state.oldMeterKey;
        }
        if (!map->InsertEntry(e)) {
            r.status = sfsOutOfMemory;
            return;
        }
    }
    map->Recalc(0);
}

void ReadMeterKey(NativeReader& r, CChunkScope& scope) { ReadMeterMap(r, scope, true); }
void ReadMeterOld(NativeReader& r, CChunkScope& scope) { ReadMeterMap(r, scope, false); }

void ReadMarkers(NativeReader& r, CChunkScope& scope)
{
    CMarkerList* markers = r.song.GetMarkers();
    uint32_t count = scope.ReadDword();
    if (!scope.Ok() || !markers)
        return;
    for (uint32_t i = 0; i < count && scope.Ok(); ++i) {
        int locked = scope.ReadWord();
        int32_t time = scope.ReadSDword();
        // A field the song has no use for. It must still be consumed, as the name follows it;
        // WriteMarkers puts 0 there.
        scope.ReadDword();
        CCountedString name;
        if (!name.Read(scope))
            return;
        CMarker marker;
        // The lock is set before the time, so that SetTime already knows which kind of marker it
        // is placing.
        marker.SetLocked(locked != 0);
        // Nothing lies before the song's start; a locked marker there would also drift, since
        // frames and ticks do not convert back exactly below zero.
        markers->SetTime(marker, std::max(time, 0));
        if (!marker.SetName(name.Get().c_str()) || !markers->Insert(marker)) {
            r.status = sfsOutOfMemory;
            return;
        }
    }
}

// All fields are read before the single check, so a chunk that ends early leaves the echo
// unchanged. What WriteEcho puts after the velocity is not read.
void ReadEcho(NativeReader& r, CChunkScope& scope)
{
    int mode = scope.ReadWord();
    // Read with its sign, so the 255 that an older file stores for "no port" arrives as -1.
    int port = scope.ReadSByte();
    int channel = scope.ReadSByte();
    int key = scope.ReadSByte();
    int velocity = scope.ReadSByte();
    if (!scope.Ok())
        return;
    CMidiEcho& echo = r.song.GetMidiEcho();
    // The mode is compared with the known ones because the file may hold any word; an unknown one
    // switches the echo off.
    echo.SetMode(mode == CMidiEcho::Manual || mode == CMidiEcho::Auto ? mode : CMidiEcho::None);
    echo.SetPort(port);
    echo.SetChannel(channel);
    echo.SetKeyOffset(key);
    echo.SetVelocityOffset(velocity);
}

void ReadMmc(NativeReader& r, CChunkScope& scope)
{
    int send = scope.ReadWord();
    int unit = scope.ReadWord();
    if (!scope.Ok())
        return;
    CSeq::MidiOutSettings out = r.song.GetMidiOutSettings();
    out.sendMmc = send;
    out.mmcUnitId = unit;
    r.song.SetMidiOutSettings(out);
}

void ReadSyncPort(NativeReader& r, CChunkScope& scope)
{
    // Signed, so that a negative port, saved as a word such as 0xFFFF, comes back as -1.
    int port = scope.ReadSWord();
    if (!scope.Ok())
        return;
    CSeq::MidiOutSettings out = r.song.GetMidiOutSettings();
    out.syncPort = port;
    r.song.SetMidiOutSettings(out);
}

void ReadMetronome(NativeReader& r, CChunkScope& scope)
{
    // Thirteen signed words in the order of the array in WriteMetronome; the two must change
    // together. Nothing is applied unless all of them could be read.
    int v[13];
    for (int& x : v)
        x = scope.ReadSWord();
    if (!scope.Ok())
        return;
    CMetronome& m = r.song.GetMetronome();
    m.soundDuringPlayback = v[0];
    m.soundDuringRecording = v[1];
    m.countInLength = v[2];
    m.accentFirstBeat = v[3];
    m.usePcSpeaker = v[4];
    m.useMidiNote = v[5];
    m.firstBeatKey = v[6];
    m.firstBeatVelocity = v[7];
    m.otherBeatsKey = v[8];
    m.otherBeatsVelocity = v[9];
    m.noteDuration = v[10];
    m.port = v[11];
    m.channel = v[12];
    m.countInUnit = CMetronome::Measures;
}

// A longer layout of the metronome settings. Words 4 and 5 are passed over, which moves the
// following members up by two places, and there is no note duration, so the metronome keeps the
// one it has.
void ReadMetronome14(NativeReader& r, CChunkScope& scope)
{
    int v[14];
    for (int& x : v)
        x = scope.ReadSWord();
    if (!scope.Ok())
        return;
    CMetronome& m = r.song.GetMetronome();
    m.soundDuringPlayback = v[0];
    m.soundDuringRecording = v[1];
    m.countInLength = v[2];
    m.accentFirstBeat = v[3];
    m.usePcSpeaker = v[6];
    m.useMidiNote = v[7];
    m.firstBeatKey = v[8];
    m.firstBeatVelocity = v[9];
    m.otherBeatsKey = v[10];
    m.otherBeatsVelocity = v[11];
    m.port = v[12];
    m.channel = v[13];
    m.countInUnit = CMetronome::Measures;
}

// This form holds a single note, so the first beat and the other beats get the same key and
// velocity. The switches and the count-in are not part of it and stay as they are.
void ReadMetronomeNote(NativeReader& r, CChunkScope& scope)
{
    int port = scope.ReadSWord();
    int channel = scope.ReadSWord();
    int key = scope.ReadSWord();
    int velocity = scope.ReadSWord();
    int duration = scope.ReadSWord();
    if (!scope.Ok())
        return;
    CMetronome& m = r.song.GetMetronome();
    m.port = port;
    m.channel = channel;
    m.firstBeatKey = m.otherBeatsKey = key;
    m.firstBeatVelocity = m.otherBeatsVelocity = velocity;
    m.noteDuration = duration;
}

// Restores the exact count-in that the other chunks can give only in measures. An unknown unit is
// taken as measures.
void ReadCountIn(NativeReader& r, CChunkScope& scope)
{
    int count = scope.ReadWord();
    int unit = scope.ReadWord();
    if (!scope.Ok())
        return;
    CMetronome& m = r.song.GetMetronome();
    m.countInLength = count;
    m.countInUnit = unit == CMetronome::Beats ? CMetronome::Beats : CMetronome::Measures;
}

void ReadMidiFileOption(NativeReader& r, CChunkScope& scope)
{
    int first = scope.ReadWord();
    scope.ReadWord();
    int value = scope.ReadWord();
    if (!scope.Ok())
        return;
    // The first word must be the 6 that WriteMidiFileOption puts there; with anything else the
    // option is not applied and the load reports a read error.
    if (first != 6) {
        r.status = sfsReadError;
        return;
    }
    r.song.SetMarkForMediaPlayer(value != 0);
}

void ReadInfo(NativeReader& r, CChunkScope& scope)
{
    // The length counts the text, an optional leading "@" and a terminator.
    uint32_t n = scope.ReadWord();
    std::string bytes(n, '\0');
    if (!scope.Read(bytes.data(), n))
        return;
    // Cuts at the first zero byte, which removes the terminator and any padding after it.
    // WriteInfo relies on this when it drops carriage returns.
    bytes.resize(std::strlen(bytes.c_str()));
    // A leading "@" is not part of the text: it says that the info is to be shown, and is removed
    // before the conversion.
    bool show = !bytes.empty() && bytes[0] == '@';
    if (show)
        bytes.erase(0, 1);
    std::string text;
    text.reserve(bytes.size() + 16);
    for (char c : bytes) {
        // The file ends its lines with a line feed alone, the song with CR LF. WriteInfo takes the
        // CR out again.
        if (c == '\n')
            text += '\r';
        text += c;
    }
    if (!r.song.SetText(CSeq::Information, OemToUtf8(text).c_str())) {
        r.status = sfsOutOfMemory;
        return;
    }
    r.song.SetShowInfo(show);
}

// Adds a named data item; the name is the file's 32-byte field.
void AddBag(NativeReader& r, const char* name, const std::vector<uint8_t>& data)
{
    CSeqBag* bag = CSeqBag::Create();
    if (!bag) {
        r.status = sfsOutOfMemory;
        return;
    }
    bag->SetName(name);
    // The bag belongs to the song's list only once Add has succeeded. If either step fails, it is
    // still owned here and must be destroyed.
    if (!bag->SetData(data.data(), static_cast<int>(data.size())) || !r.song.GetBags().Add(bag)) {
        CSeqBag::Destroy(bag);
        r.status = sfsOutOfMemory;
    }
}

void ReadNamedItem(NativeReader& r, CChunkScope& scope)
{
    char field[CSeqBag::NameField] = {};
    scope.Read(field, sizeof field);
    // A field without a terminator holds a 32-character name; names keep at most 31.
    std::string name(field, strnlen(field, sizeof field));
    // The data has no length of its own: whatever follows the name field up to the end of the
    // chunk belongs to it.
    std::vector<uint8_t> data(scope.Remaining());
    if (!scope.Read(data.data(), data.size()))
        return;
    // Six names are reserved for the song's own texts. Such an item sets its text and never
    // becomes a bag, just as WriteNamedItems writes these texts from the song and not from the
    // list.
    for (int i = 0; i < 6; ++i) {
        if (name == kInfoNames[i]) {
            std::string text = FileTextToUtf8(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
            // The data may or may not end in a zero byte; the text is cut at the first one.
            text.resize(std::strlen(text.c_str()));
            if (!r.song.SetText(kInfoTexts[i], text.c_str()))
                r.status = sfsOutOfMemory;
            return;
        }
    }
    // Reserved names belong to the kept chunk bytes, never to a file's named items.
    if (data.empty() || name.empty() || IsKeptName(name.c_str()))
        return;
    if (name.size() >= CSeqBag::NameField)
        name.resize(CSeqBag::NameField - 1);
    AddBag(r, name.c_str(), data);
}

void ReadFaders(NativeReader& r, CChunkScope& scope)
{
    std::vector<uint8_t> data(scope.Remaining());
    // An empty chunk adds no item, which matches the writer, where a fader item without data is
    // left out.
    if (!scope.Read(data.data(), data.size()) || data.empty())
        return;
    AddBag(r, kFaders, data);
}

void ReadStringTableEntry(NativeReader& r, CChunkScope& scope)
{
    int32_t number = scope.ReadSDword();
    CCountedString text;
    // A number outside 0 to 127 is skipped without an error, so one odd entry does not fail the
    // load. The writer keeps to the same range.
    if (!text.Read(scope) || number < 0 || number > 127)
        return;
    if (!r.song.GetStringTable().Set(number, text.Get().c_str()))
        r.status = sfsOutOfMemory;
}

void ReadKindNames(NativeReader& r, CChunkScope& scope)
{
    SeqLoadState& s = r.state;
    // All four are reset first, so a kind that this chunk does not name is left at 255 and not at
    // a code from earlier.
    s.kindText = s.kindLyric = s.kindMci = s.kindWave = 255;
    int count = scope.ReadWord();
    for (int i = 0; i < count && scope.Ok(); ++i) {
        CCountedString name;
        if (!name.Read(scope))
            return;
        // Each name is followed by the code the file uses for that kind. The byte is read even for
        // an unknown name, or the next name would start in the wrong place.
        int code = scope.ReadByte();
        if (!scope.Ok())
            return;
        const std::string& n = name.GetBytes();
        if (n == "Text")
            s.kindText = code;
        else if (n == "Lyric")
            s.kindLyric = code;
        else if (n == "MCICmd")
            s.kindMci = code;
        else if (n == "Wave")
            s.kindWave = code;
    }
}

// Ties each chunk id to its reader. Several ids fill the same part of the song, such as two tempo
// and three metronome layouts, so the one read later overwrites the fields they share.
const ChunkReader kSongReaders[] = {
    {chunkSettings, ReadSettings},       {chunkTempoWhole, ReadTempoWhole},
    {chunkMeterOld, ReadMeterOld},       {chunkInfo, ReadInfo},
    {chunkTimebase, ReadTimebase},       {chunkSmpte, ReadSmpte},
    {chunkTempo, ReadTempo},             {chunkEcho, ReadEcho},
    {chunkMetronomeNote, ReadMetronomeNote}, {chunkMarkers, ReadMarkers},
    {chunkKindNames, ReadKindNames},     {chunkMeterKey, ReadMeterKey},
    {chunkFaders, ReadFaders},           {chunkNamedItem, ReadNamedItem},
    {chunkMidiFileOption, ReadMidiFileOption}, {chunkMmc, ReadMmc},
    {chunkMetronome14, ReadMetronome14}, {chunkSyncPort, ReadSyncPort},
    {chunkMetronome, ReadMetronome},     {chunkStringTable, ReadStringTableEntry},
    {chunkCountIn, ReadCountIn},
};

// ---- writers ----

// The last event time of the clips the file keeps: a clip without events is not written, so it
// must not count here either, or the next save of the reloaded song would differ.
int32_t LastKeptEventTime(CSeq& song)
{
    // Starts at 0, which is also the result for a song without any events.
    int32_t last = 0;
    const CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        const CWArray<CStream*>& clips = tracks.GetValueAt(t)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            if (clips.GetAt(c)->GetEventCount() > 0)
                last = std::max(last, clips.GetAt(c)->GetLastEventTime());
    }
    return last;
}

void WriteSettings(NativeWriter& w)
{
    CSeq& song = w.song;
    // Bytes not set below go out as 0. That includes the key at offset 12, which ReadSettings
    // takes as a key without sharps or flats.
    uint8_t b[89] = {};
    Put32(b + 0, static_cast<uint32_t>(song.GetNow()));
    // Indexed by the song's clock value. Clock 2, for example, is stored as 3, which ReadSettings
    // turns back into Smpte; a value outside the table is stored as 0, the internal clock.
    static const uint8_t kClockCode[4] = {0, 1, 3, 4};
    int clock = song.GetClock();
    b[13] = clock >= 0 && clock < 4 ? kClockCode[clock] : 0;
    const CSeq::MidiOutSettings& out = song.GetMidiOutSettings();
    Put16(b + 15, static_cast<uint32_t>(out.locateDelay));
    b[17] = static_cast<uint8_t>(out.zeroControllers);
    b[18] = static_cast<uint8_t>(out.sendSongPosition);
    b[19] = out.startNeverContinue == 0 ? 1 : 0;
    b[20] = static_cast<uint8_t>(out.searchback);
    const CSeq::Loop& loop = song.GetLoop();
    b[21] = static_cast<uint8_t>(loop.stopAtEnd);
    Put32(b + 22, static_cast<uint32_t>(loop.end));
    b[26] = static_cast<uint8_t>(loop.rewindOnStop);
    Put32(b + 27, static_cast<uint32_t>(loop.start));
    const CMetronome& m = song.GetMetronome();
    b[31] = static_cast<uint8_t>(m.soundDuringPlayback);
    b[32] = static_cast<uint8_t>(m.soundDuringRecording);
    b[33] = static_cast<uint8_t>(m.accentFirstBeat);
    // One byte for whole measures only; the exact length and unit go into the count-in chunk.
    b[34] = static_cast<uint8_t>(CountInMeasures(song));
    const CSeq::RecordFilter& filter = song.GetRecordFilter();
    Put16(b + 35, filter.channelMask & 0xFFFF);
    b[37] = song.GetMidiEcho().GetMode() != CMidiEcho::None ? 1 : 0;
    Put16(b + 38, filter.kindMask & 0xFF);
    b[57] = static_cast<uint8_t>(loop.loopContinuously);
    if (const CTempoMap* tempo = song.GetTempoMap()) {
        b[58] = static_cast<uint8_t>(tempo->GetSelectedTempoRatio());
        b[59] = static_cast<uint8_t>(tempo->GetTempoRatioAt(0));
        b[60] = static_cast<uint8_t>(tempo->GetTempoRatioAt(1));
        b[61] = static_cast<uint8_t>(tempo->GetTempoRatioAt(2));
    }
    // ReadSettings does not use this value: a loaded song has the clips themselves to ask.
    Put32(b + 73, static_cast<uint32_t>(LastKeptEventTime(song)));
    // The seven upper bits tell ReadSettings that the lowest one really carries the clock flag.
    b[77] = static_cast<uint8_t>(0xFE | (out.sendClock & 1));
    WriteFixedChunk(w, chunkSettings, std::vector<uint8_t>(b, b + sizeof b));
}

// The body is the name field of fixed width and then the bare data. No length is stored, since the
// reader takes everything up to the end of the chunk.
void WriteNamedItem(NativeWriter& w, const char* name, const uint8_t* data, size_t length)
{
    CMemFile body;
    WriteFixedName(body, name, CSeqBag::NameField);
    WriteBytes(body, data, static_cast<uint32_t>(length));
    WriteFixedChunk(w, chunkNamedItem, body.Data());
}

void WriteNamedItems(NativeWriter& w)
{
    for (int i = 0; i < 6 && w.Ok(); ++i) {
        const char* text = w.song.GetText(kInfoTexts[i]);
        // An empty text gets no item at all.
        if (text && *text)
            WriteNamedItem(w, kInfoNames[i], reinterpret_cast<const uint8_t*>(text), std::strlen(text));
    }
    // The list runs newest first and the reader adds each item at its front: written oldest
    // first, a load gives the list back in the same order.
    CSeqBagList& bags = w.song.GetBags();
    for (int i = bags.GetCount() - 1; i >= 0 && w.Ok(); --i) {
        const CSeqBag* bag = bags.GetAt(i);
        // These hold bytes kept for other chunks, such as the MIDI effects that could not be made,
        // which WriteMidiFxChunk puts back itself. ReadNamedItem would refuse them anyway.
        if (IsKeptName(bag->GetName()))
            continue;
        // The fader item goes back into its own chunk without its name, which ReadFaders supplies
        // again.
        if (std::strcmp(bag->GetName(), kFaders) == 0) {
            if (bag->GetLength() > 0)
                WriteFixedChunk(w, chunkFaders, std::vector<uint8_t>(bag->GetData(), bag->GetData() + bag->GetLength()));
        } else {
            WriteNamedItem(w, bag->GetName(), bag->GetData(), static_cast<size_t>(std::max(bag->GetLength(), 0)));
        }
    }
}

void WriteInfo(NativeWriter& w)
{
    std::string oem = Utf8ToOem(w.song.GetText(CSeq::Information));
    bool show = w.song.GetShowInfo();
    // The word length holds the text, the "@" and a terminator.
    if (oem.size() > 65533)
        oem.resize(65533);
    // Text, mark and terminator. With a 3-byte text that is to be shown, n is 5.
    size_t n = oem.size() + (show ? 1 : 0) + 1;
    // Skips the chunk only when there is neither text nor mark: an empty text that is to be shown
    // is still written, as a lone "@".
    if (n - 1 == 0)
        return;
    std::vector<uint8_t> body(2 + n, 0);
    Put16(body.data(), static_cast<uint32_t>(n));
    size_t at = 2;
    if (show)
        body[at++] = '@';
    // Dropped carriage returns leave the body shorter than the n computed above, and the zeros it
    // was filled with make up the rest. The text A CR LF B has n = 5 and goes out as A LF B 0 0,
    // which the reader cuts back to three bytes. A CR without a following LF is kept.
    for (size_t i = 0; i < oem.size(); ++i) {
        if (oem[i] == '\r' && i + 1 < oem.size() && oem[i + 1] == '\n')
            continue;
        body[at++] = static_cast<uint8_t>(oem[i]);
    }
    WriteFixedChunk(w, chunkInfo, body);
}

void WriteKindNames(NativeWriter& w)
{
    CMemFile body;
    WriteWord(body, 4);
    // The order is free, because ReadKindNames finds each kind by its name. The number of entries
    // is written separately above and must match.
    const std::pair<const char*, int> kinds[] = {{"MCICmd", 3}, {"Text", 1}, {"Lyric", 2}, {"Wave", 4}};
    for (const auto& k : kinds) {
        WriteCountedString(body, k.first);
        WriteByte(body, static_cast<uint8_t>(k.second));
    }
    WriteFixedChunk(w, chunkKindNames, body.Data());
}

void WriteMidiFileOption(NativeWriter& w)
{
    CMemFile body;
    WriteWord(body, 6);
    WriteWord(body, 1);
    WriteWord(body, w.song.GetMarkForMediaPlayer() ? 1 : 0);
    WriteFixedChunk(w, chunkMidiFileOption, body.Data());
}

void WriteTempo(NativeWriter& w)
{
    const CTempoMap* map = w.song.GetTempoMap();
    // The count is a word, so at most 65535 entries are written. The loop uses the same limited
    // count, which keeps the records in step with the number in front of them; without a map the
    // chunk holds a zero count.
    int count = map ? std::min(map->GetCount(), 0xFFFF) : 0;
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        const TempoEntry& e = map->GetEntry(i);
        WriteDword(body, static_cast<uint32_t>(e.tick));
        WriteDword(body, 0);
        // Clamped before the cast, or a tempo above 65535 would wrap round to a slow one.
        WriteWord(body, static_cast<uint16_t>(std::clamp(e.tempo, 0, 0xFFFF)));
        WriteDword(body, 0);
        WriteDword(body, 0);
    }
    WriteFixedChunk(w, chunkTempo, body.Data());
}

// Writes the two layouts that ReadMeterMap reads: 5 bytes with a key, or 12 without, where four
// zero bytes stand on either side of the measure and meter.
void WriteMeter(NativeWriter& w, bool withKeys)
{
    const CMeterKeyMap* map = w.song.GetMeterKeyMap();
    int count = map ? std::min(map->GetCount(), 0xFFFF) : 0;
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i) {
        const MeterKeyEntry& e = map->GetEntry(i);
        if (!withKeys)
            WriteDword(body, 0);
        WriteWord(body, static_cast<uint16_t>(e.measure));
        WriteByte(body, static_cast<uint8_t>(e.beats));
        WriteByte(body, static_cast<uint8_t>(e.beatValue));
        if (withKeys)
            WriteByte(body, static_cast<uint8_t>(e.key));
        else
            WriteDword(body, 0);
    }
    WriteFixedChunk(w, withKeys ? chunkMeterKey : chunkMeterOld, body.Data());
}

void WriteSmpte(NativeWriter& w)
{
    // Indexed by the SMPTE format; 29 marks the drop format, as ReadSmpte expects.
    static const uint16_t kRate[4] = {24, 25, 29, 30};
    const CTempoMap* map = w.song.GetTempoMap();
    int format = map ? map->GetSmpteFormat() : smpte30;
    CMemFile body;
    WriteWord(body, format >= 0 && format < 4 ? kRate[format] : 30);
    WriteDword(body, static_cast<uint32_t>(map ? map->GetSmpteOffset() : 0));
    WriteFixedChunk(w, chunkSmpte, body.Data());
}

void WriteMetronome(NativeWriter& w)
{
    const CMetronome& m = w.song.GetMetronome();
    // The order is that of ReadMetronome. The count-in is given in whole measures because this
    // chunk has no place for a unit.
    const int v[13] = {m.soundDuringPlayback, m.soundDuringRecording, CountInMeasures(w.song),
                       m.accentFirstBeat, m.usePcSpeaker, m.useMidiNote, m.firstBeatKey,
                       m.firstBeatVelocity, m.otherBeatsKey, m.otherBeatsVelocity, m.noteDuration,
                       m.port, m.channel};
    CMemFile body;
    for (int x : v)
        WriteWord(body, static_cast<uint16_t>(x));
    WriteFixedChunk(w, chunkMetronome, body.Data());
}

void WriteMetronomeNote(NativeWriter& w)
{
    const CMetronome& m = w.song.GetMetronome();
    CMemFile body;
    // A port from 16 up is folded, so 17 becomes 1; a negative one becomes 0xFFFF, which the
    // reader takes as -1.
    WriteWord(body, static_cast<uint16_t>(OldPort(m.port, -1)));
    WriteWord(body, static_cast<uint16_t>(m.channel));
    // There is room for one note only, and the one of the ordinary beats is chosen over the
    // accented first beat.
    WriteWord(body, static_cast<uint16_t>(m.otherBeatsKey));
    WriteWord(body, static_cast<uint16_t>(m.otherBeatsVelocity));
    WriteWord(body, static_cast<uint16_t>(m.noteDuration));
    WriteDword(body, 0);
    WriteFixedChunk(w, chunkMetronomeNote, body.Data());
}

void WriteEcho(NativeWriter& w)
{
    const CMidiEcho& echo = w.song.GetMidiEcho();
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(echo.GetMode()));
    // An older file gets a port from 0 to 15, or 255 for none: 18 is stored as 2. The current
    // version stores the port's low byte unfolded.
    WriteByte(body, static_cast<uint8_t>(w.older ? OldPort(echo.GetPort(), 255) : echo.GetPort()));
    WriteByte(body, static_cast<uint8_t>(echo.GetChannel()));
    WriteByte(body, static_cast<uint8_t>(echo.GetKeyOffset()));
    WriteByte(body, static_cast<uint8_t>(echo.GetVelocityOffset()));
    WriteWord(body, 0xFFFF);
    WriteDword(body, 0);
    WriteFixedChunk(w, chunkEcho, body.Data());
}

void WriteMarkers(NativeWriter& w)
{
    const CMarkerList* markers = w.song.GetMarkers();
    if (!markers || markers->GetCount() == 0)
        return;
    CMemFile body;
    WriteDword(body, static_cast<uint32_t>(markers->GetCount()));
    for (int i = 0; i < markers->GetCount(); ++i) {
        const CMarker& m = markers->GetEntry(i);
        WriteWord(body, m.IsLocked() ? 1 : 0);
        // The time is asked of the list, the counterpart of SetTime in ReadMarkers, and not taken
        // from the marker itself.
        WriteDword(body, static_cast<uint32_t>(markers->GetTime(m)));
        WriteDword(body, 0);
        WriteCountedString(body, m.GetName());
    }
    WriteFixedChunk(w, chunkMarkers, body.Data());
}

void WriteMmc(NativeWriter& w)
{
    const CSeq::MidiOutSettings& out = w.song.GetMidiOutSettings();
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(out.sendMmc));
    WriteWord(body, static_cast<uint16_t>(out.mmcUnitId));
    WriteFixedChunk(w, chunkMmc, body.Data());
}

void WriteSyncPort(NativeWriter& w)
{
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(w.song.GetMidiOutSettings().syncPort));
    WriteFixedChunk(w, chunkSyncPort, body.Data());
}

void WriteTimebase(NativeWriter& w)
{
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(w.song.GetTimebase()));
    WriteFixedChunk(w, chunkTimebase, body.Data());
}

} // namespace

const ChunkReader* SongChunkReaders(int& count)
{
    // The count comes from the table itself, so a new row needs no other change here. The caller
    // gets a pointer to static data and must not free it.
    count = static_cast<int>(std::size(kSongReaders));
    return kSongReaders;
}

void WriteSongChunksHead(NativeWriter& w)
{
    // The timebase comes first, so that it stands in the file ahead of every time given in ticks,
    // such as the loop and the current position in the settings.
    WriteTimebase(w);
    if (w.Ok())
        WriteSettings(w);
    if (w.Ok())
        WriteNamedItems(w);
    if (w.Ok())
        WriteInfo(w);
}

void WriteSongChunksMaps(NativeWriter& w)
{
    // The older version gets the kind names, the meter map in both layouts and the single-note
    // metronome. The current one has the full metronome and the sync port instead, and the meter
    // map only with keys.
    if (w.older) {
        void (*const steps[])(NativeWriter&) = {
            WriteKindNames, WriteMidiFileOption, WriteTempo,
            [](NativeWriter& x) { WriteMeter(x, false); }, [](NativeWriter& x) { WriteMeter(x, true); },
            WriteSmpte, WriteMetronomeNote, WriteEcho, WriteMarkers, WriteMmc};
        for (auto step : steps)
            if (w.Ok())
                step(w);
        return;
    }
    void (*const steps[])(NativeWriter&) = {
        WriteMidiFileOption, WriteTempo, [](NativeWriter& x) { WriteMeter(x, true); },
        WriteSmpte, WriteMetronome, WriteEcho, WriteMarkers, WriteMmc, WriteSyncPort};
    // Every step is tested separately, so after a failure the remaining ones are passed over and
    // the status stays as the failing step left it.
    for (auto step : steps)
        if (w.Ok())
            step(w);
}

void WriteCountInChunk(NativeWriter& w)
{
    // Length and unit are stored unconverted, unlike in the settings and metronome chunks: 6 beats
    // stay 6 beats here.
    const CMetronome& m = w.song.GetMetronome();
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(m.countInLength));
    WriteWord(body, static_cast<uint16_t>(m.countInUnit));
    WriteFixedChunk(w, chunkCountIn, body.Data());
}

// The numbered texts follow the tracks, with the other tail chunks.
void WriteStringTableChunks(NativeWriter& w)
{
    CSeqStringTable& table = w.song.GetStringTable();
    for (int i = 0; i < table.GetCount() && w.Ok(); ++i) {
        int number = table.GetNumberAt(i);
        // ReadStringTableEntry would ignore such a number, so it is not written.
        if (number < 0 || number > 127)
            continue;
        CMemFile body;
        WriteDword(body, static_cast<uint32_t>(number));
        // An entry without a text still gets its chunk, with an empty string.
        WriteCountedString(body, table.GetTextAt(i) ? table.GetTextAt(i) : "");
        WriteFixedChunk(w, chunkStringTable, body.Data());
    }
}
