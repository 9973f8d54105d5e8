// Helpers of the MIDI file tests: songs, hand-made MIDI file bytes, and events as short strings.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "song/Event.h"
#include "song/Seq.h"
#include "song/SmfOptions.h"
#include "song/SmfReader.h"
#include "song/SmfWriter.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"
#include "support/TrackEvents.h"

// The deleter releases a song through CSeq::Destroy, the counterpart of the CSeq::Create in
// NewSong, so a test that leaves early on a failed ASSERT still frees its song.
struct SmfSongDeleter {
    void operator()(CSeq* song) const { CSeq::Destroy(song); }
};
using SmfSongPtr = std::unique_ptr<CSeq, SmfSongDeleter>;

inline SmfSongPtr NewSong()
{
    // Runs before every CSeq::Create here, so a test needs no set-up of its own for
    // system-exclusive banks.
    CSysxBankHost::InstallIfNone();
    SmfSongPtr song(CSeq::Create());
    // An EXPECT does not stop the test: a null song would still be returned to the caller.
    EXPECT_NE(song, nullptr);
    return song;
}

// One track chunk's body, event by event.
struct TrackBytes {
    // Holds only the body: SmfFile puts the MTrk tag and the length in front, taking the length
    // from this vector's size.
    std::vector<uint8_t> b;

    // Splits the value into groups of seven bits, lowest first, then writes them in reverse, so
    // that the highest comes first and every byte but the last has bit 7 set. For example 480
    // (0x1E0) gives 0x60, then 0x83, and is written as 83 60. Zero still gives one byte, and five
    // bytes are enough for any 32-bit value.
    void VarLen(uint32_t v)
    {
        uint8_t buf[5];
        int n = 0;
        buf[n++] = v & 0x7F;
        while (v >>= 7)
            buf[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
        while (n > 0)
            b.push_back(buf[--n]);
    }
    // A delta and raw bytes (a channel message, with or without its status byte).
    TrackBytes& Ev(uint32_t delta, std::initializer_list<int> bytes)
    {
        VarLen(delta);
        // The bytes go in as given, with no running status worked out. A caller who leaves out the
        // status byte relies on the one already in effect in the chunk.
        for (int x : bytes)
            b.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    TrackBytes& Meta(uint32_t delta, int type, const std::string& data)
    {
        VarLen(delta);
        b.push_back(0xFF);
        b.push_back(static_cast<uint8_t>(type));
        // The length is the string's own size, so zero bytes count only if the caller's
        // std::string holds them: a brace list such as {1, 0} keeps its zero, while a literal
        // would end at it.
        VarLen(static_cast<uint32_t>(data.size()));
        b.insert(b.end(), data.begin(), data.end());
        return *this;
    }
    TrackBytes& Tempo(uint32_t delta, uint32_t us)
    {
        // Three bytes, highest first: 500000 is 0x07A120 and becomes 07 A1 20. Bits above the
        // lowest 24 are dropped.
        return Meta(delta, 0x51, std::string{char(us >> 16), char(us >> 8), char(us)});
    }
    // A complete F0 message (the bytes after F0 up to and including F7).
    TrackBytes& Sysx(uint32_t delta, std::initializer_list<int> afterF0)
    {
        VarLen(delta);
        b.push_back(0xF0);
        // The length counts the closing F7 but not the F0, so {0x7E, 0x7F, 0x09, 0x01, 0xF7} is
        // written as F0 05 7E 7F 09 01 F7.
        VarLen(static_cast<uint32_t>(afterF0.size()));
        for (int x : afterF0)
            b.push_back(static_cast<uint8_t>(x));
        return *this;
    }
    // The end-of-track event is never added automatically; a chunk has one only if the test calls
    // this last.
    TrackBytes& End(uint32_t delta = 0) { return Meta(delta, 0x2F, ""); }
};

// A whole file; a declared count of -1 declares as many chunks as given.
inline std::vector<uint8_t> SmfFile(int format, int division, const std::vector<TrackBytes>& tracks,
                                    int declared = -1)
{
    std::vector<uint8_t> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6};
    // A declared count that differs from the chunks given makes a header that disagrees with the
    // file's contents.
    int count = declared < 0 ? static_cast<int>(tracks.size()) : declared;
    // Each header field takes 16 bits, high byte first: a division of 480 becomes 01 E0.
    for (int v : {format, count, division}) {
        f.push_back(static_cast<uint8_t>(v >> 8));
        f.push_back(static_cast<uint8_t>(v));
    }
    for (const TrackBytes& t : tracks) {
        f.insert(f.end(), {'M', 'T', 'r', 'k'});
        uint32_t n = static_cast<uint32_t>(t.b.size());
        f.insert(f.end(), {uint8_t(n >> 24), uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)});
        f.insert(f.end(), t.b.begin(), t.b.end());
    }
    return f;
}

