// The playback renderer (see MidiRenderer.h).
#include "engine/MidiRenderer.h"

#include "engine/DeferredEvents.h"
#include "engine/EnginePlayState.h"
#include "engine/MidiDataQueue.h"
#include "engine/MidiEventQueue.h"
#include "engine/MidiFxChain.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/PlayStreamList.h"
#include "engine/core/SeqCore.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/PatchMessages.h"
#include "song/Seq.h"
#include "song/SeqServices.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <algorithm>
#include <climits>

namespace {
// Renders the song's clips into the entries of an output block. RenderClips copies a window of
// events into a fill queue per track, RunEffects passes them through the track's plug-ins into its
// rendered queue, and WriteBlock merges the rendered queues with tempo and meter changes in tick
// order. The three share the queue map, and WriteBlock reads the rendered queues alone, so a
// window must go through the first two before it. RunLiveInput and RunSearchback go round these
// queues: one sends to the core, the other to the ports.
uint32_t ShortEntry(uint32_t status, uint32_t d1, uint32_t d2)
{
    // The entry type takes the top four bits and the message the low 24, status lowest: 0x90, 60,
    // 100 gives 0x643C90 below the type. Data bytes are cut to seven bits so that a large value
    // cannot spill into its neighbour.
    return (SEQ_ENTRY_SHORT << 28) | (status & 0xFF) | (d1 & 0x7F) << 8 | (d2 & 0x7F) << 16;
}

// Refuses an entry when the block is full. The false travels up to WriteBlock, which ends the
// block early and keeps what was refused for the next one.
bool Append(SeqOutputBlock* block, const SeqBlockEntry& e)
{
    if (block->count >= SeqOutputBlock::MaxEntries)
        return false;
    block->entries[block->count++] = e;
    return true;
}
}  // namespace

void CMidiRenderer::SetCore(ISeqCore* core)
{
    // RunLiveInput holds this lock for its whole pass, so once this returns no live pass is still
    // using the old core. The pointer is atomic as well because WriteBlock loads it without this
    // lock.
    CCritSecLock lock(m_lock);
    m_core.store(core);
}

// Accepts a null song or track, so callers can pass on the result of a failed look-up unchecked.
CMidiFxChain* CMidiRenderer::GetActiveChain(CSeq* song, const CTrack* track)
{
    if (!song || !track || !CTrack::IsMidiPort(track->GetPort()))
        return nullptr;
    void* chain = nullptr;
    if (!song->GetMidiFxInsert(track->GetNumber(), nullptr, &chain, false) || !chain)
        return nullptr;
    auto* c = static_cast<CMidiFxChain*>(chain);
    return c->GetCount() > 0 ? c : nullptr;
}

// The map holds raw pointers and owns one reference to each queue, so they are released before the
// entries go.
void CMidiRenderer::FreeQueues()
{
    for (auto& [n, q] : m_queues) {
        q.fill->Release();
        q.rendered->Release();
    }
    m_queues.clear();
}

// Drops pending events but keeps the queues themselves, so the map entries stay usable for the
// next window.
void CMidiRenderer::ClearQueues()
{
    for (auto& [n, q] : m_queues) {
        q.fill->Clear();
        q.rendered->Clear();
    }
}

// Creates the pair on a track's first use. A track gets both queues or none; on false the output
// pointers are left untouched.
bool CMidiRenderer::EnsureTrackQueues(int track, CMidiEventQueue** fill, CMidiEventQueue** rendered)
{
    auto it = m_queues.find(track);
    if (it == m_queues.end()) {
        CMidiEventQueue* f = CMidiEventQueue::Create();
        CMidiEventQueue* r = f ? CMidiEventQueue::Create() : nullptr;
        // The map insertion can throw, and the local throw sends a failed creation down the same
        // path, so one handler releases whatever was made.
        try {
            if (!r)
                throw 0;
            it = m_queues.emplace(track, Queues{f, r}).first;
        } catch (...) {
            if (f)
                f->Release();
            if (r)
                r->Release();
            return false;
        }
    }
    if (fill)
        *fill = it->second.fill;
    if (rendered)
        *rendered = it->second.rendered;
    return true;
}

