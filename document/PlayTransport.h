// The one way views, plug-in pages and commands reach playback: the transport of the engine the
// application opened, handed to every document with its services (DocServices.h) when the
// document is made. Views ask their document (or, without one, their host) for it; nothing above
// the engine names the engine's or the audio engine's classes for playback.
//
// The default is the transport of a program without an engine (a tool, a test of one view): it
// plays nothing, records nothing, reports stopped and no audio channels.
//
// Threads: the user-interface thread, but for the meter reads and PumpAudioData, which the
// console's meter timer also makes on the schedule thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "document/MidiInput.h"
#include "editing/LiveSends.h"

class CAudDocument;
class CEvent;
class CMidiEcho;
class CSeq;
class CStream;
class CSysxBank;
class CTrack;

// Asked between the packets of a bank's paced send and while it waits; false cancels.
class ISysxSendProgress {
public:
    virtual ~ISysxSendProgress() = default;
    virtual bool OnCheckContinue(int bytesSent) = 0;
};
struct SRecordingSnapshot;

class IPlayTransport : public ILiveSends {
public:
    virtual ~IPlayTransport() = default;

    // --- The play song and whether it plays ------------------------------------------------
    // Running from a started playback until it stops; recording while Record is on.
    virtual bool IsRunning() const { return false; }
    virtual bool IsRecording() const { return false; }
    // Overwrite (replace) recording that is not auto-punch.
    virtual bool IsOverwriteRecording() const { return false; }
    // GetPlaySong and IsPlaySong: ILiveSends.
    // A song "plays" when it is the play song and the transport runs; another song plays when the
    // transport runs with a different play song.
    bool IsSongPlaying(const CSeq* song) const { return IsRunning() && IsPlaySong(song); }
    bool IsOtherSongPlaying(const CSeq* song) const { return IsRunning() && !IsPlaySong(song); }
    // Makes the song the play song (prepared again when it already is); false while another plays
    // or without an engine.
    virtual bool SetPlaySong(CSeq* song) { (void)song; return false; }
    // The song the play list queues to play after the current one.
    virtual void SetNextSong(CSeq* song) { (void)song; }
    // The song is about to be destroyed (its document closes or takes another song): what the
    // engine's side keeps for it, the SoundFont banks loaded for it, must not name it afterwards.
    virtual void ForgetSong(const CSeq* song) { (void)song; }

    // --- Play, stop, locate ----------------------------------------------------------------
    // The Play and Stop commands as the user gives them (the play song from its Now time).
    virtual void PlayOrStop() {}
    virtual void Stop() {}
    // Stops with no song queued, so that the play list moves on as at a natural end.
    virtual void StopForNextSong() {}
    // When the last song ended (the precise counter's clock; 0 without an engine).
    virtual int64_t GetSongEndTime() const { return 0; }
    // Moves the song's Now time; while the song plays, playback goes on from there.
    virtual void Locate(CSeq* song, int32_t tick) { (void)song; (void)tick; }

    // --- Pausing around an edit ------------------------------------------------------------
    // Stops the song (and its recording) when it plays; true when it did, and Resume follows at
    // the end of the edit (CPlayPause below). The song is prepared again before it plays on.
    virtual bool Pause(CSeq* song) { (void)song; return false; }
    virtual void Resume(CSeq* song) { (void)song; }

    // --- Auto-punch: the switch and range every song shares (ticks, out inclusive) ---------
    // What the time ruler shows and drags, and the record bar shows too.
    virtual bool IsAutoPunch() const { return false; }
    virtual int32_t GetPunchIn() const { return 0; }
    virtual int32_t GetPunchOut() const { return 0; }
    virtual void SetPunch(int32_t in, int32_t out) { (void)in; (void)out; }

    // --- Recording, as the song's document drives it --------------------------------------
    virtual void SetEchoTrack(int track) { (void)track; }
    virtual void SetRecordTrack(int track) { (void)track; }
    // The take clip being recorded; null when none.
    virtual CStream* GetRecordingStream() { return nullptr; }
    // The take being recorded into the song, copied from index `from` on under the recorder's
    // lock: what views draw recorded notes from while the input thread appends. False when the
    // song records into no take.
    virtual bool ReadRecordingTake(CSeq* song, int from, SRecordingSnapshot& out)
    {
        (void)song; (void)from; (void)out;
        return false;
    }

    // The engine's live MIDI input, where views and panels watching it add their observers (kept
    // alive by whoever holds it; MidiInput.h); null without an engine.
    virtual std::shared_ptr<IMidiInput> GetMidiInput() const { return nullptr; }

    // A song's MIDI echo settings handed to the sequencer core now (what the input echoes, on
    // which port and channel, with which offsets).
    virtual void ApplyEcho(const CMidiEcho& echo) { (void)echo; }

