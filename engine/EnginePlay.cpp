// The engine's playback half: the play song and its clock source, Play, Stop, the idle step that
// notices the end and the queued next song.
#include "engine/Engine.h"
#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudTransport.h"
#include "engine/EngineAudBridge.h"
#include "engine/EngineAudLink.h"

#include "engine/DeferredEvents.h"
#include "engine/EngineSeqTransport.h"
#include "engine/EngineThread.h"
#include "engine/InternalTimerManager.h"
#include "engine/MidiTimerManager.h"
#include "engine/MmcSender.h"
#include "engine/SmpteTimerManager.h"
#include "engine/LiveInputSink.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/MidiRenderer.h"
#include "engine/OutputBlocks.h"
#include "engine/PlayStreamList.h"
#include "engine/SeqStartPlayAdvise.h"
#include "engine/SoundFontPresets.h"
#include "engine/SysxTransfer.h"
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
// Clocks into the measure of a tick: 0 on a measure's first tick, else MIDI clocks past its start.
int32_t ClocksIntoMeasure(CSeq& song, int32_t tick)
{
    CMeterKeyMap* map = song.GetMeterKeyMap();
    if (!map)
        return 0;
    int start = map->MBTToTicks(map->MeasureAt(tick), 1, 0);
    int tpc = std::max(song.GetTicksPerClock(), 1);
    return tick <= start ? 0 : (tick - start) / tpc;
}

SeqMetronome MetronomeRecord(const CMidiPorts& ports, CSeq& song)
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
    CMidiOutDev* dev = ports.GetMidiOutPortCount() > 0 ? ports.GetMidiOutPort(m.port) : nullptr;
    r.device = dev ? dev->GetHandle() : 0;
    return r;
}

// Sends the song position pointer when clock and pointer go out; gives the time Play may start.
uint32_t SendSongPosition(const CMidiPorts& ports, CSeq& song, bool snap)
{
    uint32_t deadline = GetMsecTime();
    const CSeq::MidiOutSettings& out = song.GetMidiOutSettings();
    if (!out.sendClock || !out.sendSongPosition)
        return deadline;
    int sixteenth = std::max(song.GetTimebase() / 4, 1);
    int32_t now = song.GetNow();
    int sixteenths = now / sixteenth;
    if (snap)
        song.SetNow(sixteenths * sixteenth);
    ports.SendShortMsgToPort(out.syncPort, 0xF2, static_cast<uint32_t>(sixteenths & 0x7F),
                             static_cast<uint32_t>(sixteenths >> 7 & 0x7F));
    return deadline + static_cast<uint32_t>(out.locateDelay * 54);
}
}  // namespace

bool CEngine::PumpState::Pump()
{
    CTimerManager* source = clock.load();
    if (!source)
        return true;
    CMutexLock guard(source->FillLock());
    if (!play.playing.load())
        return true;
    return source->Pump();
}

bool CEngine::PumpClock() { return m_pump->Pump(); }

bool CEngine::MetronomeSounds(CSeq& song) const
{
    const CMetronome& m = song.GetMetronome();
    return IsRecording() ? m.soundDuringRecording != 0 : m.soundDuringPlayback != 0;
}

