// Track, clip, event and system-exclusive bank chunks of the native project file, in the current
// and the older forms.
#include "song/SeqFileChunks.h"

#include "audio/AudArchive.h"
#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "song/ChunkScope.h"
#include "song/CountedString.h"
#include "song/FileText.h"
#include "song/PatchMessages.h"
#include "song/PercussionBindings.h"
#include "song/RpnParserSet.h"
#include "song/Seq.h"
#include "song/SeqFileIo.h"
#include "song/SeqServices.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/Track.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>

#include <unistd.h>

namespace {

// The compact event chunk holds its record count in a 16-bit word, so the limit of 30000 records
// stays well inside what that word can carry. A clip that would need more goes into the extended
// form.
enum { kMaxCompactRecords = 30000, kOldNameBuffer = 128, kOldNamePart = 15 };
// Our audio event record: volume, material, duration, hot spot, anchor.
enum { kAudioRecordSize = 4 + 4 + 8 + 8 + 8 };

// A negative port becomes 255, which the signed byte read in ReadTrackOld turns back into -1.
// Other ports are folded into 0 to 15, so port 18 is written as 2.
int OldPort(int port) { return port < 0 ? 255 : port % 16; }

// The instrument on the track's port and channel decides how banks are selected.
void ApplyInstrumentBankMethod(CTrack& track)
{
    // The lookup uses the port and channel the track holds at this moment, so callers must set
    // both first. A bank method chunk read later replaces the result.
    track.SetBankMethod(CSeqServices::Instruments().GetBankSelectMethod(track.GetPort(), track.GetChannel()));
}

void ApplyStoredPair(CTrack& track, int second, int first)
{
    // Just one half of the pair survives. With second 5 and first 3 the track gets (-127, 5) and
    // the 3 is dropped; with second 0 and first 3 it gets (3, 0). Pairs of either shape come back
    // unchanged after being written and read.
    if (second != 0)
        track.SetStoredPair(-127, second);
    else
        track.SetStoredPair(first, 0);
}

// ---- track properties ----

void ReadTrack(NativeReader& r, CChunkScope& scope)
{
    // The number is checked before the lookup, because the lookup can create a track and a chunk
    // too short to name one must not add it to the song.
    int number = scope.ReadWord();
    if (!scope.Ok())
        return;
    CTrack* track = FindOrCreateTrack(r, number);
    if (!track)
        return;
    CCountedString name;
    bool nameOk = name.Read(scope);
    // From here the reads follow the byte order of WriteTrackProperties exactly. A field added,
    // dropped or resized there has to change here too, or each later value is taken from the wrong
    // place.
    int bank = scope.ReadSWord();
    int patch = scope.ReadSWord();
    int volume = scope.ReadSWord();
    int pan = scope.ReadSWord();
    int keyPlus = scope.ReadSByte();
    int velPlus = scope.ReadSByte();
    int32_t timePlus = scope.ReadSDword();
    int pairSecond = scope.ReadByte();
    int pairFirst = scope.ReadSByte();
    // WriteTrackProperties puts a single zero byte here, which reads as an empty string. Reading
    // it as a counted string keeps the port and the fields after it aligned even when a file holds
    // text in this place.
    CCountedString spare;
    spare.Read(scope);
    int port = scope.ReadSByte();
    int channel = scope.ReadSByte();
    int mute = scope.ReadByte();
    int archive = scope.ReadByte();
    // A failed name sets the status but does not stop the function, so the remaining properties
    // are still applied to the track.
    if (nameOk && !track->SetName(name.Get().c_str()))
        r.status = sfsOutOfMemory;
    track->SetBank(bank);
    track->SetPatch(patch);
    track->SetVolume(volume);
    track->SetPan(pan);
    track->SetKeyPlus(keyPlus);
    track->SetVelPlus(velPlus);
    track->SetTimePlus(timePlus);
    ApplyStoredPair(*track, pairSecond, pairFirst);
    // Kept as read, even an audio output this machine lacks (or none at all): the engine plays
    // such a track on its first output, and the next save writes the port back as it came.
    track->SetPort(port);
    track->SetChannel(channel);
    track->SetMute(mute != 0);
    track->SetArchive(archive != 0);
    // This has to follow SetPort and SetChannel, since the lookup depends on both. The current
    // form then sends the track's own method in a separate chunk, which ReadBankMethod applies
    // over this one.
    ApplyInstrumentBankMethod(*track);
}

void ReadTrackOld(NativeReader& r, CChunkScope& scope)
{
    int number = scope.ReadWord();
    if (!scope.Ok())
        return;
    CTrack* track = FindOrCreateTrack(r, number);
    if (!track)
        return;
    CCountedString part1, part2;
    // Unlike ReadTrack, a name part that cannot be read ends the function here, before any
    // property of the track is touched.
    if (!part1.Read(scope) || !part2.Read(scope))
        return;
    int channel = scope.ReadSByte();
    int keyPlus = scope.ReadSByte();
    int velPlus = scope.ReadSByte();
    int port = scope.ReadSByte();
    int flags = scope.ReadByte();
    std::string a = part1.Get(), b = part2.Get();
    // The parts "Lead" and "Gtr" give "Lead | Gtr", and a single filled part is used alone. When
    // both are empty the track keeps the name it already has.
    if (!a.empty() || !b.empty()) {
        std::string joined = a;
        if (!a.empty() && !b.empty())
            joined += " | ";
        joined += b;
        // The joined name has always lived in a buffer of 128 bytes.
        joined = std::string(CutUtf8(joined, kOldNameBuffer - 1));
        if (!track->SetName(joined.c_str()))
            r.status = sfsOutOfMemory;
    }
    track->SetChannel(channel);
    track->SetKeyPlus(keyPlus);
    track->SetVelPlus(velPlus);
    // Kept as read, as the newer track chunk keeps it.
    track->SetPort(port);
    // Bit 0x02 is mute and bit 0x10 is archive, the same two bits that WriteTrackOld sets. The
    // other bits are ignored.
    track->SetMute((flags & 0x02) != 0);
    track->SetArchive((flags & 0x10) != 0);
    ApplyInstrumentBankMethod(*track);
}

void ReadTrackName(NativeReader& r, CChunkScope& scope)
{
    // WriteTrackOld sends this chunk after the old track chunk, so the full name replaces the one
    // joined from two short parts. The name is read before the lookup, so a broken chunk creates
    // no track.
    int number = scope.ReadWord();
    CCountedString name;
    if (!scope.Ok() || !name.Read(scope))
        return;
    if (CTrack* track = FindOrCreateTrack(r, number))
        if (!track->SetName(name.Get().c_str()))
            r.status = sfsOutOfMemory;
}

// Single older-form properties: the track number, then one or two values.
template <void (*Apply)(NativeReader&, CTrack&, CChunkScope&)>
void ReadTrackValue(NativeReader& r, CChunkScope& scope)
{
    // The template parameter is the function that reads and sets the value, so each table entry
    // gets its own reader without a wrapper. The track is looked up before the value is read, so
    // each Apply function must check the scope itself before setting anything.
    int number = scope.ReadWord();
    if (!scope.Ok())
        return;
    if (CTrack* track = FindOrCreateTrack(r, number))
        Apply(r, *track, scope);
}

void ApplyBank(NativeReader&, CTrack& t, CChunkScope& s)
{
    int v = s.ReadSWord();
    if (s.Ok())
        t.SetBank(v);
}
void ApplyPatch(NativeReader&, CTrack& t, CChunkScope& s)
{
    int v = s.ReadSWord();
    if (s.Ok())
        t.SetPatch(v);
}
void ApplyTimeOffset16(NativeReader&, CTrack& t, CChunkScope& s)
{
    // WriteTrackChunksOld follows this 16-bit offset with the 32-bit one. An offset of 70000
    // arrives here as 4464, and the 32-bit chunk then puts 70000 back, so their order in the file
    // matters.
    int v = s.ReadSWord();
    if (s.Ok())
        t.SetTimePlus(v);
}
void ApplyTimeOffset32(NativeReader&, CTrack& t, CChunkScope& s)
{
    int32_t v = s.ReadSDword();
    if (s.Ok())
        t.SetTimePlus(v);
}
void ApplyVolumePan(NativeReader&, CTrack& t, CChunkScope& s)
{
    int volume = s.ReadSWord();
    int pan = s.ReadSWord();
    if (!s.Ok())
        return;
    t.SetVolume(volume);
    t.SetPan(pan);
}
void ApplyStoredPairChunk(NativeReader&, CTrack& t, CChunkScope& s)
{
    // The bytes come with second ahead of first, as in the main track chunk. The word after them
    // is read and dropped, but it must be present for the pair to be applied.
    int second = s.ReadByte();
    int first = s.ReadSByte();
    s.ReadWord();
    if (s.Ok())
        ApplyStoredPair(t, second, first);
}
void ApplyLoopCount(NativeReader& r, CTrack& t, CChunkScope& s)
{
    // The track itself is not changed. Its number and count are only noted in the load state, and
    // counts of 1 or less are left out because they ask for no repetition.
    int count = s.ReadSWord();
    if (s.Ok() && count > 1)
        r.state.loopedTracks.emplace_back(t.GetNumber(), count);
}

void ReadBankMethod(NativeReader& r, CChunkScope& scope)
{
    // The track number is 32 bits wide here, while the other track chunks use a 16-bit word. A
    // method above 3 is passed over without an error, which leaves the track with the method it
    // had.
    int32_t number = scope.ReadSDword();
    uint32_t method = scope.ReadDword();
    if (!scope.Ok() || method > 3)
        return;
    if (CTrack* track = FindOrCreateTrack(r, number))
        track->SetBankMethod(static_cast<int>(method));
}

void ReadPercussion(NativeReader& r, CChunkScope& scope)
{
    int number = scope.ReadWord();
    if (!scope.Ok())
        return;
    // Everything after the track number is the bindings image, with no length field of its own. It
    // is read completely before the track is looked up, so a failed read neither creates a track
    // nor allocates bindings.
    std::vector<uint8_t> image(scope.Remaining());
    if (!scope.Read(image.data(), image.size()))
        return;
    CTrack* track = FindOrCreateTrack(r, number);
    if (!track)
        return;
    CPercussionBindings* bindings = CPercussionBindings::Create();
    if (!bindings) {
        r.status = sfsOutOfMemory;
        return;
    }
    // Until the track receives the bindings this function owns them, so a failed load must destroy
    // them here. After SetPercussionBindings they are no longer released by this function.
    if (!bindings->Load(image.data(), image.size())) {
        CPercussionBindings::Destroy(bindings);
        r.status = sfsReadError;
        return;
    }
    track->SetPercussionBindings(bindings);
}

// ---- events ----

enum ERecordForm { formExtended, formOlderExtended, formCompact };

bool Insert(NativeReader& r, CStream& clip, const CEvent& e)
{
    // Events are appended in file order, whatever their time, and ReadRecords sorts the clip once
    // at the end. A failure sets the status, which also stops the loop there when a caller ignores
    // the result.
    if (!clip.InsertEvents(clip.GetEventCount(), e, 1)) {
        r.status = sfsOutOfMemory;
        return false;
    }
    return true;
}

std::string ReadText(CChunkScope& scope, uint32_t n)
{
    // The buffer takes its size straight from n, so callers check first that n bytes fit in the
    // chunk. An empty result can mean either a failed read or an empty text, so they also check
    // the scope afterwards.
    std::string bytes(n, '\0');
    if (!scope.Read(bytes.data(), n))
        return {};
    // The text ends at its first zero byte even when the record declares more, and only that part
    // is converted to UTF-8.
    bytes.resize(std::strlen(bytes.c_str()));
    return FileTextToUtf8(bytes);
}

bool ReadTextRecord(NativeReader& r, CChunkScope& scope, CStream& clip, int type, int time)
{
    uint32_t n = scope.ReadDword();
    if (!scope.Ok())
        return false;
    // This check comes before the allocation in ReadText. Without it a damaged length of several
    // gigabytes would be allocated before the read could fail.
    if (!scope.Fits(n)) {
        r.status = sfsReadError;
        return false;
    }
    std::string text = ReadText(scope, n);
    if (!scope.Ok())
        return false;
    CEvent e;
    e.InitText(type, text.c_str());
    e.SetTime(time);
    return Insert(r, clip, e);
}

// A system-exclusive data record too long for an event's one-byte length becomes a bank of its
// own, referred to by a bank event; with no bank number free it is refused.
bool StoreLongSysx(NativeReader& r, CStream& clip, int time, const std::vector<uint8_t>& data)
{
    // The lowest free number is taken: with banks 0, 1 and 3 in use the data goes to bank 2. The
    // search ends at 255 because a bank event stores its number in one byte.
    for (int number = 0; number < 256; ++number) {
        if (r.song.GetSysxBanks().Contains(number))
            continue;
        CSysxBank* bank = CSysxBank::Create(&r.song, number);
        if (!bank || !bank->AppendData(data.data(), static_cast<int>(data.size()))) {
            CSysxBank::Destroy(bank);
            r.status = sfsOutOfMemory;
            return false;
        }
        CEvent e;
        e.Init(CEvent::SysxBank, time);
        e.SetSysxBank(number);
        return Insert(r, clip, e);
    }
    r.status = sfsReadError;
    return false;
}

bool ReadAudioRecord(NativeReader& r, CChunkScope& scope, CStream& clip, int time)
{
    uint32_t n = scope.ReadDword();
    if (!scope.Ok())
        return false;
    // The length covers the 32 bytes of fixed fields plus the segments, so a record of 40 bytes
    // has 8 bytes of segments. Checking the minimum also keeps the subtraction below from wrapping
    // round to a huge size.
    if (n < kAudioRecordSize || !scope.Fits(n)) {
        r.status = sfsReadError;
        return false;
    }
    int volume = scope.ReadSDword();
    int material = scope.ReadSDword();
    int64_t values[3];
    for (int64_t& v : values) {
        uint32_t lo = scope.ReadDword();
        uint32_t hi = scope.ReadDword();
        // The low half comes first in the file. Joining the halves as unsigned and converting at
        // the end keeps the sign: two halves of 0xFFFFFFFF give -1.
        v = static_cast<int64_t>((static_cast<uint64_t>(hi) << 32) | lo);
    }
    std::vector<uint8_t> segments(n - kAudioRecordSize);
    if (!scope.Read(segments.data(), segments.size()))
        return false;
    CAudEvent* audio = CAudEvent::Create();
    if (!audio) {
        r.status = sfsOutOfMemory;
        return false;
    }
    // Sample positions of a file are kept to what 32 bits hold, so that the clip arithmetic on
    // them cannot overflow.
    auto limit = [](int64_t v) { return std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };
    audio->SetVolume(std::clamp(volume, 0, static_cast<int>(CAudEvent::MaxVolume)));
    audio->SetMaterialType(material);
    // A duration is also kept from being negative, while hot spot and anchor may be. A stored
    // duration of 5000000000 becomes 2147483647, and one of -10 becomes 0.
    audio->SetDuration(std::max<int64_t>(limit(values[0]), 0));
    audio->SetHotSpot(limit(values[1]));
    audio->SetAnchorPoint(limit(values[2]));
    // Without an archive chunk of ours only a part naming no store file reads (a name, silence);
    // another writer's segments are left alone.
    static const CAudArchive noFiles;
    const CAudArchive& archive = r.state.audio ? *r.state.audio : noFiles;
    if (!segments.empty() && !archive.Read(segments.data(), segments.size(), audio) && r.state.audio)
        r.status = sfsReadError;
    CEvent e;
    // The event is built and inserted even when the segments could not be read, so the audio
    // object passes to it on that path too. The error status set above then ends the clip's loop.
    e.InitAudio(audio);
    e.SetTime(time);
    return Insert(r, clip, e);
}

// A whole wave file inside an older-form record: one clip, or two for a stereo file.
bool ReadEmbeddedWave(NativeReader& r, CChunkScope& scope, CStream& clip, int time)
{
    const uint32_t n = scope.ReadDword();
    if (!scope.Ok())
        return false;
    if (!scope.Fits(n)) {
        r.status = sfsReadError;
        return false;
    }
    CFile& file = scope.GetFile();
    // The start of the wave is remembered because the import by path works on the file by name,
    // from this offset and for n bytes, rather than through the scope.
    const int64_t p = file.GetPosition();
    // Both objects stay owned here until release hands one to an event. A failed import, or a
    // second clip left without any duration, is therefore destroyed when the function returns.
    std::unique_ptr<CAudEvent, void (*)(CAudEvent*)> first(CAudEvent::Create(), CAudEvent::Destroy);
    std::unique_ptr<CAudEvent, void (*)(CAudEvent*)> second(CAudEvent::Create(), CAudEvent::Destroy);
    if (!first || !second) {
        r.status = sfsOutOfMemory;
        return false;
    }
    bool ok;
    if (!r.state.path.empty()) {
        ok = first->ImportRiffWave(r.song.GetAudDocument(), r.state.path.c_str(), second.get(), p, n);
    } else {
        // An image in memory: the wave's bytes are read out of it.
        std::vector<uint8_t> bytes(n);
        ok = scope.Read(bytes.data(), n) &&
             first->ImportRiffWave(r.song.GetAudDocument(), bytes.data(), bytes.size(), second.get());
    }
    if (!ok)
        r.status = AudGetLastError() == AUD_ERR_NO_MEMORY ? sfsOutOfMemory : sfsReadError;
    for (auto* a : {&first, &second}) {
        if (!ok || (*a)->GetDuration() <= 0)
            continue;
        CEvent e;
        e.InitAudio(a->release());
        e.SetTime(time);
        // The result can be ignored because Insert records a failure in the status, and
        // ReadRecords checks that before it reads another record.
        Insert(r, clip, e);
    }
    // The position is set explicitly to the end of the wave, whichever import ran and however much
    // it read, because the next record starts there.
    file.Seek(p + n, CFile::begin);
    // A song with audio follows the audio clock rather than its own.
    if (r.song.GetClock() == CSeq::Internal)
        r.song.SetClock(CSeq::AudioClock);
    return scope.Ok();
}

// One event record; false ends the clip.
bool ReadRecord(NativeReader& r, CChunkScope& scope, CStream& clip, CRpnParserSet& rpn, ERecordForm form)
{
    uint8_t head[4];
    if (!scope.Read(head, sizeof head))
        return false;
    // The time is 24 bits with the low byte first: 0x80, 0x07, 0x00 gives 0x780, which is 1920.
    // The fourth byte holds the kind, and for kinds from 0x90 up its low four bits are the
    // channel.
    const int time = head[0] | (head[1] << 8) | (head[2] << 16);
    const int kind = head[3];
    const int channel = kind & 0x0F;
    // The compact form has a fixed record size and no length fields, so only kinds from 0x90 to
    // 0xF0 can be read in it. Anything else means the records are out of step, and the load fails.
    if (form == formCompact && (kind < 0x90 || kind > 0xF0)) {
        r.status = sfsReadError;
        return false;
    }
    CEvent e;

    uint8_t b[4] = {};
    if (kind >= 0x90) {
        // Compact records always carry four data bytes; extended ones as many as the kind needs.
        int type = kind & 0xF0;
        // These sizes must match what WriteRecord emits for each kind, since such records carry no
        // length. A controller takes 4 + 2 = 6 bytes in the extended forms and 8 in the compact
        // one, where the two extra bytes are read and not used.
        int need = form == formCompact || type == 0x90 ? 4 : type == 0xC0 || type == 0xD0 || type == 0xF0 ? 1 : 2;
        if (!scope.Read(b, static_cast<uint64_t>(need)))
            return false;
        switch (kind & 0xF0) {
        case 0x90:
            e.Init(CEvent::Note, time);
            e.SetChannel(channel);
            e.SetKey(b[0] & 0x7F);
            e.SetVelocity(b[1] & 0x7F);
            // The seventh bits of key and velocity are free in MIDI data and carry the two
            // spelling bits, the key's being the higher. Bytes 0xBC and 0x64 give key 60, velocity
            // 100 and spelling 2.
            e.SetSpelling(((b[0] >> 7) << 1) | (b[1] >> 7));
            e.SetDuration(b[2] | (b[3] << 8));
            return Insert(r, clip, e);
        case 0xA0:
            e.Init(CEvent::KeyAft, time);
            e.SetChannel(channel);
            e.SetData1(b[0] & 0x7F);
            e.SetValue(b[1] & 0x7F);
            e.SetSpelling(((b[0] >> 7) << 1) | (b[1] >> 7));
            return Insert(r, clip, e);
        case 0xB0:
            // Controllers pass through the parser instead of being inserted directly, because a
            // parameter event is stored as a run of four controllers. The parser keeps its state
            // between calls and writes to the end of the clip itself.
            if (!rpn.FeedToStream(time, channel, b[0] & 0x7F, b[1] & 0x7F, clip, clip.GetEventCount())) {
                r.status = sfsOutOfMemory;
                return false;
            }
            return true;
        case 0xC0:
            e.Init(CEvent::Patch, time);
            e.SetChannel(channel);
            e.SetPatch(b[0] & 0x7F);
            // ComposePatch does the inserting here, so there is no call to Insert. It is the
            // counterpart of PatchEventToMessages, which the writers use to split one patch event
            // into controllers and a program change.
            if (!ComposePatch(e, clip, clip.GetEventCount(), true)) {
                r.status = sfsOutOfMemory;
                return false;
            }
            return true;
        case 0xD0:
            e.Init(CEvent::ChanAft, time);
            e.SetChannel(channel);
            e.SetValue(b[0] & 0x7F);
            return Insert(r, clip, e);
        case 0xE0:
            e.Init(CEvent::Wheel, time);
            e.SetChannel(channel);
            // Two 7-bit halves, low one first, make a 14-bit value. The bytes 0x00 and 0x40 give
            // 8192, the middle of the range.
            e.SetWheelValue((b[0] & 0x7F) | ((b[1] & 0x7F) << 7));
            return Insert(r, clip, e);
        default:
            e.Init(CEvent::SysxBank, time);
            e.SetSysxBank(b[0]);
            return Insert(r, clip, e);
        }
    }

    int type = kind;
    if (form == formOlderExtended) {
        // The older file declares its own codes for texts and waves.
        const SeqLoadState& s = r.state;
        // Codes that match none of the declared four become -1, which falls to the default case
        // below and is skipped by its length. Audio has to leave this path early, because in the
        // older form it is a whole wave file and not a set of fields.
        type = kind == s.kindText ? CEvent::Text : kind == s.kindLyric ? CEvent::Lyric
             : kind == s.kindMci ? CEvent::MciCmd : kind == s.kindWave ? CEvent::Audio : -1;
        if (type == CEvent::Audio)
            return ReadEmbeddedWave(r, scope, clip, time);
    }
    switch (type) {
    case CEvent::Text:
    case CEvent::Lyric:
    case CEvent::MciCmd:
        return ReadTextRecord(r, scope, clip, type, time);
    case CEvent::Audio:
        return ReadAudioRecord(r, scope, clip, time);
    case CEvent::Expression:
        // The writer puts a fixed word ahead of the text. It carries nothing that is kept, but it
        // must be consumed so that the text length is read from the right place.
        scope.ReadWord();
        return ReadTextRecord(r, scope, clip, type, time);
    case CEvent::Hairpin: {
        // Four words make up the record. The last two are not stored, and reading them keeps the
        // next record aligned.
        int direction = scope.ReadWord();
        int duration = scope.ReadWord();
        scope.ReadWord();
        scope.ReadWord();
        if (!scope.Ok())
            return false;
        e.Init(CEvent::Hairpin, time);
        e.SetCrescendo(direction != 0);
        e.SetDuration(duration);
        return Insert(r, clip, e);
    }
    case CEvent::Chord: {
        uint32_t n = scope.ReadDword();
        if (!scope.Ok())
            return false;
        if (!scope.Fits(n)) {
            r.status = sfsReadError;
            return false;
        }
        std::string name = ReadText(scope, n);
        int strings = scope.ReadByte();
        if (!scope.Ok())
            return false;
        // Each string takes two bytes, a fret and a finger, so six strings need 12 bytes. Checking
        // the whole block here lets the loop below read without testing the scope each time.
        if (!scope.Fits(2u * strings)) {
            r.status = sfsReadError;
            return false;
        }
        e.InitText(CEvent::Chord, name.c_str());
        e.SetTime(time);
        // The string count must be set before the frets and fingers, since it makes the room they
        // are stored in and is the step that can run out of memory.
        if (!e.SetChordStringCount(strings)) {
            r.status = sfsOutOfMemory;
            return false;
        }
        for (int s = 0; s < strings; ++s) {
            e.SetChordFret(s, scope.ReadSByte());
            e.SetChordFinger(s, scope.ReadSByte());
        }
        return Insert(r, clip, e);
    }
    case CEvent::SysxData: {
        // The length is a word, so up to 65535 bytes can follow. Up to 255 bytes stay inside the
        // event, and from 256 on the data moves to a bank of its own.
        uint32_t n = scope.ReadWord();
        if (!scope.Ok())
            return false;
        std::vector<uint8_t> bytes(n);
        if (!scope.Read(bytes.data(), n))
            return false;
        if (n > 255)
            return StoreLongSysx(r, clip, time, bytes);
        e.InitSysxData(bytes.data(), static_cast<int>(n));
        e.SetTime(time);
        return Insert(r, clip, e);
    }
    default: {
        // Kinds of later programs: skipped by their length.
        uint32_t n = scope.ReadDword();
        // A skipped record returns true, so the clip goes on with the next one. This works only
        // while each new kind below 0x90 begins with a 32-bit length.
        return scope.Ok() && scope.Skip(n);
    }
    }
}

bool InTimeOrder(const CStream& clip)
{
    // Equal times count as ordered, and so does an empty clip, because only a step backwards fails
    // the test.
    int32_t last = INT32_MIN;
    for (int i = 0; i < clip.GetEventCount(); ++i) {
        int32_t time = 0;
        clip.GetEventPtr(i, &time);
        if (time < last)
            return false;
        last = time;
    }
    return true;
}

void ReadRecords(NativeReader& r, CChunkScope& scope, CStream& clip, uint32_t count, ERecordForm form)
{
    clip.HoldCapacity(true);
    // The parser is local to the clip, so a parameter selected at the end of one clip has no
    // effect on controllers in the next.
    CRpnParserSet rpn;
    // The declared count is only an upper bound. The loop also ends at the first record that
    // cannot be read, and the events gathered so far stay in the clip and are still sorted below.
    for (uint32_t i = 0; i < count && r.status == sfsSuccess; ++i)
        if (!ReadRecord(r, scope, clip, rpn, form))
            break;
    clip.HoldCapacity(false);
    // Records out of time order (no writer makes them) composed their parameter runs and patches
    // in the wrong neighbourhood.
    const bool ordered = InTimeOrder(clip);
    clip.Sort();
    if (!ordered && (!RecomposeParameters(clip) || !RecomposePatches(clip)))
        r.status = sfsOutOfMemory;
}

// Room for the declared records, but never more than the chunk can hold.
int CapacityFor(CChunkScope& scope, uint32_t count, uint32_t minRecord)
{
    // A count of 1000000 with 400 bytes left and records of at least 4 bytes gives room for 100.
    // The last limit keeps the result inside a positive int.
    uint64_t fits = scope.Remaining() / minRecord;
    return static_cast<int>(std::min<uint64_t>({count, fits, 0x7FFF0000u}));
}

CStream* CreateClip(NativeReader& r, CTrack& track, int capacity)
{
    // A failure is entered in the status here, so callers need only return when they get null.
    CStream* clip = CStream::Create(&track, capacity, true);
    if (!clip)
        r.status = sfsOutOfMemory;
    return clip;
}

void ReadClipFull(NativeReader& r, CChunkScope& scope)
{
    int number = scope.ReadWord();
    int32_t start = scope.ReadSDword();
    uint32_t storage = scope.ReadDword();
    uint32_t eventsFollow = scope.ReadDword();
    if (!scope.Ok())
        return;
    CTrack* track = FindOrCreateTrack(r, number);
    if (!track)
        return;
    // No events follow when the storage was already sent with an earlier clip. The clip then
    // becomes a linked copy of that one, so the chunk with the events must come first in the file.
    // A reference to an unknown storage is passed over without an error.
    if (eventsFollow == 0) {
        auto it = r.state.storages.find(storage);
        if (it == r.state.storages.end())
            return;
        CStream* linked = CStream::Clone(it->second, track, CStream::CloneLinked);
        if (!linked) {
            r.status = sfsOutOfMemory;
            return;
        }
        linked->SetStartTime(start);
        return;
    }
    CCountedString name;
    name.Read(scope);
    int color = scope.ReadSDword();
    // WriteClip fills these 16 bytes with four zero words of 32 bits. They have no meaning to the
    // reader but must be stepped over to reach the count.
    scope.Skip(16);
    uint32_t count = scope.ReadDword();
    if (!scope.Ok() || count == 0)
        return;
    CStream* clip = CreateClip(r, *track, CapacityFor(scope, count, 4));
    if (!clip)
        return;
    // Clips without links are written with storage 0, and emplace keeps just the first entry for a
    // number. That does no harm, since WriteClip numbers shared storages from 1 and sends no
    // reference to 0.
    r.state.storages.emplace(storage, clip);
    if (!name.GetBytes().empty())
        clip->SetName(name.Get().c_str());
    clip->SetColor(color);
    ReadRecords(r, scope, *clip, count, formExtended);
}

void ReadClipPlain(NativeReader& r, CChunkScope& scope)
{
    int number = scope.ReadWord();
    CCountedString name;
    name.Read(scope);
    uint32_t count = scope.ReadDword();
    // A clip without events is dropped before the track lookup, so it does not create a track
    // either.
    if (!scope.Ok() || count == 0)
        return;
    CTrack* track = FindOrCreateTrack(r, number);
    if (!track)
        return;
    CStream* clip = CreateClip(r, *track, CapacityFor(scope, count, 4));
    if (!clip)
        return;
    if (!name.GetBytes().empty())
        clip->SetName(name.Get().c_str());
    ReadRecords(r, scope, *clip, count, formExtended);
}

void ReadTrackEvents(NativeReader& r, CChunkScope& scope, bool compact)
{
    int number = scope.ReadWord();
    // The two older forms differ in the width of the count and in the record layout. The compact
    // chunk has a 16-bit count and records of 8 bytes, and the other has a 32-bit count and
    // records of at least 4.
    uint32_t count = compact ? scope.ReadWord() : scope.ReadDword();
    if (!scope.Ok() || count == 0)
        return;
    CTrack* track = FindOrCreateTrack(r, number);
    if (!track)
        return;
    CStream* clip = CreateClip(r, *track, CapacityFor(scope, count, compact ? 8 : 4));
    if (!clip)
        return;
    // The older event chunks have no clip name, so the track's is used. It is the right one only
    // if the track chunk came earlier, which is the order WriteTrackChunksOld keeps.
    clip->SetName(track->GetName());
    ReadRecords(r, scope, *clip, count, compact ? formCompact : formOlderExtended);
}

void ReadEventsCompact(NativeReader& r, CChunkScope& scope) { ReadTrackEvents(r, scope, true); }
void ReadEventsExtended(NativeReader& r, CChunkScope& scope) { ReadTrackEvents(r, scope, false); }

// ---- system-exclusive banks ----

void ReadBankData(NativeReader& r, CChunkScope& scope, int number, uint32_t length, int autoSend,
                  const int* port, const CCountedString& name)
{
    // A bank with no data is not created at all, even though its header was complete.
    if (length == 0 || !scope.Ok())
        return;
    CSysxBank* bank = CSysxBank::Create(&r.song, number);
    if (!bank) {
        r.status = sfsOutOfMemory;
        return;
    }
    // The writers keep the mark as 0 or 1.
    bank->SetAutoSend(autoSend ? 1 : 0);
    // The compact form has no port field and passes null, which leaves the port the bank was
    // created with.
    if (port)
        bank->SetPort(*port);
    bank->SetName(name.Get());
    // By now the bank is already created and named, so data that does not fit is reported through
    // the status while the bank itself stays.
    if (!scope.Fits(length)) {
        r.status = sfsReadError;
        return;
    }
    int result = bank->ReadData(scope.GetFile(), length);
    if (result == CSysxBank::readNoMemory)
        r.status = sfsOutOfMemory;
    else if (result != CSysxBank::readOk)
        r.status = sfsReadError;
}

void ReadSysx(NativeReader& r, CChunkScope& scope)
{
    int number = scope.ReadSWord();
    uint32_t length = scope.ReadDword();
    int port = scope.ReadSWord();
    int autoSend = scope.ReadByte();
    CCountedString name;
    name.Read(scope);
    if (!scope.Ok())
        return;
    // Bank numbers are one byte in bank events: negative ones are refused like those past 255.
    if (number < 0 || number >= 256) {
        r.status = sfsAudioEngine;
        return;
    }
    ReadBankData(r, scope, number, length, autoSend, &port, name);
}

void ReadSysxExtended(NativeReader& r, CChunkScope& scope)
{
    int number = scope.ReadSWord();
    uint32_t length = scope.ReadDword();
    int flags = scope.ReadByte();
    CCountedString name;
    name.Read(scope);
    if (!scope.Ok())
        return;
    if (number < 0 || number >= 256) {
        r.status = sfsAudioEngine;
        return;
    }
    // One byte holds both values: 0x31 means port 3 with auto-send on. Bits 1 to 3 are ignored.
    int port = flags >> 4;
    ReadBankData(r, scope, number, length, flags & 1, &port, name);
}

void ReadSysxCompact(NativeReader& r, CChunkScope& scope)
{
    int number = scope.ReadByte();
    uint32_t length = scope.ReadWord();
    int autoSend = scope.ReadByte();
    CCountedString name;
    name.Read(scope);
    if (!scope.Ok())
        return;
    // The compact form covers banks 0 to 63. WriteSysxBankChunks moves higher numbers to the
    // extended chunk, so the two limits must change together.
    if (number >= 64) {
        r.status = sfsAudioEngine;
        return;
    }
    ReadBankData(r, scope, number, length, autoSend, nullptr, name);
}

// Each entry joins a chunk id to its reader, and TrackChunkReaders hands out the table. Three ids
// for plain clips share one reader because their layout is the same.
const ChunkReader kReaders[] = {
    {chunkTrackOld, ReadTrackOld},
    {chunkEventsCompact, ReadEventsCompact},
    {chunkSysxCompact, ReadSysxCompact},
    {chunkTimeOffset16, ReadTrackValue<ApplyTimeOffset16>},
    {chunkLoopCount, ReadTrackValue<ApplyLoopCount>},
    {chunkPatch, ReadTrackValue<ApplyPatch>},
    {chunkEventsExtended, ReadEventsExtended},
    {chunkVolumePan, ReadTrackValue<ApplyVolumePan>},
    {chunkSysxExtended, ReadSysxExtended},
    {chunkTrackName, ReadTrackName},
    {chunkTimeOffset32, ReadTrackValue<ApplyTimeOffset32>},
    {chunkStoredPair, ReadTrackValue<ApplyStoredPairChunk>},
    {chunkBank, ReadTrackValue<ApplyBank>},
    {chunkClipPlain35, ReadClipPlain},
    {chunkTrack, ReadTrack},
    {chunkSysx, ReadSysx},
    {chunkClipPlain, ReadClipPlain},
    {chunkClipPlain48, ReadClipPlain},
    {chunkClipFull, ReadClipFull},
    {chunkPercussion, ReadPercussion},
    {chunkBankMethod, ReadBankMethod},
};

// ---- writers ----

void WriteHead(CFile& f, int time, int kind)
{
    // The kind is written as given, so callers combine the channel with it first. The time takes
    // three bytes, which makes the head four bytes long, as ReadRecord expects.
    WriteTime24(f, static_cast<uint32_t>(time));
    WriteByte(f, static_cast<uint8_t>(kind));
}

void WriteLengthText(CFile& f, const char* text)
{
    // A null text is written as length 0, which reads back as an empty one.
    uint32_t n = text ? static_cast<uint32_t>(std::strlen(text)) : 0;
    WriteDword(f, n);
    WriteBytes(f, text, n);
}

int WriteEmbeddedWave(CFile& f, const CEvent& e, NativeWriter& w);

// One event as records; gives how many records were written. The writer (none when only counting)
// gives the store files of the archive chunk and the song for the older form's embedded waves.
int WriteRecord(CFile& f, const CEvent& e, bool older, NativeWriter* w = nullptr)
{
    const int time = e.GetTime();
    const int ch = e.GetChannel();
    // In the older forms the spelling is forced to 0, so the high bits of the data bytes stay
    // clear.
    int spelling = older ? 0 : e.GetSpelling();
    switch (e.GetType()) {
    case CEvent::Note:
        WriteHead(f, time, CEvent::Note | ch);
        // Spelling bit 1 moves to bit 7 of the key byte, and bit 0 goes to bit 7 of the velocity
        // byte. Key 60 with spelling 2 is written as 188, which ReadRecord takes apart again.
        WriteByte(f, static_cast<uint8_t>(e.GetKey() | ((spelling & 2) << 6)));
        WriteByte(f, static_cast<uint8_t>(e.GetVelocity() | ((spelling & 1) << 7)));
        WriteWord(f, static_cast<uint16_t>(e.GetDuration()));
        return 1;
    case CEvent::KeyAft:
        WriteHead(f, time, CEvent::KeyAft | ch);
        WriteByte(f, static_cast<uint8_t>((e.GetData1() & 0x7F) | ((spelling & 2) << 6)));
        WriteByte(f, static_cast<uint8_t>(e.GetValue() | ((spelling & 1) << 7)));
        return 1;
    case CEvent::Control:
        WriteHead(f, time, CEvent::Control | ch);
        WriteByte(f, static_cast<uint8_t>(e.GetParamNumber() & 0x7F));
        WriteByte(f, static_cast<uint8_t>(e.GetParamValue() & 0x7F));
        return 1;
    case CEvent::Rpn:
    case CEvent::Nrpn: {
        bool rpn = e.GetType() == CEvent::Rpn;
        int number = e.GetParamNumber();
        int value = e.GetParamValue();
        // The parameter number goes out first and then its value, each split into 7-bit halves
        // with the high one first. RPN 1 with value 8192 becomes 101/0, 100/1, 6/64 and 38/0,
        // while an NRPN selects with 99 and 98. The reader's parser needs this order to join the
        // run again.
        const int pairs[4][2] = {{rpn ? 101 : 99, number >> 7}, {rpn ? 100 : 98, number & 127},
                                 {6, value >> 7}, {38, value & 127}};
        for (const auto& p : pairs) {
            WriteHead(f, time, CEvent::Control | ch);
            WriteByte(f, static_cast<uint8_t>(p[0]));
            WriteByte(f, static_cast<uint8_t>(p[1] & 0x7F));
        }
        return 4;
    }
    case CEvent::Patch: {
        CEvent msgs[3];
        // One patch event can expand to as many as three records, and the number written is
        // returned so that the caller's record count stays right.
        int n = PatchEventToMessages(e, msgs);
        for (int i = 0; i < n; ++i) {
            if (msgs[i].GetType() == CEvent::Control) {
                WriteHead(f, time, CEvent::Control | ch);
                WriteByte(f, static_cast<uint8_t>(msgs[i].GetParamNumber()));
                WriteByte(f, static_cast<uint8_t>(msgs[i].GetParamValue()));
            } else {
                WriteHead(f, time, CEvent::Patch | ch);
                WriteByte(f, static_cast<uint8_t>(msgs[i].GetPatch() & 0x7F));
            }
        }
        return n;
    }
    case CEvent::ChanAft:
        WriteHead(f, time, CEvent::ChanAft | ch);
        WriteByte(f, static_cast<uint8_t>(e.GetValue()));
        return 1;
    case CEvent::Wheel:
        WriteHead(f, time, CEvent::Wheel | ch);
        // The two halves go out low first, the order in which ReadRecord joins them.
        WriteByte(f, static_cast<uint8_t>(e.GetData1() & 0x7F));
        WriteByte(f, static_cast<uint8_t>(e.GetData2() & 0x7F));
        return 1;
    case CEvent::SysxBank:
        WriteHead(f, time, CEvent::SysxBank);
        WriteByte(f, static_cast<uint8_t>(e.GetData1()));
        return 1;
    case CEvent::Text:
    case CEvent::Lyric:
    case CEvent::MciCmd:
        WriteHead(f, time, e.GetType());
        WriteLengthText(f, e.GetText());
        return 1;
    default:
        break;
    }
    // Only audio of the store is embedded: a clip without it has nothing to play.
    if (older && e.GetType() == CEvent::Audio && e.GetAudEvent() && e.GetAudEvent()->GetMaterial())
        return w ? WriteEmbeddedWave(f, e, *w) : 1;
    if (older)
        return 0; // the older version has no room for the other kinds
    // Only the current form gets this far. The kinds below start with lengths or fixed fields that
    // must match their cases in ReadRecord byte for byte.
    switch (e.GetType()) {
    case CEvent::Audio: {
        const CAudEvent* a = e.GetAudEvent();
        if (!a)
            return 0;
        // The clip's segments follow the fixed fields, as indices into the archive chunk.
        static const CAudArchive noFiles;
        const std::vector<uint8_t> segments = (w && w->audio ? *w->audio : noFiles).Write(a);
        WriteHead(f, time, CEvent::Audio);
        // The length counts the 32 bytes of fixed fields as well as the segments, because the
        // reader subtracts the fixed part to find how many segment bytes remain.
        WriteDword(f, static_cast<uint32_t>(kAudioRecordSize + segments.size()));
        WriteDword(f, static_cast<uint32_t>(a->GetVolume()));
        WriteDword(f, static_cast<uint32_t>(a->GetMaterialType()));
        for (int64_t v : {a->GetDuration(), a->GetHotSpot(), a->GetAnchorPoint()}) {
            // The low half goes first. The value passes through an unsigned type, so a negative
            // hot spot or anchor keeps its bit pattern in both halves.
            WriteDword(f, static_cast<uint32_t>(static_cast<uint64_t>(v)));
            WriteDword(f, static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
        }
        WriteBytes(f, segments.data(), static_cast<uint32_t>(segments.size()));
        return 1;
    }
    case CEvent::Expression:
        WriteHead(f, time, CEvent::Expression);
        WriteWord(f, 0x8001);
        WriteLengthText(f, e.GetText());
        return 1;
    case CEvent::Hairpin:
        WriteHead(f, time, CEvent::Hairpin);
        WriteWord(f, e.IsCrescendo() ? 1 : 0);
        WriteWord(f, static_cast<uint16_t>(e.GetDuration()));
        WriteWord(f, 0x8001);
        WriteWord(f, 0x8001);
        return 1;
    case CEvent::Chord: {
        WriteHead(f, time, CEvent::Chord);
        WriteLengthText(f, e.GetText());
        // The count is stored in one byte, so it is held to 0 to 255 and the loop writes exactly
        // as many pairs as the byte announces.
        int strings = std::clamp(e.GetChordStringCount(), 0, 255);
        WriteByte(f, static_cast<uint8_t>(strings));
        for (int s = 0; s < strings; ++s) {
            WriteByte(f, static_cast<uint8_t>(e.GetChordFret(s)));
            WriteByte(f, static_cast<uint8_t>(e.GetChordFinger(s)));
        }
        return 1;
    }
    case CEvent::SysxData: {
        WriteHead(f, time, CEvent::SysxData);
        int n = e.GetSysxLength();
        WriteWord(f, static_cast<uint16_t>(n));
        WriteBytes(f, e.GetSysxData(), static_cast<uint32_t>(n));
        return 1;
    }
    default:
        return 0;
    }
}

// The older form carries a clip's audio as a whole wave file inside the record, exported through
// a temporary file that goes on every path.
int WriteEmbeddedWave(CFile& f, const CEvent& e, NativeWriter& w)
{
    const CAudEvent* a = e.GetAudEvent();
    if (!a)
        return 0;
    std::string dir = std::filesystem::temp_directory_path().string();
    std::string name = dir + "/WAVXXXXXX";
    // mkstemp creates the file and puts its real name into the string in place. The name is
    // therefore valid for cleaning up only after this call succeeds.
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        w.status = sfsWriteError;
        return 0;
    }
    close(fd);
    // The guard refers to the name, so it must be declared after it and be destroyed before it.
    // The wave file below is declared later still, so it is closed before the path is unlinked.
    struct Remove {
        const std::string& path;
        ~Remove() { unlink(path.c_str()); }
    } remove{name};
    if (!a->ExportRiffWave(w.song.GetSampleRate(), name.c_str())) {
        w.status = AudGetLastError() == AUD_ERR_NO_MEMORY ? sfsOutOfMemory : sfsWriteError;
        return 0;
    }
    CFile wave;
    if (!wave.Open(name, CFile::modeRead)) {
        w.status = sfsWriteError;
        return 0;
    }
    WriteHead(f, e.GetTime(), CEvent::Audio);
    // The wave's length is not known before it is copied, so its place is reserved here and filled
    // in by EndChunk. ReadEmbeddedWave reads it as the record's 32-bit length.
    const int64_t placeholder = BeginChunk(f, w.status);
    std::vector<uint8_t> buffer(4096);
    for (uint32_t n; (n = wave.Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) > 0;)
        WriteBytes(f, buffer.data(), n);
    EndChunk(f, placeholder, w.status);
    return w.Ok() ? 1 : 0;
}

// Writes the clip's records after a count placeholder and corrects the count when expansions or
// dropped events changed it.
int WriteRecords(NativeWriter& w, CStream& clip, bool older, bool countIsWord)
{
    CFile& f = w.file;
    int count = clip.GetEventCount();
    // This position is kept because the count goes out before the number of records is known.
    int64_t countPos = f.GetPosition();
    if (countIsWord)
        WriteWord(f, static_cast<uint16_t>(count));
    else
        WriteDword(f, static_cast<uint32_t>(count));
    int written = 0;
    CEvent e;
    for (int i = 0; i < count; ++i) {
        clip.GetEvent(e, i);
        written += WriteRecord(f, e, older, &w);
    }
    // Ten events of which one is a parameter event give 9 + 4 = 13 records, so the 10 written
    // above is replaced by 13. Events the form cannot hold lower the number in the same way.
    if (written != count) {
        if (countIsWord && written > kMaxCompactRecords) {
            w.status = sfsReadError;
            return written;
        }
        int64_t end = f.GetPosition();
        f.Seek(countPos, CFile::begin);
        if (countIsWord)
            WriteWord(f, static_cast<uint16_t>(written));
        else
            WriteDword(f, static_cast<uint32_t>(written));
        // Going back to the end matters, since the next write would otherwise land on top of the
        // first record.
        f.Seek(end, CFile::begin);
    }
    return written;
}

bool HasSysxData(CStream& clip)
{
    const int count = clip.GetEventCount();
    for (int i = 0; i < count; ++i)
        if (clip.GetEventPtr(i, nullptr)->GetType() == CEvent::SysxData)
            return true;
    return false;
}

void WriteClip(NativeWriter& w, CTrack& track, CStream& clip)
{
    // An empty clip gets no chunk, in keeping with the readers, which create no clip for a count
    // of zero.
    if (clip.GetEventCount() == 0)
        return;
    CFile& f = w.file;
    const bool linked = clip.HasLinkedClips();
    // The plain chunk carries only the track number, the name and the records. A clip with links
    // or a colour other than -1 needs the full chunk to keep them, and one with inline
    // system-exclusive data is sent there too.
    if (!linked && clip.GetColor() == -1 && !HasSysxData(clip)) {
        WriteByte(f, chunkClipPlain);
        int64_t at = BeginChunk(f, w.status);
        if (!w.Ok())
            return;
        WriteWord(f, static_cast<uint16_t>(track.GetNumber()));
        WriteCountedString(f, clip.GetName() ? clip.GetName() : "");
        WriteRecords(w, clip, false, false);
        if (w.Ok())
            EndChunk(f, at, w.status);
        return;
    }
    // A storage is written once; its further linked clips refer to it by a running number.
    uint32_t id = 0;
    bool eventsFollow = true;
    if (linked) {
        // Linked clips share one storage pointer, which serves as the key. The first of them gets
        // id 1 and its events, and the next finds that id and sends it with a flag of 0. The map
        // belongs to the writer, so links between tracks are found as well.
        auto it = w.storageIds.find(clip.GetImp());
        if (it != w.storageIds.end()) {
            id = it->second;
            eventsFollow = false;
        } else {
            id = static_cast<uint32_t>(w.storageIds.size() + 1);
            w.storageIds.emplace(clip.GetImp(), id);
        }
    }
    // The id byte stands before the chunk's length field. EndChunk fills in that length, and it is
    // called only while writing has succeeded.
    WriteByte(f, chunkClipFull);
    int64_t at = BeginChunk(f, w.status);
    if (!w.Ok())
        return;
    WriteWord(f, static_cast<uint16_t>(track.GetNumber()));
    WriteDword(f, static_cast<uint32_t>(clip.GetStartTime()));
    WriteDword(f, id);
    WriteDword(f, eventsFollow ? 1 : 0);
    if (eventsFollow) {
        WriteCountedString(f, clip.GetName() ? clip.GetName() : "");
        WriteDword(f, static_cast<uint32_t>(clip.GetColor()));
        for (int i = 0; i < 4; ++i)
            WriteDword(f, 0);
        WriteRecords(w, clip, false, false);
    }
    if (w.Ok())
        EndChunk(f, at, w.status);
}

void WriteTrackProperties(NativeWriter& w, CTrack& track)
{
    int first = 0, second = 0;
    track.GetStoredPair(&first, &second);
    // The body is built in memory first, so its size is known when the chunk is written and no
    // length needs correcting. The order of fields is the one ReadTrack expects.
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(track.GetNumber()));
    WriteCountedString(body, track.GetName());
    WriteWord(body, static_cast<uint16_t>(track.GetBank()));
    WriteWord(body, static_cast<uint16_t>(track.GetPatch()));
    WriteWord(body, static_cast<uint16_t>(track.GetVolume()));
    WriteWord(body, static_cast<uint16_t>(track.GetPan()));
    WriteByte(body, static_cast<uint8_t>(track.GetKeyPlus()));
    WriteByte(body, static_cast<uint8_t>(track.GetVelPlus()));
    WriteDword(body, static_cast<uint32_t>(track.GetTimeOffset()));
    WriteByte(body, static_cast<uint8_t>(second));
    WriteByte(body, static_cast<uint8_t>(first));
    WriteByte(body, 0);
    WriteByte(body, static_cast<uint8_t>(track.GetPort()));
    WriteByte(body, static_cast<uint8_t>(track.GetChannel()));
    WriteByte(body, track.IsMuted() ? 1 : 0);
    WriteByte(body, track.IsArchived() ? 1 : 0);
    WriteFixedChunk(w, chunkTrack, body.Data());
}

