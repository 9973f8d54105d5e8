// The transport's playback half: the play song and its clock source, Play, Stop, the idle step
// that notices the end, the queued next song, and the song model's view of the transport.
#include "engine/Transport.h"

#include "engine/DeferredEvents.h"
#include "engine/EngineSeqTransport.h"
#include "engine/EngineThread.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/MidiRenderer.h"
#include "engine/OutputBlocks.h"
#include "engine/PlayStreamList.h"
#include "engine/SeqStartPlayAdvise.h"
#include "engine/TimerManager.h"
#include "engine/core/SeqCore.h"
#include "platform/sys/SysClock.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SeqServices.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace {
// Drives playback of one song at a time through a clock source. SetPlaySong chooses and prepares
// the clock, Play seeks, fills and starts it, and the play thread then keeps it filled through
// PumpClock. PumpAudio, called over and over, notices the end, stops and starts the queued song.
// The song, clock and flags here are shared by these calls, and g_pumpLock keeps the pump apart
// from the seek and stop of the clock. A song must be set before Play, and it cannot be changed
// while playing.
CSeq* g_playSong = nullptr;
// Set by SetCurrentSong and used up by PlayNextSong.
CSeq* g_queuedSong = nullptr;
CTimerManager* g_clock = nullptr;
std::atomic<bool> g_playing{false};
std::atomic<bool> g_recording{false};
// A result that SkipToNextSong leaves for the next PumpAudio: 1 for ended, 2 for the next song
// started, 0 for nothing to report.
int g_pendingIdle = 0;
// The play thread and callers that pump by hand never fill a block at the same time.
std::mutex g_pumpLock;


// Live input goes through the live track's plug-ins once a drain is done.
class CLiveInputSink final : public IEngineInputSink {
public:
    void OnShortMsg(int32_t tick, uint32_t message) override
    {
        try {
            // When memory runs out the message is left out of the live input; the exception must
            // not reach the thread that delivers input.
            m_input.emplace_back(tick, message);
        } catch (...) {
        }
    }
    void OnInputDrained(int32_t earliest) override
    {
        // The messages gathered since the last drain go to the renderer as one batch, then the
        // list is emptied for the next.
        CMidiRenderer::Get().RunLiveInput(m_input, earliest);
        m_input.clear();
    }
    void OnInputPulse() override { CMidiRenderer::Get().RunLiveInput({}, 0); }

private:
    std::vector<std::pair<int32_t, uint32_t>> m_input;
};
CLiveInputSink g_liveSink;

bool PumpClock()
{
    std::lock_guard<std::mutex> lock(g_pumpLock);
    // With nothing to pump the answer is true, because false tells the caller that playback must
    // stop.
    if (!g_playing.load() || !g_clock)
        return true;
    return g_clock->Pump();
}

// Clocks into the measure of a tick: 0 on a measure's first tick, else MIDI clocks past its start.
int32_t ClocksIntoMeasure(CSeq& song, int32_t tick)
{
    CMeterKeyMap* map = song.GetMeterKeyMap();
    if (!map)
        return 0;
    int start = map->MBTToTicks(map->MeasureAt(tick), 1, 0);
    // At least 1, as it is the divisor below. With a measure starting at 1920 and 20 ticks a
    // clock, tick 2000 gives 4.
    int tpc = std::max(song.GetTicksPerClock(), 1);
    return tick <= start ? 0 : (tick - start) / tpc;
}

SeqMetronome MetronomeRecord(CSeq& song)
{
    const CMetronome& m = song.GetMetronome();
    SeqMetronome r{};
    r.accentFirstBeat = m.accentFirstBeat;
    r.usePcSpeaker = m.usePcSpeaker;
    r.useMidiNote = m.useMidiNote;
    r.channel = m.channel;
    r.firstBeatKey = m.firstBeatKey;
    r.otherBeatsKey = m.otherBeatsKey;
    r.firstBeatVelocity = m.firstBeatVelocity;
    r.otherBeatsVelocity = m.otherBeatsVelocity;
    r.duration = m.noteDuration;
    CMidiOutDev* dev = GetMidiOutPortCount() > 0 ? GetMidiOutPort(m.port) : nullptr;
    // Handle 0 stands for no device when there is no port for the metronome.
    r.device = dev ? dev->GetHandle() : 0;
    return r;
}

bool MetronomeSounds(CSeq& song)
{
    const CMetronome& m = song.GetMetronome();
    // g_recording picks the setting, so Stop has to ask this before it clears that flag.
    return g_recording.load() ? m.soundDuringRecording != 0 : m.soundDuringPlayback != 0;
}