bool CEngine::SetPlaySong(CSeq* song)
{
    if (IsPlaying())
        return false;
    m_threads->SetInputSink(m_liveSink.get());
    ISeqCore* core = GetCore();
    if (CTimerManager* clock = Clock()) {
        if (core)
            core->Seq16EnableOutput(0);
        if (CInputThread* input = m_threads->GetInputThread())
            input->Suspend();
        clock->Release();
    }
    // The play song reaches this engine (one made before it, or under another, too): it asks it
    // whether it plays and locks its track list against these threads.
    CSeqAudBridge* bridge = song ? song->GetAudBridge() : nullptr;
    auto* audioBridge = dynamic_cast<CEngineAudBridge*>(bridge);
    if (audioBridge)
        audioBridge->BindEngine(m_audLink);
    else if (bridge)
        bridge->SetEngineLink(m_audLink);
    m_pump->play.song.store(song);
    SetCallbackSong(song);
    if (m_audChannels->IsOpen()) {
        if (audioBridge)
            audioBridge->SetPlayDocument();
        else
            m_audTransport->SetPlayDocument(nullptr);
    }
    m_pump->clock.store(nullptr);
    m_pump->play.clockCanLoop.store(false);
    if (!song)
        return true;
    int kind = song->GetClock();
    if (kind < CSeq::Internal || kind > CSeq::AudioClock) {
        m_pump->play.song.store(nullptr);
        SetCallbackSong(nullptr);
        return false;
    }
    // The audio clock without an audio transport plays on the internal one. Without an open
    // engine there is none.
    CTimerManager* clock = kind == CSeq::MidiClock ? static_cast<CTimerManager*>(m_midiClock.get())
                           : kind == CSeq::Smpte   ? static_cast<CTimerManager*>(m_smpteClock.get())
                                                   : m_internalClock.get();
    if (!clock)
        return false;
    m_pump->clock.store(clock);
    m_pump->play.clockCanLoop.store(clock->CanLoop());
    if (core) {
        const CSeq::RecordFilter& filter = song->GetRecordFilter();
        core->Seq16SetRecordFilter(filter.kindMask, filter.channelMask);
    }
    m_ports->ApplyMidiEcho(song->GetMidiEcho());
    ApplyMidiOut();
    if (m_mmc) {
        m_mmc->MmcSendReset(*song);
        m_mmc->MmcSendSettings(*song);
    }
    if (!clock->Prepare())
        return false;
    // The presets the song chooses load now, well before Play; those only the last song chose go.
    if (core)
        PreloadSongPresets(*core, *m_ports, *song, true);
    if (core)
        core->Seq16EnableOutput(1);
    if (CInputThread* input = m_threads->GetInputThread())
        input->Resume();
    if (CPlayThread* play = m_threads->GetPlayThread())
        play->SetPump([pump = m_pump] { return pump->Pump(); });
    return true;
}

// The audio transport takes the song's audio as it is now, from the start tick's sample, and
// starts with the core's first frame of playback.
namespace {
void PrepareAudio(CAudTransport& transport, CSeq& song, bool loop, int32_t start, bool recording)
{
    auto* bridge = dynamic_cast<CEngineAudBridge*>(song.GetAudBridge());
    // A song without audio that records none leaves the audio transport alone.
    if (!transport.GetChannels().IsOpen() || !bridge || (!bridge->HasAudio() && !recording))
        return;
    bridge->SetPlayDocument();
    const CSeq::Loop& l = song.GetLoop();
    bridge->SetLoop(loop, l.start, l.end);
    // The output blocks end a pass on the loop's end tick itself: the audio wraps on that
    // tick's sample too, or it would drift a tick a pass from the MIDI.
    if (loop)
        transport.EnableLoopPlay(song.TicksToSamples(l.start), song.TicksToSamples(l.end));
    else
        transport.DisableLoopPlay();
    transport.SetPosition(song.TicksToSamples(start));
    if (recording)
        transport.BeginStartRecord();
    if (transport.PreRoll())
        transport.Start();
}
}  // namespace