void CMidiRenderer::RenderClips(int32_t start, int32_t end)
{
    CCritSecLock lock(m_streams.Lock());
    for (int i = m_streams.GetFirstUnfinished(); i < m_streams.GetCount(); ++i) {
        bool finished = RenderClip(m_streams.At(i).clip, start, end);
        // The mark moves over an unbroken run of finished clips only. If clip 0 is still running
        // when clip 1 finishes, it stays at 0 and clip 1 is visited again; once clip 0 finishes,
        // the same pass can carry it past both.
        if (finished && i == m_streams.GetFirstUnfinished())
            m_streams.SetFirstUnfinished(i + 1);
    }
}

bool CMidiRenderer::RenderClip(CStream* clip, int32_t start, int32_t end)
{
    CTrack* track = clip->GetTrack();
    // A clip without a track counts as finished, so it does not hold the first-unfinished mark
    // back.
    if (!track)
        return true;
    bool audio = CTrack::IsAudioPort(track->GetPort());
    int port = audio ? 0 : track->GetPort();
    int offset = track->GetTimeOffset();
    int channel = track->GetChannel();
    CMidiEventQueue* fill = nullptr;
    if (!EnsureTrackQueues(track->GetNumber(), &fill, nullptr))
        return true;
    int count = clip->GetEventCount();
    // Clip times exclude the track's offset, so the window start is moved back by it: with start
    // 1000 and offset 120 the search begins at 880, and an event found there plays at 1000.
    for (int i = clip->FindTime(std::max(start - offset, 0)); i < count; ++i) {
        int32_t at = 0;
        const CEvent* e = clip->GetEventPtr(i, &at);
        if (!e)
            continue;
        // The sum is taken in 64 bits so that a late event with a large offset cannot overflow
        // before the test against the window end.
        int64_t t = static_cast<int64_t>(at) + offset;
        // The window end is exclusive. Events are walked in time order, so the first one at or
        // past it means the clip has more to give later.
        if (t >= end)
            return false;
        switch (e->GetType()) {
        case CEvent::MciCmd:
        case CEvent::SysxData:
        case CEvent::SysxBank:
            // Deferred events of a silenced track are dropped here. Channel events are queued
            // without this test.
            if (!track->IsSilenced())
                m_deferred.DeferEvent(static_cast<int32_t>(t), e, track->GetPort());
            break;
        default:
            if (!e->HasChannel())
                break;
            {
                CEvent copy(*e);
                copy.SetTime(std::max<int64_t>(t, 0));
                // On an audio track controllers 91 and 94 keep the event's own channel, even when
                // the track forces one; WriteRecord copies that channel into the audio entry.
                bool keep = audio && copy.GetType() == CEvent::Control &&
                            (copy.GetData1() == 91 || copy.GetData1() == 94);
                if (channel >= 0 && !keep)
                    copy.SetChannel(channel);
                fill->AddEvent(copy, port);
            }
            break;
        }
    }
    return true;
}

// Walks every track that has queues, even if its fill queue is empty, so plug-ins are called for
// each window and can add events of their own.
void CMidiRenderer::RunEffects(int32_t start, int32_t end)
{
    for (auto& [number, q] : m_queues) {
        CTrack* track = m_song ? m_song->GetTrack(number) : nullptr;
        if (CMidiFxChain* chain = GetActiveChain(m_song, track)) {
            // If no scratch queue can be made, the events go on unfiltered rather than being lost.
            if (CMidiEventQueue* scratch = CMidiEventQueue::Create()) {
                CMidiEventQueue* in = q.fill;
                CMidiEventQueue* out = scratch;
                for (int i = 0; i < chain->GetCount(); ++i) {
                    IMfxEventFilter* f = chain->GetPlugIn(i);
                    if (!f)
                        continue;
                    // Plug-ins get an inclusive end: a window from 0 to 480 is passed as 0 to 479.
                    f->FilterEvents(start, end - 1, in, out);
                    f->Release();
                    // The emptied input becomes the next plug-in's output, so the two queues trade
                    // roles at each step and the latest result is in "in" after the swap.
                    in->Clear();
                    std::swap(in, out);
                }
                // After an odd number of plug-ins the result lies in the scratch queue and must be
                // exchanged back before that is released. After an even number it is already in
                // the fill queue.
                if (in != q.fill)
                    q.fill->Swap(*in);
                scratch->Release();
            }
        }
        // The rendered queue can still hold records that an earlier, full block left behind or
        // that plug-ins added at a notice. New records then go behind them; a plain swap would
        // push the old ones into the fill queue.
        if (q.rendered->Count() > 0) {
            for (int i = 0; i < q.fill->Count(); ++i)
                q.rendered->Add(&q.fill->At(i));
            q.fill->Clear();
        } else {
            q.rendered->Swap(*q.fill);
        }
    }
}

