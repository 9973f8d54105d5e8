// Filling the output blocks (see OutputBlocks.h).
#include "engine/OutputBlocks.h"

#include "engine/EnginePlayState.h"
#include "engine/EngineThread.h"
#include "engine/MidiPorts.h"
#include "engine/MidiRenderer.h"
#include "engine/PlayStreamList.h"
#include "engine/core/SeqCore.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <algorithm>
#include <atomic>

namespace {
// Renders the play song into two blocks of memory mapped from the sequencer core, taking them in
// turn. SeekFill starts with block A and points the selector at it; RefillOutputBlocks then fills
// whichever block the selector does not name, from the tick where the other one ends.
// FillOutputBlock settles the tick range and the header, RenderOutputBlock adds the events, and
// the ready flag is stored last. Ready, stop and selector go through acquire loads and release
// stores because the core shares that memory. Attach has to map the blocks first: until then the
// public fill steps return without doing anything.
int16_t Load(const int16_t& v) { return std::atomic_ref<int16_t>(const_cast<int16_t&>(v)).load(std::memory_order_acquire); }
void Store(int16_t& v, int16_t value) { std::atomic_ref<int16_t>(v).store(value, std::memory_order_release); }

// Takes the track's offset off the song tick, never going below 0. With an offset of 240, tick
// 1000 gives 760 and tick 100 gives 0; with -240, tick 1000 gives 1240 and tick 100 gives 0.
int32_t StreamPosition(const CTrack& track, int32_t from)
{
    // A track that plays early keeps its clips at their start until the seek passes the size of
    // its offset.
    const int32_t offset = track.GetTimeOffset();
    // Widened before negating, since the lowest 32-bit offset has no positive counterpart in 32
    // bits.
    if (offset < 0 && from < -static_cast<int64_t>(offset))
        return 0;
    return std::max(from - offset, 0);
}

// Patch, volume and pan are each skipped when they hold -1, which stands for not set. A channel of
// -1 is sent as 0, because audio-port tracks get here without a channel.
void SendTrackDefaults(const CMidiPorts& ports, CTrack& track)
{
    if (track.GetPatch() != -1) {
        CEvent patch;
        patch.Init(CEvent::Patch, 0);
        patch.SetChannel(std::max(track.GetChannel(), 0));
        patch.SetPatch(track.GetPatch());
        patch.SetBank(track.GetBank());
        patch.SetBankMethod(track.GetBankMethod());
        ports.SendTrackEventNow(track, patch, 0, 0);
    }
    auto controller = [&](int number, int value) {
        if (value == -1)
            return;
        CEvent e;
        e.Init(CEvent::Control, 0);
        e.SetChannel(std::max(track.GetChannel(), 0));
        e.SetData1(number);
        e.SetData2(value);
        ports.SendTrackEventNow(track, e, 0, 0);
    };
    controller(7, track.GetVolume());
    controller(10, track.GetPan());
}

}  // namespace

// Null while detached even if a song is still set, so the rendering and the loop test stop with
// Detach.
CSeq* COutputBlocks::PlaySong() const { return m_attached ? m_play.song.load() : nullptr; }
bool COutputBlocks::Playing() const { return m_attached && m_play.playing.load(); }

bool COutputBlocks::Attach(ISeqCore& engineCore, CEngineThreads& threads)
{
    ISeqCore* core = &engineCore;
    m_threads = &threads;
    m_attached = true;
    // The same core keeps its mapping; only the threads pointer and the attached flag are
    // refreshed.
    if (core == m_mappedCore && m_control)
        return true;
    auto* control = static_cast<SeqPlayControl*>(core->Seq16MapBlock(core->Seq16GetPlayControl(), 24, 1));
    if (!control)
        return false;
    auto* a = static_cast<SeqOutputBlock*>(core->Seq16MapBlock(control->blockA, sizeof(SeqOutputBlock), 1));
    auto* b = static_cast<SeqOutputBlock*>(core->Seq16MapBlock(control->blockB, sizeof(SeqOutputBlock), 1));
    if (!a || !b)
        return false;
    // Assigned only once all three mappings have succeeded, so a non-null m_control means that
    // both blocks can be used too.
    m_control = control;
    m_a = a;
    m_b = b;
    m_mappedCore = core;
    return true;
}

void COutputBlocks::Detach()
{
    m_attached = false;
    m_threads = nullptr;
    m_mappedCore = nullptr;
    m_control = nullptr;
    m_a = m_b = nullptr;
}

CCritSec& COutputBlocks::RenderLock() { return m_renderer.RenderLock(); }