// The status is handed back unchecked, so tests can also use this for files that must fail to
// load. It calls ReadSmfBytes directly and does not go through LoadSong.
inline SmfSongPtr ReadBytes(const std::vector<uint8_t>& bytes, int& status, std::string* detail = nullptr)
{
    SmfSongPtr song = NewSong();
    ReadSmfBytes(bytes.data(), bytes.size(), song.get(), status, detail);
    return song;
}

inline std::string Hex(const uint8_t* p, int n)
{
    std::string s;
    // Room for a space, two hex digits and the terminating zero; a space precedes every byte but
    // the first.
    char buf[4];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", p[i]);
        s += buf;
    }
    return s;
}

// "time kind fields", channels as 0-based numbers.
inline std::string Describe(const CEvent& e, int32_t time)
{
    char buf[160];
    const int c = e.GetChannel();
    switch (e.GetType()) {
    case CEvent::Note:
        std::snprintf(buf, sizeof buf, "%d note c%d k%d v%d d%d", time, c, e.GetKey(), e.GetVelocity(), e.GetDuration());
        break;
    case CEvent::Control:
        std::snprintf(buf, sizeof buf, "%d ctrl c%d #%d=%d", time, c, e.GetParamNumber(), e.GetParamValue());
        break;
    case CEvent::Patch:
        std::snprintf(buf, sizeof buf, "%d patch c%d p%d b%d m%d", time, c, e.GetPatch(), e.GetBank(), e.GetBankMethod());
        break;
    case CEvent::Rpn:
    case CEvent::Nrpn: {
        int coarse = 0;
        // The call also fills in coarse, which adds the word to the result when it is not zero.
        int v = e.GetParamValue(&coarse);
        std::snprintf(buf, sizeof buf, "%d %s c%d #%d=%d%s", time, e.GetType() == CEvent::Rpn ? "rpn" : "nrpn", c,
                      e.GetParamNumber(), v, coarse ? " coarse" : "");
        break;
    }
    case CEvent::KeyAft:
        std::snprintf(buf, sizeof buf, "%d kaft c%d k%d p%d", time, c, e.GetData1(), e.GetData2());
        break;
    case CEvent::ChanAft:
        std::snprintf(buf, sizeof buf, "%d caft c%d %d", time, c, e.GetValue());
        break;
    case CEvent::Wheel:
        std::snprintf(buf, sizeof buf, "%d wheel c%d %d", time, c, e.GetWheelValue());
        break;
    case CEvent::Text:
        // Texts and system-exclusive data can be of any length, so they are joined as strings
        // instead of going through the fixed buffer.
        return std::to_string(time) + " text '" + e.GetText() + "'";
    case CEvent::Lyric:
        return std::to_string(time) + " lyric '" + e.GetText() + "'";
    case CEvent::SysxData:
        return std::to_string(time) + " sysx " + Hex(e.GetSysxData(), e.GetSysxLength());
    case CEvent::SysxBank:
        std::snprintf(buf, sizeof buf, "%d bank %d", time, e.GetData1());
        break;
    default:
        // Other events still get an entry with their kind number, so an unexpected one shows up in
        // a comparison.
        std::snprintf(buf, sizeof buf, "%d kind %d", time, e.GetKind());
        break;
    }
    return buf;
}

inline std::vector<std::string> Events(const CTrack* track)
{
    std::vector<std::string> out;
    // The time comes from the TrackEvent entry, not from the event itself.
    for (const TrackEvent& e : EventsOnTrack(track))
        out.push_back(Describe(*e.event, e.time));
    return out;
}

inline std::vector<int> TrackNumbers(CSeq& song)
{
    std::vector<int> out;
    // These are the keys of the track dictionary, which need not match the positions.
    for (int i = 0; i < song.GetTracks().GetCount(); ++i)
        out.push_back(song.GetTracks().GetKeyAt(i));
    return out;
}

inline CTrack* AddTrack(CSeq& song, int number, int channel = -1)
{
    CTrack* track = CTrack::Create(&song, number);
    EXPECT_NE(track, nullptr);
    track->SetChannel(channel);
    return track;
}

inline CStream* ClipOf(CTrack* track)
{
    // A track without clips gets one at time 0; after that the first clip is reused, so repeated
    // Put calls fill the same clip.
    if (track->GetStreams().GetCount() == 0)
        return CStream::Create(track, 0, true);
    return track->GetStreams().GetAt(0);
}

inline void Put(CTrack* track, const CEvent& e)
{
    CStream* clip = ClipOf(track);
    // The insert position is looked up from the event's time instead of being taken as the clip's
    // end.
    EXPECT_TRUE(clip->InsertEvents(clip->FindTimeAfter(e.GetTime()), e, 1));
}

inline CEvent NoteAt(int32_t time, int channel, int key, int velocity, int duration)
{
    CEvent e;
    e.Init(CEvent::Note, time);
    e.SetChannel(channel);
    e.SetKey(key);
    e.SetVelocity(velocity);
    e.SetDuration(duration);
    return e;
}

inline CEvent ControlAt(int32_t time, int channel, int number, int value)
{
    CEvent e;
    e.InitWithData(CEvent::Control, number, value);
    e.SetTime(time);
    e.SetChannel(channel);
    return e;
}

