#include "audio/AudWavePictures.h"

#include "audio/AudEvent.h"
#include "audio/AudMaterial.h"
#include "audio/AudPeaks.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace {

// Column c of width columns over samples first..last: [From(c), To(c)]. With fewer samples than
// columns, neighbouring columns show the same sample.
struct SColumns {
    int64_t first, last, count;
    int width;
    SColumns(int64_t f, int64_t l, int w) : first(f), last(l), count(l - f + 1), width(w) {}
    int64_t From(int c) const { return first + count * c / width; }
    int64_t To(int c) const { return std::min(last, std::max(From(c), first + count * (c + 1) / width - 1)); }
};

// Every column from the samples, read a block at a time in one pass (a column may span blocks):
// read(a, n, out) gives samples a..a + n - 1, emit(column, low, high) takes a column's extremes.
template <typename Value, typename Read, typename Emit>
bool StreamColumns(const SColumns& cols, Read read, Emit emit)
{
    constexpr int64_t kBlock = 65536;
    std::vector<Value> values;
    int column = 0;
    int64_t from = cols.From(0), to = cols.To(0);
    Value low = std::numeric_limits<Value>::max(), high = std::numeric_limits<Value>::lowest();
    for (int64_t a = cols.first; a <= cols.last && column < cols.width; a += kBlock) {
        const int64_t b = std::min(cols.last, a + kBlock - 1);
        values.resize(static_cast<size_t>(b - a + 1));
        if (!read(a, b - a + 1, values.data()))
            return false;
        while (column < cols.width && from <= b) {
            const auto begin = values.begin() + (std::max(from, a) - a), end = values.begin() + (std::min(to, b) - a + 1);
            const auto [lo, hi] = std::minmax_element(begin, end);
            low = std::min(low, *lo);
            high = std::max(high, *hi);
            if (to > b)
                break;
            emit(column, low, high);
            low = std::numeric_limits<Value>::max();
            high = std::numeric_limits<Value>::lowest();
            if (++column < cols.width) {
                from = cols.From(column);
                to = cols.To(column);
            }
        }
    }
    return column == cols.width;
}

// Each column from the samples of a clip's own source.
bool SourcePicture(const CAudEvent& event, const SColumns& cols, int32_t* buffer)
{
    return StreamColumns<int32_t>(
        cols, [&](int64_t a, int64_t n, int32_t* out) { return event.GetWaveDataLong(a, a + n - 1, out); },
        [&](int c, int32_t low, int32_t high) {
            buffer[2 * c] = low;
            buffer[2 * c + 1] = high;
        });
}

// Each column from the material's frames, the channels' mean as CAudEvent::GetWaveDataLong takes
// it. The extremes are found before rounding: the rounding keeps the order, so they are the same.
bool MaterialPicture(const CAudMaterial& material, const SColumns& cols, int32_t* buffer)
{
    const int channels = material.GetChannels();
    std::vector<double> frames;
    return StreamColumns<double>(
        cols,
        [&](int64_t a, int64_t n, double* out) {
            if (channels == 1) {
                material.Read(a, n, out);  // a missing file reads as silence, as the clip plays it
                return true;
            }
            frames.resize(static_cast<size_t>(n * channels));
            material.Read(a, n, frames.data());
            for (int64_t f = 0; f < n; ++f) {
                double sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += frames[static_cast<size_t>(f * channels + c)];
                out[f] = sum / channels;
            }
            return true;
        },
        [&](int c, double low, double high) {
            // A column of nothing but NaNs has no extremes: it is drawn as silence.
            const bool none = !(low <= high);
            buffer[2 * c] = none ? 0 : CAudPeaks::ToPicture(low);
            buffer[2 * c + 1] = none ? 0 : CAudPeaks::ToPicture(high);
        });
}

// Lowest and highest picture value of frames [a, b] of one view of a store file: whole blocks
// from the levels, the frames of a block cut by the range's ends from the file.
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
    const SColumns cols(first, last, width);
    const AudMaterialPtr material = event->GetMaterial();
    if (!material || event->GetWaveDataSource())
        return SourcePicture(*event, cols, buffer);
    if (Recall(material, first, last, width, buffer))
        return true;
    if (cols.count <= kDirectSamples) {
        if (!MaterialPicture(*material, cols, buffer))
            return false;
        Keep(material, first, last, width, buffer);
        return true;
    }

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
    // Four blocks or more per column: the columns' inner edges move to the nearest block edge (by
    // at most an eighth of a column), so that only the range's own ends are read from the files.
    constexpr int64_t B = SAudPeakLevels::BlockFrames;
    const bool snap = cols.count >= kSnapBlocks * B * width;
    std::vector<double> frames;
    size_t seg = 0;
    for (int column = 0; column < width; ++column) {
        const int64_t from = cols.From(column), to = cols.To(column);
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
            int64_t fa = s.start + a - starts[i], fb = s.start + b - starts[i];
            if (snap) {
                // The frames of this file the whole picture shows: its ends stay where they are,
                // the columns' edges inside go to the nearest block edge.
                const int64_t lo = s.start + std::max(first, starts[i]) - starts[i];
                const int64_t hi = s.start + std::min(last, starts[i] + s.count - 1) - starts[i];
                auto edge = [&](int64_t f) { return std::clamp((f + B / 2) / B * B, lo, hi + 1); };
                if (fa > lo)
                    fa = edge(fa);
                if (fb < hi)
                    fb = edge(fb + 1) - 1;
                if (fa > fb)
                    continue;  // this file's frames of the column went to a neighbour
            }
            FileRange(s, *peaks[i], fa, fb, low, high, frames);
        }
        // Never left empty: each column spans four blocks or more, and its edges move half a block
        // at most; silence should the audio be missing altogether.
        buffer[2 * column] = low <= high ? low : 0;
        buffer[2 * column + 1] = low <= high ? high : 0;
    }
    Keep(material, first, last, width, buffer);
    return true;
}

bool CAudWavePictures::Recall(const AudMaterialPtr& material, int64_t first, int64_t last, int width, int32_t* buffer)
{
    CMutexLock hold(m_lock);
    for (SRecent& r : m_recent)
        if (r.first == first && r.last == last && r.width == width && r.material.lock() == material) {
            std::copy(r.columns.begin(), r.columns.end(), buffer);
            r.used = ++m_clock;
            return true;
        }
    return false;
}

void CAudWavePictures::Keep(const AudMaterialPtr& material, int64_t first, int64_t last, int width,
                            const int32_t* buffer)
{
    CMutexLock hold(m_lock);
    std::erase_if(m_recent, [](const SRecent& r) { return r.material.expired(); });
    auto slot = m_recent.end();
    if (m_recent.size() >= kRecent)
        slot = std::min_element(m_recent.begin(), m_recent.end(),
                                [](const SRecent& x, const SRecent& y) { return x.used < y.used; });
    else
        slot = m_recent.emplace(m_recent.end());
    slot->material = material;
    slot->first = first;
    slot->last = last;
    slot->width = width;
    slot->used = ++m_clock;
    slot->columns.assign(buffer, buffer + 2 * static_cast<size_t>(width));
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