int32_t COutputBlocks::GetPlayTick() const
{
    if (!m_control)
        return 0;
    return std::atomic_ref<int32_t>(m_control->playTick).load(std::memory_order_acquire);
}

void COutputBlocks::SetStopFlag(bool stop)
{
    // The next refill sees the flag and returns false; SeekFill clears it again.
    if (m_control)
        Store(m_control->stop, stop ? 1 : 0);
}

bool COutputBlocks::IsLoopActive() const
{
    CSeq* song = PlaySong();
    if (!song || !m_play.clockCanLoop.load())
        return false;
    // A loop of no length or with its end before its start counts as inactive, otherwise the
    // refill would keep returning to a start that never leads anywhere.
    const CSeq::Loop& loop = song->GetLoop();
    return loop.stopAtEnd && loop.loopContinuously && loop.end > loop.start;
}

void COutputBlocks::ResetBlocks()
{
    if (!m_control)
        return;
    Store(m_a->ready, 0);
    Store(m_b->ready, 0);
    // Selector 0 names neither block, which makes RefillOutputBlocks return without filling.
    Store(m_control->selector, 0);
}

void COutputBlocks::SeekFill(int32_t tick)
{
    if (!m_control)
        return;
    ResetBlocks();
    Store(m_control->stop, 0);
    // Names A as the playing block, so the next refill goes to B and continues from A's toTick.
    Store(m_control->selector, 1);
    FillOutputBlock(m_a, tick, true, false);
}

void COutputBlocks::FillOutputBlock(SeqOutputBlock* block, int32_t from, bool seek, bool loopRestart)
{
    CSeq* song = PlaySong();
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    // The block covers at least one tick, even without a tempo map, so that the refills move
    // forward.
    int32_t to = from + 1;
    if (map) {
        int ahead = m_threads ? m_threads->GetPumpDataMsec() : kDefaultPumpDataMsec;
        // A rate of 1000 samples a second makes the sample count milliseconds. If from lies at
        // 1000 ms and ahead is 500, the block ends at the tick of 1500 ms. The sum is 64-bit and
        // capped before it is narrowed.
        int64_t ms = static_cast<int64_t>(map->TicksToSamples(from, 1000)) + ahead;
        to = std::max(map->SamplesToTicks(static_cast<int>(std::min<int64_t>(ms, INT32_MAX)), 1000), from + 1);
    }
    int16_t loopEnd = 0;
    if (IsLoopActive()) {
        int32_t thru = song->GetLoop().end;
        // Stretches the block to the loop end when less than one more block length would remain.
        // From 1000 to 1500, a loop end of 1900 is below 2000 and is taken, while 2000 leaves the
        // block at 1500. A from beyond the loop end gives an empty block at the end, and the next
        // refill then restarts the loop.
        if (static_cast<int64_t>(thru) < 2 * static_cast<int64_t>(to) - from) {
            to = thru;
            from = std::min(from, thru);
            loopEnd = 1;
        }
    }
    block->fromTick = from;
    block->toTick = to;
    block->seek = seek ? 1 : 0;
    block->loopRestart = loopRestart ? 1 : 0;
    block->loopEnd = loopEnd;
    block->reserved = 0;
    block->count = 0;
    RenderOutputBlock(block);
    // Stored after the header and events, so a reader that loads 1 with acquire also sees the
    // finished block.
    Store(block->ready, 1);
}

