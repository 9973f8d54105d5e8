// What edits need of the engine: recording stopped around a command, and the play song's playback
// paused while its material is exchanged (the engine's pause guard, one per pause). The program
// installs one over its engine at start-up; tests that edit while the engine plays install the
// same.
#pragma once

#include "editing/EditTransport.h"

#include <memory>
#include <vector>

class CEngine;
class CPlayPauseGuard;

class CEngineEditTransport final : public IEditTransport {
public:
    explicit CEngineEditTransport(CEngine& engine);
    ~CEngineEditTransport() override;
    CEngineEditTransport(const CEngineEditTransport&) = delete;
    CEngineEditTransport& operator=(const CEngineEditTransport&) = delete;

    bool IsRecording() override;
    void StopRecording() override;
    void StartRecording() override;
    bool PausePlayback(CSeq* song) override;
    void ResumePlayback(CSeq* song) override;
    int GetMidiOutPortCount() override;
    int GetAudioOutputCount() override;
    bool SetPlaySong(CSeq* song) override;
    bool StartPlayback(CSeq* song) override;
    void StopPlayback() override;
    bool IsPlaying() override;
    CAudTransport& GetAudioTransport() override;
    CAudChannels& GetAudioChannels() override;

private:
    CEngine& m_engine;
    std::vector<std::unique_ptr<CPlayPauseGuard>> m_pauses;
};
