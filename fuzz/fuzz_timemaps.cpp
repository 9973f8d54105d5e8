// Drives tempo and meter/key map edits and conversions from the input bytes and checks that the
// maps keep their order and that conversions keep their round trips.
#include "song/MeterKeyMap.h"
#include "song/TempoMap.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Reads an operation number and three values at a time, and applies them to a tempo map, a
// meter/key map and the clipboard map that each has for copy, cut and paste. Conversion operations
// check their own results on the spot. CheckTempo and CheckMeter then test all four maps after
// every operation, so each operation starts from maps that passed.
void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// One host serves all four maps, so they share a single timebase.
struct Host : ITimeMapHost {
    int timebase = 120;
    int GetHostTimebase() const override { return timebase; }
};

// Hands out the input byte by byte and gives zeros once it is used up, so an operation cut short
// still runs with defined values.
struct Input {
    const uint8_t* p;
    size_t n;
    uint8_t Byte()
    {
        if (!n)
            return 0;
        --n;
        return *p++;
    }
    // Mostly small values, sometimes any 32-bit value.
    int Value()
    {
        // A value takes three bytes for 0 to 65535, or five for a full 32-bit one; kind 200
        // followed by FF FF FF FE gives -2.
        const uint8_t kind = Byte();
        if (kind < 200)
            return Byte() | (Byte() << 8);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v = (v << 8) | Byte();
        return static_cast<int>(v);
    }
};

void CheckTempo(const CTempoMap& m)
{
    Check(m.GetCount() >= 1);
    // The first entry anchors the map at tick 0 and time 0, so every later tick has an entry at or
    // before it.
    Check(m.GetEntry(0).tick == 0 && m.GetEntry(0).accTime == 0);
    for (int i = 0; i < m.GetCount(); ++i) {
        Check(m.GetEntry(i).tempo >= CTempoMap::kMinTempo);
        if (i > 0) {
            Check(m.GetEntry(i - 1).tick < m.GetEntry(i).tick);
            // Times must rise strictly as well, so two entries may not share an accumulated time
            // even when they are one tick apart.
            Check(m.GetEntry(i - 1).accTime < m.GetEntry(i).accTime);
        }
    }
}

void CheckMeter(const CMeterKeyMap& m)
{
    Check(m.GetCount() >= 1);
    Check(m.GetEntry(0).measure == 1 && m.GetEntry(0).start == 0);
    for (int i = 0; i < m.GetCount(); ++i) {
        Check(m.GetEntry(i).ticksPerBeat >= 1 && m.GetEntry(i).beats >= 1);
        if (i > 0)
            Check(m.GetEntry(i - 1).measure < m.GetEntry(i).measure);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Input in{data, size};
    Host host;
    // One byte gives a timebase from 48 to 303.
    host.timebase = 48 + in.Byte() % 433;
    CTempoMap* tempo = CTempoMap::Create(&host);
    CTempoMap* tempoClip = CTempoMap::Create(&host);
    CMeterKeyMap* meter = CMeterKeyMap::Create(&host);
    CMeterKeyMap* meterClip = CMeterKeyMap::Create(&host);
    while (in.n) {
        const uint8_t op = in.Byte() % 14;
        // All three values are read even where the operation ignores some, and separate
        // declarators fix their order as a, b, c.
        const int a = in.Value(), b = in.Value(), c = in.Value();
        switch (op) {
        case 0: tempo->InsertEntry(TempoEntry{a, b, 0}); break;
        // The mask makes the index non-negative before the modulo, and the count is at least 1 by
        // CheckTempo. Keeping the entry's own tick preserves the order.
        case 1: {
            // Callers keep the order themselves when they move an entry; this one changes a tempo.
            const int i = (a & 0xFFFF) % tempo->GetCount();
            tempo->SetEntry(i, TempoEntry{tempo->GetEntry(i).tick, b, 0}, true);
            break;
        }
        // The remainder keeps the sign of a, so indexes from -7 to 7 occur, among them ones the
        // map does not have.
        case 2: tempo->RemoveEntry(a % 8); break;
        case 3: tempo->CopyRange(*tempoClip, a, b, nullptr); break;
        case 4: tempo->CutRange(tempoClip, a, b, c & 1, nullptr); break;
        case 5: tempo->PasteRange(*tempoClip, a, c % 4, b, c & 4); break;
        case 6: meter->InsertEntry(MeterKeyEntry{a % 1000, b % 20, c % 12, 0, 0, 0, 0}); break;
        case 7: meter->RemoveEntry(a % 8); break;
        case 8: meter->CopyRange(*meterClip, a, b, nullptr); break;
        case 9: meter->CutRange(meterClip, a, b, c & 1, nullptr); break;
        case 10: meter->PasteRange(*meterClip, a, c % 4, b, c & 4); break;
        case 11: {
            // Conversions stay monotonic and invert where a tick is longer than a sample.
            const int t = a & 0xFFFFF;
            const int rate = 8000 + b % 40000;
            Check(tempo->TicksToSamples(t, rate) <= tempo->TicksToSamples(t + 1, rate));
            Check(tempo->TicksToFrames(t) <= tempo->TicksToFrames(t + 1));
            // The tick on each side of t must span at least 2 samples. Where ticks are shorter
            // than a sample, several can fall on the same one and the way back is ambiguous. Tick
            // 0 is left out because it has no predecessor.
            if (tempo->TicksToSamples(t + 1, rate) - tempo->TicksToSamples(t, rate) >= 2 &&
                t > 0 && tempo->TicksToSamples(t, rate) - tempo->TicksToSamples(t - 1, rate) >= 2)
                Check(tempo->SamplesToTicks(tempo->TicksToSamples(t, rate), rate) == t);
            // The format stays set on the tempo map for later operations too.
            tempo->SetSmpteFormat(c & 3);
            const int f = tempo->TicksToFrames(t);
            Check(tempo->FramesToTicks(f, 0) <= tempo->FramesToTicks(f, 2));
            break;
        }
        case 12: {
            const int t = a & 0xFFFFFF;
            const MBT p = meter->TicksToMBT(t);
            // Unlike the sample conversion, this round trip must be exact for every tick tried, 0
            // to 16777215.
            Check(meter->MBTToTicks(p) == t);
            const std::string text = meter->FormatMBT(t, b & 1);
            const MBT q = CMeterKeyMap::ParseMBT(text.c_str());
            if (p.measure < 100000)
                Check(q.measure == p.measure && q.beat == p.beat && q.tick == p.tick);
            // A tick that lies on a beat or measure start may be its own previous start, but the
            // next start must be strictly later.
            Check(meter->PrevBeatStart(t) <= t && meter->NextBeatStart(t) > t);
            Check(meter->PrevMeasureStart(t) <= t && meter->NextMeasureStart(t) > t);
            break;
        }
        case 13: {
            char text[16];
            for (char& ch : text)
                ch = static_cast<char>(in.Byte());
            // The last byte is overwritten so that both parsers get a terminated string of at most
            // 15 characters.
            text[15] = 0;
            int h, m, s, fr;
            tempo->ParseSmpte(text, h, m, s, fr);
            Check(h <= 23);
            (void)CMeterKeyMap::ParseMBT(text);
            break;
        }
        }
        CheckTempo(*tempo);
        CheckTempo(*tempoClip);
        CheckMeter(*meter);
        CheckMeter(*meterClip);
    }
    CTempoMap::Destroy(tempo);
    CTempoMap::Destroy(tempoClip);
    CMeterKeyMap::Destroy(meter);
    CMeterKeyMap::Destroy(meterClip);
    return 0;
}