// Returns true as well for records that produce no entry, so that WriteBlock removes them from the
// queue instead of stopping on them.
bool CMidiRenderer::WriteRecord(SeqOutputBlock* block, const CTrack& track, const MfxEvent& r, int32_t tick)
{
    int16_t number = static_cast<int16_t>(track.GetNumber());
    // Tracks the latest tick at which something still sounds, for IsPlayedOut. A note at 1000
    // lasting 200 gives 1200; the length is clamped as in the entry written below.
    int64_t sound = static_cast<int64_t>(tick) + (r.kind == MfxEvent::Note ? std::min<uint32_t>(uint32_t{r.data.note.duration}, 0xFFFF) : 0);
    if (sound > m_lastSound.load())
        m_lastSound.store(sound);
    if (CTrack::IsAudioPort(track.GetPort())) {
        // Audio tracks take their controllers only; the rest has no meaning there.
        if (r.kind != MfxEvent::Control)
            return true;
        uint32_t msg = (SEQ_ENTRY_AUDIO_CONTROLLER << 28) | (0xB0u | r.channel) |
                       static_cast<uint32_t>(r.data.control.number) << 8 |
                       static_cast<uint32_t>(r.data.control.value) << 16;
        return Append(block, {tick, msg, number, 0, 0});
    }
    // A track without an output device has its records consumed silently, so its queue still
    // drains and the end of the song can be reached.
    CMidiOutDev* dev = m_ports.GetMidiOutPortCount() > 0 ? m_ports.GetMidiOutPort(track.GetPort()) : nullptr;
    if (!dev)
        return true;
    uint32_t handle = dev->GetHandle();
    uint32_t ch = r.channel & 15;
    switch (r.kind) {
    case MfxEvent::Note: {
        // A plug-in may make notes longer than an entry holds: clamp, never wrap.
        uint16_t duration = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{r.data.note.duration}, 0xFFFF));
        // A note is a single entry that carries its duration; no separate note-off is written.
        return Append(block, {tick, ShortEntry(0x90 | ch, r.data.note.key, r.data.note.velocity), number, handle,
                              duration});
    }
    case MfxEvent::KeyAft:
        return Append(block, {tick, ShortEntry(0xA0 | ch, r.data.keyAft.key, r.data.keyAft.pressure), number,
                              handle, 0});
    case MfxEvent::Control:
        return Append(block, {tick, ShortEntry(0xB0 | ch, r.data.control.number, r.data.control.value), number,
                              handle, 0});
    case MfxEvent::Patch: {
        CEvent patch;
        patch.Init(CEvent::Patch, tick);
        patch.SetChannel(static_cast<int>(ch));
        patch.SetPatch(r.data.patch.patch);
        patch.SetBankMethod(r.data.patch.method);
        patch.SetBank(r.data.patch.bank);
        CEvent msgs[3];
        int n = PatchEventToMessages(patch, msgs);
        // A patch can become several messages. Room for all of them is checked first, because a
        // refused record is retried whole in the next block and a partly written one would be sent
        // twice.
        if (block->count + n > SeqOutputBlock::MaxEntries)
            return false;
        for (int i = 0; i < n; ++i) {
            const CEvent& m = msgs[i];
            uint32_t word = m.GetType() == CEvent::Control
                                ? ShortEntry(0xB0 | ch, static_cast<uint32_t>(m.GetData1()), static_cast<uint32_t>(m.GetData2()))
                                : ShortEntry(0xC0 | ch, static_cast<uint32_t>(m.GetPatch() & 0x7F), 0);
            Append(block, {tick, word, number, handle, 0});
        }
        return true;
    }
    case MfxEvent::ChanAft:
        return Append(block, {tick, ShortEntry(0xD0 | ch, r.data.chanAft.value, 0), number, handle, 0});
    case MfxEvent::Wheel: {
        // The wheel value is centred on 0. Adding 8192 moves it to the 14-bit MIDI range; the low
        // seven bits need no shift because 8192 is a multiple of 128. Value 0 gives bytes 0 and
        // 64, and -1 gives 127 and 63.
        int v = r.data.wheel.value;
        return Append(block, {tick, ShortEntry(0xE0 | ch, static_cast<uint32_t>(v & 0x7F),
                                               static_cast<uint32_t>((v + 8192) >> 7)), number, handle, 0});
    }
    // Any kind not handled above and not Rpn is written as an NRPN. The value fills the low 14
    // bits, the channel starts at bit 16, and the parameter number travels in the field that notes
    // use for their duration.
    default: {
        uint32_t kind = r.kind == MfxEvent::Rpn ? SEQ_ENTRY_RPN : SEQ_ENTRY_NRPN;
        uint32_t msg = kind << 28 | (r.data.param.value & 0x3FFFu) | ch << 16;
        return Append(block, {tick, msg, number, handle, static_cast<uint16_t>(r.data.param.number & 0x3FFF)});
    }
    }
}

