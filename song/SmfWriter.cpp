// Standard MIDI File and RIFF MIDI writer. The flattened song is a plain array of events that is
// filled track by track and sorted once (stable, so later additions stay after earlier ones of
// the same time); the file is built in memory and written in one piece.
#include "song/SmfWriter.h"

#include "platform/sys/File.h"
#include "song/FileText.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/PatchMessages.h"
#include "song/RpnParserSet.h"
#include "song/Seq.h"
#include "song/SmfText.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace {

// One reset message as it stands in a bank: bytes holds the whole message from F0 to F7, and only
// the first length of its 11 bytes count.
struct ResetMessage {
    const char* name;
    uint8_t length;
    uint8_t bytes[11];
};

// IsResetSysxBank compares these byte for byte, so the same reset with another device number, or a
// bank that holds a further message besides the reset, does not match. The names are what a
// matching bank is called after a rename.
const ResetMessage kResets[] = {
    {"Turn General MIDI System On", 6, {0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}},
    {"GS Reset", 11, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}},
    {"XG Reset", 9, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
    {"System Mode Set", 11, {0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x7F, 0x00, 0x01, 0xF7}},
};

// These are the events that decide where the music begins, and so how far a lead-in moves a track.
// Controllers, patches and texts do not count, as they may stand ahead of the first note to set
// the track up.
bool IsMusicEvent(int type)
{
    return type == CEvent::Note || type == CEvent::KeyAft || type == CEvent::ChanAft || type == CEvent::Wheel;
}

// Gives 0 when time lies before last, for example 90 after 96; a plain unsigned subtraction would
// wrap to a delta of about four billion ticks.
uint32_t Delta(int32_t time, int32_t last)
{
    return time > last ? static_cast<uint32_t>(time - last) : 0;
}

} // namespace

// Matches a bank against the table and, with rename, gives it the matching entry's name. The
// lead-in search passes false, so that saving leaves the bank names alone.
bool IsResetSysxBank(CSysxBank& bank, bool rename)
{
    const uint8_t* data = bank.GetData();
    int length = bank.GetLength();
    for (const ResetMessage& r : kResets) {
        // The length is compared first, so memcmp reads neither past the bank's data nor past the
        // used bytes of the table entry.
        if (length == r.length && data && std::memcmp(data, r.bytes, r.length) == 0) {
            if (rename)
                bank.SetName(r.name);
            return true;
        }
    }
    return false;
}

CSmfWriter::CSmfWriter(CSeq* song, int& status) : m_song(song), m_status(status), m_options(SmfOptions::Get()) {}

// Sets m_leadIn, m_shift and m_shiftMeasures. A lead-in takes the General MIDI option, some music,
// and a reset bank that is either sent automatically or called by an event at tick 0. The shift is
// in whole measures, so that notes keep their place in the bar.
void CSmfWriter::FindResetSysxLeadIn()
{
    m_leadIn = false;
    m_shift = 0;
    m_shiftMeasures = 0;
    if (!m_options.generalMidiSmfs)
        return;
    CDict<int, CSysxBank*>& banks = m_song->GetSysxBanks();
    bool anyReset = false;
    bool needed = false;
    // An automatically sent bank goes out in the preamble at time 0, so a reset among them needs
    // the lead-in whatever the tracks hold.
    for (int i = 0; i < banks.GetCount(); ++i) {
        CSysxBank* bank = banks.GetValueAt(i);
        if (IsResetSysxBank(*bank, false)) {
            anyReset = true;
            if (bank->GetAutoSend())
                needed = true;
        }
    }
    if (!anyReset)
        return;
    int64_t min = INT64_MAX;
    CDict<int, CTrack*>& tracks = m_song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        const int offset = track->GetTimeOffset();
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            for (int k = 0; k < clip->GetEventCount(); ++k) {
                int32_t time = 0;
                const CEvent* e = clip->GetEventPtr(k, &time);
                // The sum is made in 64 bits, since a large time plus the track's offset could
                // overflow an int.
                int64_t t = static_cast<int64_t>(time) + offset;
                if (e->GetType() == CEvent::SysxBank && t == 0) {
                    CSysxBank* bank = nullptr;
                    if (banks.Lookup(e->GetData1(), bank) && IsResetSysxBank(*bank, false))
                        needed = true;
                }
                // Music at or before tick 0 does not end the scan: an event that calls a reset
                // bank at tick 0 may still follow it in the same clip.
                if (IsMusicEvent(e->GetType())) {
                    min = std::min(min, t);
                    if (t > 0)
                        break; // the clip is sorted: nothing later can be at tick 0
                }
            }
        }
    }
    // A song without music needs no room before it; a lead-in would only move its other events
    // one more time on every save.
    if (!needed || min == INT64_MAX)
        return;
    m_leadIn = true;
    const CMeterKeyMap* meters = m_song->GetMeterKeyMap();
    const MeterKeyEntry& e0 = meters->GetEntry(0);
    const int64_t b = e0.ticksPerBeat;
    const int64_t m = e0.ticksPerMeasure;
    // A negative track offset can put music before tick 0. It is measured from 0, which is also
    // where AddTrackToScratch clamps it.
    if (min == INT64_MAX || min < 0)
        min = 0;
    int measure = meters->MeasureAt(static_cast<int>(std::min<int64_t>(min, CEvent::MaxTime)));
    // s is the start of the measure that holds the earliest music, so a pickup within the measure
    // is not counted as free room.
    const int64_t s = meters->MBTToTicks(measure, 1, 0);
    int64_t k = 0;
    // Rounds up to the fewest measures that put s at four beats or later. With 120 ticks a beat, s
    // = 0 and a 3/4 measure of 360 ticks, k = (480 + 359) / 360 = 2, a shift of 720 ticks. When s
    // is already at 480 or later, k stays 0 while m_leadIn stays true, so the track settings still
    // go into beat 2.
    if (m > 0 && s < 4 * b)
        k = (4 * b - s + m - 1) / m;
    m_shiftMeasures = static_cast<int>(k);
    m_shift = static_cast<int32_t>(std::min<int64_t>(k * m, CEvent::MaxTime));
}

