// The MIDI recorder (see MidiRecorder.h).
#include "engine/MidiRecorder.h"

#include "engine/OutputBlocks.h"
#include "engine/PlayStreamList.h"
#include "engine/RecordedAudio.h"
#include "song/Event.h"
#include "song/PatchMessages.h"
#include "song/RecordingSnapshot.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/Track.h"

#include <algorithm>

namespace {
// The largest system-exclusive message an event holds; longer ones become banks.
constexpr int MaxEventSysx = 255;
}

// Without a renderer's lock, m_renderLock refers to the recorder's own one, so ChangeRecordTrack
// can lock it without a null test. The pending table has no initializer of its own and must be
// filled here: a stray 0 would read as a held note at event index 0.
CMidiRecorder::CMidiRecorder(CPlayStreamList& streams, CCritSec* renderLock)
    : m_streams(streams), m_renderLock(renderLock ? *renderLock : m_ownRenderLock)
{
    ResetPending();
}

CMidiRecorder::~CMidiRecorder()
{
    // Takes still open belong to no track's array: they go with the recorder.
    CCritSecLock lock(m_streams.Lock());
    // Taking from the back lets the erase in DestroyTake move no other entry.
    while (!m_takes.empty())
        DestroyTake(m_takes.size() - 1);
}

void CMidiRecorder::SetPunch(bool on, int32_t in, int32_t out)
{
    // The input thread reads the window for every message (IsInPunch, CloseAllNotes).
    CCritSecLock lock(m_streams.Lock());
    m_punch = on;
    m_punchIn = in;
    m_punchOut = out;
}

// The window is half open: with in 960 and out 1920, tick 1919 is kept and 1920 is not. With punch
// off any tick passes.
bool CMidiRecorder::IsInPunch(int32_t tick) const
{
    CCritSecLock lock(m_streams.Lock());
    return !m_punch || (tick >= m_punchIn && tick < m_punchOut);
}

// An entry is the index of a held note's event in the current take, or -1 for none, as 0 is a
// valid index. Entries mean nothing for another take, so they must be closed or reset before the
// current take changes.
void CMidiRecorder::ResetPending()
{
    for (auto& channel : m_pending)
        std::fill(std::begin(channel), std::end(channel), -1);
}

// Null also when m_current equals the number of takes: a loop wrapped while no spare was ready.
// Input is then dropped until PrepareNextTake adds a take at that index.
CStream* CMidiRecorder::Current() const
{
    if (m_current < 0 || m_current >= static_cast<int>(m_takes.size()))
        return nullptr;
    return m_takes[static_cast<size_t>(m_current)].clip;
}

CStream* CMidiRecorder::NewTake(CSeq* song, CTrack* track)
{
    CStream* take = CStream::Create(track, 1, false);
    if (!take)
        return nullptr;
    int32_t now = song->GetNow();
    m_streams.SetStreamPosition(take, now, true);
    m_streams.FindFirstStream(now);
    return take;
}

// The clip leaves the play-stream list before it is destroyed, so the renderer no longer finds it
// there, and long messages that point at it go too. m_current is left alone: a caller that removes
// a take below it must lower it.
void CMidiRecorder::DestroyTake(size_t index)
{
    CStream* clip = m_takes[index].clip;
    m_streams.RemoveStream(clip);
    m_takes.erase(m_takes.begin() + static_cast<long>(index));
    std::erase_if(m_longSysx, [clip](const LongSysx& s) { return s.take == clip; });
    CStream::Destroy(clip);
}

// While paused this reports success and changes nothing; a second start during a recording fails.
// Otherwise the outcome is all or nothing: either two takes are open and the recorder is active,
// or no take remains.
bool CMidiRecorder::StartRecording(CSeq* song)
{
    if (m_pause > 0)
        return true;
    if (!song || m_active.load())
        return false;
    // The record track is made before the take lock is taken (the lock order).
    CTrack* track = song->GetTrack(m_recordTrack);
    bool created = false;
    if (!track) {
        track = CTrack::Create(song, m_recordTrack);
        if (!track)
            return false;
        created = true;
    }
    bool started = true;
    {
        CCritSecLock lock(m_streams.Lock());
        m_loopPasses.store(0);
        m_finished.clear();
        m_finishedPasses.clear();
        m_passCount = 0;
        m_longSysx.clear();
        m_streams.TakeResync();
        // Half-received parameter numbers and held notes of an earlier recording must not combine
        // with the new input.
        m_parsers.Reset();
        ResetPending();
        try {
            // One take is current and the other is a spare for the first loop wrap, so the input
            // thread can move on without creating a clip. PrepareNextTake refills the spare.
            for (int i = 0; i < 2; ++i) {
                CStream* take = NewTake(song, track);
                if (!take)
                    throw std::bad_alloc();
                m_takes.push_back({take, 0});
            }
        } catch (...) {
            while (!m_takes.empty())
                DestroyTake(m_takes.size() - 1);
            started = false;
        }
        m_trackCreated = started && created;
        if (started) {
            m_current = 0;
            m_active.store(true);
        }
    }
    // Outside the take lock again. Only a track made by this call is taken back, and only if it
    // holds no clips.
    if (!started && created && track->GetStreams().GetCount() == 0)
        CTrack::Destroy(track);
    return started;
}

