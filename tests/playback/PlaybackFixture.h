// A song built in code and played on the virtual core: the clock is advanced by hand, the pump
// and the idle step run after every period, and what each output device was sent is kept with
// its frame.
#pragma once

#include "EngineFixture.h"
#include "SeqTestKit.h"

#include "engine/Engine.h"
#include "engine/EngineThread.h"
#include "engine/MidiFxHost.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <vector>

struct Sent {
    int64_t frame;
    std::vector<uint8_t> bytes;
};

class PlaybackFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\nPumpDataMsec=500\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        CMidiFxHost::Install();
        song = CSeq::Create();
        ASSERT_NE(song, nullptr);
        CSeq::MidiOutSettings out = song->GetMidiOutSettings();
        out.zeroControllers = 0;
        song->SetMidiOutSettings(out);
    }
    void TearDown() override
    {
        engine->Close();
        CSeq::Destroy(song);
        EngineFixture::TearDown();
    }

    CStream* AddClip(int trackNumber, int port = 0, int channel = -1)
    {
        CTrack* track = song->GetTrack(trackNumber);
        if (!track) {
            track = CTrack::Create(song, trackNumber);
            track->SetPort(port);
            track->SetChannel(channel);
        }
        return CStream::Create(track, 16, true);
    }
    static void AddNote(CStream* clip, int32_t tick, int key, int velocity, int duration, int channel = 0)
    {
        CEvent e;
        e.Init(CEvent::Note, tick);
        e.SetChannel(channel);
        e.SetKey(key);
        e.SetVelocity(velocity);
        e.SetDuration(duration);
        clip->AppendEvent(e);
    }
    static void AddController(CStream* clip, int32_t tick, int number, int value, int channel = 0)
    {
        CEvent e;
        e.Init(CEvent::Control, tick);
        e.SetChannel(channel);
        e.SetData1(number);
        e.SetData2(value);
        clip->AppendEvent(e);
    }
    void AddTempo(int tick, int tempo) { song->GetTempoMap()->InsertEntry(TempoEntry{tick, tempo, 0}); }

    // Starts playback at the song's now; the frame the core starts on.
    int64_t Start()
    {
        EXPECT_TRUE(engine->SetPlaySong(song));
        int64_t frame = Virtual().GetFrame();
        EXPECT_TRUE(engine->Play(nullptr, nullptr, nullptr));
        return frame;
    }
    // Runs whole periods; stops early when the idle step reports that playback ended.
    int Run(int64_t frames)
    {
        int result = 0;
        for (int64_t done = 0; done < frames && result == 0; done += Virtual().GetPeriod()) {
            Virtual().Advance(Virtual().GetPeriod());
            engine->PumpPlayback();
            result = engine->PumpAudio(nullptr);
        }
        return result;
    }
    std::vector<Sent> Take(int device = 0)
    {
        std::vector<Sent> out;
        for (auto& c : Virtual().TakeCaptured(device))
            out.push_back({c.frame, c.bytes});
        return out;
    }
    static std::vector<Sent> NoteOns(const std::vector<Sent>& all)
    {
        std::vector<Sent> out;
        for (auto& s : all)
            if (s.bytes.size() == 3 && (s.bytes[0] & 0xF0) == 0x90 && s.bytes[2] > 0)
                out.push_back(s);
        return out;
    }
    CSeq* song = nullptr;
};