// Copies meters, tempos and markers with the lead-in added. Needs m_shift, so it runs after
// FindResetSysxLeadIn; the lists are read by the first chunk only.
void CSmfWriter::BuildSongWide()
{
    const CMeterKeyMap* meters = m_song->GetMeterKeyMap();
    m_meters.clear();
    for (int i = 0; i < meters->GetCount(); ++i) {
        const MeterKeyEntry& e = meters->GetEntry(i);
        // The first entry stays at 0, so that the lead-in has a meter and key too; later ones move
        // with the music. With a shift of 720, a change at 960 goes out at 1680. The tempo loop
        // does the same.
        int64_t tick = i == 0 ? 0 : static_cast<int64_t>(e.start) + m_shift;
        // WriteSmfTrack reads the three values after the tick as a, b and c: beats, beat value and
        // key here, while a tempo entry uses a alone.
        m_meters.push_back({static_cast<int32_t>(std::min<int64_t>(tick, INT32_MAX)), e.beats, e.beatValue, e.key});
    }
    const CTempoMap* tempos = m_song->GetTempoMap();
    m_tempos.clear();
    for (int i = 0; i < tempos->GetCount(); ++i) {
        const TempoEntry& e = tempos->GetEntry(i);
        int64_t tick = i == 0 ? 0 : static_cast<int64_t>(e.tick) + m_shift;
        m_tempos.push_back({static_cast<int32_t>(std::min<int64_t>(tick, INT32_MAX)), e.tempo, 0, 0});
    }
    const CMarkerList* markers = m_song->GetMarkers();
    m_markers.clear();
    for (int i = 0; i < markers->GetCount(); ++i) {
        const CMarker& marker = markers->GetEntry(i);
        // Unlike the first meter and tempo, a marker at tick 0 moves as well, since it belongs to
        // a place in the music.
        int64_t tick = static_cast<int64_t>(markers->GetTime(marker)) + m_shift;
        m_markers.push_back({static_cast<int32_t>(std::clamp<int64_t>(tick, 0, INT32_MAX)), marker.IsLocked(),
                             marker.GetName()});
    }
    // WriteSmfTrack takes the markers in list order and Delta turns a step back into 0, so a
    // marker out of order would be written late. Stable, so that markers of the same time keep
    // their order.
    std::stable_sort(m_markers.begin(), m_markers.end(),
                     [](const MarkerEntry& a, const MarkerEntry& b) { return a.tick < b.tick; });
}

// A patch event is split here into the messages it stands for, so that each one is sorted and
// written as an event of its own. The array has room for three, which PatchEventToMessages must
// not exceed.
void CSmfWriter::AddScratch(const CEvent& event)
{
    if (event.GetType() == CEvent::Patch) {
        CEvent messages[3];
        int n = PatchEventToMessages(event, messages);
        for (int i = 0; i < n; ++i)
            m_scratch.push_back(messages[i]);
        return;
    }
    m_scratch.push_back(event);
}

// Turns the track's patch, volume and pan into events at the end of m_scratch; a value of -1 means
// not set and adds nothing. The caller makes sure that the channel is 0 to 15.
void CSmfWriter::AddTrackSetupEvents(CTrack* track)
{
    const int channel = track->GetChannel();
    const CMeterKeyMap* meters = m_song->GetMeterKeyMap();
    // With a lead-in, each channel gets its own five ticks in beat 2 of measure 1: channel 0 uses
    // ticks 0 to 3, channel 3 ticks 15 to 18, channel 15 ticks 75 to 78. Settings of different
    // channels thus never share a tick. Without a lead-in everything is at tick 0 and the order of
    // adding decides.
    auto at = [&](int offset) { return m_leadIn ? meters->MBTToTicks(1, 2, 5 * channel + offset) : 0; };
    if (track->GetPatch() != -1) {
        CEvent patch;
        patch.Init(CEvent::Patch, 0);
        patch.SetChannel(channel);
        patch.SetPatch(track->GetPatch());
        patch.SetBank(track->GetBank());
        patch.SetBankMethod(track->GetBankMethod());
        CEvent messages[3];
        int n = PatchEventToMessages(patch, messages);
        for (int i = 0; i < n; ++i) {
            // A synthesizer takes the bank select into account at the next program change, so the
            // order is controller 0 first, any other controller a tick later and the program
            // change after both.
            int offset = 2;
            if (messages[i].GetType() == CEvent::Control)
                offset = messages[i].GetParamNumber() == 0 ? 0 : 1;
            messages[i].SetTime(at(offset));
            m_scratch.push_back(messages[i]);
        }
    }
    const int values[2] = {track->GetVolume(), track->GetPan()};
    // Controller 7 is channel volume and controller 10 is pan.
    const int numbers[2] = {7, 10};
    for (int i = 0; i < 2; ++i) {
        if (values[i] == -1)
            continue;
        CEvent control;
        control.InitWithData(CEvent::Control, numbers[i], values[i] & 127);
        control.SetChannel(channel);
        control.SetTime(at(3));
        m_scratch.push_back(control);
    }
}