// Fills the block from its first tick up to, not including, its last. Without a song, tempo map or
// meter map it writes nothing.
void CMidiRenderer::WriteBlock(SeqOutputBlock* block)
{
    if (!m_song)
        return;
    CTempoMap* tempo = m_song->GetTempoMap();
    CMeterKeyMap* meter = m_song->GetMeterKeyMap();
    if (!tempo || !meter)
        return;
    // At least 1, because it divides the beat length below.
    int tpc = std::max(m_song->GetTicksPerClock(), 1);
    int32_t t = block->fromTick;
    auto tempoEntry = [&](int index) {
        const TempoEntry& e = tempo->GetEntry(index);
        return Append(block, {t, (SEQ_ENTRY_TEMPO << 28) | (static_cast<uint32_t>(e.tempo) & 0x0FFFFFFF), 0, 0, 0});
    };
    auto meterEntry = [&](int index) {
        const MeterKeyEntry& e = meter->GetEntry(index);
        // Beats go in the second byte and clocks per beat in the lowest: 4 beats of 480 ticks at
        // 20 ticks per clock give 0x0418.
        uint32_t word = (SEQ_ENTRY_METER << 28) | (static_cast<uint32_t>(e.beats) & 0xFF) << 8 |
                        (static_cast<uint32_t>(e.ticksPerBeat / tpc) & 0xFF);
        return Append(block, {t, word, 0, 0, 0});
    };
    // At a seek, timebase, tempo and meter are set on the core directly rather than written as
    // entries. The indexes then step past the items in force, so the loop below does not write
    // them again.
    if (block->seek) {
        // The maximum from the earlier position must go, or after a seek backwards IsPlayedOut
        // would wait for a tick that playback may not reach.
        m_lastSound.store(0);
        // The plug-ins are told first because they may put events into the rendered queues, which
        // the merge below then picks up.
        OnPlayStart(t);
        m_tempoIndex = tempo->IndexAtTick(t);
        if (ISeqCore* core = m_core.load()) {
            core->Seq16SetTimebase(m_song->GetTimebase());
            core->Seq16SetTempo(tempo->GetEntry(m_tempoIndex).tempo);
            core->Seq16SetSeekTime(tempo->TicksToTime(t));
        }
        ++m_tempoIndex;
        m_meterIndex = meter->IndexAtTick(t);
        if (ISeqCore* core = m_core.load()) {
            const MeterKeyEntry& e = meter->GetEntry(m_meterIndex);
            core->Seq16SetMeterBeats(e.beats);
            core->Seq16SetMeterBeatLength(e.ticksPerBeat / tpc);
        }
        ++m_meterIndex;
    } else if (block->loopRestart) {
        const CSeq::Loop& loop = m_song->GetLoop();
        OnPlayLoop(loop.start, loop.end);
        m_tempoIndex = tempo->IndexAtTick(t);
        // Playback arrives here from the loop's end, where another tempo may be in force, so the
        // tempo and meter of the loop's start are written again as entries. Stepping past them
        // avoids a second copy when a change lies exactly at this tick.
        tempoEntry(m_tempoIndex++);
        m_meterIndex = meter->IndexAtTick(t);
        meterEntry(m_meterIndex++);
    }
    // Each pass writes what is due at t and gathers in "next" the earliest tick still waiting.
    // With notes at 0 and 120 and a meter change at 480, t runs 0, 120, 480. Within one tick the
    // order is tempo, meter, then tracks by ascending number, so a note follows a tempo change at
    // its own tick.
    for (;;) {
        int32_t next = INT32_MAX;
        bool candidate = false;
        bool full = false;
        if (m_tempoIndex < tempo->GetCount() && tempo->GetEntry(m_tempoIndex).tick == t) {
            // The index moves on only when the entry was written, so a refused change is still
            // pending for the next block.
            if (!tempoEntry(m_tempoIndex))
                full = true;
            else
                ++m_tempoIndex;
        }
        if (!full && m_tempoIndex < tempo->GetCount()) {
            next = std::min(next, tempo->GetEntry(m_tempoIndex).tick);
            candidate = true;
        }
        if (!full && m_meterIndex < meter->GetCount() && meter->GetEntry(m_meterIndex).start == t) {
            if (!meterEntry(m_meterIndex))
                full = true;
            else
                ++m_meterIndex;
        }
        if (!full && m_meterIndex < meter->GetCount()) {
            next = std::min(next, meter->GetEntry(m_meterIndex).start);
            candidate = true;
        }
        for (auto it = m_queues.begin(); !full && it != m_queues.end(); ++it) {
            CTrack* track = m_song->GetTrack(it->first);
            if (!track)
                continue;
            CMidiEventQueue* q = it->second.rendered;
            int walked = 0;
            for (; walked < q->Count(); ++walked) {
                const MfxEvent& r = q->At(walked);
                // Relies on the queue being in tick order: the first later record ends the walk
                // and supplies this track's candidate for the next tick.
                if (r.tick > t) {
                    next = std::min(next, int32_t{r.tick});
                    candidate = true;
                    break;
                }
                // Records before t are passed over without being written and are removed with the
                // others.
                if (r.tick == t && !WriteRecord(block, *track, r, t)) {
                    full = true;
                    break;
                }
            }
            // Removes just the records dealt with. For records at 0, 0 and 120 with t at 0 two go
            // and the third stays in front; a record that did not fit stays in front too.
            q->RemoveRange(0, walked);
        }
        if (full) {
            // No room: the block ends here and the next one starts with what did not fit.
            block->toTick = t;
            block->loopEnd = 0;
            return;
        }
        // A record exactly at the block's end is left queued for the block that starts there.
        if (!candidate || next >= block->toTick)
            return;
        t = next;
    }
}