// Keeps a take ready beyond the current one. With two takes and current 0 there is nothing to do;
// after a wrap current is 1 and a third is made. If wraps have already used up the spares, the new
// take becomes current at once, which is why it is given the present pass count. A call adds at
// most one take.
bool CMidiRecorder::PrepareNextTake(CSeq* song)
{
    CCritSecLock lock(m_streams.Lock());
    if (!song || m_takes.empty() || m_current < static_cast<int>(m_takes.size()) - 1)
        return true;
    CTrack* track = song->GetTrack(m_recordTrack);
    CStream* take = track ? NewTake(song, track) : nullptr;
    if (!take)
        return false;
    try {
        m_takes.push_back({take, m_loopPasses.load()});
    } catch (...) {
        m_streams.RemoveStream(take);
        CStream::Destroy(take);
        return false;
    }
    return true;
}

// The stream list is told to resynchronize only when a take gains its first event. Code that adds
// to a take without coming through here has to raise the flag itself, as the controller and patch
// cases do.
bool CMidiRecorder::Append(CStream& take, const CEvent& event)
{
    if (!take.AppendEvent(event))
        return false;
    if (take.GetEventCount() == 1)
        m_streams.SetResync(true);
    return true;
}

// Gives the held note its real duration and frees its slot; without a held note it does nothing. A
// note at tick 100 closed at 340 gets 240. The difference is taken in 64 bits, so it cannot
// overflow, and is limited to 0 up to MaxDuration. The slot is freed even if the event cannot be
// read.
void CMidiRecorder::CloseNote(CStream& take, int32_t tick, int channel, int key)
{
    int& entry = m_pending[channel][key];
    if (entry < 0)
        return;
    if (entry < take.GetEventCount()) {
        CEvent note;
        int32_t at = 0;
        if (const CEvent* e = take.GetEventPtr(entry, &at)) {
            note = *e;
            int64_t duration = tick < 0 ? 0 : std::clamp<int64_t>(int64_t{tick} - at, 0, CEvent::MaxDuration);
            note.SetDuration(duration);
            // The time comes separately from the event pointer, so the copy needs it set before it
            // replaces the original.
            note.SetTime(at);
            take.SetEvent(entry, note);
        }
    }
    entry = -1;
}

void CMidiRecorder::CloseAllNotes(CStream& take, int32_t tick)
{
    // A note started at 1800 with punch-out at 1920 gets 120 ticks even if recording stops at
    // 2400.
    if (m_punch && tick >= m_punchOut)
        tick = m_punchOut;
    for (int channel = 0; channel < 16; ++channel)
        for (int key = 0; key < 128; ++key)
            CloseNote(take, tick, channel, key);
}