// Appends one track to m_scratch, its settings, its events or both; BuildFormat0Scratch asks for
// the two parts separately. The result is not sorted, as clips may overlap: SortScratch must
// follow. A track whose channel is outside 0 to 15 gets no settings and its events keep their own
// channels.
void CSmfWriter::AddTrackToScratch(CTrack* track, bool setup, bool events)
{
    const int channel = track->GetChannel();
    const bool hasChannel = channel >= 0 && channel <= 15;
    if (hasChannel && setup)
        AddTrackSetupEvents(track);
    if (!events)
        return;

    // The music (notes, aftertouch, wheel) moves from its first event on, the events that set a
    // track up before it keep their place. The lead-in is measured from the earliest music event,
    // so all of it has to move: music left at tick 0 would ask for a lead-in on every save.
    const CWArray<CStream*>& clips = track->GetStreams();
    // The earliest music over all clips, in stored times without the track's offset. Each clip is
    // sorted, so its first music event is enough.
    int64_t first = INT64_MAX;
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        for (int k = 0; k < clip->GetEventCount(); ++k) {
            int32_t abs = 0;
            if (IsMusicEvent(clip->GetEventPtr(k, &abs)->GetType())) {
                first = std::min<int64_t>(first, abs);
                break;
            }
        }
    }
    // A track without music keeps only its tick-0 events in place; the rest moves with the music.
    if (first == INT64_MAX)
        first = 0;

    // With a lead-in the track's settings go into beat 2 of measure 1. Its own channel events
    // must not come before them there: a reader would take the first of those for the track's
    // settings and keep the settings as events, and the song would change on every save.
    int64_t setupEnd = -1;
    // The limit is the tick of the track's volume and pan, for channel 2 tick 13 of beat 2. An
    // event moved to that very tick still comes after them, because the settings are added first
    // and the sort is stable.
    if (m_leadIn && hasChannel && (track->GetPatch() != -1 || track->GetVolume() != -1 || track->GetPan() != -1))
        setupEnd = m_song->GetMeterKeyMap()->MBTToTicks(1, 2, 5 * channel + 3);

    const int keyPlus = track->GetKeyPlus();
    const int velPlus = track->GetVelPlus();
    const int64_t timePlus = track->GetTimeOffset();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        // Kept per clip, because it settles only the events that share the tick of the first
        // music.
        bool musicSeen = false;
        const int count = clip->GetEventCount();
        for (int k = 0; k < count; ++k) {
            int32_t abs = 0;
            const CEvent* stored = clip->GetEventPtr(k, &abs);
            // Channel, key, velocity and time are changed on a copy, so that saving does not alter
            // the song.
            CEvent e(*stored);
            if (hasChannel && e.HasChannel())
                e.SetChannel(channel);
            if (IsMusicEvent(e.GetType()))
                musicSeen = true;
            if (e.GetType() == CEvent::Note) {
                if (keyPlus != 0) {
                    // A key pushed out of range comes back by octaves and keeps its note name: -3
                    // becomes (-3 + 132) % 12 = 9, and 130 becomes 10 + 108 = 118. The 132 keeps
                    // the remainder from being negative.
                    int key = e.GetKey() + keyPlus;
                    if (key < 0)
                        key = (key % 12 + 132) % 12;
                    else if (key > 127)
                        key = key % 12 + 108;
                    e.SetKey(key);
                }
                // The lower limit is 1, since a note-on of velocity 0 would be read as a note-off.
                if (velPlus != 0)
                    e.SetVelocity(std::clamp(e.GetVelocity() + velPlus, 1, 127));
            }
            int64_t t = abs;
            // Compared before the track's offset is added, as first is without it too. With first
            // = 0 and a shift of 480, a controller stored ahead of the note at tick 0 stays at 0,
            // while the note and a controller stored after it go to 480.
            if (musicSeen || t > first)
                t += m_shift;
            t += timePlus;
            // Music is left where it is; only the track's other channel events are held back
            // behind the settings.
            if (t < setupEnd && e.HasChannel() && !IsMusicEvent(e.GetType()))
                t = setupEnd;
            e.SetTime(std::clamp<int64_t>(t, 0, CEvent::MaxTime));
            AddScratch(e);
        }
    }
}

// Sorts the events from index from onwards and merges them into those before it, which must be
// sorted already. At equal times the earlier part stays first, so the order in which tracks are
// added is their order within a tick.
void CSmfWriter::SortScratch(size_t from)
{
    auto earlier = [](const CEvent& a, const CEvent& b) { return a.GetTime() < b.GetTime(); };
    auto first = m_scratch.begin() + static_cast<std::ptrdiff_t>(from);
    // A track's events are nearly always in order already; stable, so that events added later
    // stay after earlier ones of the same time.
    if (!std::is_sorted(first, m_scratch.end(), earlier))
        std::stable_sort(first, m_scratch.end(), earlier);
    if (from > 0)
        std::inplace_merge(m_scratch.begin(), first, m_scratch.end(), earlier);
}

namespace {

// Takes both forms: bytes held in the event itself and a reference to a bank.
bool IsSysxEvent(const CEvent& e)
{
    return e.GetType() == CEvent::SysxData || e.GetType() == CEvent::SysxBank;
}

} // namespace