// Goes through the song's tracks rather than the queue map, so a plug-in is told even if its track
// has no clip rendered yet; the queues are made on the way. Plug-ins write to the rendered queue,
// so what they add here does not pass through RunEffects.
void CMidiRenderer::NotifyFilters(ENotify what, int32_t a, int32_t b)
{
    if (!m_song)
        return;
    auto& tracks = m_song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        CMidiFxChain* chain = GetActiveChain(m_song, track);
        CMidiEventQueue* rendered = nullptr;
        if (!chain || !EnsureTrackQueues(track->GetNumber(), nullptr, &rendered))
            continue;
        for (int j = 0; j < chain->GetCount(); ++j) {
            IMfxEventFilter* f = chain->GetPlugIn(j);
            if (!f)
                continue;
            if (what == notifyStart)
                f->FilterStart(a, rendered);
            else if (what == notifyLoop)
                f->FilterLoop(a, b, rendered);
            else
                f->FilterStop(a, rendered);
            f->Release();
        }
    }
}

void CMidiRenderer::OnPlayStart(int32_t tick) { NotifyFilters(notifyStart, tick, 0); }
void CMidiRenderer::OnPlayLoop(int32_t from, int32_t thru) { NotifyFilters(notifyLoop, from, thru); }
void CMidiRenderer::OnPlayStop(int32_t tick) { NotifyFilters(notifyStop, tick, 0); }