bool CEngine::Play(void* /*caller*/, ISeqStartPlayAdvise* progress, int32_t* startTick)
{
    CSeq* song = GetPlaySong();
    ISeqCore* core = GetCore();
    CTimerManager* clock = Clock();
    if (IsPlaying() || !song || !clock || !core)
        return false;
    // Presets that edits since the song was chosen brought in: the start waits for them.
    PreloadSongPresets(*core, *m_ports, *song, false);
    bool loop = m_pump->blocks.IsLoopActive();
    const CSeq::Loop& l = song->GetLoop();
    core->Seq16SetLoop(loop ? 1 : 0, l.start, l.end);
    if (loop && song->GetNow() >= l.end)
        song->SetNow(l.start);
    uint32_t deadline = GetMsecTime();
    if (!clock->WaitsForExternalMaster())
        deadline = SendSongPosition(*m_ports, *song, true);

    core->Seq16EnableOutput(0);
    int32_t start = song->GetNow();
    {
        CMutexLock lock(clock->FillLock());
        clock->Seek(start);
    }
    if (m_pump->play.recording.load())
        TakeCaptureLatencies();
    PrepareAudio(*m_audTransport, *song, loop, start, m_pump->play.recording.load());
    m_pump->play.playing.store(true);
    while (!clock->WaitsForExternalMaster() && static_cast<int32_t>(deadline - GetMsecTime()) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    {
        CMutexLock lock(clock->FillLock());
        clock->Start(start);
    }
    core->Seq16EnableOutput(1);
    if (clock->WaitsForExternalMaster() && !WaitForExternalMaster(*song, *clock, progress, start)) {
        Stop(nullptr, true);
        return false;
    }
    if (clock->HasMetronome() && MetronomeSounds(*song)) {
        SeqMetronome record = MetronomeRecord(*m_ports, *song);
        core->Seq16MetronomeOn(ClocksIntoMeasure(*song, start), &record);
    }
    if (startTick)
        *startTick = start;
    PumpClock();
    // SetPlaySong already gave the play thread this engine's pump.
    if (CPlayThread* play = m_threads->GetPlayThread())
        play->Resume();
    return true;
}

// Waits for the outside master to start, seeking wherever it says the song is. False when the
// progress cancelled or the master's clock ended first.
bool CEngine::WaitForExternalMaster(CSeq& song, CTimerManager& clock, ISeqStartPlayAdvise* progress,
                                    int32_t& start)
{
    ISeqCore* core = GetCore();
    if (!core)
        return false;
    if (progress) {
        const CTempoMap* map = song.GetTempoMap();
        int cancel = song.GetClock() == CSeq::MidiClock
                         ? progress->OnWaitForMidiSync()
                         : progress->OnWaitForSmpte(map ? map->GetSmpteFormat() : smpte30);
        if (cancel)
            return false;
    }
    bool positionCame = false;
    for (;;) {
        bool started = core->Seq16IsExtStarted() != 0;
        int32_t chase = 0;
        if (core->Seq16GetChaseTime(&chase)) {
            if (chase != start) {
                start = chase;
                song.SetNow(chase);
                m_pump->deferred.ClearDeferredEvents();
                m_pump->streams.ClearPlayStreams();
                {
                    CMutexLock lock(clock.FillLock());
                    clock.Seek(chase);
                }
                if (clock.SendsSongPositionAfterChase())
                    SendSongPosition(*m_ports, song, false);
            }
            core->Seq16AckChase();
            positionCame = true;
        }
        if (started)
            return true;
        if (clock.EndReached())
            return false;
        int cancel = 0;
        if (progress) {
            if (positionCame && song.GetClock() == CSeq::Smpte) {
                const CTempoMap* map = song.GetTempoMap();
                int frames = core->Seq16GetSmpteTime() / 4;
                int h = 0, m = 0, s = 0, f = 0;
                if (map) {
                    if (frames < 0) {
                        int fps = map->GetNominalFps();
                        map->FramesToHMSF(frames + 60 * fps, h, m, s, f);
                        h = 23;
                        m = 59;
                    } else {
                        map->FramesToHMSF(frames, h, m, s, f);
                    }
                }
                cancel = progress->OnSmptePosition(h, m, s, f);
            } else {
                cancel = progress->OnIdle();
            }
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (cancel)
            return false;
    }
}

bool CEngine::Record(void* caller, ISeqStartPlayAdvise* progress, int32_t* startTick)
{
    CSeq* song = GetPlaySong();
    if (IsPlaying() || !song || !m_pump->recorder.StartRecording(song))
        return false;
    m_pump->play.recording.store(true);
    if (Play(caller, progress, startTick))
        return true;
    m_pump->play.recording.store(false);
    m_pump->recorder.StopRecording(song, song->GetNow(), true);
    return false;
}

bool CEngine::StartRecording()
{
    CSeq* song = GetPlaySong();
    if (!song || IsRecording())
        return false;
    {
        // The record track may be made here, while the renderer and live input read the tracks.
        CCritSecLock live(m_pump->renderer.LiveInputLock());
        CCritSecLock lock(m_pump->renderer.RenderLock());
        if (!m_pump->recorder.StartRecording(song))
            return false;
    }
    m_pump->play.recording.store(true);
    TakeCaptureLatencies();
    m_audTransport->StartRecord();
    return true;
}

void CEngine::TakeCaptureLatencies()
{
    // The inputs' sources as connected now: a take is placed earlier by what its input's path
    // from them takes (nothing from another program, the card's latency from the card).
    if (ISeqCore* core = GetCore())
        for (int input = 0; input < m_audChannels->GetInputCount(); ++input)
            m_audTransport->SetCaptureLatency(input, core->GetAudioCaptureLatency(input));
}

bool CEngine::StopRecording()
{
    if (!IsRecording())
        return false;
    CSeq* song = GetPlaySong();
    int32_t now = IsPlaying() ? m_pump->blocks.GetPlayTick() : (song ? song->GetNow() : 0);
    // What the input thread still holds was played before now: the take gets it first.
    if (IsPlaying())
        if (CInputThread* input = m_threads->GetInputThread())
            input->Drain();
    m_pump->play.recording.store(false);
    m_audTransport->StopRecord();
    {
        // A record track left empty goes here, while the renderer and live input read the tracks.
        CCritSecLock live(m_pump->renderer.LiveInputLock());
        CCritSecLock lock(m_pump->renderer.RenderLock());
        m_pump->recorder.StopRecording(song, now, false);
    }
    return true;
}

void CEngine::SetPunchWindow(int32_t in, int32_t out)
{
    // The recorder's window ends before its end tick.
    int32_t end = out == INT32_MAX ? out : out + 1;
    m_pump->recorder.SetPunch(true, in, end);
    // The audio inputs record the same window, in samples.
    if (CSeq* song = GetPlaySong())
        m_audTransport->EnableAutoPunch(song->TicksToSamples(in),
                                       end == INT32_MAX ? INT64_MAX : song->TicksToSamples(end));
}

void CEngine::ClearPunchWindow()
{
    m_pump->recorder.SetPunch(false, 0, 0);
    m_audTransport->DisableAutoPunch();
}

void CEngine::ApplyLoop()
{
    CSeq* song = GetPlaySong();
    ISeqCore* core = GetCore();
    if (!song || !core)
        return;
    const CSeq::Loop& l = song->GetLoop();
    core->Seq16SetLoop(m_pump->blocks.IsLoopActive() ? 1 : 0, l.start, l.end);
}

void CEngine::SetRecordTrack(int number)
{
    CMidiRecorder& recorder = m_pump->recorder;
    if (IsRecording() && recorder.IsActive()) {
        // The change may make the track, which live input may be looking up.
        CCritSecLock live(m_pump->renderer.LiveInputLock());
        recorder.ChangeRecordTrack(GetPlaySong(), number);
    } else {
        recorder.SetRecordTrackNumber(number);
    }
}

bool CEngine::Stop(void* /*caller*/, bool abort)
{
    if (!IsPlaying())
        return false;
    bool recording = IsRecording();
    CSeq* song = GetPlaySong();
    CTimerManager* clock = Clock();
    if (!abort)
        if (CPlayThread* play = m_threads->GetPlayThread())
            play->Suspend();
    int32_t now = m_pump->blocks.GetPlayTick();
    if (clock) {
        CMutexLock lock(clock->FillLock());
        clock->Stop();
    }
    ISeqCore* core = GetCore();
    if (core && clock && clock->HasMetronome() && song && MetronomeSounds(*song))
        core->Seq16MetronomeOff();
    // What is still queued was played before the stop: the recorder gets it first.
    if (recording)
        if (CInputThread* input = m_threads->GetInputThread())
            input->Drain();
    m_pump->play.playing.store(false);
    m_pump->play.recording.store(false);
    // The audio stops with the core; what the inputs recorded is on disk before the takes join.
    m_audTransport->Stop();
    if (recording)
        m_audTransport->StopRecord();
    if (recording && song)
        m_pump->recorder.StopRecording(song, now, false);
    else if (song)
        m_pump->recorder.CollectAudioTakes(song);  // takes of a recording turned off that ended only now
    m_pump->deferred.SendAllDeferredEvents();
    if (song && song->GetMidiOutSettings().zeroControllers) {
        for (int port = 0; port < m_ports->GetMidiOutPortCount(); ++port) {
            for (uint32_t ch = 0; ch < 16; ++ch) {
                m_ports->SendShortMsgToPort(port, 0xE0 | ch, 0x00, 0x40);
                m_ports->SendShortMsgToPort(port, 0xB0 | ch, 1, 0);
                m_ports->SendShortMsgToPort(port, 0xB0 | ch, 64, 0);
                m_ports->SendShortMsgToPort(port, 0xB0 | ch, 121, 0);
            }
        }
    }
    m_pump->streams.ClearPlayStreams();
    if (song)
        song->SetNow(now);
    {
        CCritSecLock lock(m_pump->renderer.RenderLock());
        m_pump->renderer.OnPlayStop(now);
    }
    return true;
}

int CEngine::PumpAudio(void* caller)
{
    if (m_pendingIdle) {
        return std::exchange(m_pendingIdle, 0);
    }
    CSeq* song = GetPlaySong();
    CTimerManager* clock = Clock();
    if (!IsPlaying() || !song || !clock)
        return 0;
    bool failed = false;
    if (CPlayThread* play = m_threads->GetPlayThread())
        failed = play->TakePumpFailed();
    // A disk that could not keep the audio fed fails the pump like the MIDI side's.
    if (m_audTransport->IsPlaying() && m_audTransport->PumpData() == 0)
        failed = true;
    if (!failed) {
        int32_t now = m_pump->blocks.GetPlayTick();
        m_pump->deferred.SendDeferredEventsUpTo(now);
        if (m_mmc)
            m_mmc->MmcFollowPunch(*song);
        // Recording goes on past the song's end until the user stops; a loop pass needs its spare.
        if (IsRecording()) {
            if (m_pump->recorder.PrepareNextTake(song))
                return 0;
            failed = true;
        }
    }
    int64_t endTime = 0;
    if (!failed) {
        int32_t now = m_pump->blocks.GetPlayTick();
        const CSeq::Loop& loop = song->GetLoop();
        if (!clock->CanLoop()) {
            if (!clock->EndReached())
                return 0;
        } else if (!loop.stopAtEnd) {
            if (!clock->EndReached() || !m_pump->renderer.IsPlayedOut(now))
                return 0;
            if (m_audTransport->IsPlaying() && m_audTransport->IsMoreAudioRemaining())
                return 0;
            ISeqCore* core = GetCore();
            CPlayStreamList& list = m_pump->streams;
            bool rendered = false;
            {
                CCritSecLock lock(list.Lock());
                rendered = list.GetFirstUnfinished() >= list.GetCount();
            }
            if (!rendered || (core && !core->Seq16IsOutputDone()))
                return 0;
            // A song without audio ended when its last event went out, up to a poll interval
            // before now; the end of audio is known only when it is noticed.
            if (core && !m_audTransport->IsPlaying())
                endTime = core->Seq16GetOutputDoneTime();
        } else if (now < loop.end || loop.loopContinuously) {
            return 0;
        }
    }
    const int64_t noticed = GetPreciseCount();
    m_songEndTime = endTime > 0 && endTime <= noticed ? endTime : noticed;
    Stop(caller, false);
    return PlayNextSong(caller) ? 2 : 1;
}

bool CEngine::PlayNextSong(void* caller)
{
    CSeq* next = m_queuedSong;
    if (!next)
        return false;
    if (IsPlaying())
        Stop(caller, false);
    m_queuedSong = nullptr;
    if (!SetPlaySong(next))
        return false;
    next->Rewind();
    next->CachePatches();
    next->SendAutoSysxBanks([this](CSysxBank& bank) { CSysxTransfer::Send(*m_ports, bank, nullptr); });
    return Play(caller, nullptr, nullptr);
}

bool CEngine::SkipToNextSong(void* caller)
{
    if (!IsPlaying())
        return false;
    Stop(caller, false);
    m_songEndTime = GetPreciseCount();
    bool started = PlayNextSong(caller);
    m_pendingIdle = started ? 2 : 1;
    return started;
}

int32_t CEngine::GetNowTick() const { return m_pump->blocks.GetPlayTick(); }

CSeq* CEngine::SetTempoRatio(CSeq* song, int ratio)
{
    CSeq* playSong = GetPlaySong();
    if (song && song == playSong)
        if (CTimerManager* clock = Clock())
            clock->SetTempoRatio(ratio);
    return playSong;
}

void CEngine::ApplyMidiOut()
{
    ISeqCore* core = GetCore();
    CSeq* song = GetPlaySong();
    if (!core || !song)
        return;
    const CSeq::MidiOutSettings& out = song->GetMidiOutSettings();
    CMidiOutDev* dev = m_ports->GetMidiOutPortCount() > 0 ? m_ports->GetMidiOutPort(out.syncPort) : nullptr;
    core->Seq16SetSyncOut(out.sendClock, out.startNeverContinue, dev ? dev->GetHandle() : 0);
}

void CEngine::SendTrackState(const CTrack* track)
{
    if (m_seqTransport)
        m_seqTransport->SendTrackState(track);
}

void CEngine::SendAllTrackStates(const CSeq* song)
{
    if (m_seqTransport)
        m_seqTransport->SendAllTrackStates(song);
}

void CEngine::SendTrackEventNow(const CTrack* track, const CEvent& event)
{
    if (m_seqTransport)
        m_seqTransport->SendTrackEventNow(track, event);
}

void CEngine::ApplyEcho(const CMidiEcho& echo)
{
    if (m_seqTransport)
        m_seqTransport->ApplyEcho(echo);
}

void CEngine::SendTempo(int tempo)
{
    if (m_seqTransport)
        m_seqTransport->SendTempo(tempo);
}

void CEngine::LiveTouch(const CTrack* track, CEngineSeqTransport::ELiveKind kind, bool hold, int channel, int number)
{
    if (m_seqTransport)
        m_seqTransport->LiveTouch(track, kind, hold, channel, number);
}

bool CEngine::PumpPlayback() { return PumpClock(); }

void CEngine::ClosePlayback()
{
    // Abort: the threads end next, and a play thread stuck in a pump must not be waited for here.
    if (IsPlaying())
        Stop(nullptr, true);
    SetPlaySong(nullptr);
    m_queuedSong = nullptr;
    m_pendingIdle = 0;
    {
        CCritSecLock lock(m_pump->renderer.RenderLock());
        m_pump->renderer.FreeQueues();
        m_pump->renderer.SetSong(nullptr);
    }
    m_pump->streams.ClearPlayStreams();
    m_pump->deferred.ClearDeferredEvents();
    // The play thread's pump stays: it does nothing without a play song. A pump running now reads
    // the blocks being detached, so they go once it is out, as Stop waits for it too.
    {
        CMutexLock lock(m_pump->blocks.FillLock());
        m_pump->blocks.Detach();
    }
    m_threads->SetInputSink(nullptr);
}