// A reader of format 0 gives a system-exclusive event to the track of the channel message before
// it. Merging the tracks by time alone can put another track's channel message of the same time
// in between, and the event changes track on the next load. So within one time:
// - the settings of every track still go first, so that a reader finds them before any note;
// - a track's events before its first channel message of that time, when they hold a
//   system-exclusive event, go next: the running status is still on the channel they need;
// - then each track's other events, in track order, except that the track whose channel the next
//   time's leading system-exclusive events need goes last.
// Note-offs of the same time are ordered around the leading events when the chunk is written.
void CSmfWriter::BuildFormat0Scratch()
{
    // An event with the index of its track. Sorts and merges compare the time alone, so within one
    // time the settings come first and each track's events stay together as one run, which the
    // grouping below relies on.
    struct Tagged {
        CEvent e;
        int32_t track;
        int32_t phase; // 0 the track's settings, 1 its events
    };
    CDict<int, CTrack*>& tracks = m_song->GetTracks();
    const int trackCount = tracks.GetCount();
    size_t total = 0;
    // The 8 leaves room for a track's settings, at most three patch messages, volume and pan.
    for (int i = 0; i < trackCount; ++i)
        total += static_cast<size_t>(tracks.GetValueAt(i)->GetEventCount()) + 8;
    m_scratch.reserve(total);
    m_out.Reserve(total * 4 + 1024);
    // Most songs have no system-exclusive event in a track: their events need no more than a
    // merge by time, with no event-by-event insertion.
    for (int i = 0; i < trackCount; ++i)
        AddTrackToScratch(tracks.GetValueAt(i), true, false);
    SortScratch(0);
    for (int i = 0; i < trackCount; ++i) {
        size_t from = m_scratch.size();
        AddTrackToScratch(tracks.GetValueAt(i), false, true);
        SortScratch(from);
    }
    // m_scratchWant stays empty here, so WriteSmfTrack writes the note-offs of a time ahead of its
    // events without any reordering.
    if (std::none_of(m_scratch.begin(), m_scratch.end(), IsSysxEvent))
        return;

    std::vector<Tagged> items;
    items.reserve(m_scratch.size());

    // The channel each track's system-exclusive events belong to on reading: its own channel, or
    // that of its first channel event; 0 (where a reader starts) for a track without either.
    std::vector<int8_t> want(static_cast<size_t>(trackCount), 0);
    auto byTime = [](const Tagged& a, const Tagged& b) { return a.e.GetTime() < b.e.GetTime(); };
    // The order is built once more with the track of each event known; m_scratch now serves as a
    // buffer for one track at a time.
    for (int phase = 0; phase < 2; ++phase) {
        for (int i = 0; i < trackCount; ++i) {
            CTrack* track = tracks.GetValueAt(i);
            m_scratch.clear();
            AddTrackToScratch(track, phase == 0, phase == 1);
            if (phase == 0) {
                for (const CEvent& e : m_scratch)
                    items.push_back({e, i, phase});
                continue;
            }
            const int channel = track->GetChannel();
            if (channel >= 0 && channel <= 15) {
                want[static_cast<size_t>(i)] = static_cast<int8_t>(channel);
            } else {
                for (const CEvent& e : m_scratch)
                    if (e.HasChannel()) {
                        want[static_cast<size_t>(i)] = static_cast<int8_t>(e.GetChannel());
                        break;
                    }
            }
            // Each track is merged into what is there, the earlier tracks first at equal times;
            // a track's events are nearly always in order already.
            const auto from = static_cast<std::ptrdiff_t>(items.size());
            // The merge below needs both halves sorted, which is why the new part is checked and,
            // if need be, sorted on its own first.
            for (const CEvent& e : m_scratch)
                items.push_back({e, i, phase});
            if (!std::is_sorted(items.begin() + from, items.end(), byTime))
                std::stable_sort(items.begin() + from, items.end(), byTime);
            std::inplace_merge(items.begin(), items.begin() + from, items.end(), byTime);
        }
        // The settings of every track go first.
        if (phase == 0)
            std::stable_sort(items.begin(), items.end(), byTime);
    }
    m_scratch.clear();

    // Per time: where it starts, the channel its leading system-exclusive events need (-1: none)
    // and whether it has channel messages of its own.
    struct Group {
        size_t begin, end;
        int leadWant;
        bool hasChannel;
    };
    std::vector<Group> groups;
    // Each pass takes in all items of one time. A group holds at least the item it starts at, so
    // the loop moves on every time.
    for (size_t at = 0; at < items.size();) {
        Group g{at, at, -1, false};
        const int32_t time = items[at].e.GetTime();
        while (g.end < items.size() && items[g.end].e.GetTime() == time)
            ++g.end;
        int runTrack = -1;
        bool runHasChannel = false;
        for (size_t k = g.begin; k < g.end; ++k) {
            const Tagged& it = items[k];
            // The settings of a time leave runTrack at -1, so the first track event after them
            // starts a new run and clears runHasChannel. Without that, a setting would hide a
            // system-exclusive event that leads its track.
            if (it.phase == 1 && it.track != runTrack) {
                runTrack = it.track;
                runHasChannel = false;
            }
            if (it.e.HasChannel()) {
                g.hasChannel = true;
                runHasChannel = true;
            } else if (g.leadWant < 0 && it.phase == 1 && !runHasChannel && IsSysxEvent(it.e)) {
                // Only the first leading system-exclusive event of the time counts, since its
                // channel is the one the running status must be on when the time begins.
                g.leadWant = want[static_cast<size_t>(it.track)];
            }
        }
        groups.push_back(g);
        at = g.end;
    }

    m_scratch.reserve(items.size());
    m_scratchWant.reserve(items.size());
    int need = -1;
    std::vector<int> needs(groups.size(), -1);
    // Runs backwards to tell each time which channel it should end on. Times without channel
    // messages pass the need through, as they leave the last channel alone. With a need for
    // channel 3 at tick 20 and only a text at 10, the notes at 0 should end on 3; with notes at
    // 10, only those should.
    for (size_t g = groups.size(); g-- > 0;) {
        needs[g] = need;
        if (groups[g].leadWant >= 0)
            need = groups[g].leadWant;
        else if (groups[g].hasChannel)
            need = -1;
    }
    // Adds to both arrays at once, so that an index into m_scratch fits m_scratchWant too.
    // WriteSmfTrack takes -1 as no wish about the channel.
    auto emit = [&](const Tagged& it, int lead) {
        m_scratch.push_back(it.e);
        m_scratchWant.push_back(static_cast<int8_t>(lead));
    };
    for (size_t g = 0; g < groups.size(); ++g) {
        const Group& group = groups[g];
        size_t bodyBegin = group.begin;
        while (bodyBegin < group.end && items[bodyBegin].phase == 0)
            emit(items[bodyBegin++], -1);
        // Nothing of this time leads with a system-exclusive event and no later time needs a
        // certain channel, so the merged order is kept.
        if (group.leadWant < 0 && needs[g] < 0) {
            for (size_t k = bodyBegin; k < group.end; ++k)
                emit(items[k], -1);
            continue;
        }
        // Each track's events of this time: [begin, split) before its first channel message.
        struct Run {
            size_t begin, split, end;
            bool lead, endsOnNeed;
        };
        std::vector<Run> runs;
        for (size_t k = bodyBegin; k < group.end;) {
            Run r{k, k, k, false, false};
            while (r.end < group.end && items[r.end].track == items[k].track)
                ++r.end;
            // split stops at the run's first channel message; a run without one is all leading
            // part.
            while (r.split < r.end && !items[r.split].e.HasChannel()) {
                r.lead = r.lead || IsSysxEvent(items[r.split].e);
                ++r.split;
            }
            // Looks back for the last channel message of the run, as that one sets the channel the
            // time ends on.
            for (size_t j = r.end; j-- > r.split;)
                if (items[j].e.HasChannel()) {
                    r.endsOnNeed = items[j].e.GetChannel() == needs[g];
                    break;
                }
            runs.push_back(r);
            k = r.end;
        }
        // Leading parts go out in track order, each event marked with the channel it needs to
        // follow.
        for (const Run& r : runs)
            if (r.lead)
                for (size_t k = r.begin; k < r.split; ++k)
                    emit(items[k], want[static_cast<size_t>(items[k].track)]);
        size_t last = runs.size();
        // Searched from the end, so that a run already in the last place stays there. A value of
        // runs.size() means that none fits.
        for (size_t r = runs.size(); r-- > 0;)
            if (runs[r].endsOnNeed) {
                last = r;
                break;
            }
        // One step more than there are runs: the chosen run is skipped in its own place and
        // written in the extra step. With three runs and last = 1 the order is 0, 2, 1; with none
        // chosen the extra step does nothing.
        for (size_t r = 0; r <= runs.size(); ++r) {
            const size_t index = r < runs.size() ? (r == last ? SIZE_MAX : r) : last;
            if (index >= runs.size())
                continue;
            const Run& run = runs[index];
            // A run marked lead has had its part before split written already, so only the rest
            // follows.
            for (size_t k = run.lead ? run.split : run.begin; k < run.end; ++k)
                emit(items[k], -1);
        }
    }
}

