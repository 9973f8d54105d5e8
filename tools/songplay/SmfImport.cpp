// The player's MIDI file reader (see SmfImport.h).
#include "SmfImport.h"

#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace {
// A cursor over one track's bytes, from pos up to but not including end; end must not exceed the
// size of d. Reading past the end returns 0 and clears ok, which is never set again, so the caller
// can read a whole event and test ok afterwards.
struct Reader {
    const std::vector<uint8_t>& d;
    size_t pos;
    size_t end;
    bool ok = true;
    uint8_t Byte()
    {
        if (pos >= end) {
            ok = false;
            return 0;
        }
        return d[pos++];
    }
    // Reads seven bits per byte, highest group first, until a byte has its top bit clear: 0x81
    // 0x48 gives 1 * 128 + 72 = 200. A fourth byte that still has the top bit set clears ok, so a
    // value never exceeds 28 bits.
    uint32_t VarLen()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b = Byte();
            v = v << 7 | (b & 0x7F);
            if (!(b & 0x80))
                return v;
        }
        ok = false;
        return v;
    }
};

// Reads n bytes, at most four, as a big-endian number. It does no bounds check, so each caller
// first makes sure the bytes are there.
uint32_t BE(const std::vector<uint8_t>& d, size_t at, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | d[at + static_cast<size_t>(i)];
    return v;
}
}  // namespace

