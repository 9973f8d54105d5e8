// The program's play transport (see AppPlayTransport.h).
#include "app/AppPlayTransport.h"

#include "app/EngineMidiInput.h"
#include "app/SoundFontSupport.h"
#include "app/TunemillApp.h"
#include "app/transport/TransportState.h"
#include "audio/AudChannels.h"
#include "audio/AudProjectAdvise.h"
#include "audio/AudTransport.h"
#include "engine/Engine.h"
#include "engine/EngineAudLink.h"
#include "engine/MciLayer.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/SysxTransfer.h"
#include "engine/MidiRecorder.h"
#include "engine/WavePreview.h"
#include "song/RecordingSnapshot.h"
#include "song/Seq.h"
#include "song/SeqServices.h"

// Only the reference is kept and no engine is asked for here, so the object can be made before the
// engine opens; the application must outlive it.
CAppPlayTransport::CAppPlayTransport(CTunemillApp& app) : m_app(app) {}

// The pointer is fetched from the application for each request and not stored, so a closed or
// newly opened engine is noticed at the next call. Methods take it once, test it and use that same
// result.
CEngine* CAppPlayTransport::Engine() const
{
    return m_app.GetEngine();
}

CAudTransport* CAppPlayTransport::Audio() const
{
    CEngine* engine = Engine();
    // The address of an engine's part is never null, so a null result here means just one thing:
    // there is no engine. Channels and Ports work the same way.
    return engine ? &engine->GetAudioTransport() : nullptr;
}

CAudChannels* CAppPlayTransport::Channels() const
{
    CEngine* engine = Engine();
    return engine ? &engine->GetAudioChannels() : nullptr;
}

CMidiPorts* CAppPlayTransport::Ports() const
{
    CEngine* engine = Engine();
    return engine ? &engine->GetMidiPorts() : nullptr;
}

// The state belongs to the application and not to the engine, so the flags and punch points can be
// read without an engine.
const STransportState& CAppPlayTransport::State() const
{
    return m_app.GetTransportState();
}

bool CAppPlayTransport::IsRunning() const
{
    return State().transportRunning != 0;
}

bool CAppPlayTransport::IsRecording() const
{
    return State().recording != 0;
}

bool CAppPlayTransport::IsOverwriteRecording() const
{
    return State().IsOverwrite();
}

CSeq* CAppPlayTransport::GetPlaySong() const
{
    CEngine* engine = Engine();
    return engine ? engine->GetPlaySong() : nullptr;
}

// False means either that there is no engine or that the engine itself answered false.
bool CAppPlayTransport::SetPlaySong(CSeq* song)
{
    CEngine* engine = Engine();
    return engine && engine->SetPlaySong(song);
}

// This sets the engine's current song, which is held apart from the play song that SetPlaySong
// sets. StopForNextSong clears the same one.
void CAppPlayTransport::SetNextSong(CSeq* song)
{
    if (CEngine* engine = Engine())
        engine->SetCurrentSong(song);
}

// Goes to the sound font banks and needs no engine, so a song can be forgotten after the engine
// has closed too.
void CAppPlayTransport::ForgetSong(const CSeq* song)
{
    AppSoundFontBanks().ForgetSong(song);
}

void CAppPlayTransport::PlayOrStop()
{
    m_app.PlayOrStop();
}

void CAppPlayTransport::Stop()
{
    m_app.StopTransport();
}

void CAppPlayTransport::StopForNextSong()
{
    if (CEngine* engine = Engine()) {
        // The order matters: the current song is cleared before the skip, so a song given earlier
        // through SetNextSong is no longer set when the skip runs.
        engine->SetCurrentSong(nullptr);
        engine->SkipToNextSong(this);
    }
}

// Without an engine the answer is 0, which a caller cannot tell from a song whose end is at 0.
int64_t CAppPlayTransport::GetSongEndTime() const
{
    CEngine* engine = Engine();
    return engine ? engine->GetSongEndTime() : 0;
}

void CAppPlayTransport::Locate(CSeq* song, int32_t tick)
{
    if (!song)
        return;
    // The named object lives to the end of the method, so the position changes while the pause is
    // in force. An unnamed temporary would be gone before SetNow ran.
    CPlayPause pause(*this, song);
    song->SetNow(tick);
}

// The engine's own flags decide, as an edit must not run while the engine still plays the song
// (the commands' flag may lag behind a stop the engine made at the song's end).
bool CAppPlayTransport::Pause(CSeq* song)
{
    CEngine* engine = Engine();
    // False means that nothing was stopped: no engine, no song, a song other than the play song,
    // or an engine that is not playing.
    if (!engine || !song || song != engine->GetPlaySong() || !engine->IsPlaying())
        return false;
    engine->Stop(this, false);
    return true;
}