void CSmfWriter::WriteSmfHeader(int format, int chunkCount)
{
    m_out.WriteChunkHeader("MThd", 6);
    m_out.WriteBE16(static_cast<uint16_t>(format));
    // The count field has 16 bits; a larger count is held at 65535 rather than wrapping round.
    m_out.WriteBE16(static_cast<uint16_t>(std::min(chunkCount, 0xFFFF)));
    m_out.WriteBE16(static_cast<uint16_t>(m_song->GetTimebase()));
}

// Writes the one-byte port event. With the option off nothing is written and delta is lost, so a
// caller with a delta that matters must check the option first, as WriteBankReference does.
void CSmfWriter::WriteCableMeta(int32_t delta, int port)
{
    if (!m_options.useCableMetaEvents)
        return;
    uint8_t p = static_cast<uint8_t>(port & 0xFF);
    m_out.WriteMetaEvent(static_cast<uint32_t>(delta), 0x21, 1, &p);
}

// Writes the song's texts, its SMPTE start and the automatically sent banks at time 0, ahead of
// the meters and all other events of the first chunk.
void CSmfWriter::WriteChunkPreamble()
{
    // The title goes out even when empty. The subtitle has the same event type, and without the
    // title before it, it would be the first name in the chunk.
    m_out.WriteMetaEvent(0, 0x03, static_cast<uint32_t>(std::strlen(m_song->GetText(CSeq::Title))),
                         m_song->GetText(CSeq::Title));
    struct {
        CSeq::EText which;
        uint8_t type;
    } const texts[] = {{CSeq::Subtitle, 0x03}, {CSeq::Copyright, 0x02}, {CSeq::Author, 0x01}, {CSeq::Instructions, 0x01}};
    for (const auto& t : texts) {
        const char* text = m_song->GetText(t.which);
        if (text && *text)
            m_out.WriteTextEvent(0, t.type, text);
    }
    // The information text goes out in the code page it is read back from.
    for (const std::string& line : SmfText::InfoTextLines(Utf8ToOem(m_song->GetText(CSeq::Information))))
        m_out.WriteTextEvent(0, 0x01, line.c_str());
    const CTempoMap* tempo = m_song->GetTempoMap();
    if (tempo->GetSmpteOffset() != 0) {
        int h, mi, s, f;
        tempo->FramesToHMSF(tempo->GetSmpteOffset(), h, mi, s, f);
        // The hour byte is shared: the hour takes the low five bits and the frame rate the bits
        // above them, hence the mask.
        uint8_t smpte[5] = {static_cast<uint8_t>((h & 0x1F) | tempo->GetSmpteRateBits()), static_cast<uint8_t>(mi),
                            static_cast<uint8_t>(s), static_cast<uint8_t>(f), 0};
        m_out.WriteMetaEvent(0, 0x54, 5, smpte);
    }
    if (m_song->GetMarkForMediaPlayer()) {
        const uint8_t mark[3] = {0, 0, 0x41};
        m_out.WriteMetaEvent(0, 0x7F, 3, mark);
    }
    CDict<int, CSysxBank*>& banks = m_song->GetSysxBanks();
    bool anyBank = false;
    for (int i = 0; i < banks.GetCount(); ++i) {
        CSysxBank* bank = banks.GetValueAt(i);
        if (!bank->GetAutoSend())
            continue;
        // Each bank may go to another port, so the port is named before its messages. After the
        // last bank the chunk returns to port 0, the one Write gives the first chunk.
        WriteCableMeta(0, bank->GetPort());
        WriteSysxMessages(0, bank->GetData(), bank->GetLength());
        anyBank = true;
    }
    if (anyBank)
        WriteCableMeta(0, 0);
}

// Writes one channel message with one or two data bytes. The status byte is left out when it
// repeats the last one: on channel 2, after 92 3C 64 a second note-on is just its delta and 3E 64.
void CSmfWriter::WriteChannelBytes(int32_t delta, int status, int d1, int d2, int count)
{
    m_out.WriteVarLen(static_cast<uint32_t>(delta));
    if (status != m_runningStatus) {
        m_out.WriteSmfByte(static_cast<uint8_t>(status));
        m_runningStatus = status;
    }
    // Unlike m_runningStatus, this is not reset by meta or system-exclusive events, so
    // WriteSmfTrack can still tell which channel was last.
    m_lastChannel = status & 0x0F;
    m_out.WriteSmfByte(static_cast<uint8_t>(d1 & 0x7F));
    if (count > 1)
        m_out.WriteSmfByte(static_cast<uint8_t>(d2 & 0x7F));
}

