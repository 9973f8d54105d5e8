// The play transport of a test that opens an engine without the application: what the document's
// views and commands send goes to that engine, as the application's own transport hands it on.
#pragma once

#include "app/EngineMidiInput.h"
#include "document/DocServices.h"
#include "engine/Engine.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"

// Passes play, track and tempo calls on to one engine and answers port questions from that
// engine's MIDI ports. Calls about playing and tracks first check that the engine is open; on a
// closed one they do nothing, or report not running and no song. The port calls and the MIDI input
// skip that check. The engine is held by plain pointer, so it must outlive the transport.
class CEngineTestTransport : public IPlayTransport {
public:
    explicit CEngineTestTransport(CEngine& engine) : m_engine(&engine) {}

    bool IsRunning() const override { return Open() && m_engine->IsPlaying(); }
    CSeq* GetPlaySong() const override { return Open() ? m_engine->GetPlaySong() : nullptr; }
    void SendTrackEventNow(const CTrack* track, const CEvent& event) override
    {
        if (Open())
            m_engine->SendTrackEventNow(track, event);
    }
    void SendTrackState(const CTrack* track) override
    {
        if (Open())
            m_engine->SendTrackState(track);
    }
    void SendAllTrackStates(const CSeq* song) override
    {
        if (Open())
            m_engine->SendAllTrackStates(song);
    }
    void SendTempo(int tempo) override
    {
        if (Open())
            m_engine->SendTempo(tempo);
    }
    void ApplyEcho(const CMidiEcho& echo) override
    {
        if (Open())
            m_engine->ApplyEcho(echo);
    }
    std::shared_ptr<IMidiInput> GetMidiInput() const override
    {
        // The input is remembered only weakly, so this transport does not keep it alive by itself;
        // the caller's shared pointer does. The member is mutable because this method is const.
        return CEngineMidiInput::Share(m_engine->GetInputMonitor(), m_midiInput);
    }
    int GetMidiOutPortCount() const override { return Ports().GetMidiOutPortCount(); }
    int GetAudioPortCount() const override { return Ports().GetAudioOutputCount(); }
    std::string GetPortName(int port) const override { return Ports().GetPortName(port); }
    bool SendEventNow(int port, int channel, const CEvent& event, int keyOffset, int velocityOffset) override
    {
        return Ports().SendEventNow(port, channel, event, keyOffset, velocityOffset);
    }
    bool SendLongMsgToPort(int port, const uint8_t* data, uint32_t length) override
    {
        // A negative port never reaches the lookup. A missing device gives false, and the device's
        // own result of 0 for success is turned into true.
        CMidiOutDev* device = port >= 0 ? Ports().GetMidiOutPort(port) : nullptr;
        return device && device->SendLongMsg(data, length) == 0;
    }
    void LiveTouch(const CTrack* track, ELive kind, bool hold, int channel, int number) override
    {
        // The kind is carried over by its numeric value, so both enums must keep matching values.
        if (Open())
            m_engine->LiveTouch(track, static_cast<CEngineSeqTransport::ELiveKind>(kind), hold, channel, number);
    }

private:
    bool Open() const { return m_engine && m_engine->IsOpen(); }
    CMidiPorts& Ports() const { return m_engine->GetMidiPorts(); }

    CEngine* m_engine;
    mutable std::weak_ptr<CEngineMidiInput> m_midiInput;
};