// The song passed in is ignored: the engine's own play song goes on. Nothing here checks that
// Pause had stopped it, so call this only after Pause returned true, or an idle engine would start
// to play.
void CAppPlayTransport::Resume(CSeq* /*song*/)
{
    CEngine* engine = Engine();
    if (!engine)
        return;
    // The song may have changed under the edit: it is prepared again before playing on.
    engine->SetPlaySong(engine->GetPlaySong());
    engine->Play(this, nullptr, nullptr);
}

bool CAppPlayTransport::IsAutoPunch() const
{
    return State().autoPunch != 0;
}

int32_t CAppPlayTransport::GetPunchIn() const
{
    return State().punchIn;
}

int32_t CAppPlayTransport::GetPunchOut() const
{
    return State().punchOut;
}

// Stores both points as given, where GetPunchIn and GetPunchOut read them back, with or without an
// engine. The autoPunch flag is left as it is.
void CAppPlayTransport::SetPunch(int32_t in, int32_t out)
{
    STransportState& state = m_app.GetTransportState();
    state.punchIn = in;
    state.punchOut = out;
}

void CAppPlayTransport::SetRecordTrack(int track)
{
    if (CEngine* engine = Engine())
        engine->SetRecordTrack(track);
}

CStream* CAppPlayTransport::GetRecordingStream()
{
    CEngine* engine = Engine();
    CStream* take = nullptr;
    // The condition is complete before take is read, so the stream returned is the one
    // GetCurrentTake filled in. If that call answers false, the result is null whatever take
    // holds.
    return engine && engine->GetRecorder().GetCurrentTake(take) ? take : nullptr;
}

bool CAppPlayTransport::ReadRecordingTake(CSeq* song, int from, SRecordingSnapshot& out)
{
    CEngine* engine = Engine();
    // The tests run from left to right, so for a song that is not the play song the recorder is
    // not asked and out stays as it was.
    return engine && IsPlaySong(song) && engine->GetRecorder().ReadTake(from, out);
}

// The song model's transport sends only for the play song (and nothing without an engine).
// The live sends go to the engine (engine/EnginePlay.cpp), which hands events to the MIDI ports
// and the track states, tempo, echo and touches to the sequencer core.
void CAppPlayTransport::SendTrackEventNow(const CTrack* track, const CEvent& event)
{
    if (CEngine* engine = Engine())
        engine->SendTrackEventNow(track, event);
}

void CAppPlayTransport::SendTrackState(const CTrack* track)
{
    if (CEngine* engine = Engine())
        engine->SendTrackState(track);
}

void CAppPlayTransport::SendAllTrackStates(const CSeq* song)
{
    if (CEngine* engine = Engine())
        engine->SendAllTrackStates(song);
}

void CAppPlayTransport::SendTempo(int tempo)
{
    if (CEngine* engine = Engine())
        engine->SendTempo(tempo);
}

// The two lists name the same kinds in the same order.
static_assert(static_cast<int>(ILiveSends::ELive::ChanAft) == static_cast<int>(CEngineSeqTransport::ELiveKind::ChanAft));

// The kind crosses over by its number, so a kind added or moved in one list must be added or moved
// in the other; the assertion above compares the number of ChanAft.
void CAppPlayTransport::LiveTouch(const CTrack* track, ELive kind, bool hold, int channel, int number)
{
    if (CEngine* engine = Engine())
        engine->LiveTouch(track, static_cast<CEngineSeqTransport::ELiveKind>(kind), hold, channel, number);
}

void CAppPlayTransport::ApplyEcho(const CMidiEcho& echo)
{
    if (CEngine* engine = Engine())
        engine->ApplyEcho(echo);
}

std::shared_ptr<IMidiInput> CAppPlayTransport::GetMidiInput() const
{
    CEngine* engine = Engine();
    // m_midiInput is a weak pointer, so this object does not keep the adapter alive; those who
    // hold the returned pointer do. The member is mutable so that this const method can pass it on
    // as writable.
    return engine ? CEngineMidiInput::Share(engine->GetInputMonitor(), m_midiInput) : nullptr;
}

int CAppPlayTransport::GetMidiOutPortCount() const
{
    CMidiPorts* ports = Ports();
    return ports ? ports->GetMidiOutPortCount() : 0;
}