bool CMidiRenderer::IsPlayedOut(int32_t tick) const
{
    // Takes the render lock itself, so the caller must not rely on holding it for the answer to
    // stay true. The cast is needed because locking changes the lock inside a const method.
    CCritSecLock lock(const_cast<CCritSec&>(m_renderLock));
    // The comparison is strict: with the last sound ending at 1200, tick 1200 is not yet played
    // out and 1201 is.
    return AllQueuesEmpty() && tick > m_lastSound.load();
}

// Looks at rendered queues alone; events still in a fill queue do not count until RunEffects has
// moved them.
bool CMidiRenderer::AllQueuesEmpty() const
{
    for (auto& [n, q] : m_queues)
        if (q.rendered->Count() > 0)
            return false;
    return true;
}

void CMidiRenderer::SetLiveTrack(int track)
{
    // Keeps the live track from changing in the middle of a RunLiveInput pass.
    CCritSecLock lock(m_lock);
    m_liveTrack = track;
}

void CMidiRenderer::RunLiveInput(const std::vector<std::pair<int32_t, uint32_t>>& input, int32_t earliest)
{
    CCritSecLock lock(m_lock);
    // Reads the song from the shared play state, since m_song is guarded by the render lock, which
    // this path does not take.
    CSeq* song = m_play.song.load();
    CTrack* track = song ? song->GetTrack(m_liveTrack) : nullptr;
    CMidiFxChain* chain = GetActiveChain(song, track);
    ISeqCore* core = m_core.load();
    if (!chain || !core)
        return;
    CMidiDataQueue* in = CMidiDataQueue::Create();
    CMidiDataQueue* out = in ? CMidiDataQueue::Create() : nullptr;
    if (!out) {
        if (in)
            in->Release();
        return;
    }
    int channel = track->GetChannel();
    for (auto& [tick, msg] : input) {
        uint32_t m = msg;
        // Rewrites the channel of channel messages only: with track channel 0, status 0x93 becomes
        // 0x90, while 0xF8 is left alone.
        if (channel >= 0 && (m & 0xF0) >= 0x80 && (m & 0xF0) < 0xF0)
            m = (m & ~0x0Fu) | static_cast<uint32_t>(channel);
        MfxData d{tick, m};
        in->Add(&d);
    }
    for (int i = 0; i < chain->GetCount(); ++i) {
        IMfxEventFilter* f = chain->GetPlugIn(i);
        if (!f)
            continue;
        f->FilterInput(in, out);
        f->Release();
        in->Clear();
        // After the swap "in" holds the latest result, so it is the queue sent below, whether or
        // not a plug-in ran.
        std::swap(in, out);
    }
    if (in->Count() > 0) {
        CTempoMap* map = song->GetTempoMap();
        // At 1000 samples per second a sample count is a time in milliseconds, the unit used for
        // the entries below.
        int base = map ? map->TicksToSamples(earliest, 1000) : 0;
        CMidiOutDev* dev = m_ports.GetMidiOutPortCount() > 0 ? m_ports.GetMidiOutPort(track->GetPort()) : nullptr;
        std::vector<SeqBlockEntry>& entries = m_liveEntries;
        entries.clear();
        int n = std::min(in->Count(), 4096);
        for (int i = 0; i < n; ++i) {
            const MfxData& d = in->At(i);
            int ms = map ? map->TicksToSamples(d.tick, 1000) : d.tick;
            // Times are relative to the earliest input and at least 1: with a base of 5000 ms, a
            // message at 5012 ms gets 12 and one at 5000 ms gets 1.
            entries.push_back({std::max(ms - base, 1), (SEQ_ENTRY_SHORT << 28) | (d.message & 0xFFFFFF),
                               static_cast<int16_t>(track->GetNumber()), dev ? dev->GetHandle() : 0, 0});
        }
        core->Seq16MfxOutput(n, entries.data());
    }
    in->Release();
    out->Release();
}

