// The canonical JSON form of a song.
#include "song/SongJson.h"

#include "audio/AudEvent.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqFileChunks.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Builds JSON text by hand, appending to one string in output order, so each list writes its own
// commas and brackets. SongToJson walks the tempo, meter and marker lists, then tracks, clips and
// events, handing each event to EventJson. FxChainsToJson instead decodes the kept effect chunks
// through a bounds-checked reader and can fail on short data. Quote escapes the names and texts
// for both; a null text becomes an empty string.
std::string Quote(const char* text)
{
    std::string out = "\"";
    // Unsigned bytes keep those from 0x80 up out of the control-character test below, so
    // multi-byte characters pass through unchanged.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : ""); *p; ++p) {
        switch (*p) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (*p < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", *p);
                out += buf;
            } else {
                out += static_cast<char>(*p);
            }
        }
    }
    return out + "\"";
}

// Bytes F0 41 give "F0 41": the separator goes before every byte but the first.
std::string Hex(const uint8_t* data, int length)
{
    std::string out;
    char buf[4];
    for (int i = 0; i < length; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", data[i]);
        out += buf;
    }
    return out;
}

// Every event gets its time and kind, then a channel if it has one, then the fields of its type. A
// type outside the switches is written as "unknown" with no further fields.
std::string EventJson(const CEvent& e)
{
    std::string s = "{\"t\": " + std::to_string(e.GetTime());
    // These helpers each start with a comma, which is valid because the time is already in the
    // object. Only text values are escaped; the kind and field names are plain literals.
    auto kind = [&](const char* k) { s += ", \"k\": \""; s += k; s += "\""; };
    auto field = [&](const char* name, long value) { s += ", \""; s += name; s += "\": " + std::to_string(value); };
    auto text = [&](const char* name, const char* value) { s += ", \""; s += name; s += "\": " + Quote(value); };
    switch (e.GetType()) {
    case CEvent::Note: kind("note"); break;
    case CEvent::KeyAft: kind("keyaft"); break;
    case CEvent::Control: kind("ctrl"); break;
    case CEvent::Patch: kind("patch"); break;
    case CEvent::ChanAft: kind("chanaft"); break;
    case CEvent::Wheel: kind("wheel"); break;
    case CEvent::Rpn: kind("rpn"); break;
    case CEvent::Nrpn: kind("nrpn"); break;
    // Both forms share one kind; a reader tells them apart by the field that follows, "bank" for a
    // bank number or "hex" for the bytes themselves.
    case CEvent::SysxBank: case CEvent::SysxData: kind("sysx"); break;
    case CEvent::Text: kind("text"); break;
    case CEvent::Lyric: kind("lyric"); break;
    case CEvent::MciCmd: kind("mci"); break;
    case CEvent::Audio: kind("audio"); break;
    case CEvent::Expression: kind("expr"); break;
    case CEvent::Hairpin: kind("hairpin"); break;
    case CEvent::Chord: kind("chord"); break;
    default: kind("unknown"); break;
    }
    if (e.HasChannel())
        field("ch", e.GetChannel());
    switch (e.GetType()) {
    case CEvent::Note:
        field("key", e.GetKey());
        field("vel", e.GetVelocity());
        field("dur", e.GetDuration());
        break;
    case CEvent::KeyAft:
        field("key", e.GetData1() & 0x7F);
        field("val", e.GetValue());
        break;
    case CEvent::Control:
    case CEvent::Rpn:
    case CEvent::Nrpn:
        field("num", e.GetParamNumber());
        field("val", e.GetParamValue());
        break;
    case CEvent::Patch:
        field("num", e.GetPatch());
        field("bank", e.GetBank());
        break;
    case CEvent::ChanAft:
        field("val", e.GetValue());
        break;
    case CEvent::Wheel:
        // Written relative to the centre, so a stored 8192 reads as 0 and a stored 0 as -8192.
        field("val", e.GetWheelValue() - 8192);
        break;
    case CEvent::SysxBank:
        field("bank", e.GetData1());
        break;
    case CEvent::SysxData:
        text("hex", Hex(e.GetSysxData(), e.GetSysxLength()).c_str());
        break;
    case CEvent::Text:
    case CEvent::Lyric:
    case CEvent::MciCmd:
    case CEvent::Expression:
    case CEvent::Chord:
        text("text", e.GetText());
        break;
    case CEvent::Hairpin:
        field("cresc", e.IsCrescendo() ? 1 : 0);
        field("dur", e.GetDuration());
        break;
    case CEvent::Audio:
        // An event without audio data keeps just its time and kind, and one without material adds
        // only the sample count.
        if (const CAudEvent* a = e.GetAudEvent()) {
            field("samples", static_cast<long>(a->GetDuration()));
            // The store files the clip plays, so that scripts can tell which files songs use.
            if (const AudMaterialPtr& m = a->GetMaterial()) {
                field("channels", m->GetChannels());
                s += ", \"segments\": [";
                bool first = true;
                for (const SAudSegment& seg : m->GetSegments()) {
                    s += first ? "[" : ", [";
                    first = false;
                    // Each segment is [path, channel, start, count], with null as the path when
                    // the segment has no file.
                    s += seg.file ? Quote(seg.file->GetPath().c_str()) : "null";
                    s += ", " + std::to_string(seg.channel) + ", " + std::to_string(seg.start) + ", " +
                         std::to_string(seg.count) + "]";
                }
                s += "]";
            }
        }
        break;
    default:
        break;
    }
    return s + "}";
}