std::string CAppPlayTransport::GetPortName(int port) const
{
    CMidiPorts* ports = Ports();
    return ports ? ports->GetPortName(port) : std::string();
}

int CAppPlayTransport::PortToAudioChannel(int port) const
{
    CMidiPorts* ports = Ports();
    // Without ports the answer is -1 and not 0, as 0 could be read as a channel number.
    // AudioChannelToPort does the same for port numbers.
    return ports ? ports->PortToAudioChannel(port) : -1;
}

int CAppPlayTransport::AudioOutputOfPort(int port) const
{
    CMidiPorts* ports = Ports();
    return ports ? ports->AudioOutputOfPort(port) : 0;
}

int CAppPlayTransport::AudioChannelToPort(int channel) const
{
    CMidiPorts* ports = Ports();
    return ports ? ports->AudioChannelToPort(channel) : -1;
}

// Counts the audio outputs that the MIDI ports know of. GetAudioOutputCount asks the audio
// channels instead, so the two must not be exchanged.
int CAppPlayTransport::GetAudioPortCount() const
{
    CMidiPorts* ports = Ports();
    return ports ? ports->GetAudioOutputCount() : 0;
}

bool CAppPlayTransport::SendShortMsgToPort(int port, uint32_t message)
{
    CMidiPorts* ports = Ports();
    return ports && ports->SendShortMsgToPort(port, message);
}

bool CAppPlayTransport::SendLongMsgToPort(int port, const uint8_t* data, uint32_t length)
{
    CMidiPorts* ports = Ports();
    // A negative port is turned away before the lookup. For port -1 the device stays null and the
    // method returns false.
    CMidiOutDev* device = ports && port >= 0 ? ports->GetMidiOutPort(port) : nullptr;
    // SendLongMsg reports success as 0, so its result is turned round here: 0 gives true, any
    // other value false.
    return device && device->SendLongMsg(data, length) == 0;
}

int CAppPlayTransport::SendSysxBank(const CSysxBank& bank, ISysxSendProgress* progress)
{
    // The engine's paced send asks its own progress interface; this one hands the question on.
    struct Progress final : IOurSysxSend {
        ISysxSendProgress* to;
        // Takes the pointer even when it is null; that does no harm, as the adapter is handed to
        // the send only when progress is set.
        explicit Progress(ISysxSendProgress* p) : to(p) {}
        bool OnCheckContinue(int bytesSent) override { return to->OnCheckContinue(bytesSent); }
    } asked(progress);
    CMidiPorts* ports = Ports();
    if (!ports)
        return CSysxTransfer::sendNoDevice;
    // The adapter lives on this method's stack, so the send may use it only until it returns. With
    // no progress given, a null goes through instead of an adapter with nobody to ask.
    return CSysxTransfer::Send(*ports, bank, progress ? &asked : nullptr);
}

bool CAppPlayTransport::SendEventNow(int port, int channel, const CEvent& event, int keyOffset, int velocityOffset)
{
    CMidiPorts* ports = Ports();
    return ports && ports->SendEventNow(port, channel, event, keyOffset, velocityOffset);
}

void CAppPlayTransport::SendMciString(const char* command)
{
    if (CEngine* engine = Engine())
        engine->GetMciLayer().SendString(command);
}

int CAppPlayTransport::GetLocalOnPort() const
{
    CMidiPorts* ports = Ports();
    return ports ? ports->GetLocalOnPort() : -1;
}

// Without an engine the request is dropped and not kept for later, and GetLocalOnPort goes on
// answering -1.
void CAppPlayTransport::SetLocalOnPort(int port, const CMidiEcho* applyWith)
{
    if (CMidiPorts* ports = Ports())
        ports->SetLocalOnPort(port, applyWith);
}

bool CAppPlayTransport::SetAudioDocument(CAudDocument* doc)
{
    auto* audio = Audio();
    return audio ? audio->SetPlayDocument(doc) : false;
}

void CAppPlayTransport::OnAudioProjectChanged(const char* path)
{
    if (auto* audio = Audio())
        if (IAudProjectAdvise* advise = audio->GetProjectAdvise())
            advise->OnProjectChanged(path);
}

bool CAppPlayTransport::EnableScrubbing(bool on)
{
    auto* audio = Audio();
    return audio ? audio->EnableScrubbing(on) : false;
}

void CAppPlayTransport::ScrubTo(int64_t sample)
{
    if (auto* audio = Audio())
        audio->ScrubTo(sample);
}