// Collects the latest event for each kind, port, channel and number over all listed clips, then
// sends the results. Events are copied, so the list's lock is already released when sending
// starts.
void CMidiRenderer::RunSearchback(int32_t tick)
{
    struct Found {
        CEvent event;
        int32_t tick;
        CTrack* track;
    };
    std::map<uint32_t, Found> found;
    CPlayStreamList& list = m_streams;
    {
        CCritSecLock lock(list.Lock());
        for (int i = 0; i < list.GetCount(); ++i) {
            CStream* clip = list.At(i).clip;
            CTrack* track = clip->GetTrack();
            int count = clip->GetEventCount();
            if (!track || track->IsMuted() || count == 0 || clip->GetStartTime() > tick)
                continue;
            bool audio = CTrack::IsAudioPort(track->GetPort());
            // Event times exclude the track's offset, so the tick is converted to the clip's own
            // time before comparing.
            int32_t limit = tick - track->GetTimeOffset();
            uint32_t p = static_cast<uint32_t>(track->GetPort()) & 0xFF;
            auto timeAt = [&](int index) {
                int32_t at = 0;
                // A missing event reads as later than any real tick, so the backward walk steps
                // over it.
                return clip->GetEventPtr(index, &at) ? at : INT32_MAX;
            };
            // From the first event at or after the tick (taken from the tick itself, so a track
            // that plays early still finds what is in force there); a track on an audio port
            // also takes every event at the tick. Then back to the last event not after it.
            int j = clip->FindTime(limit);
            if (audio)
                while (j < count && timeAt(j) == limit)
                    ++j;
            // The search can end past the last event when all lie before the tick; the scan must
            // then begin at the last one.
            j = std::min(j, count - 1);
            while (j >= 0 && timeAt(j) > limit)
                --j;
            for (; j >= 0; --j) {
                int32_t at = 0;
                const CEvent* e = clip->GetEventPtr(j, &at);
                if (!e || !e->HasChannel())
                    continue;
                uint32_t c = static_cast<uint32_t>(track->GetChannel() >= 0 ? track->GetChannel() : e->GetChannel());
                uint32_t key = 0;
                switch (e->GetType()) {
                // The top bits hold the kind, which keeps keys of different kinds apart and, as
                // the map is sorted, sends patches first and NRPNs last. Controller 7 on port 2,
                // channel 3 gets 0x30070203.
                case CEvent::Patch: key = 0x10000000u | p << 8 | c; break;
                case CEvent::Wheel: key = 0x20000000u | p << 8 | c; break;
                case CEvent::Control:
                    // In MIDI, controllers from 120 up are channel mode commands such as all notes
                    // off, not values that stay in force.
                    if (e->GetData1() >= 120)
                        continue;
                    key = 0x30000000u | static_cast<uint32_t>(e->GetData1()) << 16 | p << 8 | c;
                    break;
                case CEvent::Note:
                    // Only where the instrument plays its switches with notes.
                    if (!CSeqServices::Instruments().UsesNotesAsControllers(track->GetPort(), static_cast<int>(c)))
                        continue;
                    key = 0x40000000u | static_cast<uint32_t>(e->GetKey()) << 16 | p << 8 | c;
                    break;
                case CEvent::Rpn:
                    // Parameter numbers can need 14 bits, so they start at bit 12 and end below
                    // the kind; the port moves down to bits 4 to 11 and the channel keeps the
                    // lowest four.
                    key = 0x50000000u | static_cast<uint32_t>(e->GetParamNumber()) << 12 | p << 4 | c;
                    break;
                case CEvent::Nrpn:
                    key = 0x60000000u | static_cast<uint32_t>(e->GetParamNumber()) << 12 | p << 4 | c;
                    break;
                default: continue;
                }
                auto it = found.find(key);
                if (it == found.end())
                    found.emplace(key, Found{*e, at, track});
                else if (at > it->second.tick)
                    it->second = Found{*e, at, track};
            }
        }
    }
    for (auto& [key, f] : found)
        m_ports.SendTrackEventNow(*f.track, f.event, 0, 0);
}