void WriteBankMethod(NativeWriter& w, CTrack& track)
{
    CMemFile body;
    // ReadTrack derives a method from the instrument, so this chunk must come after the track
    // chunk for the stored method to win.
    WriteDword(body, static_cast<uint32_t>(track.GetNumber()));
    WriteDword(body, static_cast<uint32_t>(track.GetBankMethod()));
    WriteFixedChunk(w, chunkBankMethod, body.Data());
}

void WritePercussion(NativeWriter& w, CTrack& track)
{
    const CPercussionBindings* bindings = track.GetPercussionBindings();
    if (!bindings || bindings->GetDataSize() <= 0)
        return;
    std::vector<uint8_t> body(2 + static_cast<size_t>(bindings->GetDataSize()));
    // The first two bytes are the track number, low byte first, as ReadWord takes them. The image
    // follows with no length, because ReadPercussion uses the rest of the chunk.
    body[0] = static_cast<uint8_t>(track.GetNumber());
    body[1] = static_cast<uint8_t>(track.GetNumber() >> 8);
    bindings->Save(body.data() + 2);
    WriteFixedChunk(w, chunkPercussion, body);
}

// A track number and the values of one older-form property.
void WriteTrackValue(NativeWriter& w, uint8_t id, CTrack& track, std::initializer_list<std::pair<int, int>> fields)
{
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(track.GetNumber()));
    for (const auto& [size, value] : fields) {
        // Sizes 1 and 2 write a byte or a word, and any other size writes 32 bits. The sizes and
        // their order must agree with the matching Apply function.
        if (size == 1)
            WriteByte(body, static_cast<uint8_t>(value));
        else if (size == 2)
            WriteWord(body, static_cast<uint16_t>(value));
        else
            WriteDword(body, static_cast<uint32_t>(value));
    }
    WriteFixedChunk(w, id, body.Data());
}