// The message holds the status in its lowest byte, then two data bytes: 0x643C90 is a note-on for
// channel 0, key 60, velocity 100. Masking the data to 7 bits and the channel to 4 keeps both
// inside the pending table.
void CMidiRecorder::RecordShortMsg(int32_t tick, uint32_t message)
{
    CCritSecLock lock(m_streams.Lock());
    CStream* take = Current();
    if (!take)
        return;
    if (tick < 0)
        tick = 0;
    // Input from several devices may interleave a little out of order; a take stays time-sorted.
    if (int n = take->GetEventCount()) {
        // With the last event at 480, a message stamped 478 is stored at 480. New events can thus
        // go at the end, and the indexes of held notes stay valid.
        int32_t last = 0;
        take->GetEventPtr(n - 1, &last);
        tick = std::max(tick, last);
    }
    int status = static_cast<int>(message & 0xFF);
    int channel = status & 0x0F;
    int d1 = static_cast<int>(message >> 8 & 0x7F);
    int d2 = static_cast<int>(message >> 16 & 0x7F);
    CEvent e;
    switch (status & 0xF0) {
    case 0x90:
        if (d2 > 0) {
            // A repeated note-on without a note-off ends the earlier note here. Otherwise its slot
            // would be overwritten and it would keep the held duration.
            CloseNote(*take, tick, channel, d1);
            e.Init(CEvent::Note | channel, tick);
            e.SetKey(d1);
            e.SetVelocity(d2);
            e.SetDuration(HeldDuration);
            // The slot is set only after a successful append; after a failed one the last index
            // would belong to another event.
            if (Append(*take, e))
                m_pending[channel][d1] = take->GetEventCount() - 1;
            return;
        }
        // By the MIDI standard a note-on with velocity 0 is a note-off.
        [[fallthrough]];
    case 0x80:
        CloseNote(*take, tick, channel, d1);
        return;
    case 0xA0:
        e.Init(CEvent::KeyAft | channel, tick);
        e.SetData1(d1);
        e.SetData2(d2);
        Append(*take, e);
        return;
    case 0xB0: {
        // All Notes Off is neither stored nor used to end held notes.
        if (d1 == 123)
            return;
        // The parsers write to the take directly, so the first-event check of Append is repeated
        // here.
        int before = take->GetEventCount();
        m_parsers.FeedToStream(tick, channel, d1, d2, *take, before);
        if (before == 0 && take->GetEventCount() == 1)
            m_streams.SetResync(true);
        return;
    }
    case 0xC0: {
        e.Init(CEvent::Patch | channel, tick);
        e.SetPatch(d1);
        // Bank selects are removed only when no note lies between them and the program change, so
        // the pending notes' indexes never move.
        ComposePatch(e, *take, take->GetEventCount(), true);
        // A count of 1 can also mean that the take held only bank selects, which the patch has
        // absorbed.
        if (take->GetEventCount() == 1)
            m_streams.SetResync(true);
        return;
    }
    case 0xD0:
        e.Init(CEvent::ChanAft | channel, tick);
        e.SetValue(d1);
        Append(*take, e);
        return;
    case 0xE0:
        e.Init(CEvent::Wheel | channel, tick);
        e.SetData1(d1);
        e.SetData2(d2);
        Append(*take, e);
        return;
    default:
        return;
    }
}

void CMidiRecorder::RecordSysx(int32_t tick, const uint8_t* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    CCritSecLock lock(m_streams.Lock());
    CStream* take = Current();
    if (!take)
        return;
    tick = std::max(tick, 0);
    // 255 bytes still fit into an event; 256 go to the long list.
    if (length <= MaxEventSysx) {
        CEvent e;
        e.Init(CEvent::SysxData, tick);
        e.SetSysxData(bytes, length);
        Append(*take, e);
        return;
    }
    // Too long for an event: kept whole and turned into a bank on the user-interface thread at stop,
    // where the song may be changed.
    try {
        // The bytes are copied, so the caller's buffer is not needed afterwards. If memory runs
        // out the message is dropped, and no exception reaches the input thread.
        m_longSysx.push_back({take, tick, std::vector<uint8_t>(bytes, bytes + length)});
    } catch (...) {
    }
}

void CMidiRecorder::OnLoopWrap(int32_t tick)
{
    // The count rises first because NextLoopPass stamps it on the take.
    m_loopPasses.fetch_add(1);
    NextLoopPass(tick);
}

void CMidiRecorder::NextLoopPass(int32_t tick)
{
    CCritSecLock lock(m_streams.Lock());
    CStream* take = Current();
    if (!take)
        return;
    if (take->GetEventCount() == 0 &&
        std::none_of(m_longSysx.begin(), m_longSysx.end(), [take](const LongSysx& s) { return s.take == take; })) {
        // An empty take goes on into the new pass and is counted as recorded there.
        m_takes[static_cast<size_t>(m_current)].pass = m_loopPasses.load();
        return;
    }
    // Held notes end at the wrap, before m_current moves, because their indexes belong to this
    // take. A key held across the wrap is not continued in the next one: its later note-off finds
    // an empty slot and is ignored.
    CloseAllNotes(*take, tick);
    ++m_current;
    // Without a spare the index stays one past the end, and PrepareNextTake stamps the pass
    // instead.
    if (m_current < static_cast<int>(m_takes.size()))
        m_takes[static_cast<size_t>(m_current)].pass = m_loopPasses.load();
}

