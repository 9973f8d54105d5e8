/*
 * Mixes each clip's range to mono, feeds it to aubio in hops of 256 frames, and turns the onsets
 * found into pairs of song position and level. Begin closes the previous clip and builds a fresh
 * detector, Process gathers onsets and hop peaks, and FinishClip joins the two into points. Levels
 * wait until then because they need hops that follow the onset.
 */
#include "audio/AudFxFindPulse.h"

#include "audio/AudEngine.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>

namespace {

// aubioonset's own buffer and hop.
constexpr uint_t kOnsetBuffer = 512;
constexpr uint_t kOnsetHop = 256;

} // namespace

const AudPulseParams* AudGetStockPulse(int kind)
{
    static const AudPulseParams stock[] = {{-90, 12}};
    return kind == 0 ? &stock[0] : nullptr;
}

struct CAudFxFindPulse::Detector {
    aubio_onset_t* onset = nullptr;
    fvec_t* in = nullptr;
    fvec_t* out = nullptr;
    uint_t filled = 0;   // frames of the hop gathered so far
    float peak = 0;      // of the hop gathered so far
    // Begin can fail with some of these still null, so each is checked.
    ~Detector()
    {
        if (onset)
            del_aubio_onset(onset);
        if (in)
            del_fvec(in);
        if (out)
            del_fvec(out);
    }
};

CAudFxFindPulse::CAudFxFindPulse(int sampleRate, const AudPulseParams& params)
    : m_rate(sampleRate > 0 ? sampleRate : 48000), m_params(params)
{
}

CAudFxFindPulse::~CAudFxFindPulse()
{
    FinishClip();
    delete m_detector;
}

bool CAudFxFindPulse::Begin(const CAudMaterial&, int64_t, int64_t)
{
    // Must come before m_clipStart is overwritten and the detector deleted: the previous clip's
    // points need both.
    FinishClip();
    delete m_detector;
    m_detector = new Detector;
    m_detector->onset = new_aubio_onset("default", kOnsetBuffer, kOnsetHop, static_cast<uint_t>(m_rate));
    m_detector->in = new_fvec(kOnsetHop);
    m_detector->out = new_fvec(1);
    if (!m_detector->onset || !m_detector->in || !m_detector->out) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    // A trigger level above 0 is a percentage of full scale.
    const double silence = m_params.triggerLevel > 0 ? 20.0 * std::log10(m_params.triggerLevel / 100.0)
                                                     : double(m_params.triggerLevel);
    // A level of 50 becomes 20 * log10(0.5), about -6 dB; 0 and below pass through as dB.
    aubio_onset_set_silence(m_detector->onset, static_cast<smpl_t>(silence));
    aubio_onset_set_minioi_ms(m_detector->onset, static_cast<smpl_t>(std::max(m_params.minLength, 0)));
    m_clipStart = m_rangeStart;
    return true;
}

void CAudFxFindPulse::Process(double* frames, int64_t count, int channels, int64_t, int64_t)
{
    Detector& d = *m_detector;
    for (int64_t i = 0; i < count; ++i) {
        double sum = 0;
        for (int c = 0; c < channels; ++c)
            sum += frames[i * channels + c];
        const auto v = static_cast<smpl_t>(sum / channels);
        // A hop may span two blocks, as filled and peak outlast the call.
        d.in->data[d.filled++] = v;
        d.peak = std::max(d.peak, std::fabs(v));
        if (d.filled < kOnsetHop)
            continue;
        aubio_onset_do(d.onset, d.in, d.out);
        if (d.out->data[0] != 0)
            m_clipOnsets.push_back(static_cast<int64_t>(aubio_onset_get_last(d.onset)));
        m_hopPeaks.push_back(d.peak);
        d.filled = 0;
        d.peak = 0;
    }
}

void CAudFxFindPulse::FinishClip()
{
    // A last, partial hop never reaches aubio, but its peak still counts towards a pulse near the
    // end.
    if (m_detector && m_detector->filled)
        m_hopPeaks.push_back(m_detector->peak);
    // At 48000 Hz: 960 / 256 + 1 = 4 hops, 1024 frames.
    const auto span = static_cast<size_t>(std::max<int64_t>(1, m_rate / 50 / kOnsetHop + 1)); // hops over 20 ms
    for (int64_t onset : m_clipOnsets) {
        const size_t hop = static_cast<size_t>(onset / kOnsetHop);
        float peak = 0;
        for (size_t h = hop; h < hop + span && h < m_hopPeaks.size(); ++h)
            peak = std::max(peak, m_hopPeaks[h]);
        const int64_t at = m_clipStart + onset;
        m_points.push_back(static_cast<int32_t>(std::clamp<int64_t>(at, INT32_MIN, INT32_MAX)));
        // Peaks over full scale are capped; 0.5 gives 16384.
        m_points.push_back(static_cast<int32_t>(std::lround(std::min(peak, 1.0f) * 32767)));
    }
    // Emptied so that a repeated call adds no point twice.
    m_clipOnsets.clear();
    m_hopPeaks.clear();
    if (m_detector)
        m_detector->filled = 0;
}