void WriteTrackOld(NativeWriter& w, CTrack& track)
{
    std::string_view name = track.GetName();
    // The name is spread over two parts of up to 15 bytes, so a plain name of 20 letters becomes
    // 15 and 5. CutUtf8 chooses the cut, and the second part starts where the first one really
    // ended.
    std::string_view part1 = CutUtf8(name, kOldNamePart);
    std::string_view part2 = CutUtf8(name.substr(part1.size()), kOldNamePart);
    CMemFile body;
    WriteWord(body, static_cast<uint16_t>(track.GetNumber()));
    WriteCountedString(body, part1);
    WriteCountedString(body, part2);
    WriteByte(body, static_cast<uint8_t>(track.GetChannel()));
    WriteByte(body, static_cast<uint8_t>(track.GetKeyPlus()));
    WriteByte(body, static_cast<uint8_t>(track.GetVelPlus()));
    WriteByte(body, static_cast<uint8_t>(OldPort(track.GetPort())));
    WriteByte(body, static_cast<uint8_t>((track.IsMuted() ? 0x02 : 0) | (track.IsArchived() ? 0x10 : 0)));
    WriteFixedChunk(w, chunkTrackOld, body.Data());
    // The two parts hold no more than 30 bytes, and the old reader puts a divider between them.
    // This extra chunk carries the whole name and replaces the joined one on loading.
    if (w.Ok() && !name.empty()) {
        CMemFile full;
        WriteWord(full, static_cast<uint16_t>(track.GetNumber()));
        WriteCountedString(full, name);
        WriteFixedChunk(w, chunkTrackName, full.Data());
    }
}