bool CAppPlayTransport::SetAudioPosition(int64_t sample)
{
    auto* audio = Audio();
    return audio ? audio->SetPosition(sample) : false;
}

int64_t CAppPlayTransport::GetAudioPosition() const
{
    auto* audio = Audio();
    return audio ? audio->GetPosition() : 0;
}

// Asks the audio transport itself, while IsRunning reads the flag of the transport commands, so
// the two answers can differ for a time.
bool CAppPlayTransport::IsAudioPlaying() const
{
    auto* audio = Audio();
    return audio ? audio->IsPlaying() : false;
}

int CAppPlayTransport::PumpAudioData()
{
    auto* audio = Audio();
    // Without an engine the answer is 1, unlike the 0 of the neighbouring methods. Look at the
    // callers before bringing it into line.
    return audio ? audio->PumpData() : 1;
}

// The rate is 0 without an engine, so test it before dividing by it.
int CAppPlayTransport::GetDeviceRate() const
{
    auto* audio = Audio();
    return audio ? audio->GetDeviceRate() : 0;
}

bool CAppPlayTransport::PlayWavePreview(const std::string& path)
{
    CEngine* engine = Engine();
    return engine && engine->GetWavePreview().Play(path);
}

void CAppPlayTransport::StopWavePreview()
{
    if (CEngine* engine = Engine())
        engine->GetWavePreview().Stop();
}

bool CAppPlayTransport::IsWavePreviewPlaying() const
{
    CEngine* engine = Engine();
    return engine && engine->GetWavePreview().IsPlaying();
}

int CAppPlayTransport::GetAudioOutputCount() const
{
    auto* channels = Channels();
    return channels ? channels->GetOutputCount() : 0;
}

bool CAppPlayTransport::IsAudioHardwareInstalled() const
{
    auto* channels = Channels();
    return channels && channels->IsHardwareInstalled();
}

int CAppPlayTransport::GetAudioInputCount() const
{
    auto* channels = Channels();
    return channels ? channels->GetInputCount() : 0;
}

std::string CAppPlayTransport::GetAudioInputDescription(int input) const
{
    auto* channels = Channels();
    return channels ? channels->GetInputDescription(input) : std::string();
}

int CAppPlayTransport::GetMainBusCount() const
{
    auto* channels = Channels();
    return channels ? channels->GetMainBusCount() : 0;
}

int CAppPlayTransport::GetAuxBusCount() const
{
    CEngine* engine = Engine();
    // Without an engine the count comes from the base class and is not simply 0. The audio link is
    // used untested, so an engine must have one as long as it can be reached here.
    return engine ? engine->GetAudioLink()->GetFxLoopCount() : IPlayTransport::GetAuxBusCount();
}

std::string CAppPlayTransport::GetMainBusDescription(int bus) const
{
    auto* channels = Channels();
    return channels ? channels->GetMainBusDescription(bus) : std::string();
}

int CAppPlayTransport::GetOutputMeterCount() const
{
    auto* channels = Channels();
    return channels ? channels->GetOutputMeterCount() : 0;
}

int CAppPlayTransport::GetInputMeterCount() const
{
    auto* channels = Channels();
    return channels ? channels->GetInputMeterCount() : 0;
}

// Without an engine nothing is written to db, so a caller that reads the values regardless must
// fill them in first.
void CAppPlayTransport::GetOutputMeters(float* db)
{
    if (auto* channels = Channels())
        channels->GetOutputMeters(db);
}

// Leaves db untouched without an engine, as for the outputs. GetInputMeterCount is 0 then, so a
// loop over that count reads nothing.
void CAppPlayTransport::GetInputMeters(float* db)
{
    if (auto* channels = Channels())
        channels->GetInputMeters(db);
}

void CAppPlayTransport::EnableInputMonitor(bool on)
{
    if (auto* channels = Channels())
        channels->EnableInputMonitor(on);
}

// The arming is not remembered here: a call made before the engine opens has no effect and must be
// repeated afterwards.
void CAppPlayTransport::ArmAudioInput(int input, int track, bool arm)
{
    if (auto* channels = Channels())
        channels->ArmRecord(input, track, arm);
}

void CAppPlayTransport::SetAudioInputMonitorOutput(int input, int output)
{
    if (auto* channels = Channels())
        channels->SetInputMonitorOutput(input, output);
}

// Reports what the channels say and not what was last asked for: after EnableInputMonitor(true)
// without an engine it is still false.
bool CAppPlayTransport::IsInputMonitorEnabled() const
{
    auto* channels = Channels();
    return channels ? channels->IsInputMonitorEnabled() : false;
}
