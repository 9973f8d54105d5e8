#include "audio/AudResampler.h"

#include <samplerate.h>

#include <algorithm>

CAudResampler::~CAudResampler()
{
    if (m_state)
        src_delete(static_cast<SRC_STATE*>(m_state));
}

bool CAudResampler::Start(int channels, int fromRate, int toRate, Quality quality)
{
    if (m_state)
        src_delete(static_cast<SRC_STATE*>(m_state));
    m_state = nullptr;
    if (channels <= 0 || fromRate <= 0 || toRate <= 0)
        return false;
    int error = 0;
    m_state = src_new(quality == Best ? SRC_SINC_BEST_QUALITY : SRC_SINC_MEDIUM_QUALITY, channels, &error);
    m_channels = channels;
    m_ratio = double(toRate) / fromRate;
    return m_state && src_is_valid_ratio(m_ratio);
}

bool CAudResampler::Process(const double* in, int64_t count, bool last, std::vector<double>& out)
{
    if (!m_state)
        return false;
    m_in.resize(static_cast<size_t>(count * m_channels));
    std::transform(in, in + count * m_channels, m_in.begin(), [](double v) { return static_cast<float>(v); });
    const long outFrames = static_cast<long>(count * m_ratio) + 1024;
    m_out.resize(static_cast<size_t>(outFrames * m_channels));
    SRC_DATA data {};
    data.data_in = m_in.data();
    data.input_frames = static_cast<long>(count);
    data.src_ratio = m_ratio;
    data.end_of_input = last ? 1 : 0;
    for (;;) {
        data.data_out = m_out.data();
        data.output_frames = outFrames;
        if (src_process(static_cast<SRC_STATE*>(m_state), &data) != 0)
            return false;
        out.insert(out.end(), m_out.begin(), m_out.begin() + data.output_frames_gen * m_channels);
        data.data_in += data.input_frames_used * m_channels;
        data.input_frames -= data.input_frames_used;
        // At the end the filter's tail comes out over as many calls as it takes.
        if (data.input_frames == 0 && (!last || data.output_frames_gen == 0))
            return true;
    }
}