// Sends the song position pointer when clock and pointer go out; gives the time Play may start.
uint32_t SendSongPosition(CSeq& song, bool snap)
{
    uint32_t deadline = GetMsecTime();
    const CSeq::MidiOutSettings& out = song.GetMidiOutSettings();
    // With nothing to send, the deadline is the present time and Play does not wait.
    if (!out.sendClock || !out.sendSongPosition)
        return deadline;
    int sixteenth = std::max(song.GetTimebase() / 4, 1);
    int32_t now = song.GetNow();
    // Rounds down: with a timebase of 480 a sixteenth is 120 ticks, so tick 1000 gives 8 and
    // snapping moves the song to 960, the place the pointer names.
    int sixteenths = now / sixteenth;
    if (snap)
        song.SetNow(sixteenths * sixteenth);
    // The pointer goes out as two 7-bit values, low one first: 200 sixteenths become 72 and 1.
    SendShortMsgToPort(out.syncPort, 0xF2, static_cast<uint32_t>(sixteenths & 0x7F),
                       static_cast<uint32_t>(sixteenths >> 7 & 0x7F));
    // The delay counts in steps of 54 milliseconds, so 10 puts the start 540 milliseconds later.
    return deadline + static_cast<uint32_t>(out.locateDelay * 54);
}
}  // namespace

bool CTransport::SetPlaySong(CSeq* song)
{
    if (g_playing.load())
        return false;
    SetEngineInputSink(&g_liveSink);
    ISeqCore* core = GetCore();
    if (g_clock) {
        // Output and the input thread are halted before the old clock is released; they come back
        // after the new clock has been prepared.
        if (core)
            core->Seq16EnableOutput(0);
        if (CInputThread* input = GetInputThread())
            input->Suspend();
        g_clock->Release();
    }
    g_playSong = song;
    SetCallbackSong(song);
    g_clock = nullptr;
    // A null song just detaches the old one and counts as success; ClosePlayback relies on this.
    if (!song)
        return true;
    int kind = song->GetClock();
    // An unknown clock kind takes the song back out, leaving neither a play song nor a clock.
    if (kind < CSeq::Internal || kind > CSeq::AudioClock) {
        g_playSong = nullptr;
        SetCallbackSong(nullptr);
        return false;
    }
    // Only the internal clock is here: the audio clock without an audio transport plays on it too,
    // and the external clocks come with the sync code.
    g_clock = CTimerManager::GetTimerManager(kind == CSeq::AudioClock ? CSeq::Internal : kind);
    if (!g_clock)
        g_clock = CTimerManager::GetTimerManager(CSeq::Internal);
    if (core) {
        const CSeq::RecordFilter& filter = song->GetRecordFilter();
        core->Seq16SetRecordFilter(filter.kindMask, filter.channelMask);
    }
    ApplyMidiEcho(song->GetMidiEcho());
    // Reads g_playSong, so it has to follow the assignment above.
    ApplyMidiOut();
    if (!g_clock->Prepare())
        return false;
    if (core)
        core->Seq16EnableOutput(1);
    if (CInputThread* input = GetInputThread())
        input->Resume();
    if (CPlayThread* play = GetPlayThread())
        play->SetPump(&PumpClock);
    return true;
}

CSeq* CTransport::GetPlaySong() { return g_playSong; }
// This queues a song and leaves the playing one alone; PlayNextSong takes it up.
void CTransport::SetCurrentSong(CSeq* song) { g_queuedSong = song; }
CTimerManager* CTransport::GetClockSource() { return g_clock; }
bool CTransport::IsPlaying() { return g_playing.load(); }
bool CTransport::IsRecording() { return g_recording.load(); }