// Appends printf-style text of any length. The attribute lets the compiler check the arguments
// against the format.
[[gnu::format(printf, 2, 3)]] void Append(std::string& out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list again;
    // The first formatting pass uses up its argument list, so a second pass for long text needs
    // this copy.
    va_copy(again, args);
    char buf[512];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    // The result is the full length without the terminator. A text of 511 characters fits the
    // buffer, while one of 512 would lose its last character and is formatted again.
    if (n >= static_cast<int>(sizeof buf)) {
        std::string big(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(big.data(), big.size(), format, again);
        // The extra byte held the terminator and is left out of the appended text.
        out.append(big.data(), static_cast<size_t>(n));
    } else if (n > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    va_end(again);
    va_end(args);
}

// Reads the little-endian words and effect records of an effect chunk; every read fails once one
// ran past the end.
class CFxChunkReader {
public:
    // Only a reference is kept, so the byte vector must outlive the reader.
    explicit CFxChunkReader(const std::vector<uint8_t>& bytes) : m_bytes(bytes) {}
    bool Word(uint32_t& v)
    {
        // The position never passes the size, so this unsigned subtraction cannot wrap; the other
        // length checks rely on the same rule. A failed read leaves the position where it was.
        if (m_bytes.size() - m_at < 4)
            return false;
        v = 0;
        // Going from the highest byte down makes the first byte the lowest: 01 02 00 00 gives 513.
        for (int i = 3; i >= 0; --i)
            v = v << 8 | m_bytes[m_at + static_cast<size_t>(i)];
        m_at += 4;
        return true;
    }
    // n effects, each a 152-byte record (a 16-byte class id, then its 128-byte name), its state's
    // size and its state, as a JSON list of the names.
    bool Effects(uint32_t n, std::string& out)
    {
        constexpr size_t kRecord = 152, kNameAt = 16, kNameSize = 128;
        out += "[";
        for (uint32_t i = 0; i < n; ++i) {
            // The count comes from the data, so each record is checked before it is read; an
            // oversized count fails at the first record that is not there.
            if (m_bytes.size() - m_at < kRecord)
                return false;
            // The extra zero byte ends a name that fills all 128 bytes.
            char name[kNameSize + 1] = {};
            std::memcpy(name, m_bytes.data() + m_at + kNameAt, kNameSize);
            m_at += kRecord;
            uint32_t size = 0;
            // The state is skipped without being decoded, but its size must fit in what remains,
            // or the next record would start past the end.
            if (!Word(size) || m_bytes.size() - m_at < size)
                return false;
            m_at += size;
            out += (i ? ", " : "") + Quote(name);
        }
        out += "]";
        return true;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

// The lists of an effect chunk, each "[number, [names]]" up to its end mark: the loops' entries
// carry two words of bus settings before their count, the others one.
bool FxListsJson(CFxChunkReader& in, int settingWords, std::string& out)
{
    constexpr uint32_t kEndOfList = 0x7FFFFFFF;
    out += "[";
    // The end mark stands where the next entry's number would be, so it is tested before any
    // settings or count are read.
    for (bool first = true;; first = false) {
        uint32_t number = 0, setting = 0, n = 0;
        if (!in.Word(number))
            return false;
        if (number == kEndOfList)
            break;
        // The settings are not part of the output, yet they must be consumed to reach the effect
        // count.
        for (int i = 0; i < settingWords; ++i)
            if (!in.Word(setting))
                return false;
        if (!in.Word(n))
            return false;
        // The number is printed as signed, so a stored 0xFFFFFFFF appears as -1.
        Append(out, "%s[%d, ", first ? "" : ", ", static_cast<int32_t>(number));
        if (!in.Effects(n, out))
            return false;
        out += "]";
    }
    out += "]";
    return true;
}

} // namespace

// Writes the caller's status as given beside the song's contents. A missing tempo map, meter map
// or marker list gives an empty list, so the keys are the same for every song.
std::string SongToJson(CSeq& song, int status, bool emptyClips)
{
    std::string out;
    Append(out, "{\"status\": %d,\n \"timebase\": %d,\n \"tempos\": [", status, song.GetTimebase());
    const CTempoMap* tempo = song.GetTempoMap();
    for (int i = 0; tempo && i < tempo->GetCount(); ++i)
        Append(out, "%s[%d, %d]", i ? ", " : "", tempo->GetEntry(i).tick, tempo->GetEntry(i).tempo);
    const CMeterKeyMap* meter = song.GetMeterKeyMap();
    Append(out, "],\n \"meters\": [");
    for (int i = 0; meter && i < meter->GetCount(); ++i) {
        const MeterKeyEntry& e = meter->GetEntry(i);
        // The beat value is stored as a power of two: 6 beats with a stored 3 are written as 6, 8.
        Append(out, "%s[%d, %d, %d]", i ? ", " : "", e.measure, e.beats, 1 << e.beatValue);
    }
    Append(out, "],\n \"keys\": [");
    // Keys come from the same entries as the meters, so both lists have the same length and
    // measures.
    for (int i = 0; meter && i < meter->GetCount(); ++i)
        Append(out, "%s[%d, %d]", i ? ", " : "", meter->GetEntry(i).measure, meter->GetEntry(i).key);
    Append(out, "],\n \"markers\": [");
    const CMarkerList* markers = song.GetMarkers();
    for (int i = 0; markers && i < markers->GetCount(); ++i) {
        const CMarker& m = markers->GetEntry(i);
        Append(out, "%s[%d, %s]", i ? ", " : "", markers->GetTime(m), Quote(m.GetName()).c_str());
    }
    Append(out, "],\n \"tracks\": [");
    CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CTrack* k = tracks.GetValueAt(t);
        Append(out, "%s\n  {\"number\": %d, \"name\": %s, \"port\": %d, \"channel\": %d, \"bank\": %d, "
                    "\"patch\": %d, \"volume\": %d, \"pan\": %d, \"key_offset\": %d, "
                    "\"velocity_offset\": %d, \"time_offset\": %d, \"mute\": %d, \"solo\": %d, "
                    "\"archive\": %d,\n   \"clips\": [",
                    t ? "," : "", k->GetNumber(), Quote(k->GetName()).c_str(), k->GetPort(), k->GetChannel(),
                    k->GetBank(), k->GetPatch(), k->GetVolume(), k->GetPan(), k->GetKeyPlus(), k->GetVelPlus(),
                    k->GetTimeOffset(), k->IsMuted() ? 1 : 0, k->IsSoloed() ? 1 : 0, k->IsArchived() ? 1 : 0);
        CWArray<CStream*>& clips = k->GetStreams();
        // The clip index cannot decide the comma, because skipped empty clips would leave one
        // before the first clip written.
        bool firstClip = true;
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            if (!emptyClips && clip->GetEventCount() == 0)
                continue;
            Append(out, "%s\n    {\"start\": %d, \"name\": %s, \"events\": [", firstClip ? "" : ",", clip->GetStartTime(),
                        Quote(clip->GetName()).c_str());
            CEvent e;
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                clip->GetEvent(e, i);
                Append(out, "%s\n      %s", i ? "," : "", EventJson(e).c_str());
            }
            Append(out, "]}");
            firstClip = false;
        }
        Append(out, "]}");
    }
    Append(out, "]}\n");
    return out;
}

// On false the output holds a partial text that is not valid JSON, so callers must check the
// result before using it.
bool FxChainsToJson(CSeq& song, std::string& out)
{
    std::vector<uint8_t> loops, masters;
    const bool hasLoops = GetKeptBytes(song, KeptName(chunkFxLoops), loops);
    const bool hasMasters = GetKeptBytes(song, KeptName(chunkFxMasters), masters);
    out = "{\"loops\": ";
    // The loop chunk holds two lists back to back. One reader serves both, because the inserts
    // begin where the loops' end mark was read; the masters have a chunk and reader of their own.
    CFxChunkReader loopsIn(loops), mastersIn(masters);
    if (hasLoops) {
        if (!FxListsJson(loopsIn, 2, out))
            return false;
        out += ",\n \"inserts\": ";
        if (!FxListsJson(loopsIn, 1, out))
            return false;
    } else {
        // Without the chunk both of its lists are still written, empty, so the object keeps the
        // same three keys.
        out += "[],\n \"inserts\": []";
    }
    out += ",\n \"outputs\": ";
    if (!hasMasters)
        out += "[]";
    else if (!FxListsJson(mastersIn, 1, out))
        return false;
    out += "}\n";
    return true;
}
