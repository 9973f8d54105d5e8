// The sink of CAudEvent::PitchDetect: told the length of every period it finds in turn.
#pragma once

class IPitchAdviseSink {
public:
    // One period of period samples (whole samples, the estimate rounded); an unvoiced stretch is a
    // period of its own length with confidence 0; confidence 0..1. Nonzero stops the analysis.
    virtual int OnCycle(int period, double confidence) = 0;

protected:
    ~IPitchAdviseSink() = default;
};
