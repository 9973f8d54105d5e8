#include "audio/AudWavePictures.h"

#include "audio/AudEvent.h"
#include "audio/AudPeaks.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Each column from the samples themselves.
bool DirectPicture(const CAudEvent& event, int64_t first, int64_t last, int32_t* buffer, int width)
{
    const int64_t count = last - first + 1;
    // Samples are read a block at a time, so a long clip needs no buffer of its length.
    constexpr int64_t kBlock = 65536;
    std::vector<int32_t> samples;
    for (int column = 0; column < width; ++column) {
        const int64_t from = first + count * column / width;
        const int64_t to = std::max(from, first + count * (column + 1) / width - 1);
        int32_t low = INT32_MAX, high = INT32_MIN;
        for (int64_t a = from; a <= to && a <= last; a += kBlock) {
            const int64_t b = std::min({to, last, a + kBlock - 1});
            samples.resize(static_cast<size_t>(b - a + 1));
            if (!event.GetWaveDataLong(a, b, samples.data()))
                return false;
            const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
            low = std::min(low, *lo);
            high = std::max(high, *hi);
        }
        buffer[2 * column] = low;
        buffer[2 * column + 1] = high;
    }
    return true;
}

// Lowest and highest picture value of frames [a, b] of one view of a store file: whole blocks
// from the levels, the frames of a block cut by the range's ends from the file, so that the
// result equals the samples' own.
void FileRange(const SAudSegment& s, const SAudPeakLevels& peaks, int64_t a, int64_t b, int32_t& low, int32_t& high,
               std::vector<double>& frames)
{
    if (peaks.levels.empty()) {
        // A file that cannot be read plays as silence.
        low = std::min(low, 0);
        high = std::max(high, 0);
        return;
    }
    const int channels = s.file->GetChannels();
    const int view = s.channel < 0 || channels == 1 ? 0 : s.channel + 1;
    auto direct = [&](int64_t from, int64_t to) {
        if (from > to)
            return;
        const int64_t n = to - from + 1;
        frames.resize(static_cast<size_t>(n * channels));
        s.file->Read(from, n, frames.data());
        for (int64_t f = 0; f < n; ++f) {
            const double* frame = frames.data() + f * channels;
            int32_t v;
            if (view == 0) {
                double sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += frame[c];
                v = CAudPeaks::ToPicture(sum / channels);
            } else {
                v = CAudPeaks::ToPicture(frame[view - 1]);
            }
            low = std::min(low, v);
            high = std::max(high, v);
        }
    };
    constexpr int64_t B = SAudPeakLevels::BlockFrames;
    const int64_t firstBlock = (a + B - 1) / B, endBlock = (b + 1) / B; // whole blocks [firstBlock, endBlock)
    if (firstBlock >= endBlock) {
        direct(a, b);
        return;
    }
    direct(a, firstBlock * B - 1);
    for (int64_t k = firstBlock; k < endBlock; ++k) {
        const int32_t* v = peaks.At(k, view);
        low = std::min(low, v[0]);
        high = std::max(high, v[1]);
    }
    direct(endBlock * B, b);
}

} // namespace

bool CAudWavePictures::GetWavePicture(const CAudEvent* event, int64_t first, int64_t last, int32_t* buffer, int width,
                                      bool* notReady)
{
    if (notReady)
        *notReady = false;
    if (!event || !buffer || width <= 0 || first < 0 || last < first)
        return false;
    last = std::min(last, event->GetDuration() - 1);
    if (last < first)
        return false;
    const AudMaterialPtr material = event->GetMaterial();
    if (!material || event->GetWaveDataSource() || last - first + 1 <= kDirectSamples)
        return DirectPicture(*event, first, last, buffer, width);

    // Every file's levels first: while one is missing, the picture is pending.
    const std::vector<SAudSegment>& segments = material->GetSegments();
    std::vector<AudPeakLevelsPtr> peaks(segments.size());
    bool pending = false;
    for (size_t i = 0; i < segments.size(); ++i)
        if (segments[i].file && !(peaks[i] = CAudPeaks::Get(segments[i].file)))
            pending = true;
    if (pending) {
        if (notReady)
            *notReady = true;
        return false;
    }
    std::vector<int64_t> starts(segments.size());
    for (size_t i = 1; i < segments.size(); ++i)
        starts[i] = starts[i - 1] + segments[i - 1].count;
    const int64_t count = last - first + 1;
    std::vector<double> frames;
    size_t seg = 0;
    for (int column = 0; column < width; ++column) {
        const int64_t from = first + count * column / width;
        const int64_t to = std::min(last, std::max(from, first + count * (column + 1) / width - 1));
        int32_t low = INT32_MAX, high = INT32_MIN;
        while (seg + 1 < segments.size() && starts[seg + 1] <= from)
            ++seg;
        for (size_t i = seg; i < segments.size() && starts[i] <= to; ++i) {
            const SAudSegment& s = segments[i];
            const int64_t a = std::max(from, starts[i]), b = std::min(to, starts[i] + s.count - 1);
            if (a > b)
                continue;
            if (!s.file) {
                low = std::min(low, 0);
                high = std::max(high, 0);
                continue;
            }
            FileRange(s, *peaks[i], s.start + a - starts[i], s.start + b - starts[i], low, high, frames);
        }
        buffer[2 * column] = low;
        buffer[2 * column + 1] = high;
    }
    return true;
}

bool CAudWavePictures::IsPictureReady(const CAudEvent* event)
{
    // Short clips are always read directly, so nothing of theirs is ever pending.
    if (!event || !event->GetMaterial() || event->GetDuration() <= kDirectSamples)
        return true;
    for (const SAudSegment& s : event->GetMaterial()->GetSegments())
        if (s.file && !CAudPeaks::IsReady(*s.file))
            return false;
    return true;
}

int CAudWavePictures::GetRefCount(const CAudEvent* event)
{
    return event ? event->GetRefCount() : 1;
}