// Records the scratch clip would take in the compact form, or -1 when it does not fit that form.
int CompactRecordCount(CStream& clip)
{
    // The result is written as the chunk's count and is not corrected afterwards, so it must equal
    // the number of records WriteCompactRecords produces. A parameter event counts as 4, a patch
    // as its number of messages, and other channel events as 1.
    int records = 0;
    const int count = clip.GetEventCount();
    for (int i = 0; i < count; ++i) {
        const CEvent* e = clip.GetEventPtr(i, nullptr);
        int type = e->GetType();
        if (type == CEvent::Rpn || type == CEvent::Nrpn) {
            records += 4;
        } else if (type == CEvent::Patch) {
            CEvent msgs[3];
            records += PatchEventToMessages(*e, msgs);
        } else if (type >= 0x90 && type <= 0xF0) {
            records += 1;
        } else {
            return -1;
        }
        // Testing inside the loop gives up as soon as the limit is passed, without walking the
        // rest of a long clip.
        if (records > kMaxCompactRecords)
            return -1;
    }
    return records;
}

// Records the older extended form can hold (it has no room for audio, notation symbols and
// inline data); a track with none writes no event chunk.
int OlderRecordCount(CStream& clip)
{
    int records = 0;
    const int count = clip.GetEventCount();
    for (int i = 0; i < count; ++i) {
        // Each event is written to a throwaway buffer so that the count follows the same rules as
        // the real output. No writer is passed, so audio counts as one record without being
        // exported.
        CMemFile sink;
        records += WriteRecord(sink, *clip.GetEventPtr(i, nullptr), true);
    }
    return records;
}