// Walks the file chunk by chunk and turns each track chunk into one CTrack with one clip. The song
// is filled in as reading goes on, so a failure partway leaves the timebase, tracks and map
// entries added until then in it.
bool ImportSmf(CSeq* song, const std::string& path, std::string* why)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto fail = [&](const char* text) {
        if (why)
            *why = text;
        return false;
    };
    // 14 bytes cover the chunk tag, its length and the three 16-bit header fields, so the
    // fixed-offset reads below stay inside the data.
    if (d.size() < 14 || BE(d, 0, 4) != 0x4D546864)
        return fail("not a MIDI file");
    uint32_t headerLength = BE(d, 4, 4);
    int division = static_cast<int>(BE(d, 12, 2));
    // The top bit marks SMPTE timing. Zero is refused too, since scale divides by this value.
    if (division <= 0 || division & 0x8000)
        return fail("SMPTE-timed MIDI files are not supported");
    int timebase = ValidTimebase(division);
    song->SetTimebase(timebase);
    // A MIDI file without a tempo plays at 120 BPM.
    song->GetTempoMap()->InsertEntry(TempoEntry{0, 12000, 0});
    // Converts file ticks to song ticks, rounding to nearest. With a division of 100 and a
    // timebase of 120, tick 7 becomes (840 + 50) / 100 = 8. It is applied to absolute ticks, so
    // rounding errors do not add up from event to event.
    auto scale = [&](int64_t t) { return static_cast<int32_t>((t * timebase + division / 2) / division); };
    // Uses the stated header length, so a header with extra fields is skipped whole.
    size_t at = 8 + headerLength;
    int trackNumber = 0;
    while (at + 8 <= d.size()) {
        uint32_t id = BE(d, at, 4);
        uint32_t length = BE(d, at + 4, 4);
        size_t body = at + 8;
        // Moving on before the tag is tested lets the loop pass over unknown chunks with a plain
        // continue.
        at = body + length;
        if (at > d.size())
            return fail("truncated track");
        if (id != 0x4D54726B)
            continue;
        CTrack* track = CTrack::Create(song, trackNumber++);
        CStream* clip = track ? CStream::Create(track, 256, true) : nullptr;
        if (!clip)
            return fail("out of memory");
        Reader r{d, body, at};
        int64_t tick = 0;
        uint8_t running = 0;
        // Each key holds a queue, because the same note can start again before its first note-off
        // arrives. Channel index 1, key 60 is stored under 188. The ticks kept here are already
        // scaled.
        std::map<int, std::vector<std::pair<int64_t, int>>> open;  // channel*128+key: (tick, event index)
        while (r.ok && r.pos < r.end) {
            tick += r.VarLen();
            uint8_t status = r.Byte();
            uint8_t first = 0;
            // Running status: a byte below 0x80 is already the first data byte, and the previous
            // channel status applies again. If there was none, status becomes 0 and ends in the
            // malformed-data branch.
            if (status < 0x80) {
                first = status;
                status = running;
            } else if (status < 0xF0) {
                first = r.Byte();
            }
            // Only channel messages are remembered; meta and system-exclusive events leave the
            // running status as it was.
            if (status >= 0x80 && status < 0xF0)
                running = status;
            int ch = status & 0x0F;
            int32_t t = scale(tick);
            CEvent e;
            switch (status & 0xF0) {
            case 0x80:
            case 0x90: {
                uint8_t vel = r.Byte();
                int key = ch * 128 + first;
                // A note-on with velocity 0 counts as a note-off and goes to the branch below.
                if ((status & 0xF0) == 0x90 && vel > 0) {
                    e.Init(CEvent::Note, t);
                    e.SetChannel(ch);
                    e.SetKey(first);
                    e.SetVelocity(vel);
                    e.SetDuration(0);
                    // The count is taken before the append, so it is the index the new note will
                    // get. The note keeps duration 0 if no note-off follows.
                    open[key].push_back({t, clip->GetEventCount()});
                    clip->AppendEvent(e);
                } else if (!open[key].empty()) {
                    // The oldest open note is closed first. One started at tick 480 and released
                    // at 720 gets duration 240; a note-off with nothing open is ignored.
                    auto [on, index] = open[key].front();
                    open[key].erase(open[key].begin());
                    CEvent note;
                    if (clip->GetEvent(note, index)) {
                        note.SetDuration(t - on);
                        clip->SetEvent(index, note);
                    }
                }
                continue;
            }
            case 0xA0:
                e.Init(CEvent::KeyAft, t);
                e.SetKey(first);
                e.SetData2(r.Byte());
                break;
            case 0xB0:
                e.Init(CEvent::Control, t);
                e.SetData1(first);
                e.SetData2(r.Byte());
                break;
            case 0xC0:
                e.Init(CEvent::Patch, t);
                e.SetPatch(first);
                e.SetBank(-1);
                break;
            case 0xD0:
                e.Init(CEvent::ChanAft, t);
                e.SetData1(first);
                break;
            case 0xE0: {
                uint8_t msb = r.Byte();
                e.Init(CEvent::Wheel, t);
                // The low seven bits come first in the file: bytes 0x00 0x40 give 64 * 128 = 8192,
                // the wheel's centre.
                e.SetWheelValue(first | msb << 7);
                break;
            }
            default:
                if (status == 0xFF) {
                    uint8_t type = r.Byte();
                    uint32_t n = r.VarLen();
                    size_t data = r.pos;
                    r.pos += n;
                    if (r.pos > r.end)
                        return fail("truncated meta event");
                    if (type == 0x51 && n == 3) {
                        song->GetTempoMap()->InsertEntry(
                            TempoEntry{t, UsPerQuarterToTempo(BE(d, data, 3)), 0});
                    } else if (type == 0x58 && n >= 2) {
                        CMeterKeyMap* map = song->GetMeterKeyMap();
                        MeterKeyEntry m;
                        // The map places entries by measure, so the tick is converted using the
                        // meter changes inserted so far.
                        m.measure = map->MeasureAt(t);
                        m.beats = d[data];
                        m.beatValue = d[data + 1];
                        map->InsertEntry(m);
                    } else if (type == 0x2F) {
                        // End of track: moving to the end stops the loop, and bytes left in the
                        // chunk are ignored.
                        r.pos = r.end;
                    }
                } else if (status == 0xF0 || status == 0xF7) {
                    uint32_t n = r.VarLen();
                    if (r.pos + n > r.end)
                        return fail("truncated system-exclusive message");
                    std::vector<uint8_t> bytes;
                    // The 0xF0 status is part of the stored message, whereas a 0xF7 event
                    // contributes only its data bytes.
                    if (status == 0xF0)
                        bytes.push_back(0xF0);
                    bytes.insert(bytes.end(), d.begin() + static_cast<long>(r.pos), d.begin() + static_cast<long>(r.pos + n));
                    r.pos += n;
                    // A message over 255 bytes, counting the leading 0xF0, is left out and the
                    // import goes on.
                    if (bytes.size() <= 255) {
                        e.InitSysxData(bytes.data(), static_cast<int>(bytes.size()));
                        e.SetTime(t);
                        clip->AppendEvent(e);
                    }
                } else {
                    return fail("malformed track data");
                }
                continue;
            }
            // Only channel messages other than notes get here; the note, meta and system-exclusive
            // branches do their own appending and continue.
            e.SetChannel(ch);
            clip->AppendEvent(e);
        }
        if (!r.ok)
            return fail("malformed track data");
    }
    return true;
}