void CMidiRecorder::StoreLongSysx(CSeq* song)
{
    for (LongSysx& s : m_longSysx) {
        bool kept = std::any_of(m_takes.begin(), m_takes.end(), [&](const Take& t) { return t.clip == s.take; });
        if (!kept)
            continue;
        // The lowest free bank number an event can refer to.
        int number = -1;
        for (int n = 0; n < 256 && number < 0; ++n) {
            CSysxBank* found = nullptr;
            if (!song->GetSysxBanks().Lookup(n, found))
                number = n;
        }
        CSysxBank* bank = number >= 0 ? CSysxBank::Create(song, number) : nullptr;
        CStream* take = s.take;
        int at = take->FindTimeAfter(s.tick);
        if (bank && bank->AppendData(s.bytes.data(), static_cast<int>(s.bytes.size()))) {
            int port = take->GetTrack() ? take->GetTrack()->GetPort() : 0;
            // An audio port is negative and cannot carry the bank, so port 0 is used.
            bank->SetPort(port < 0 ? 0 : port);
            bank->SetName("Recorded");
            CEvent e;
            e.Init(CEvent::SysxBank, s.tick);
            e.SetSysxBank(number);
            if (take->InsertEvents(at, e, 1))
                continue;
        }
        CSysxBank::Destroy(bank);
        // No bank to hold it: the message is kept as consecutive pieces, which play as one.
        for (size_t pos = 0; pos < s.bytes.size(); pos += MaxEventSysx) {
            // A message of 600 bytes becomes pieces of 255, 255 and 90. All share one tick, so the
            // rising insert position is what keeps them in order.
            int n = static_cast<int>(std::min<size_t>(MaxEventSysx, s.bytes.size() - pos));
            CEvent e;
            e.Init(CEvent::SysxData, s.tick);
            e.SetSysxData(s.bytes.data() + pos, n);
            if (take->InsertEvents(at++, e, 1) == false)
                break;
        }
    }
    m_longSysx.clear();
}

// Does nothing while paused. A discard drops only the current take: those completed by earlier
// loop passes are kept and become finished takes.
void CMidiRecorder::StopRecording(CSeq* song, int32_t tick, bool discard)
{
    if (m_pause > 0)
        return;
    bool unusedTrack = false;
    {
        CCritSecLock lock(m_streams.Lock());
        m_active.store(false);
        // A take with only a long message counts as filled, since its event is not made until
        // StoreLongSysx runs.
        auto holdsEvents = [this](CStream* take) REQUIRES(m_streams.Lock()) {
            return take->GetEventCount() > 0 ||
                   std::any_of(m_longSysx.begin(), m_longSysx.end(), [take](const LongSysx& s) { return s.take == take; });
        };
        if (CStream* take = Current()) {
            CloseAllNotes(*take, tick);
            if (discard || !holdsEvents(take))
                DestroyTake(static_cast<size_t>(m_current));
            else
                ++m_current;
        }
        // m_current is now the number of takes to keep. With one completed, one current with
        // events and one spare, it is 2 and the spare goes. The index stays put because each
        // removal shortens the list.
        while (m_current >= 0 && m_current < static_cast<int>(m_takes.size()))
            DestroyTake(static_cast<size_t>(m_current));
        if (song) {
            // Read before the list is cleared below, while an empty list still means that nothing
            // was kept.
            unusedTrack = m_trackCreated && m_takes.empty();
            StoreLongSysx(song);
        }
        for (const Take& t : m_takes) {
            m_streams.RemoveStream(t.clip);
            t.clip->SetListed(true);
            try {
                m_finished.push_back(t.clip);
                // Keeps passes and takes parallel: if storing an earlier pass failed after its
                // take was added, the gap is filled with 0.
                m_finishedPasses.resize(m_finished.size() - 1, 0);
                m_finishedPasses.push_back(t.pass);
            } catch (...) {
            }
        }
        // Two wraps make three passes.
        m_passCount = m_loopPasses.load() + 1;
        m_takes.clear();
        m_longSysx.clear();
        m_current = 0;
        m_trackCreated = false;
        ResetPending();
    }
    // A track made for takes that were all dropped goes, outside the take lock (the lock order).
    if (unusedTrack)
        DeleteUnusedTrack(song, m_recordTrack, {});
    // The audio inputs' recordings join the same step; a discard does not reach them.
    CollectAudioTakes(song);
}

void CMidiRecorder::CollectAudioTakes(CSeq* song)
{
    if (song && m_audioTransport)
        TakeRecordedAudio(*m_audioTransport, *song, m_finished, m_finishedPasses, m_audioLoss);
}

SRecordedAudioLoss CMidiRecorder::TakeAudioLoss()
{
    SRecordedAudioLoss loss;
    std::swap(loss, m_audioLoss);
    return loss;
}

