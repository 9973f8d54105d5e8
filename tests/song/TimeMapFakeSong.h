// A stand-in for the song that records what the time maps tell it.
#pragma once

#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"

#include <vector>

// Answers the host queries of the time maps from plain fields that a test sets, and keeps the
// arguments of their callbacks for the test to read. Tempo changes are counted, while the SMPTE
// and ratio callbacks keep just the latest value. The deleters below let a smart pointer release a
// map through its static Destroy.
struct FakeSong : ITimeMapHost {
    int timebase = 120;
    int sampleRate = 44100;
    CMeterKeyMap* meter = nullptr;
    bool playing = false;
    int now = 0;

    int changes = 0;
    // Stays -1 until the callback first stores a format.
    int format = -1;
    std::vector<int> offsetParts;
    int ratio = -1;

    int GetHostTimebase() const override { return timebase; }
    int GetHostSampleRate() const override { return sampleRate; }
    CMeterKeyMap* GetHostMeterKeyMap() override { return meter; }
    bool GetHostPlayingNow(int& t) override
    {
        // Written even when the result is false.
        t = now;
        return playing;
    }
    void OnTempoMapChanged(CTempoMap&) override { ++changes; }
    void OnSmpteFormatChanged(int f) override { format = f; }
    void OnSmpteOffsetChanged(int h, int m, int s, int f, int sub) override
    {
        offsetParts = {h, m, s, f, sub};
    }
    void OnTempoRatioChanged(int r) override { ratio = r; }
};

struct TempoMapDeleter {
    void operator()(CTempoMap* m) const { CTempoMap::Destroy(m); }
};
struct MeterKeyMapDeleter {
    void operator()(CMeterKeyMap* m) const { CMeterKeyMap::Destroy(m); }
};