void WriteCompactRecords(NativeWriter& w, CStream& clip)
{
    CFile& f = w.file;
    const int count = clip.GetEventCount();
    CEvent e;
    for (int i = 0; i < count; ++i) {
        clip.GetEvent(e, i);
        // Expand into extended records in memory, then pad each to the compact 8 bytes.
        CMemFile tmp;
        int n = WriteRecord(tmp, e, true);
        const std::vector<uint8_t>& bytes = tmp.Data();
        size_t at = 0;
        for (int k = 0; k < n; ++k) {
            uint8_t rec[8] = {};
            int kind = bytes[at + 3];
            // The length includes the four bytes of the head: 8 for notes, 5 for kinds with one
            // data byte and 6 for the rest. A parameter event gives 24 bytes that are cut into
            // four pieces of 6 and written as 32.
            size_t len = (kind & 0xF0) == 0x90 ? 8 : (kind & 0xF0) == 0xC0 || (kind & 0xF0) == 0xD0 || kind >= 0xF0 ? 5 : 6;
            std::memcpy(rec, bytes.data() + at, len);
            // The two spare bytes of a key aftertouch record are filled from the upper half of the
            // event's first word. ReadRecord reads them and uses only the two before them.
            if ((kind & 0xF0) == 0xA0) {
                uint32_t high = e.GetWord1() >> 16;
                rec[6] = static_cast<uint8_t>(high);
                rec[7] = static_cast<uint8_t>(high >> 8);
            }
            WriteBytes(f, rec, 8);
            at += len;
        }
    }
}

} // namespace

