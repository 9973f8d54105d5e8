#include "audio/AudFxEq.h"

#include "audio/AudMaterial.h"

#include <cmath>

namespace {

enum { kHighPass = 0, kLowPass = 1, kPeak = 2, kNotch = 3 };

struct Coefficients {
    double b0, b1, b2, a0, a1, a2;
};

// The audio-cookbook forms at w0 = 2 pi f / rate with alpha = sin(w0) / 2Q.
Coefficients Make(int kind, double f, double q, double gainDb, int rate)
{
    const double w0 = 2 * M_PI * f / rate, cosw = std::cos(w0), alpha = std::sin(w0) / (2 * q);
    const double a = std::pow(10.0, gainDb / 40);
    switch (kind) {
    case kHighPass:
        return {(1 + cosw) / 2, -(1 + cosw), (1 + cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha};
    case kLowPass:
        return {(1 - cosw) / 2, 1 - cosw, (1 - cosw) / 2, 1 + alpha, -2 * cosw, 1 - alpha};
    case kNotch:
        return {1, -2 * cosw, 1, 1 + alpha, -2 * cosw, 1 - alpha};
    default: // peak
        return {1 + alpha * a, -2 * cosw, 1 - alpha * a, 1 + alpha / a, -2 * cosw, 1 - alpha / a};
    }
}

// Shelves with the cookbook's slope S = 1.
Coefficients Shelf(bool high, double f, double gainDb, int rate)
{
    const double a = std::pow(10.0, gainDb / 40), w0 = 2 * M_PI * f / rate, cosw = std::cos(w0);
    const double alpha = std::sin(w0) / 2 * std::sqrt(2.0), root = 2 * std::sqrt(a) * alpha;
    if (high)
        return {a * ((a + 1) + (a - 1) * cosw + root), -2 * a * ((a - 1) + (a + 1) * cosw),
                a * ((a + 1) + (a - 1) * cosw - root), (a + 1) - (a - 1) * cosw + root,
                2 * ((a - 1) - (a + 1) * cosw), (a + 1) - (a - 1) * cosw - root};
    return {a * ((a + 1) - (a - 1) * cosw + root), 2 * a * ((a - 1) - (a + 1) * cosw),
            a * ((a + 1) - (a - 1) * cosw - root), (a + 1) + (a - 1) * cosw + root,
            -2 * ((a - 1) + (a + 1) * cosw), (a + 1) + (a - 1) * cosw - root};
}

} // namespace

CAudFxEq::CAudFxEq(int sampleRate, const EqParams* records)
{
    const double nyquist = sampleRate / 2.0;
    // A filter at or above half the rate would be unstable or meaningless: left out.
    auto below = [&](int32_t f) { return f > 0 && f < nyquist; };
    for (const EqParams* r = records; r && r->kind != 0; ++r) {
        Coefficients c;
        if (r->kind == 1) {
            if (r->type == kHighPass || r->type == kLowPass) {
                if (!below(r->f1))
                    continue;
                c = Shelf(r->type == kLowPass, r->f1, r->cut, sampleRate);
            } else {
                if (!below(r->f1) || !below(r->f2) || r->f2 <= r->f1)
                    continue;
                // A peak at the band's centre as wide as the band.
                const double octaves = std::log2(double(r->f2) / r->f1), width = std::pow(2.0, octaves);
                c = Make(kPeak, std::sqrt(double(r->f1) * r->f2), std::sqrt(width) / (width - 1), r->cut, sampleRate);
            }
        } else {
            if (!below(r->f1) || r->quality <= 0 || r->type < 0 || r->type > 3)
                continue;
            c = Make(r->type, r->f1, r->quality, r->gain, sampleRate);
        }
        m_filters.push_back({c.b0 / c.a0, c.b1 / c.a0, c.b2 / c.a0, c.a1 / c.a0, c.a2 / c.a0});
    }
}

bool CAudFxEq::Begin(const CAudMaterial& audio, int64_t, int64_t)
{
    m_state.assign(static_cast<size_t>(audio.GetChannels()) * m_filters.size(), {0, 0, 0, 0});
    return true;
}

void CAudFxEq::Process(double* frames, int64_t count, int channels, int64_t, int64_t)
{
    for (size_t f = 0; f < m_filters.size(); ++f) {
        const Biquad q = m_filters[f];
        for (int ch = 0; ch < channels; ++ch) {
            std::array<double, 4>& state = m_state[f * channels + ch];
            // The state in locals: through the reference every sample would store and reload it.
            double x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
            double* v = frames + ch;
            for (int64_t i = 0; i < count; ++i, v += channels) {
                const double x = *v;
                const double y = q.b0 * x + q.b1 * x1 + q.b2 * x2 - q.a1 * y1 - q.a2 * y2;
                x2 = x1;
                x1 = x;
                y2 = y1;
                y1 = y;
                *v = y;
            }
            state = {x1, x2, y1, y2};
        }
    }
}