inline CEvent TextAt(int32_t time, int type, const char* text)
{
    CEvent e;
    e.InitText(type, text);
    e.SetTime(time);
    return e;
}

// Options changed for one test and restored afterwards.
class SmfOptionsScope {
public:
    // The old options are copied in the initializer list, before the body replaces them. Nested
    // scopes therefore restore in the right order.
    explicit SmfOptionsScope(const SmfOptions& options) : m_saved(SmfOptions::Get()) { SmfOptions::Set(options); }
    ~SmfOptionsScope() { SmfOptions::Set(m_saved); }

private:
    SmfOptions m_saved;
};

inline std::vector<uint8_t> WriteBytes(CSeq& song, int format, bool riff = false)
{
    std::vector<uint8_t> out;
    int status = sfsSuccess;
    WriteSmfBytes(&song, format, riff, out, status);
    EXPECT_EQ(status, sfsSuccess);
    return out;
}

// A small independent decoder of what the writer produced: per track chunk, every event as
// "absolute-time HEX BYTES" with running status written out, so tests read like the file.
struct DecodedSmf {
    // Stays -1 when the input is shorter than a header.
    int format = -1;
    int declaredChunks = 0;
    int division = 0;
    std::vector<std::vector<std::string>> chunks;
    std::vector<std::vector<uint8_t>> raw; // each chunk's body as written
};

inline DecodedSmf DecodeSmf(const std::vector<uint8_t>& f)
{
    DecodedSmf d;
    size_t p = 0;
    // Reads a big-endian number of n bytes, stopping early at the end of the data.
    auto be = [&](int n) {
        uint32_t v = 0;
        for (int i = 0; i < n && p < f.size(); ++i)
            v = v << 8 | f[p++];
        return v;
    };
    if (f.size() < 14)
        return d;
    // Skips the tag and length of the header; its three fields then end at byte 14, where the
    // first chunk starts. The offsets count from the start of the data, so this takes a plain MIDI
    // file, not one wrapped in RIFF.
    p = 8;
    d.format = static_cast<int>(be(2));
    d.declaredChunks = static_cast<int>(be(2));
    d.division = static_cast<int>(be(2));
    while (p + 8 <= f.size()) {
        std::string id(f.begin() + static_cast<long>(p), f.begin() + static_cast<long>(p) + 4);
        p += 4;
        uint32_t len = be(4);
        // A chunk length running past the file is cut to the file's end.
        size_t end = std::min(f.size(), p + len);
        d.raw.emplace_back(f.begin() + static_cast<long>(p), f.begin() + static_cast<long>(end));
        std::vector<std::string> events;
        uint32_t time = 0;
        int running = 0;
        auto varlen = [&]() {
            uint32_t v = 0;
            while (p < end) {
                uint8_t b = f[p++];
                v = v << 7 | (b & 0x7F);
                if (!(b & 0x80))
                    break;
            }
            return v;
        };
        while (p < end) {
            // Deltas add up within a chunk and restart at 0 in the next: deltas of 120 and 60 show
            // as times 120 and 180.
            time += varlen();
            std::vector<uint8_t> ev;
            uint8_t b = f[p];
            if (b == 0xFF) {
                ev.push_back(f[p++]);
                ev.push_back(f[p++]);
                // q marks the start of the length, so the length bytes stay in the event's text: a
                // tempo reads FF 51 03 07 A1 20.
                size_t q = p;
                uint32_t n = varlen();
                ev.insert(ev.end(), f.begin() + static_cast<long>(q), f.begin() + static_cast<long>(p + n));
                p += n;
                // Meta and system-exclusive events cancel running status. A data byte that then
                // came without a status would show up behind a 00.
                running = 0;
            } else if (b == 0xF0 || b == 0xF7) {
                ev.push_back(f[p++]);
                size_t q = p;
                uint32_t n = varlen();
                ev.insert(ev.end(), f.begin() + static_cast<long>(q), f.begin() + static_cast<long>(p + n));
                p += n;
                running = 0;
            } else {
                if (b & 0x80) {
                    running = b;
                    ++p;
                }
                // The status is written even where the file omits it, so an event reads the same
                // with or without running status.
                ev.push_back(static_cast<uint8_t>(running));
                // Program change and channel pressure carry one data byte, the other channel
                // messages two.
                int n = (running & 0xF0) == 0xC0 || (running & 0xF0) == 0xD0 ? 1 : 2;
                for (int i = 0; i < n; ++i)
                    ev.push_back(f[p++]);
            }
            events.push_back(std::to_string(time) + " " + Hex(ev.data(), static_cast<int>(ev.size())));
        }
        p = end;
        d.chunks.push_back(events);
    }
    return d;
}

// Shows a text as its bytes, so line ends, zero bytes and multi-byte characters can be told apart
// in a failure message.
inline std::string HexText(const std::string& s)
{
    return Hex(reinterpret_cast<const uint8_t*>(s.data()), static_cast<int>(s.size()));
}