// Writes the message or messages of one channel event; a note also queues its note-off, which the
// loop in WriteSmfTrack writes when its time comes. Types not listed write nothing.
void CSmfWriter::WriteChannelEvent(int32_t delta, const CEvent& e)
{
    const int ch = e.GetChannel();
    switch (e.GetType()) {
    case CEvent::Note:
        WriteChannelBytes(delta, 0x90 | ch, e.GetKey(), e.GetVelocity(), 2);
        // A note-on of velocity 0 is already a note-off: a note of velocity 0 (older versions
        // read a note-off without its note-on as one) goes out as that one note-off, never as a
        // note-on and a note-off the reader would pair into a note that was not there.
        if (e.GetVelocity() == 0)
            break;
        // The note-off has a note-on status and is written with velocity 0, so a row of notes on
        // one channel can go on without new status bytes. The duration is taken as an unsigned
        // 16-bit value, 0 to 65535 ticks.
        m_noteOffs.Push(e.GetTime() + static_cast<int32_t>(static_cast<uint16_t>(e.GetDuration())),
                        static_cast<uint8_t>(e.GetKey()), static_cast<uint8_t>(0x90 | ch));
        break;
    case CEvent::KeyAft:
        WriteChannelBytes(delta, 0xA0 | ch, e.GetData1(), e.GetData2(), 2);
        break;
    case CEvent::ChanAft:
        WriteChannelBytes(delta, 0xD0 | ch, e.GetValue(), 0, 1);
        break;
    case CEvent::Control:
        WriteChannelBytes(delta, 0xB0 | ch, e.GetParamNumber(), e.GetParamValue(), 2);
        break;
    case CEvent::Patch:
        WriteChannelBytes(delta, 0xC0 | ch, e.GetPatch(), 0, 1);
        break;
    case CEvent::Wheel:
        WriteChannelBytes(delta, 0xE0 | ch, e.GetData1(), e.GetData2(), 2);
        break;
    case CEvent::Rpn:
    case CEvent::Nrpn: {
        int messages[4][2];
        const int n = ParamEventToControllers(e, messages);
        // One parameter event becomes several controllers at the same time: the first carries the
        // delta, the others 0.
        for (int k = 0; k < n; ++k)
            WriteChannelBytes(k == 0 ? delta : 0, 0xB0 | ch, messages[k][0], messages[k][1], 2);
        break;
    }
    default:
        break;
    }
}

// Writes a lyric as it is or, in the Roland style, as the pieces SmfText::LyricToFile makes of it.
// All pieces are at the lyric's time, so only the first carries the delta.
bool CSmfWriter::WriteLyricEvent(int32_t delta, const CEvent& e)
{
    if (!m_options.rolandStyleLyrics)
        return m_out.WriteTextEvent(static_cast<uint32_t>(delta), 0x05, e.GetText());
    std::vector<std::string> pieces = SmfText::LyricToFile(e.GetText());
    for (size_t i = 0; i < pieces.size(); ++i)
        m_out.WriteMetaEvent(i == 0 ? static_cast<uint32_t>(delta) : 0, 0x05, static_cast<uint32_t>(pieces[i].size()),
                             pieces[i].data());
    return true;
}

// Writes each F0 to F7 message in bytes as an event of its own and stops at the first byte that
// does not start one. Returns false when nothing was written, so that the caller keeps its last
// time and the delta goes to the next event.
bool CSmfWriter::WriteSysxMessages(int32_t delta, const uint8_t* bytes, int length)
{
    bool wrote = false;
    int pos = 0;
    while (bytes && pos < length && bytes[pos] == 0xF0) {
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(bytes + pos + 1, 0xF7, length - pos - 1));
        if (!end)
            break; // a message without its end is not written
        int last = static_cast<int>(end - bytes);
        m_out.WriteVarLen(wrote ? 0 : static_cast<uint32_t>(delta));
        m_out.WriteSmfByte(0xF0);
        // In the file the length follows F0 and counts the bytes after it, F7 included. The six
        // bytes F0 7E 7F 09 01 F7 give last - pos = 5 and go out as F0 05 7E 7F 09 01 F7.
        m_out.WriteVarLen(static_cast<uint32_t>(last - pos));
        m_out.WriteBytes(bytes + pos + 1, static_cast<size_t>(last - pos));
        wrote = true;
        pos = last + 1;
    }
    return wrote;
}

// Writes the messages of the bank an event refers to. An unknown bank, or one numbered outside 0
// to 255, writes nothing and returns false.
bool CSmfWriter::WriteBankReference(int32_t delta, int bankNumber)
{
    CSysxBank* bank = nullptr;
    if (!m_song->GetSysxBanks().Lookup(bankNumber, bank) || bank->GetNumber() < 0 || bank->GetNumber() > 255)
        return false;
    // The port event takes the delta, so the messages follow at 0. The result is true even for a
    // bank without messages, since the port events alone have used up the delta and ended running
    // status.
    if (m_options.useCableMetaEvents) {
        WriteCableMeta(delta, bank->GetPort());
        WriteSysxMessages(0, bank->GetData(), bank->GetLength());
        // The rest of the track is on the track's own port again.
        WriteCableMeta(0, m_chunkPort);
        return true;
    }
    return WriteSysxMessages(delta, bank->GetData(), bank->GetLength());
}

