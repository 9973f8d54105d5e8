// The program's play transport: what views, plug-in pages and commands reach playback by (see
// document/PlayTransport.h), over the engine the application opened, the audio transport and
// channels, and the transport state the transport commands keep. One object, made with the
// application's interfaces and handed to every document with its services.
//
// Threads: the user-interface thread only, as the transport commands it forwards to.
#pragma once

#include "document/PlayTransport.h"

class CAudChannels;
class CAudTransport;
class CEngine;
class CEngineMidiInput;
class CMidiPorts;
class CTunemillApp;
struct STransportState;

class CAppPlayTransport final : public IPlayTransport {
public:
    explicit CAppPlayTransport(CTunemillApp& app);

    // Running and recording as the transport commands started them (not the engine's own flags).
    bool IsRunning() const override;
    bool IsRecording() const override;
    bool IsOverwriteRecording() const override;
    CSeq* GetPlaySong() const override;
    bool SetPlaySong(CSeq* song) override;
    void SetNextSong(CSeq* song) override;
    void ForgetSong(const CSeq* song) override;

    void PlayOrStop() override;
    void Stop() override;
    void StopForNextSong() override;
    int64_t GetSongEndTime() const override;
    void Locate(CSeq* song, int32_t tick) override;

    bool Pause(CSeq* song) override;
    void Resume(CSeq* song) override;

    bool IsAutoPunch() const override;
    int32_t GetPunchIn() const override;
    int32_t GetPunchOut() const override;
    void SetPunch(int32_t in, int32_t out) override;

    void SetRecordTrack(int track) override;
    CStream* GetRecordingStream() override;
    bool ReadRecordingTake(CSeq* song, int from, SRecordingSnapshot& out) override;

    void SendTrackEventNow(const CTrack* track, const CEvent& event) override;
    void SendTrackState(const CTrack* track) override;
    void SendAllTrackStates(const CSeq* song) override;
    void SendTempo(int tempo) override;
    void LiveTouch(const CTrack* track, ELive kind, bool hold, int channel, int number) override;
    void ApplyEcho(const CMidiEcho& echo) override;
    std::shared_ptr<IMidiInput> GetMidiInput() const override;

    int GetMidiOutPortCount() const override;
    std::string GetPortName(int port) const override;
    int PortToAudioChannel(int port) const override;
    int AudioOutputOfPort(int port) const override;
    int AudioChannelToPort(int channel) const override;
    int GetAudioPortCount() const override;
    bool SendShortMsgToPort(int port, uint32_t message) override;
    bool SendLongMsgToPort(int port, const uint8_t* data, uint32_t length) override;
    int SendSysxBank(const CSysxBank& bank, ISysxSendProgress* progress) override;
    bool SendEventNow(int port, int channel, const CEvent& event, int keyOffset, int velocityOffset) override;
    void SendMciString(const char* command) override;
    int GetLocalOnPort() const override;
    void SetLocalOnPort(int port, const CMidiEcho* applyWith) override;

    bool SetAudioDocument(CAudDocument* doc) override;
    bool EnableScrubbing(bool on) override;
    void OnAudioProjectChanged(const char* path) override;
    void ScrubTo(int64_t sample) override;
    bool SetAudioPosition(int64_t sample) override;
    int64_t GetAudioPosition() const override;
    bool IsAudioPlaying() const override;
    int PumpAudioData() override;
    int GetDeviceRate() const override;

    bool PlayWavePreview(const std::string& path) override;
    void StopWavePreview() override;
    bool IsWavePreviewPlaying() const override;

    int GetAudioOutputCount() const override;
    bool IsAudioHardwareInstalled() const override;
    int GetAudioInputCount() const override;
    std::string GetAudioInputDescription(int input) const override;
    int GetMainBusCount() const override;
    int GetAuxBusCount() const override;
    std::string GetMainBusDescription(int bus) const override;
    int GetOutputMeterCount() const override;
    int GetInputMeterCount() const override;
    void GetOutputMeters(float* db) override;
    void GetInputMeters(float* db) override;
    void EnableInputMonitor(bool on) override;
    void ArmAudioInput(int input, int track, bool arm) override;
    void SetAudioInputMonitorOutput(int input, int output) override;
    bool IsInputMonitorEnabled() const override;

private:
    // Null before the engine opens and after it closes: the calls then do what a program without
    // an engine does.
    CEngine* Engine() const;
    // The engine's audio transport and channels (null without an engine).
    CAudTransport* Audio() const;
    CAudChannels* Channels() const;
    // The engine's MIDI ports (null without an engine).
    CMidiPorts* Ports() const;
    const STransportState& State() const;

    CTunemillApp& m_app;
    // The adapter of the engine's input monitor handed out while someone holds it.
    mutable std::weak_ptr<CEngineMidiInput> m_midiInput;
};
