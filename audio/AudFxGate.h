// The engine's noise gate for Remove Silence: it measures a clip's level step by step and answers
// where the gate closes and opens again; it changes no audio itself.
#pragma once

#include <cstdint>
#include <vector>

class CAudEvent;

// Levels in dB of full scale (a level above 0 is a percentage of full scale); attack, hold,
// release and granularity (the step of the measurement) in milliseconds; the last word unused.
struct AudGateParams {
    int32_t openLevel = -40;
    int32_t closeLevel = -45;
    int32_t attack = 0;
    int32_t hold = 0;
    int32_t release = 0;
    int32_t granularity = 10;
    int32_t reserved = 0;
};
// The stock gate (kind 0); false for another kind.
bool AudGetStockGate(int kind, AudGateParams& out);

class CAudFxGate {
public:
    CAudFxGate(int sampleRate, const AudGateParams& params) : m_rate(sampleRate), m_params(params) {}
    // Runs the gate over [from, thru) of the song's sample line on the clip that starts at sample
    // start. The gate is open at the range's start. Each granule whose level (the root of the mean
    // square of its samples) is under the close level starts or continues a quiet stretch; once the stretch
    // has lasted the hold time the gate closes, release after the stretch began plus the hold. A
    // granule at or above the open level opens it again, attack before that granule (a gate that
    // would open before it closed stays open). The points alternate close, open, close, ... as
    // absolute samples inside the range. False with the engine's last error set.
    bool Apply(int64_t start, const CAudEvent* event, int64_t from, int64_t thru);
    const std::vector<int64_t>& GetTransitionPoints() const { return m_points; }

private:
    int64_t Samples(int32_t msec) const;

    int m_rate;
    AudGateParams m_params;
    std::vector<int64_t> m_points;
};
