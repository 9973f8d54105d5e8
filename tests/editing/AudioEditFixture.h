// A document at 48 kHz with a private audio folder, for the commands that change audio: sox-made
// waves as clips of their own tracks, their exports compared with numpy.
#pragma once

#include "EditFixture.h"

#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "support/CommandLine.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class AudioEditFixture : public EditFixture {
protected:
    void SetUp() override
    {
        EditFixture::SetUp();
        CAudStore::SetFolder(home.File("audio"));
        std::filesystem::create_directories(home.File("scratch"));
        song->GetAudDocument()->SetSampleRate(48000);
    }
    void TearDown() override
    {
        EditFixture::TearDown();
        CAudStore::SetFolder("");
    }
    std::string File(const std::string& name) { return home.File("scratch/" + name); }
    static void Sh(const std::string& command)
    {
        auto [out, status] = RunCommandLine(command + " 2>&1");
        ASSERT_EQ(status, 0) << command << "\n" << out;
    }
    // The wave as a clip of its own track at the tick, its event alone selected, with a sample
    // range past the clip's end.
    CStream* ClipOf(const std::string& wave, int track, int32_t tick = 0)
    {
        CAudEvent* a = CAudEvent::Create();
        EXPECT_TRUE(a->ImportRiffWave(song->GetAudDocument(), wave.c_str()));
        CStream* clip = CStream::Create(CTrack::Create(song, track), 16, true);
        CEvent e;
        e.InitAudio(a);
        e.SetTime(tick);
        clip->AppendEvent(e);
        Sel()->SelectNone();
        Sel()->SelectTrack(track, true);
        Sel()->SelectEvent(clip, 0);
        Sel()->SetSampleRange(0, song->TicksToSamples(tick) + a->GetDuration() + 100000);
        return clip;
    }
    CStream* Clip(int track) { return song->GetTrack(track)->GetStreams().GetAt(0); }
    const CAudEvent* Audio(int track, int index = 0) { return Clip(track)->GetEventPtr(index, nullptr)->GetAudEvent(); }
    size_t StoreFiles()
    {
        size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(home.File("audio")))
            n += e.path().extension() == ".wav";
        return n;
    }
    std::string UndoName()
    {
        CUndoHistory& h = doc->GetUndoHistory();
        return h.GetCursor() > 0 ? h.GetAt(h.GetCursor() - 1)->GetName() : "";
    }
    // Largest difference from the reference, in steps of the reference's format (float: in full scale).
    static double Difference(const std::string& a, const std::string& b, bool integer16)
    {
        auto [out, status] = RunCommandLine(
            "/usr/bin/python3 -c \"import sys, numpy as np, soundfile as sf\n"
            "a, _ = sf.read(sys.argv[1], dtype='float64', always_2d=True)\n"
            "b, _ = sf.read(sys.argv[2], dtype='float64', always_2d=True)\n"
            "assert a.shape == b.shape, (a.shape, b.shape)\n"
            "print(np.max(np.abs(a - b)) * (32768 if sys.argv[3] == '1' else 1))\" '" +
            a + "' '" + b + "' " + (integer16 ? "1" : "0") + " 2>&1");
        EXPECT_EQ(status, 0) << out;
        return status == 0 ? std::stod(out) : 1e9;
    }
};

// A preset of the older layout: a 20-byte record per value, the value little-endian at offset 8,
// every other byte `filler`.
inline std::vector<uint8_t> LegacyPresetRecords(const std::vector<int32_t>& values, uint8_t filler = 0)
{
    std::vector<uint8_t> legacy(20 * values.size(), filler);
    for (size_t i = 0; i < values.size(); ++i)
        for (int b = 0; b < 4; ++b)
            legacy[20 * i + 8 + b] = static_cast<uint8_t>(uint32_t(values[i]) >> (8 * b));
    return legacy;
}