// Writes one chunk by merging six sources, each in time order: meters, tempos, markers, pending
// note-offs, the events in m_scratch and its lyrics. m_scratch must be sorted. Only the first
// chunk gets the song-wide lists.
void CSmfWriter::WriteSmfTrack(bool first, int port, const char* name)
{
    size_t lengthAt = m_out.WriteChunkHeader("MTrk", 0);
    size_t bodyStart = m_out.GetSize();
    // Each chunk starts afresh: times count from 0, and a running status of 0 equals no channel
    // status, so the first channel message writes its status byte.
    m_runningStatus = 0;
    m_lastChannel = 0;
    m_lastTime = 0;
    m_noteOffs.Clear();
    m_chunkPort = port < 0 ? 0 : port & 0xFF;
    if (first) {
        WriteChunkPreamble();
    } else {
        if (port != -1)
            WriteCableMeta(0, port);
        m_out.WriteTextEvent(0, 0x03, name ? name : "");
    }

    size_t iMeter = 0, iTempo = 0, iMarker = 0, iEvent = 0, iLyric = 0;
    const size_t nMeter = first ? m_meters.size() : 0;
    const size_t nTempo = first ? m_tempos.size() : 0;
    const size_t nMarker = first ? m_markers.size() : 0;
    const size_t nEvents = m_scratch.size();
    // Two cursors run over the same array, one stopping at lyrics and the other at everything
    // else, so the lyrics of a time follow all its other events.
    auto skipTo = [&](size_t& i, bool lyric) {
        while (i < nEvents && (m_scratch[i].GetType() == CEvent::Lyric) != lyric)
            ++i;
    };
    skipTo(iEvent, false);
    skipTo(iLyric, true);
    int lastBeats = -1, lastBeatValue = -1, lastKey = INT_MIN;

    for (;;) {
        int64_t best = INT64_MAX;
        int source = -1;
        // The comparison is strict, so at equal times the lower source number wins. Note-offs (3)
        // thus go before events (4): when key 60 ends at 480 and sounds again at 480, the old note
        // is closed before the new one starts.
        auto consider = [&](int s, bool has, int64_t time) {
            if (has && time < best) {
                best = time;
                source = s;
            }
        };
        consider(0, iMeter < nMeter, iMeter < nMeter ? m_meters[iMeter].tick : 0);
        consider(1, iTempo < nTempo, iTempo < nTempo ? m_tempos[iTempo].tick : 0);
        consider(2, iMarker < nMarker, iMarker < nMarker ? m_markers[iMarker].tick : 0);
        consider(3, !m_noteOffs.IsEmpty(), m_noteOffs.IsEmpty() ? 0 : m_noteOffs.Top().time);
        consider(4, iEvent < nEvents, iEvent < nEvents ? m_scratch[iEvent].GetTime() : 0);
        consider(5, iLyric < nEvents, iLyric < nEvents ? m_scratch[iLyric].GetTime() : 0);
        if (source < 0)
            break;
        const int32_t time = static_cast<int32_t>(best);
        const int32_t delta = static_cast<int32_t>(Delta(time, m_lastTime));
        if (source == 3 && iEvent < nEvents && iEvent < m_scratchWant.size() && m_scratchWant[iEvent] >= 0 &&
            m_scratch[iEvent].GetTime() == time) {
            // Events that need the running status of before this time: they go ahead of its
            // note-offs when it is still on their channel, else after them, with the note-offs
            // of their channel last.
            const int want = m_scratchWant[iEvent];
            if (want == m_lastChannel) {
                source = 4;
            } else {
                std::vector<CNoteOffQueue::Entry> offs;
                while (!m_noteOffs.IsEmpty() && m_noteOffs.Top().time == time) {
                    offs.push_back(m_noteOffs.Top());
                    m_noteOffs.Pop();
                }
                // With want = 2 and note-offs on channels 2, 5 and 2 the order becomes 5, 2, 2,
                // which leaves channel 2 as the last one. The next pass finds no note-off at this
                // time and goes on to the waiting event.
                std::stable_partition(offs.begin(), offs.end(),
                                      [want](const CNoteOffQueue::Entry& e) { return (e.status & 0x0F) != want; });
                int32_t d = delta;
                for (const CNoteOffQueue::Entry& off : offs) {
                    WriteChannelBytes(d, off.status, off.key, 0, 2);
                    d = 0;
                }
                m_lastTime = time;
                continue;
            }
        }
        bool wrote = false;
        switch (source) {
        case 0: {
            const TimedEntry& m = m_meters[iMeter];
            uint32_t d = static_cast<uint32_t>(delta);
            // One meter entry holds both time signature and key, and only the part that changed is
            // written; the first entry writes both. When both are written, the key follows at
            // delta 0.
            if (iMeter == 0 || m.a != lastBeats || m.b != lastBeatValue) {
                uint8_t sig[4] = {static_cast<uint8_t>(m.a), static_cast<uint8_t>(m.b),
                                  static_cast<uint8_t>(m.b >= 0 && m.b < 31 ? 96 >> m.b : 0), 8};
                m_out.WriteMetaEvent(d, 0x58, 4, sig);
                lastBeats = m.a;
                lastBeatValue = m.b;
                d = 0;
                wrote = true;
            }
            if (iMeter == 0 || m.c != lastKey) {
                // The key is a signed count of sharps or flats in one byte, so one flat, -1, is
                // written as FF.
                uint8_t key[2] = {static_cast<uint8_t>(static_cast<int8_t>(m.c)), 0};
                m_out.WriteMetaEvent(d, 0x59, 2, key);
                lastKey = m.c;
                wrote = true;
            }
            ++iMeter;
            break;
        }
        case 1: {
            // The event has three bytes for the microseconds, so slower tempos are held at
            // 0xFFFFFF. A value of 500000 goes out as 07 A1 20, highest byte first.
            uint32_t us = std::min<uint32_t>(TempoToUsPerQuarter(m_tempos[iTempo].a), 0xFFFFFF);
            uint8_t t[3] = {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)};
            m_out.WriteMetaEvent(static_cast<uint32_t>(delta), 0x51, 3, t);
            wrote = true;
            ++iTempo;
            break;
        }
        // A locked marker becomes a cue point event (07), any other a marker event (06).
        case 2:
            wrote = m_out.WriteTextEvent(static_cast<uint32_t>(delta), m_markers[iMarker].locked ? 0x07 : 0x06,
                                         m_markers[iMarker].name);
            ++iMarker;
            break;
        case 3: {
            // The entry is copied, as it is still needed after Pop has removed it from the queue.
            const CNoteOffQueue::Entry off = m_noteOffs.Top();
            m_noteOffs.Pop();
            WriteChannelBytes(delta, off.status, off.key, 0, 2);
            m_lastTime = time;
            continue; // running status stays
        }
        case 4: {
            const CEvent& e = m_scratch[iEvent];
            switch (e.GetType()) {
            case CEvent::Text:
                wrote = m_out.WriteTextEvent(static_cast<uint32_t>(delta), 0x01, e.GetText());
                break;
            case CEvent::SysxBank:
                wrote = WriteBankReference(delta, e.GetData1());
                break;
            case CEvent::SysxData:
                wrote = e.GetSysxLength() > 0 && WriteSysxMessages(delta, e.GetSysxData(), e.GetSysxLength());
                break;
            default:
                // Channel events set m_lastTime themselves and leave wrote false, so that the
                // running status goes on. An event of no known kind leaves the time alone too, and
                // the next one written covers the gap.
                if (e.HasChannel()) {
                    WriteChannelEvent(delta, e);
                    m_lastTime = time;
                }
                break;
            }
            ++iEvent;
            skipTo(iEvent, false);
            break;
        }
        case 5:
            wrote = WriteLyricEvent(delta, m_scratch[iLyric]);
            ++iLyric;
            skipTo(iLyric, true);
            break;
        }
        // An event that wrote nothing must not move m_lastTime: its delta is not in the file, and
        // all later events would come too early.
        if (wrote) {
            // Any meta or system-exclusive event ends running status.
            m_runningStatus = 0;
            m_lastTime = time;
        }
    }
    // The loop ends only when the note-off queue is empty as well, so every queued note is closed
    // before the end of track.
    m_out.WriteMetaEvent(0, 0x2F, 0, nullptr);
    // The header was written with length 0. bodyStart lies after it, so the length counts the
    // chunk's body alone, end of track included.
    m_out.PatchBE32(lengthAt, static_cast<uint32_t>(m_out.GetSize() - bodyStart));
}

