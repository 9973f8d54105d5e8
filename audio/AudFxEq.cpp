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

namespace {

// One filter over a channel of interleaved frames; the state in locals (through a reference into
// the state table each sample would store and reload it). Only the feedback of the last output
// waits for the sample before, so that is added last.
inline void Run(const CAudFxEq::Biquad& q, std::array<double, 4>& state, double* v, int64_t count, int stride)
{
    double x1 = state[0], x2 = state[1], y1 = state[2], y2 = state[3];
    for (int64_t i = 0; i < count; ++i, v += stride) {
        const double x = *v;
        const double y = (q.b0 * x + q.b1 * x1 + q.b2 * x2 - q.a2 * y2) - q.a1 * y1;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        *v = y;
    }
    state = {x1, x2, y1, y2};
}

// The same over two neighbouring channels at once: their chains of feedback run side by side.
inline void RunPair(const CAudFxEq::Biquad& q, std::array<double, 4>& left, std::array<double, 4>& right, double* v,
                    int64_t count, int stride)
{
    double lx1 = left[0], lx2 = left[1], ly1 = left[2], ly2 = left[3];
    double rx1 = right[0], rx2 = right[1], ry1 = right[2], ry2 = right[3];
    for (int64_t i = 0; i < count; ++i, v += stride) {
        const double lx = v[0], rx = v[1];
        const double ly = (q.b0 * lx + q.b1 * lx1 + q.b2 * lx2 - q.a2 * ly2) - q.a1 * ly1;
        const double ry = (q.b0 * rx + q.b1 * rx1 + q.b2 * rx2 - q.a2 * ry2) - q.a1 * ry1;
        lx2 = lx1;
        lx1 = lx;
        ly2 = ly1;
        ly1 = ly;
        rx2 = rx1;
        rx1 = rx;
        ry2 = ry1;
        ry1 = ry;
        v[0] = ly;
        v[1] = ry;
    }
    left = {lx1, lx2, ly1, ly2};
    right = {rx1, rx2, ry1, ry2};
}

} // namespace

void CAudFxEq::Process(double* frames, int64_t count, int channels, int64_t, int64_t)
{
    for (size_t f = 0; f < m_filters.size(); ++f) {
        const Biquad q = m_filters[f];
        std::array<double, 4>* state = &m_state[f * channels];
        int ch = 0;
        for (; ch + 1 < channels; ch += 2)
            RunPair(q, state[ch], state[ch + 1], frames + ch, count, channels);
        if (ch < channels)
            Run(q, state[ch], frames + ch, count, channels);
    }
}
