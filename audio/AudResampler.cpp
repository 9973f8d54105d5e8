/*
 * Takes a stream of interleaved doubles through one of two library converters and brings its end
 * to an exact length. Start makes a single converter, and Process hands each block to whichever
 * handle is set, appending what comes out to the caller's vector. Running totals of frames in and
 * out last from Start to the final call, which measures its correction against them. Blocks must
 * therefore come in order, with last set on the final one, and another stream needs a new Start.
 */
#include "audio/AudResampler.h"

#include <samplerate.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>

CAudResampler::~CAudResampler() { Stop(); }

// Leaves both handles null, so Start and the destructor may call it whether or not a converter
// exists, and Process fails until a new one is made.
void CAudResampler::Stop()
{
    if (m_sinc)
        src_delete(static_cast<SRC_STATE*>(m_sinc));
    if (m_soxr)
        soxr_delete(static_cast<soxr_t>(m_soxr));
    m_sinc = nullptr;
    m_soxr = nullptr;
}

bool CAudResampler::Start(int channels, int fromRate, int toRate, Quality quality)
{
    Stop();
    m_framesIn = m_framesOut = 0;
    if (channels <= 0 || fromRate <= 0 || toRate <= 0)
        return false;
    m_channels = channels;
    // Frames out per frame in: 44100 to 48000 gives about 1.0884.
    m_ratio = double(toRate) / fromRate;
    if (quality == Medium) {
        int error = 0;
        m_sinc = src_new(SRC_SINC_MEDIUM_QUALITY, channels, &error);
        return m_sinc && src_is_valid_ratio(m_ratio);
    }
    // sox's "rate -v": 28-bit precision, the pass band to 95% of the lower Nyquist frequency,
    // linear phase; on this thread alone.
    soxr_quality_spec_t q = soxr_quality_spec(SOXR_VHQ, SOXR_LINEAR_PHASE);
    q.passband_end = 0.95;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT64_I, SOXR_FLOAT64_I);
    const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
    soxr_error_t error = nullptr;
    m_soxr = soxr_create(fromRate, toRate, static_cast<unsigned>(channels), &error, &io, &q, &runtime);
    return m_soxr && !error;
}

bool CAudResampler::Process(const double* in, int64_t count, bool last, std::vector<double>& out)
{
    // The caller may pass a vector that already holds frames, so only the growth past this size
    // counts as made.
    const size_t before = out.size();
    const bool ok = m_soxr ? ProcessSoxr(in, count, last, out) : m_sinc && ProcessSinc(in, count, last, out);
    if (!ok)
        return false;
    const int64_t made = static_cast<int64_t>(out.size() - before) / m_channels;
    m_framesIn += count;
    m_framesOut += made;
    // For example, 1000 frames from 44100 to 48000 want 1088: with 1090 made the last two are
    // dropped, with 1087 one silent frame is added.
    if (last) {
        // Exactly the converted length, rounded: a filter's flush may leave a frame short or over.
        const int64_t want = std::llround(static_cast<double>(m_framesIn) * m_ratio);
        const int64_t extra = m_framesOut - want;
        // Only frames made by this call can be taken back; earlier ones may already have left the
        // vector.
        if (extra > 0)
            out.resize(out.size() - static_cast<size_t>(std::min(extra, made) * m_channels));
        else if (extra < 0)
            out.resize(out.size() + static_cast<size_t>(-extra * m_channels), 0.0);
        m_framesOut = want;
    }
    return true;
}

bool CAudResampler::ProcessSoxr(const double* in, int64_t count, bool last, std::vector<double>& out)
{
    auto* state = static_cast<soxr_t>(m_soxr);
    size_t used = 0;
    for (;;) {
        // Room for what the frames left make and the filter's delay.
        const size_t room = static_cast<size_t>(static_cast<double>(count - static_cast<int64_t>(used)) * m_ratio) + 4096;
        const size_t at = out.size();
        out.resize(at + room * static_cast<size_t>(m_channels));
        size_t taken = 0, made = 0;
        // A null input tells soxr that the stream is over, so it waits until all input has been
        // taken, and is then repeated until a call makes nothing.
        const bool flush = last && used == static_cast<size_t>(count);
        soxr_error_t error = soxr_process(state, flush ? nullptr : in + used * static_cast<size_t>(m_channels),
                                          flush ? 0 : static_cast<size_t>(count) - used, &taken, out.data() + at,
                                          room, &made);
        out.resize(at + made * static_cast<size_t>(m_channels));
        if (error)
            return false;
        used += flush ? 0 : taken;
        if (used < static_cast<size_t>(count))
            continue;
        // At the end the filter's tail comes out over as many calls as it takes.
        if (!last || (flush && made == 0))
            return true;
    }
}

bool CAudResampler::ProcessSinc(const double* in, int64_t count, bool last, std::vector<double>& out)
{
    // libsamplerate works in floats, so the block is narrowed into a buffer kept between calls.
    m_in.resize(static_cast<size_t>(count * m_channels));
    std::transform(in, in + count * m_channels, m_in.begin(), [](double v) { return static_cast<float>(v); });
    // A working size and no limit: when the output fills up, the loop below calls again with the
    // input that remains.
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
        if (src_process(static_cast<SRC_STATE*>(m_sinc), &data) != 0)
            return false;
        out.insert(out.end(), m_out.begin(), m_out.begin() + data.output_frames_gen * m_channels);
        data.data_in += data.input_frames_used * m_channels;
        data.input_frames -= data.input_frames_used;
        // At the end the filter's tail comes out over as many calls as it takes.
        if (data.input_frames == 0 && (!last || data.output_frames_gen == 0))
            return true;
    }
}
