// The gain laws (see AudGain.h).
#include "audio/AudGain.h"

#include <algorithm>
#include <cmath>
#include <limits>

// Converts between MIDI values and linear gains, each function standing alone with no shared
// state. Inputs outside 0..127 are clamped first, and the inverses clamp their results to the same
// range.
double AudMidiVolToGain(int value)
{
    const double v = std::clamp(value, 0, 127) / 127.0;
    return v * v;
}

double AudMidiVelToGain(int value)
{
    value = std::clamp(value, 0, 127);
    if (value == 0)
        return 0.0;
    if (value == 103)
        return 1.0;
    if (value == 127)
        return 8.0;
    return std::exp2(3.0 * (value - 103) / 24.0);
}

int AudGainToMidiVol(double gain)
{
    // Written as a negated comparison so that NaN gives 0 too.
    if (!(gain > 0))
        return 0;
    return std::clamp(static_cast<int>(std::lround(127.0 * std::sqrt(gain))), 0, 127);
}

int AudGainToMidiVel(double gain)
{
    if (!(gain > 0))
        return 0;
    // A doubling of gain is 8 steps: gain 2.0 gives 103 + 8 = 111.
    const long v = std::lround(103.0 + 8.0 * std::log2(gain));
    // A gain below the law's least step is silence rather than velocity 1.
    if (v < 1)
        return gain >= AudMidiVelToGain(1) / std::sqrt(std::exp2(0.125)) ? 1 : 0;
    return static_cast<int>(std::min<long>(v, 127));
}

void AudPanToGains(int pan, double* left, double* right)
{
    pan = std::clamp(pan, 0, 127);
    // The centre is 64, so the sides divide by 63 and 64: pan 96 gives left 31 / 63, right 1.0.
    const double l = pan <= 64 ? 1.0 : (127 - pan) / 63.0;
    const double r = pan >= 64 ? 1.0 : pan / 64.0;
    if (left)
        *left = l;
    if (right)
        *right = r;
}

double AudGainToDb(double gain)
{
    return gain > 0 ? 20.0 * std::log10(gain) : -std::numeric_limits<double>::infinity();
}
