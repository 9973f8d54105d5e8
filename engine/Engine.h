// The MIDI engine as one object: the application (or a tool, or a test) creates it and owns it.
// Open brings it up (settings file, sequencer core, audio engine, threads, devices and ports,
// instrument tables) and hands each part what it needs; Close takes it down. The playback half
// (the play song and its clock source, Play, Stop, the idle step) is in EnginePlay.cpp.
//
// Whoever needs the engine is handed it by its maker; the core's callback gets the engine's
// callback song as its context, and songs reach the audio transport through the engine's link.
#pragma once

#include "engine/DeferredEvents.h"
#include "engine/EnginePlayState.h"
#include "engine/EngineSeqTransport.h"
#include "engine/MidiRecorder.h"
#include "engine/MidiRenderer.h"
#include "engine/OutputBlocks.h"
#include "engine/PlayStreamList.h"
#include "engine/StepRecorder.h"
#include "engine/SysxRecorder.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CAudChannels;
class CAudTransport;
class CAudioCoreClient;
class CEngineAudLink;
class CEngineSeqTransport;
class CEngineThreads;
class CInstrument;
class CInternalTimerManager;
class CLiveInputSink;
class CMciLayer;
class CMidiInputMonitor;
class CAudMidiOutPorts;
class CMidiPorts;
class CMidiTimerManager;
class CMmcSender;
class CSmpteTimerManager;
class CStream;
class CNameList;
class CSeq;
class CSysEvent;
class CTimerManager;
class CTrack;
class CWavePreview;
class ISeqCore;
class ISeqStartPlayAdvise;

class CEngine {
public:
    // Results of Open; the application shows the string of the result (none for 0).
    enum EOpenResult { openOk = 0, openAlready = 1, openAudioDllMissing = 2, openAudioDllBad = 3,
                       openAudioNoMemory = 4, openAudioHardware = 5, openFailed = 6 };
    static int OpenResultStringId(int result);

    CEngine();
    // Closes the engine when it is open.
    ~CEngine();
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // How many built-in SoundFont synthesizers the next open lists as output devices (default 1).
    void SetSoundFontDeviceCount(int count) { m_soundFontDevices = count; }
    // driver: the audio driver library ("" for the default device layer).
    int Open(const char* audioDriver);
    void Close();
    bool IsOpen() const;

    // The core while the engine is open (null otherwise).
    ISeqCore* GetCore() const;
    // Path of "RODOVI.INI" in the program folder; "" before the first open.
    const char* GetIniPath() const { return m_iniPath.c_str(); }
    CSysEvent* GetPlayDataEvent() const { return m_playData.get(); }
    CSysEvent* GetInputEvent() const { return m_input.get(); }

    // The song the core's callback converts times for (the play song; null for none).
    void SetCallbackSong(CSeq* song);
    CSeq* GetCallbackSong() const;

    // Playback (EnginePlay.cpp). All on the user-interface thread; caller identifies who asks.
    bool SetPlaySong(CSeq* song);
    CSeq* GetPlaySong() const { return m_pump->play.song.load(); }
    void SetCurrentSong(CSeq* song) { m_queuedSong = song; }
    CTimerManager* GetClockSource() const { return m_pump->clock.load(); }
    bool IsPlaying() const { return m_pump->play.playing.load(); }
    bool IsRecording() const { return m_pump->play.recording.load(); }
    bool Play(void* caller, ISeqStartPlayAdvise* progress, int32_t* startTick);
    bool Stop(void* caller, bool abort);
    // Play with recording into takes on the recorder's record track (the takes join their tracks
    // at Stop and wait in the recorder's finished takes).
    bool Record(void* caller, ISeqStartPlayAdvise* progress, int32_t* startTick);
    // Recording turned on and off on its own, before Play or while the play song plays: takes go
    // to the record track; StopRecording closes them into the recorder's finished takes and
    // playback goes on. False without a play song, or when recording is already on (off).
    bool StartRecording();
    bool StopRecording();
    // Only input from `in` through `out` (inclusive) is recorded while the window is set.
    void SetPunchWindow(int32_t in, int32_t out);
    void ClearPunchWindow();
    // Gives the core the play song's loop record again after it changed.
    void ApplyLoop();
    // The track takes go to; while recording the open take moves there at Now.
    void SetRecordTrack(int number);
    // A loop pass that ended while recording is still on can be thrown away.
    bool CanRejectLoopTake() const { return IsRecording() && m_pump->recorder.HasCompletedTakes(); }
    void RejectLoopTake() { m_pump->recorder.DiscardLastTake(); }
    // The idle step: 0 while playback goes on, 1 when it stopped, 2 when the queued song started.
    int PumpAudio(void* caller);
    bool PlayNextSong(void* caller);
    bool SkipToNextSong(void* caller);
    // When the last song's end came (GetPreciseCount's clock): the cycle that sent its last event
    // where the core knows it, else when the end was noticed. A wait after a song counts from here.
    int64_t GetSongEndTime() const { return m_songEndTime; }
    int32_t GetNowTick() const;
    CSeq* SetTempoRatio(CSeq* song, int ratio);
    void ApplyMidiOut();
    // The live sends of the play song, as its document's transport hands them on: the tracks'
    // state while it plays, an event at once through a track's port and channel, the touch of a
    // live control (EngineSeqTransport.h).
    void SendTrackState(const CTrack* track);
    void SendAllTrackStates(const CSeq* song);
    void SendTrackEventNow(const CTrack* track, const CEvent& event);
    // A song's echo settings handed to the core's input echo.
    void ApplyEcho(const CMidiEcho& echo);
    // The tempo in force now, changed by an edit while the song plays on the internal clock.
    void SendTempo(int tempo);
    void LiveTouch(const CTrack* track, CEngineSeqTransport::ELiveKind kind, bool hold, int channel, int number);
    // Runs the play thread's pump once now (tests and tools that drive the clock themselves).
    bool PumpPlayback();
    // Forgets the play song and clock source when the engine closes.
    void ClosePlayback();

