// A track's clips mixed into one clip's audio (see CAudTrack::Mixdown).
#include "audio/AudTrack.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudGain.h"
#include "audio/AudMaterial.h"
#include "audio/AudProgress.h"
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"
#include "audio/AutomationTrack.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Renders a track's clips into a new store file and makes that file the target's whole material.
// It first collects the pieces that fall in the range, then settles one channel count and rate for
// them, and then sums the pieces block by block in double precision. The block size bounds the
// buffers however long the range is. The target is touched only at the very end, or emptied for an
// empty range, so a failure on the way leaves it as it was. The track's mute and pan play no part.
constexpr int64_t kMixBlock = 65536;

// A stretch of the song where one clip adds in, and where its audio begins.
struct MixPiece {
    // Song samples, end exclusive. audioStart may lie before start when the range cuts into the
    // clip; a song sample minus audioStart is the clip's own frame.
    int64_t start, end, audioStart;
    const CAudEvent* event;
};

} // namespace

bool CAudTrack::Mixdown(CAudEvent* target, int64_t from, int64_t thru, bool polyphonic) const
{
    // Cleared first, so that an error found after a false return is not left over from an earlier
    // call.
    AudSetLastError(AUD_ERR_NONE);
    if (!target || thru < from) {
        AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
        return false;
    }
    try {
        std::vector<MixPiece> pieces;
        if (polyphonic) {
            for (const Entry& e : m_entries) {
                const int64_t start = AudioStart(e);
                // With from 1000, a clip of 1000 frames starting at 600 adds in over 1000..1600,
                // read from its frame 400.
                const int64_t a = std::max(from, start), b = std::min(thru, start + e.event->GetDuration());
                if (a < b)
                    pieces.push_back({a, b, start, e.event});
            }
        } else {
            for (const Piece& p : Flatten(from, thru)) {
                // A piece from Flatten starts where the clip is first heard, which may be past its
                // first frame, so the true start is looked up in the entries.
                int64_t start = p.start;
                for (const Entry& e : m_entries)
                    if (e.event == p.event)
                        start = AudioStart(e);
                pieces.push_back({p.start, p.end, start, p.event});
            }
        }
        int channels = 1, rate = 0;
        for (const MixPiece& p : pieces) {
            channels = std::max(channels, p.event->GetChannels());
            const int r = p.event->GetSampleRate();
            // Nothing is resampled here, so two known rates must match; a rate of 0 conflicts with
            // none.
            if (r && rate && r != rate) {
                AudSetLastError(AUD_ERR_BAD_FILE, 0, static_cast<int32_t>(0x80070057u));
                return false;
            }
            rate = r ? r : rate;
        }
        const int64_t total = thru - from;
        if (total == 0) {
            target->DeleteAll();
            return true;
        }
        // The clamp keeps the divisor at 1 or more. An offset of 27 gives 127 / 100 = 1.27, and a
        // negative offset counts as 0.
        const double raise = 127.0 / (127 - std::clamp(m_velPlus, 0, 126));
        const double trackGain = (m_volume >= 0 ? AudMidiVelToGain(m_volume) : 1.0) * raise;
        CAudStore::CWriter writer;
        if (!writer.Create(channels, rate ? rate : 48000, audFmtFloat))
            return false;
        CAudProgressScope progress(total, IDS_AUD_PROCESSING);
        std::vector<double> mix, in;
        for (int64_t at = from; at < thru; at += kMixBlock) {
            if (!progress.Report(at - from))
                return false;
            const int64_t n = std::min(kMixBlock, thru - at);
            // Zeroed for every block, so stretches without a clip are written as silence.
            mix.assign(static_cast<size_t>(n * channels), 0.0);
            for (const MixPiece& p : pieces) {
                const int64_t a = std::max(at, p.start), b = std::min(at + n, p.end);
                if (a >= b)
                    continue;
                const int k = p.event->GetChannels();
                in.resize(static_cast<size_t>((b - a) * k));
                // A missing store file mixes as the silence it plays.
                if (!p.event->GetWaveData(a - p.audioStart, b - a, in.data()))
                    std::fill(in.begin(), in.end(), 0.0);
                const double gain = trackGain * p.event->GetVolume() / static_cast<int>(CAudEvent::MaxVolume);
                const CAutomationTrack* envelope = p.event->GetAutomationTrack(CAudEvent::VolumeEnvelope);
                // Skips to where the piece enters the block: 100 frames in, with two channels, is
                // 200 values.
                double* out = mix.data() + (a - at) * channels;
                for (int64_t i = 0; i < b - a; ++i) {
                    // The envelope is read by clip frame, so it stays in place whichever block or
                    // range is being mixed.
                    const double g = envelope ? gain * envelope->GetValueAtSample(a - p.audioStart + i) : gain;
                    // The source channel wraps around: a mono clip feeds every channel, a stereo
                    // clip in a four-channel mix feeds 0, 1, 0, 1.
                    for (int c = 0; c < channels; ++c)
                        out[i * channels + c] += in[static_cast<size_t>(i * k + c % k)] * g;
                }
            }
            if (!writer.Write(mix.data(), n))
                return false;
        }
        // The material needs the finished file, so the commit has to succeed before the target is
        // changed.
        AudStoreFilePtr file = writer.Commit();
        if (!file)
            return false;
        // One segment covers the whole file, so the song sample at from becomes the target's frame
        // 0.
        target->SetMaterial(std::make_shared<const CAudMaterial>(channels, rate ? rate : 48000,
                                                                 std::vector<SAudSegment>{{file, -1, 0, total}}));
    } catch (const std::bad_alloc&) {
        AudSetLastError(AUD_ERR_NO_MEMORY);
        return false;
    }
    return true;
}