void CMidiRecorder::DeleteUnusedTrack(CSeq* song, int number, const std::vector<Take>& takes)
{
    CTrack* track = song->GetTrack(number);
    if (!track || track->GetStreams().GetCount() > 0)
        return;
    // A take that is not yet listed does not show up in the track's own clips, so the takes are
    // checked separately.
    for (const Take& t : takes)
        if (t.clip->GetTrack() == track)
            return;
    CTrack::Destroy(track);
}

// While takes are open, the current one and the spares move to the new track, and completed ones
// stay where they were recorded. If the new track cannot be made, nothing has changed yet.
bool CMidiRecorder::ChangeRecordTrack(CSeq* song, int number)
{
    if (number == m_recordTrack || !song)
        return true;
    bool recording = false;
    {
        CCritSecLock lock(m_streams.Lock());
        recording = !m_takes.empty();
    }
    // The track is made, and the old one destroyed, outside the take lock (the lock order).
    CTrack* track = nullptr;
    bool created = false;
    if (recording) {
        track = song->GetTrack(number);
        if (!track) {
            track = CTrack::Create(song, number);
            if (!track)
                return false;
            created = true;
        }
    }
    std::vector<Take> completed;
    {
        CCritSecLock renderLock(m_renderLock);
        CCritSecLock lock(m_streams.Lock());
        // With three takes and current 1, takes 1 and 2 move and take 0 stays.
        if (track)
            for (size_t i = static_cast<size_t>(std::max(m_current, 0)); i < m_takes.size(); ++i)
                m_takes[i].clip->MoveToTrack(track, false);
        // Completed takes still on the old track keep it.
        if (m_trackCreated)
            completed.assign(m_takes.begin(), m_takes.begin() + std::min<long>(m_current, static_cast<long>(m_takes.size())));
    }
    if (m_trackCreated)
        DeleteUnusedTrack(song, m_recordTrack, completed);
    m_recordTrack = number;
    // From here on the flag speaks of the new track, so that a stop without takes removes the
    // right one.
    if (recording)
        m_trackCreated = created;
    return true;
}

void CMidiRecorder::DiscardLastTake()
{
    CCritSecLock lock(m_streams.Lock());
    if (m_current < 1)
        return;
    DestroyTake(static_cast<size_t>(m_current - 1));
    // The removed take lay below the current one, so the index drops by one to stay on the same
    // clip.
    --m_current;
}

bool CMidiRecorder::HasCompletedTakes() const
{
    // The input thread moves the current take on at a loop wrap.
    CCritSecLock lock(m_streams.Lock());
    return m_current > 0;
}

bool CMidiRecorder::GetCurrentTake(CStream*& take) const
{
    CCritSecLock lock(m_streams.Lock());
    take = Current();
    return take != nullptr;
}

int CMidiRecorder::GetCurrentTakeEventCount() const
{
    CCritSecLock lock(m_streams.Lock());
    CStream* take = Current();
    return take ? take->GetEventCount() : 0;
}

// Events are copied with their index in the take, as skipped payload events leave gaps. The
// settled mark is the first index a reader must fetch again: with ten events and held notes at 4
// and 7 it is 4, because those durations will still change.
bool CMidiRecorder::ReadTake(int from, SRecordingSnapshot& out) const
{
    out.Clear();
    CCritSecLock lock(m_streams.Lock());
    CStream* take = Current();
    if (!take)
        return false;
    out.take = take;
    out.track = take->GetTrack() ? take->GetTrack()->GetNumber() : -1;
    out.eventCount = take->GetEventCount();
    out.settled = out.eventCount;
    for (int i = std::max(from, 0); i < out.eventCount; ++i) {
        int32_t at = 0;
        const CEvent* e = take->GetEventPtr(i, &at);
        if (!e || CEvent::IsPayloadType(e->GetType()))
            continue;
        if (e->GetType() == CEvent::Note && e->GetDuration() == HeldDuration)
            out.settled = std::min(out.settled, i);
        try {
            out.events.push_back({i, *e});
        } catch (...) {
            // Out of memory: what was copied stays, and nothing after it counts as read.
            out.settled = std::min(out.settled, i);
            break;
        }
        out.events.back().event.SetTime(at);
    }
    return true;
}

int CMidiRecorder::GetTakePass(const CStream* take) const
{
    CCritSecLock lock(m_streams.Lock());
    for (const Take& t : m_takes)
        if (t.clip == take)
            return t.pass;
    return -1;
}
