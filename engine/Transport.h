// The transport's static calls, as the rest of the program names them: each forwards to the
// current engine (CEngine::Current()), which the application, a tool or a test creates and owns.
// Without an engine, the calls do nothing and report failure.
#pragma once

#include "engine/Engine.h"

#include <cstdint>

class CTransport {
public:
    using EOpenResult = CEngine::EOpenResult;
    static constexpr EOpenResult openOk = CEngine::openOk;
    static constexpr EOpenResult openAlready = CEngine::openAlready;
    static constexpr EOpenResult openAudioDllMissing = CEngine::openAudioDllMissing;
    static constexpr EOpenResult openAudioDllBad = CEngine::openAudioDllBad;
    static constexpr EOpenResult openAudioNoMemory = CEngine::openAudioNoMemory;
    static constexpr EOpenResult openAudioHardware = CEngine::openAudioHardware;
    static constexpr EOpenResult openFailed = CEngine::openFailed;
    static int OpenResultStringId(int result) { return CEngine::OpenResultStringId(result); }

    static int OnOpen(const char* audioDriver);
    static void OnClose();
    static bool IsOpen();

    static ISeqCore* GetCore();
    static const char* GetIniPath();
    static CSysEvent* GetPlayDataEvent();
    static CSysEvent* GetInputEvent();

    static void SetCallbackSong(CSeq* song);
    static void SmpteToNextSixteenth(const CSeq& song, int32_t& frames, int32_t& tick)
    {
        ::SmpteToNextSixteenth(song, frames, tick);
    }

    static bool SetPlaySong(CSeq* song);
    static CSeq* GetPlaySong();
    static void SetCurrentSong(CSeq* song);
    static CTimerManager* GetClockSource();
    static bool IsPlaying();
    static bool IsRecording();
    static bool Play(void* caller, ISeqStartPlayAdvise* progress, int32_t* startTick);
    static bool Stop(void* caller, bool abort);
    static int PumpAudio(void* caller);
    static bool PlayNextSong(void* caller);
    static bool SkipToNextSong(void* caller);
    // Stops playback with no song queued, so that the next poll reports the song's end (the play
    // list then moves on as at a natural end).
    static bool StopForNextSong(void* caller);
    // When the last song ended (GetPreciseCount's clock; 0 without an engine).
    static int64_t GetSongEndTime();
    static int32_t GetNowTick();
    static CSeq* SetTempoRatio(CSeq* song, int ratio);
    static void ApplyMidiOut();
    static void SendTrackState(const CTrack* track);
    static void SendAllTrackStates(const CSeq* song);
    static bool PumpPlayback();
    static bool StartStepRecording(CStream* clip, CStepRecorder::PostFn window);
    static bool StopStepRecording();
    static bool IsStepRecording();
    static void StepRecordInput(int32_t stepTime, int32_t duration, int velocityOverride, int32_t stepLength);
    static void ClosePlayback();
};