const ChunkReader* TrackChunkReaders(int& count)
{
    count = static_cast<int>(std::size(kReaders));
    return kReaders;
}

void WriteTrackChunks(NativeWriter& w, CTrack& track)
{
    // The properties go first because reading them sets a bank method from the instrument, which
    // the next chunk then overrides. Each later step runs only while the status is still good.
    WriteTrackProperties(w, track);
    if (w.Ok())
        WriteBankMethod(w, track);
    if (w.Ok())
        WritePercussion(w, track);
    if (w.Ok())
        WriteMidiFxChunk(w, track);
    CWArray<CStream*>& clips = track.GetStreams();
    for (int i = 0; i < clips.GetCount() && w.Ok(); ++i)
        WriteClip(w, track, *clips.GetAt(i));
}

void WriteTrackChunksOld(NativeWriter& w, CTrack& track, CStream& scratch)
{
    WriteTrackOld(w, track);
    if (!w.Ok())
        return;
    // The scratch clip is reused from track to track, so it takes this track's number and is
    // emptied before the merge. Events left from the previous track would otherwise be written
    // again here.
    scratch.GetTrack()->SetNumber(track.GetNumber());
    scratch.DeleteAll();
    CWArray<CStream*>& clips = track.GetStreams();
    for (int i = 0; i < clips.GetCount(); ++i) {
        CStream* clip = clips.GetAt(i);
        if (clip->GetEventCount() > 0 && !scratch.MergeEvents(clip, clip->GetEventCount(), 0)) {
            w.status = sfsOutOfMemory;
            return;
        }
    }
    // The clips are merged one after another and may overlap in time, so the combined events are
    // sorted before writing.
    scratch.Sort();

    CFile& f = w.file;
    if (OlderRecordCount(scratch) > 0) {
        // The compact form is taken only for track numbers up to 256 and when the whole clip fits
        // it. A single text or audio event makes the count -1 and sends everything to the extended
        // form.
        int compact = track.GetNumber() <= 256 ? CompactRecordCount(scratch) : -1;
        if (compact >= 0) {
            WriteByte(f, chunkEventsCompact);
            int64_t at = BeginChunk(f, w.status);
            if (!w.Ok())
                return;
            WriteWord(f, static_cast<uint16_t>(track.GetNumber()));
            WriteWord(f, static_cast<uint16_t>(compact));
            WriteCompactRecords(w, scratch);
            EndChunk(f, at, w.status);
        } else {
            WriteByte(f, chunkEventsExtended);
            int64_t at = BeginChunk(f, w.status);
            if (!w.Ok())
                return;
            WriteWord(f, static_cast<uint16_t>(track.GetNumber()));
            // The record count may differ from the event count here, because unsupported kinds
            // write nothing. WriteRecords corrects the count itself, so none is worked out
            // beforehand.
            WriteRecords(w, scratch, true, false);
            if (w.Ok())
                EndChunk(f, at, w.status);
        }
        if (!w.Ok())
            return;
    }

    // A bank of -1 means that none is set, and no chunk is written for it. The patch below follows
    // the same rule.
    if (track.GetBank() != -1)
        WriteTrackValue(w, chunkBank, track, {{2, track.GetBank()}});
    if (w.Ok() && track.GetPatch() != -1)
        WriteTrackValue(w, chunkPatch, track, {{2, track.GetPatch()}});
    if (w.Ok() && track.GetTimeOffset() != 0) {
        // The short form comes first and the 32-bit one second, so a reader that knows both ends
        // up with the full offset.
        WriteTrackValue(w, chunkTimeOffset16, track, {{2, track.GetTimeOffset()}});
        if (w.Ok())
            WriteTrackValue(w, chunkTimeOffset32, track, {{4, track.GetTimeOffset()}});
    }
    // One chunk holds both values, so it is written when either is set. The one that is not set
    // goes out as 0xFFFF and reads back as -1.
    if (w.Ok() && (track.GetVolume() != -1 || track.GetPan() != -1))
        WriteTrackValue(w, chunkVolumePan, track, {{2, track.GetVolume()}, {2, track.GetPan()}});
    int first = 0, second = 0;
    track.GetStoredPair(&first, &second);
    // The final word of zero fills the place that ApplyStoredPairChunk reads and drops, and
    // without it the chunk would be too short to be applied.
    if (w.Ok())
        WriteTrackValue(w, chunkStoredPair, track, {{1, second}, {1, first}, {2, 0}});
    if (w.Ok())
        WritePercussion(w, track);
}