// Builds the whole file in memory, with the RIFF wrapping if asked for, and returns whether it
// succeeded. Sizes are first written as 0 and filled in once known; those of RIFF are
// little-endian, those of the MIDI chunks big-endian.
bool CSmfWriter::Write(int format, bool riff)
{
    try {
        size_t riffAt = 0, dataAt = 0, dataStart = 0;
        if (riff) {
            riffAt = m_out.GetSize() + 4;
            m_out.WriteBytes("RIFF", 4);
            m_out.WriteLE32(0);
            m_out.WriteBytes("RMID", 4);
            m_out.WriteBytes("data", 4);
            dataAt = m_out.GetSize();
            m_out.WriteLE32(0);
            dataStart = m_out.GetSize();
        }
        // This comes first: the song-wide lists and every track added to m_scratch use the m_shift
        // and m_leadIn it sets.
        FindResetSysxLeadIn();
        BuildSongWide();
        CDict<int, CTrack*>& tracks = m_song->GetTracks();
        m_scratch.clear();
        m_scratchWant.clear();
        if (format == 0) {
            BuildFormat0Scratch();
            WriteSmfHeader(0, 1);
            WriteSmfTrack(true, 0, nullptr);
        } else {
            // One chunk more than there are tracks: the first holds only the preamble, meters,
            // tempos and markers, and m_scratch is still empty when it is written.
            WriteSmfHeader(1, tracks.GetCount() + 1);
            WriteSmfTrack(true, 0, nullptr);
            for (int i = 0; i < tracks.GetCount(); ++i) {
                CTrack* track = tracks.GetValueAt(i);
                m_scratch.clear();
                AddTrackToScratch(track, true, true);
                SortScratch(0);
                WriteSmfTrack(false, track->GetPort(), track->GetName());
            }
        }
        m_scratch.clear();
        m_scratchWant.clear();
        if (riff) {
            size_t dataLength = m_out.GetSize() - dataStart;
            m_out.PatchLE32(dataAt, static_cast<uint32_t>(dataLength));
            // RIFF pads a chunk of odd length to an even one. The pad byte is not in the data size
            // but counts in the outer size: 101 bytes of data give a data size of 101 and a RIFF
            // size of 4 + 8 + 102 = 114.
            if (dataLength & 1)
                m_out.WriteSmfByte(0);
            m_out.PatchLE32(riffAt, static_cast<uint32_t>(m_out.GetSize() - riffAt - 4));
        }
    } catch (const std::bad_alloc&) {
        // The arrays and the output may be half filled at this point. The false result keeps both
        // callers from using them.
        m_status = sfsOutOfMemory;
    } catch (const std::length_error&) {
        m_status = sfsOutOfMemory;
    }
    return m_status == sfsSuccess;
}

// Returns the finished file as bytes. Any format other than 0 is written as format 1, and out is
// assigned only after a successful build.
void WriteSmfBytes(CSeq* song, int format, bool riff, std::vector<uint8_t>& out, int& status)
{
    // Write returns whether the status is still success, so it has to be set before the writer is
    // made.
    status = sfsSuccess;
    CSmfWriter* writer = new (std::nothrow) CSmfWriter(song, status);
    if (!writer) {
        status = sfsOutOfMemory;
        return;
    }
    if (writer->Write(format == 0 ? 0 : 1, riff)) {
        try {
            out = writer->GetBytes();
        } catch (const std::bad_alloc&) {
            status = sfsOutOfMemory;
        }
    }
    delete writer;
}

namespace {

// The file is touched only after the whole song has been built, so running out of memory while
// building writes nothing to it. That failure keeps its own status; sfsWriteError is for a failed
// Flush alone.
void WriteToFile(CFile& file, CSeq* song, int format, bool riff, int& status)
{
    status = sfsSuccess;
    CSmfWriter* writer = new (std::nothrow) CSmfWriter(song, status);
    if (!writer) {
        status = sfsOutOfMemory;
        return;
    }
    if (writer->Write(format, riff) && !writer->Flush(file))
        status = sfsWriteError;
    delete writer;
}

} // namespace

void WriteSmf0(CFile& file, CSeq* song, int& status) { WriteToFile(file, song, 0, false, status); }
void WriteSmf1(CFile& file, CSeq* song, int& status) { WriteToFile(file, song, 1, false, status); }
// A RIFF file holds one complete MIDI file; innerFormat chooses its format, with anything but 0
// taken as 1.
void WriteRmid(CFile& file, CSeq* song, int innerFormat, int& status)
{
    WriteToFile(file, song, innerFormat == 0 ? 0 : 1, true, status);
}