bool CTransport::Play(void* /*caller*/, ISeqStartPlayAdvise* /*progress*/, int32_t* startTick)
{
    CSeq* song = g_playSong;
    ISeqCore* core = GetCore();
    if (g_playing.load() || !song || !g_clock || !core)
        return false;
    bool loop = COutputBlocks::IsLoopActive();
    const CSeq::Loop& l = song->GetLoop();
    core->Seq16SetLoop(loop ? 1 : 0, l.start, l.end);
    // A song at or past the loop end starts from the loop start: with a loop from 960 to 3840, a
    // position of 3840 becomes 960.
    if (loop && song->GetNow() >= l.end)
        song->SetNow(l.start);
    uint32_t deadline = GetMsecTime();
    // This may snap the song's position to a sixteenth, so the start tick is read after it.
    if (!g_clock->WaitsForExternalMaster())
        deadline = SendSongPosition(*song, true);

    // Output stays off while the seek fills the blocks and the deadline passes, and comes on again
    // once the clock has started.
    core->Seq16EnableOutput(0);
    int32_t start = song->GetNow();
    {
        std::lock_guard<std::mutex> lock(g_pumpLock);
        g_clock->Seek(start);
    }
    // Must be set before the first PumpClock below, which otherwise returns without filling
    // anything.
    g_playing.store(true);
    // Taking the difference as signed keeps the wait right across a wrap of the clock: a deadline
    // of 5 at time 0xFFFFFFFB leaves 10 milliseconds.
    while (!g_clock->WaitsForExternalMaster() && static_cast<int32_t>(deadline - GetMsecTime()) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    g_clock->Start(start);
    core->Seq16EnableOutput(1);
    if (g_clock->HasMetronome() && MetronomeSounds(*song)) {
        SeqMetronome record = MetronomeRecord(*song);
        // The offset into the measure lets the metronome fall in with the beat when playback
        // starts in mid-measure.
        core->Seq16MetronomeOn(ClocksIntoMeasure(*song, start), &record);
    }
    // The tick handed back is the one really used, after the loop and snap corrections.
    if (startTick)
        *startTick = start;
    // The first fill is done on the calling thread, before the play thread is resumed.
    PumpClock();
    if (CPlayThread* play = GetPlayThread()) {
        play->SetPump(&PumpClock);
        play->Resume();
    }
    return true;
}

bool CTransport::Stop(void* /*caller*/, bool abort)
{
    if (!g_playing.load())
        return false;
    CSeq* song = g_playSong;
    // An aborting stop leaves the play thread alone, since suspending it could mean waiting for a
    // stuck pump.
    if (!abort)
        if (CPlayThread* play = GetPlayThread())
            play->Suspend();
    // Read before the clock stops and its blocks are reset; the song's position and the renderer
    // both get this tick.
    int32_t now = COutputBlocks::GetPlayTick();
    {
        std::lock_guard<std::mutex> lock(g_pumpLock);
        if (g_clock)
            g_clock->Stop();
    }
    ISeqCore* core = GetCore();
    // The setting asked for here depends on g_recording, so this comes before the flags are
    // cleared.
    if (core && g_clock && g_clock->HasMetronome() && song && MetronomeSounds(*song))
        core->Seq16MetronomeOff();
    g_playing.store(false);
    g_recording.store(false);
    CDeferredEvents::Get().SendAllDeferredEvents();
    if (song && song->GetMidiOutSettings().zeroControllers) {
        for (int port = 0; port < GetMidiOutPortCount(); ++port) {
            // Each channel gets pitch bend at its centre, modulation 0, sustain pedal up and reset
            // all controllers. Two ports make 2 x 16 x 4 = 128 messages.
            for (uint32_t ch = 0; ch < 16; ++ch) {
                SendShortMsgToPort(port, 0xE0 | ch, 0x00, 0x40);
                SendShortMsgToPort(port, 0xB0 | ch, 1, 0);
                SendShortMsgToPort(port, 0xB0 | ch, 64, 0);
                SendShortMsgToPort(port, 0xB0 | ch, 121, 0);
            }
        }
    }
    CPlayStreamList::Get().ClearPlayStreams();
    if (song)
        song->SetNow(now);
    {
        // The renderer is told under the render lock, so that no rendering guarded by it runs
        // meanwhile.
        CCritSecLock lock(COutputBlocks::RenderLock());
        CMidiRenderer::Get().OnPlayStop(now);
    }
    return true;
}

// Returns 0 while there is nothing to report, 1 when playback ended and 2 when the queued song
// took over.
int CTransport::PumpAudio(void* caller)
{
    if (g_pendingIdle) {
        // Hands the stored result over once and clears it, so a skip is reported a single time.
        return std::exchange(g_pendingIdle, 0);
    }
    CSeq* song = g_playSong;
    if (!g_playing.load() || !song || !g_clock)
        return 0;
    bool failed = false;
    if (CPlayThread* play = GetPlayThread())
        failed = play->TakePumpFailed();
    // A failed pump passes over the end tests and goes straight to the stop below.
    if (!failed) {
        int32_t now = COutputBlocks::GetPlayTick();
        CDeferredEvents::Get().SendDeferredEventsUpTo(now);
        const CSeq::Loop& loop = song->GetLoop();
        if (!g_clock->CanLoop()) {
            // For a clock that cannot loop, its own end is the sole test; the song's loop settings
            // are not looked at.
            if (!g_clock->EndReached())
                return 0;
        } else if (!loop.stopAtEnd) {
            // Here the end needs four things: the clock's end, a renderer that has played out,
            // finished streams and a core with no output left. Stopping sooner would cut off the
            // tail.
            if (!g_clock->EndReached() || !CMidiRenderer::Get().IsPlayedOut(now))
                return 0;
            ISeqCore* core = GetCore();
            CPlayStreamList& list = CPlayStreamList::Get();
            bool rendered = false;
            {
                CCritSecLock lock(list.Lock());
                // The index of the first unfinished stream reaches the count when none is
                // unfinished; an empty list counts as rendered.
                rendered = list.GetFirstUnfinished() >= list.GetCount();
            }
            if (!rendered || (core && !core->Seq16IsOutputDone()))
                return 0;
        } else if (now < loop.end || loop.loopContinuously) {
            // Stopping at the loop end: with an end of 3840, tick 3839 plays on and 3840 stops. A
            // continuous loop is not ended by this test.
            return 0;
        }
    }
    Stop(caller, false);
    return PlayNextSong(caller) ? 2 : 1;
}

bool CTransport::PlayNextSong(void* caller)
{
    CSeq* next = g_queuedSong;
    if (!next)
        return false;
    if (g_playing.load())
        Stop(caller, false);
    // Emptied before the song is tried, so that one which cannot be set or played is not tried
    // again at the next end.
    g_queuedSong = nullptr;
    if (!SetPlaySong(next))
        return false;
    // Play starts from the song's own position, so the rewind has to come first.
    next->Rewind();
    next->CachePatches();
    next->SendAutoSysxBanks();
    return Play(caller, nullptr, nullptr);
}

bool CTransport::SkipToNextSong(void* caller)
{
    if (!g_playing.load())
        return false;
    Stop(caller, false);
    bool started = PlayNextSong(caller);
    // The stop and start happened outside PumpAudio, so the result is kept for its next call to
    // report.
    g_pendingIdle = started ? 2 : 1;
    return started;
}

int32_t CTransport::GetNowTick() { return COutputBlocks::GetPlayTick(); }

CSeq* CTransport::SetTempoRatio(CSeq* song, int ratio)
{
    // The ratio reaches the clock just for the play song. The play song is returned in either
    // case, so a caller can compare it with its own.
    if (song && song == g_playSong && g_clock)
        g_clock->SetTempoRatio(ratio);
    return g_playSong;
}

void CTransport::ApplyMidiOut()
{
    ISeqCore* core = GetCore();
    if (!core || !g_playSong)
        return;
    const CSeq::MidiOutSettings& out = g_playSong->GetMidiOutSettings();
    CMidiOutDev* dev = GetMidiOutPortCount() > 0 ? GetMidiOutPort(out.syncPort) : nullptr;
    core->Seq16SetSyncOut(out.sendClock, out.startNeverContinue, dev ? dev->GetHandle() : 0);
}

void CTransport::SendTrackState(const CTrack* track)
{
    ISeqCore* core = GetCore();
    // Outside playback, or for a track of another song, the call does nothing.
    if (!core || !track || !g_playing.load() || track->GetSeq() != g_playSong)
        return;
    core->Seq16SetTrackState(track->GetNumber(), track->IsSilenced() ? 1 : 0, track->GetKeyPlus(), track->GetVelPlus());
}

void CTransport::SendAllTrackStates(const CSeq* song)
{
    if (!song || song != g_playSong)
        return;
    auto& tracks = g_playSong->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        SendTrackState(tracks.GetValueAt(i));
}

bool CTransport::PumpPlayback() { return PumpClock(); }

void CTransport::ClosePlayback()
{
    // Abort: the threads end next, and a play thread stuck in a pump must not be waited for here.
    if (g_playing.load())
        Stop(nullptr, true);
    // Comes after the stop, since SetPlaySong refuses while playing; the null song releases the
    // clock.
    SetPlaySong(nullptr);
    g_queuedSong = nullptr;
    g_pendingIdle = 0;
    {
        // Under the render lock, so that the queues are not freed while a holder of the lock is
        // rendering.
        CCritSecLock lock(COutputBlocks::RenderLock());
        CMidiRenderer::Get().FreeQueues();
        CMidiRenderer::Get().SetSong(nullptr);
    }
    CPlayStreamList::Get().ClearPlayStreams();
    CDeferredEvents::Get().ClearDeferredEvents();
    // The play thread's pump stays: it does nothing without a play song, and a pump that is
    // still running must not be waited for here.
    COutputBlocks::Detach();
    // Must follow SetPlaySong above, which installs the live sink again even for a null song.
    SetEngineInputSink(nullptr);
}

// ---- what the song model asks while its song plays ----------------------------------------

bool CEngineSeqTransport::IsPlaying(const CSeq* song) const { return song && song == g_playSong && g_playing.load(); }
// Unlike IsPlaying, this also holds while the song is stopped.
bool CEngineSeqTransport::IsPlaySong(const CSeq* song) const { return song && song == g_playSong; }
int32_t CEngineSeqTransport::GetNowTick() const { return COutputBlocks::GetPlayTick(); }

void CEngineSeqTransport::SendTempo(int tempo)
{
    // No song is checked here: the tempo goes to the core whenever there is one.
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16SetTempo(tempo);
}

void CEngineSeqTransport::SendTrackState(const CTrack* track) { CTransport::SendTrackState(track); }
void CEngineSeqTransport::SendAllTrackStates(const CSeq* song) { CTransport::SendAllTrackStates(song); }