    // --- The engine's ports: MIDI outputs 0 and up, audio outputs below 0 --------------------
    // Without an engine there are no ports and the sends do nothing.
    virtual int GetMidiOutPortCount() const { return 0; }
    // A port's name as the port lists show it ("" for none).
    virtual std::string GetPortName(int port) const { (void)port; return {}; }
    // The audio output an audio port names; below 0 for an output this machine lacks.
    virtual int PortToAudioChannel(int port) const { (void)port; return -1; }
    // The output an audio port plays on: its own, else the first.
    virtual int AudioOutputOfPort(int port) const { (void)port; return 0; }
    // The port of an audio output; -1 without outputs.
    virtual int AudioChannelToPort(int channel) const { (void)channel; return -1; }
    // The audio ports, -count to -1: the audio outputs as the ports took them when the engine
    // opened (the port lists offer these, named by GetPortName).
    virtual int GetAudioPortCount() const { return 0; }
    // A message sent at once to a MIDI port (short: status and data bytes low to high; long: a
    // system-exclusive message); false without that port.
    virtual bool SendShortMsgToPort(int port, uint32_t message) { (void)port; (void)message; return false; }
    virtual bool SendLongMsgToPort(int port, const uint8_t* data, uint32_t length)
    {
        (void)port; (void)data; (void)length;
        return false;
    }
    // An event sent at once to a port (on `channel`, or its own when below 0), its note moved by
    // the offsets; an audio port takes controllers.
    virtual bool SendEventNow(int port, int channel, const CEvent& event, int keyOffset, int velocityOffset)
    {
        (void)port; (void)channel; (void)event; (void)keyOffset; (void)velocityOffset;
        return false;
    }
    // A media control command line, noted by the engine's stand-in and never run (nothing
    // without an engine).
    virtual void SendMciString(const char* command) { (void)command; }
    // The port local control is kept on at (-1: none), kept in the engine's settings; setting it
    // hands the echo settings given to the core again.
    virtual int GetLocalOnPort() const { return -1; }
    virtual void SetLocalOnPort(int port, const CMidiEcho* applyWith) { (void)port; (void)applyWith; }
    // A song's system-exclusive bank sent to its port, paced so that slow devices keep up: the
    // engine's send result (0 sent, 1 cancelled, 2 refused by the device, 3 no such port).
    virtual int SendSysxBank(const CSysxBank& bank, ISysxSendProgress* progress)
    {
        (void)bank; (void)progress;
        return 3;
    }

    // --- Live sends: SendTrackEventNow, SendTrackState, SendAllTrackStates, LiveTouch ------
    // (ILiveSends, editing/LiveSends.h: the edits below the document reach them there too)

    // --- Audio: scrubbing and the audio view's playback ------------------------------------
    // The audio document that plays; false while playing.
    virtual bool SetAudioDocument(CAudDocument* doc) { (void)doc; return false; }
    // Scrubbing while stopped: the audio heard around the position ScrubTo moves.
    virtual bool EnableScrubbing(bool on) { (void)on; return false; }
    virtual void ScrubTo(int64_t sample) { (void)sample; }
    virtual bool SetAudioPosition(int64_t sample) { (void)sample; return false; }
    virtual int64_t GetAudioPosition() const { return 0; }
    virtual bool IsAudioPlaying() const { return false; }
    // The audio's idle step while playing: 0 when the disk could not keep up.
    virtual int PumpAudioData() { return 1; }
    // The device layer's sample rate (0 without one).
    virtual int GetDeviceRate() const { return 0; }
    // The project the program works on changed (a song made, a project made the active one; path
    // "" for a song not saved yet): told to the audio engine's project notification, if any.
    virtual void OnAudioProjectChanged(const char* path) { (void)path; }

    // --- A wave file heard before it is imported or deleted (the file dialogs' Play) --------
    // Stops any preview and starts this file on the first audio output; false when it is no wave
    // the engine reads, or without an engine.
    virtual bool PlayWavePreview(const std::string& path) { (void)path; return false; }
    virtual void StopWavePreview() {}
    // True from PlayWavePreview until the file played out or StopWavePreview; without a device it
    // plays out at once.
    virtual bool IsWavePreviewPlaying() const { return false; }

    // --- Audio channels as the console shows them ------------------------------------------
    virtual int GetAudioOutputCount() const { return 0; }
    // Whether the audio engine is open with outputs to play on.
    virtual bool IsAudioHardwareInstalled() const { return false; }
    virtual int GetAudioInputCount() const { return 0; }
    virtual std::string GetAudioInputDescription(int input) const { (void)input; return {}; }
    virtual int GetMainBusCount() const { return 0; }
    // The aux buses the engine mixes (Audio Options), as the songs made under it have them; that
    // setting's default, 2, without an engine.
    virtual int GetAuxBusCount() const { return 2; }
    virtual std::string GetMainBusDescription(int bus) const { (void)bus; return {}; }
    virtual int GetOutputMeterCount() const { return 0; }
    virtual int GetInputMeterCount() const { return 0; }
    // One float per meter: the peak in dB since the last read (-inf for silence).
    virtual void GetOutputMeters(float* db) { (void)db; }
    virtual void GetInputMeters(float* db) { (void)db; }
    virtual void EnableInputMonitor(bool on) { (void)on; }
    // Arms an audio input for recording into the track (or disarms it); a monitored input plays
    // on the output SetAudioInputMonitorOutput names.
    virtual void ArmAudioInput(int input, int track, bool arm) { (void)input; (void)track; (void)arm; }
    virtual void SetAudioInputMonitorOutput(int input, int output) { (void)input; (void)output; }
    virtual bool IsInputMonitorEnabled() const { return false; }

    // The transport of a program without an engine.
    static IPlayTransport& None();
};

// Playback of a song paused for the guard's life when it was playing.
class CPlayPause {
public:
    CPlayPause(IPlayTransport& transport, CSeq* song)
        : m_transport(transport), m_song(song), m_paused(transport.Pause(song))
    {
    }
    ~CPlayPause()
    {
        if (m_paused)
            m_transport.Resume(m_song);
    }
    CPlayPause(const CPlayPause&) = delete;
    CPlayPause& operator=(const CPlayPause&) = delete;

private:
    IPlayTransport& m_transport;
    CSeq* m_song;
    bool m_paused;
};