void WriteSysxBankChunks(NativeWriter& w)
{
    CDict<int, CSysxBank*>& banks = w.song.GetSysxBanks();
    for (int i = 0; i < banks.GetCount() && w.Ok(); ++i) {
        const CSysxBank* bank = banks.GetValueAt(i);
        const int number = bank->GetNumber();
        const uint32_t length = static_cast<uint32_t>(bank->GetLength());
        CMemFile body;
        uint8_t id = chunkSysx;
        if (!w.older) {
            WriteWord(body, static_cast<uint16_t>(number));
            WriteDword(body, length);
            WriteWord(body, static_cast<uint16_t>(bank->GetPort()));
            WriteByte(body, bank->GetAutoSend() ? 1 : 0);
        } else {
            // The older form cannot hold a number outside one byte, so such a bank is left out and
            // the loop goes on to the next.
            if (number < 0 || number > 255)
                continue;
            // The compact chunk has a 16-bit length, accepts only banks 0 to 63 and has no port
            // field. A bank of more than 61440 bytes, with a higher number or with a port other
            // than 0, goes to the extended chunk.
            if (length > 61440 || number > 63 || bank->GetPort() != 0) {
                id = chunkSysxExtended;
                WriteWord(body, static_cast<uint16_t>(number));
                WriteDword(body, length);
                // The port has only four bits, and a negative one is written as 0. Port 3 with
                // auto-send on gives 0x31, which ReadSysxExtended splits again.
                int port = bank->GetPort() < 0 ? 0 : bank->GetPort() & 15;
                WriteByte(body, static_cast<uint8_t>((bank->GetAutoSend() ? 1 : 0) | (port << 4)));
            } else {
                id = chunkSysxCompact;
                WriteByte(body, static_cast<uint8_t>(number));
                WriteWord(body, static_cast<uint16_t>(length));
                WriteByte(body, bank->GetAutoSend() ? 1 : 0);
            }
        }
        // The name and the data end the chunk in all three forms. The readers take the name first
        // and then exactly the number of data bytes given in the header.
        WriteCountedString(body, bank->GetName());
        WriteBytes(body, bank->GetData(), length);
        WriteFixedChunk(w, id, body.Data());
    }
}