void COutputBlocks::RenderOutputBlock(SeqOutputBlock* block)
{
    CSeq* song = PlaySong();
    if (!song)
        return;
    CPlayStreamList& list = m_streams;
    CMidiRenderer& renderer = m_renderer;
    int32_t from = block->fromTick;
    // Taking the request also clears it, so each one is served once. Sorting comes first because
    // the first-clip index refers to the sorted order.
    if (list.TakeResync()) {
        list.SortStreams();
        list.FindFirstStream(from);
    }
    if (block->seek) {
        {
            CCritSecLock lock(renderer.RenderLock());
            renderer.SetSong(song);
            renderer.FreeQueues();
        }
        list.ClearPlayStreams();
        ISeqCore* core = m_mappedCore;
        auto& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            CTrack* track = tracks.GetValueAt(i);
            if (!track || track->IsArchived())
                continue;
            auto& clips = track->GetStreams();
            // Appended unsorted; one sort after the track loop puts all the clips in order.
            for (int c = 0; c < clips.GetCount(); ++c)
                list.SetStreamPosition(clips[c], StreamPosition(*track, from), false);
            if (core)
                core->Seq16SetTrackState(track->GetNumber(), track->IsSilenced() ? 1 : 0, track->GetKeyPlus(),
                                         track->GetVelPlus());
            // Defaults go out at tick 0 or when a searchback is due, not at each seek. A track
            // with neither a channel nor an audio port has nowhere to send them.
            if (!track->IsSilenced() && (from == 0 || song->IsSearchbackNeeded()) &&
                (track->GetChannel() != -1 || CTrack::IsAudioPort(track->GetPort())))
                SendTrackDefaults(m_ports, *track);
        }
        list.SortStreams();
        list.FindFirstStream(from);
        // Nothing comes before tick 0 to search back through, so a start there sends the
        // controllers at that tick instead.
        if (song->GetMidiOutSettings().searchback) {
            if (from > 0 && song->IsSearchbackNeeded())
                renderer.RunSearchback(from);
            else if (from == 0)
                SendControllersAtZero();
        }
        // Cleared even when the searchback setting is off, so later seeks past 0 do not repeat the
        // defaults until the song asks again.
        song->ClearSearchbackNeeded();
    }
    if (block->loopRestart) {
        {
            CCritSecLock lock(renderer.RenderLock());
            renderer.ClearQueues();
        }
        // The clips stay listed and only their positions go back. SetPosition and FindFirstStream
        // enter this lock again while it is held here.
        CCritSecLock lock(list.Lock());
        for (int i = 0; i < list.GetCount(); ++i) {
            CTrack* track = list.At(i).clip->GetTrack();
            list.SetPosition(i, track ? StreamPosition(*track, from) : from);
        }
        list.FindFirstStream(from);
    }
    int timebase = song->GetTimebase();
    bool fresh = block->seek || block->loopRestart;
    // Clips are rendered four timebases ahead of the block. With a timebase of 480, a fresh block
    // from 0 to 1000 renders up to 2920; the next, from 1000 to 2000, starts at 2920 and ends at
    // 3920.
    int32_t start = fresh ? from : std::max(from + 4 * timebase, m_renderedEnd);
    // No look-ahead at the loop end, or events beyond the loop would be rendered.
    int32_t end = block->toTick + (block->loopEnd ? 0 : 4 * timebase);
    // A loop end inside the stretch already rendered gives an empty window: a start of 2920 and an
    // end of 2500 become 2920 and 2920.
    end = std::max(end, start);
    // The render lock from the clips to the block: rendering a clip may add its track's queues,
    // which the idle step's end check walks.
    CCritSecLock lock(renderer.RenderLock());
    renderer.RenderClips(start, end);
    m_renderedEnd = end;
    renderer.RunEffects(start, end);
    renderer.WriteBlock(block);
}

// True also covers having nothing to do: not playing, no selector, or the other block still ready.
bool COutputBlocks::RefillOutputBlocks()
{
    if (!Playing() || !m_control)
        return true;
    if (Load(m_control->stop))
        return false;
    int16_t selector = Load(m_control->selector);
    if (selector == 0)
        return true;
    SeqOutputBlock* fill = selector == 1 ? m_b : m_a;
    SeqOutputBlock* playing = selector == 1 ? m_a : m_b;
    if (Load(fill->ready))
        return true;
    // Both tests count: if the loop was switched off after the playing block was cut at its end,
    // the song simply runs on from there.
    if (IsLoopActive() && playing->loopEnd)
        FillOutputBlock(fill, PlaySong()->GetLoop().start, false, true);
    else
        FillOutputBlock(fill, playing->toTick, false, false);
    return true;
}

void COutputBlocks::SendControllersAtZero()
{
    if (!m_attached)
        return;
    CPlayStreamList& list = m_streams;
    CCritSecLock lock(list.Lock());
    for (int i = 0; i < list.GetCount(); ++i) {
        CStream* clip = list.At(i).clip;
        CTrack* track = clip->GetTrack();
        if (!track || track->IsSilenced() || !CTrack::IsAudioPort(track->GetPort()) || clip->GetEventCount() == 0 ||
            clip->GetStartTime() != 0)
            continue;
        for (int j = 0; j < clip->GetEventCount(); ++j) {
            int32_t at = 0;
            const CEvent* e = clip->GetEventPtr(j, &at);
            // Leaving at the first event past 0 relies on the clip holding its events in time
            // order.
            if (!e || at > 0)
                break;
            if (e->GetType() == CEvent::Control)
                m_ports.SendTrackEventNow(*track, *e, 0, 0);
        }
    }
}
