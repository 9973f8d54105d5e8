// Stand-ins for the transport, instruments and MIDI host that record what the song model asks.
#pragma once

#include <vector>

#include "song/Event.h"
#include "song/SeqServices.h"
#include "support/StandInEngine.h"

struct FakeTransport : ISeqTransport {
    const CSeq* playSong = nullptr;
    bool playing = false;
    int32_t nowTick = 0;
    std::vector<CEvent> sent;
    int audioOutputs = 0;

    bool IsPlaying(const CSeq* song) const override { return playing && song == playSong; }
    bool IsPlaySong(const CSeq* song) const override { return song == playSong; }
    int32_t GetNowTick() const override { return nowTick; }
    int GetAudioOutputCount() const override { return audioOutputs; }
    void SendTrackEventNow(const CTrack*, const CEvent& event) override { sent.push_back(event); }
};

struct FakeInstruments : ISeqInstruments {
    int method = 0;
    int GetBankSelectMethod(int, int) const override { return method; }
};

// Inserts are stand-in addresses; the host remembers which exist.
struct FakeMidiHost : ISeqMidiHost {
    char storage[64] = {};
    std::vector<CMidiFxInsert*> live;

    CMidiFxInsert* CreateMidiFxInsert(CSeq*, int trackNumber) override
    {
        auto* insert = reinterpret_cast<CMidiFxInsert*>(&storage[trackNumber & 63]);
        live.push_back(insert);
        return insert;
    }
    void DeleteMidiFxInsert(CMidiFxInsert* insert) override { std::erase(live, insert); }
};

// Installs the fakes for the life of a test and restores the defaults afterwards: the songs made
// meanwhile are made under an engine with the fake transport (engine.Bind reaches an older one).
struct ServicesScope {
    FakeTransport transport;
    FakeInstruments instruments;
    FakeMidiHost host;
    StandInEngine engine{transport};
    ServicesScope()
    {
        CSeqServices::SetInstruments(&instruments);
        CSeqServices::SetMidiHost(&host);
    }
    ~ServicesScope()
    {
        CSeqServices::SetInstruments(nullptr);
        CSeqServices::SetMidiHost(nullptr);
    }
};