    // Step recording (EngineStepRecord.cpp): at most one step recorder, an input observer that
    // writes into the clip and posts its notices to the window. Refused while playing or when
    // one exists.
    bool StartStepRecording(CStream* clip, CStepRecorder::PostFn window);
    // False when there is none.
    bool StopStepRecording();
    bool IsStepRecording() const { return m_stepRecorder != nullptr; }
    void StepRecordInput(int32_t stepTime, int32_t duration, int velocityOverride, int32_t stepLength);
    CStepRecorder* GetStepRecorder() const { return m_stepRecorder.get(); }

    // The play and input threads (running while the engine is open).
    CEngineThreads& GetThreads() { return *m_threads; }
    // The observers of the live MIDI input (the threads' monitor, kept alive by whoever holds it).
    std::shared_ptr<CMidiInputMonitor> GetInputMonitor() const;
    // The audio engine's transport and channels: made with the engine, on the core's cycle while
    // it is open (their outputs and inputs are the core's ports).
    CAudTransport& GetAudioTransport() const { return *m_audTransport; }
    CAudChannels& GetAudioChannels() const { return *m_audChannels; }
    // The MIDI devices and ports: made with the engine, filled while it is open.
    CMidiPorts& GetMidiPorts() const { return *m_ports; }
    // The media control commands sent by playback and the documents' transport (noted only).
    CMciLayer& GetMciLayer() const { return *m_mci; }
    // What the songs' audio bridges reach of the engine (its transport, until the engine goes).
    const std::shared_ptr<CEngineAudLink>& GetAudioLink() const { return m_audLink; }
    // The wave file preview the application's dialogs play, mixed into the first audio output.
    CWavePreview& GetWavePreview() const { return *m_wavePreview; }

    // The MIDI Machine Control sender (null while the engine is closed).
    CMmcSender* GetMmcSender() const { return m_mmc.get(); }

    // The renderer of the play song (its live track, its plug-ins' notices).
    CMidiRenderer& GetRenderer() { return m_pump->renderer; }
    CMidiRecorder& GetRecorder() { return m_pump->recorder; }
    // System-exclusive input buffers; restart it (OnStop, OnStart) when input ports change.
    CSysxRecorder& GetSysxRecorder() { return m_pump->sysx; }
    CPlayStreamList& GetPlayStreams() { return m_pump->streams; }
    // The two blocks the core plays in turn and their filling.
    COutputBlocks& GetOutputBlocks() { return m_pump->blocks; }

private:
    // Hands the audio transport each input's capture latency as the inputs are connected now.
    void TakeCaptureLatencies();
    // The playback parts, which the play thread's pump reaches: shared with the pump, so that a
    // play thread that would not end at close never runs on a freed engine. Threads: each part
    // says; the play thread and the user-interface thread reach them all.
    struct PumpState {
        PumpState(std::shared_ptr<CMidiPorts> midiPorts, std::shared_ptr<CMciLayer> mciLayer)
            : ports(std::move(midiPorts)), mci(std::move(mciLayer))
        {
        }
        // The engine's ports and media control layer, which the parts send to: kept with them.
        std::shared_ptr<CMidiPorts> ports;
        std::shared_ptr<CMciLayer> mci;
        CEnginePlayState play;
        std::atomic<CTimerManager*> clock{nullptr};
        CPlayStreamList streams;
        CDeferredEvents deferred{play, *ports, *mci};
        CMidiRenderer renderer{play, streams, deferred, *ports};
        COutputBlocks blocks{play, renderer, streams, *ports};
        CMidiRecorder recorder{streams, &renderer.RenderLock()};
        CSysxRecorder sysx{*ports};
        // The song the core's callback converts times for: with the pump, so that a core kept
        // after a close that its threads did not survive reaches no freed engine.
        std::atomic<CSeq*> callbackSong{nullptr};
        // The clock source's pump, holding the blocks' fill lock.
        bool Pump();
    };
    CTimerManager* Clock() const { return m_pump->clock.load(); }
    bool PumpClock();
    void CloseCore(bool threadsEnded);
    // Closes the audio engine: its transport stops and forgets its document, its channels go.
    void CloseAudio();
    void BuildAudioInstrument(const char* driver);
    bool MetronomeSounds(CSeq& song) const;
    bool WaitForExternalMaster(CSeq& song, CTimerManager& clock, ISeqStartPlayAdvise* progress, int32_t& start);

    std::atomic<bool> m_open{false};
    std::string m_iniPath;
    int m_soundFontDevices = 1;
    std::unique_ptr<ISeqCore> m_core;
    std::atomic<ISeqCore*> m_corePtr{nullptr};
    std::unique_ptr<CSysEvent> m_playData, m_input;
    std::unique_ptr<CEngineThreads> m_threads;
    std::unique_ptr<CEngineSeqTransport> m_seqTransport;
    std::unique_ptr<CInternalTimerManager> m_internalClock;
    std::unique_ptr<CMidiTimerManager> m_midiClock;
    std::unique_ptr<CSmpteTimerManager> m_smpteClock;
    std::unique_ptr<CMmcSender> m_mmc;
    // The MIDI devices and ports of the core, shared with the playback parts, and the same ports
    // as the audio engine sends to them.
    std::shared_ptr<CMidiPorts> m_ports;
    // The media control stand-in, shared with the deferred events like the ports.
    std::shared_ptr<CMciLayer> m_mci;
    std::unique_ptr<CAudMidiOutPorts> m_audMidiOut;
    // The audio transport and its channels (the transport goes first: it refers to them).
    std::unique_ptr<CAudChannels> m_audChannels;
    std::unique_ptr<CAudTransport> m_audTransport;
    // The wave preview, at the transport's device rate; it outlives the client that mixes it.
    std::unique_ptr<CWavePreview> m_wavePreview;
    std::shared_ptr<CEngineAudLink> m_audLink;
    // The audio engine on the core's cycle, from an open to the next open or the engine's end.
    std::unique_ptr<CAudioCoreClient> m_audioClient;
    CInstrument* m_audioInstrument = nullptr;
    CNameList* m_audioControllerNames = nullptr;

    // Playback. The play thread and callers that pump by hand never fill a block at the same time
    // (the output blocks' fill lock).
    std::shared_ptr<PumpState> m_pump;
    CSeq* m_queuedSong = nullptr;
    int m_pendingIdle = 0;
    int64_t m_songEndTime = 0;
    std::shared_ptr<CLiveInputSink> m_liveSink;
    std::unique_ptr<CStepRecorder> m_stepRecorder;
};

// Called by the core with the engine's callback song (a std::atomic<CSeq*>) as context: message 1
// converts an SMPTE frame count (a) to the tick of the next sixteenth (b) of that song and writes
// that tick's frame count back to a (always 0); message 2 gives a tick's (a) SMPTE time in
// microseconds (b), 1 when there is a song to say it.
int32_t seq16CallbackProc(void* context, uint32_t message, void* a, void* b);
// The SMPTE time of a tick in microseconds since 00:00:00:00 (offset included).
int64_t SmpteMicroseconds(const CSeq& song, int32_t tick);
// Rounds an SMPTE frame count up to the next sixteenth note of the song: its tick and frames.
void SmpteToNextSixteenth(const CSeq& song, int32_t& frames, int32_t& tick);
