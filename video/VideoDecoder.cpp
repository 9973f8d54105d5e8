#include "video/VideoDecoder.h"

#include "video/VideoFormat.h"
#include "video/VideoResult.h"

#include <algorithm>
#include <deque>
#include <utility>

namespace {

// Frames ahead of the last decoded one that are decoded on rather than sought.
constexpr int64_t kDecodeOnLimit = 48;
// Decoded frames kept for steps back (each holds the decoder's own buffer, some 3 MB at 1080p):
// a step back would otherwise decode again from the key frame before it.
constexpr size_t kRecentFrames = 12;

}  // namespace

struct CVideoDecoder::Impl {
    CVideoFormat file;
    VideoCodecPtr codec;
    VideoPacketPtr packet{Ff().av_packet_alloc()};
    VideoFramePtr frame{Ff().av_frame_alloc()};
    VideoFramePtr kept{Ff().av_frame_alloc()};   // the frame being shown
    std::deque<std::pair<int64_t, VideoFramePtr>> recent;   // the last frames decoded, by index
    void Remember(int64_t index, const AVFrame* f)
    {
        for (auto& r : recent)
            if (r.first == index)
                return;
        VideoFramePtr copy(Ff().av_frame_clone(f));
        if (!copy)
            return;
        recent.emplace_back(index, std::move(copy));
        if (recent.size() > kRecentFrames)
            recent.pop_front();
    }
    const AVFrame* Recent(int64_t index) const
    {
        for (const auto& r : recent)
            if (r.first == index)
                return r.second.get();
        return nullptr;
    }
    CVideoScaler scaler;
    const AVFrame* shown = nullptr;   // the frame of the last DecodeFrame
    AVStream* stream = nullptr;
    int64_t startTs = 0;        // the stream's first time stamp
    int64_t last = -1;          // index of the frame last decoded (in `frame`)
    int64_t decoded = 0;        // frames the decoder gave out
    bool drained = false;       // the file's end was reached and the decoder emptied
    // After a seek, frames before this time stamp that no other frame refers to are not decoded
    // (nothing shows them, and most of a seek's time is decoding up to its frame).
    int64_t skipBefore = AV_NOPTS_VALUE;

    int64_t IndexOf(const VideoFacts& facts, int64_t ts) const
    {
        // The frame whose time this is, rounded: time stamps of variable streams jitter.
        const int64_t units = Ff().av_rescale_q(ts - startTs, stream->time_base, AVRational{1, static_cast<int>(kVideoUnitsPerSecond)});
        const int64_t half = facts.FrameStart(1) / 2;
        return facts.FrameAt(units + half);
    }
    int64_t TsOf(const VideoFacts& facts, int64_t n) const
    {
        return startTs + Ff().av_rescale_q(facts.FrameStart(n), AVRational{1, static_cast<int>(kVideoUnitsPerSecond)}, stream->time_base);
    }
    // The key frame at or before frame n by the file's index (a decoding time stamp, a frame or
    // two early with reordered frames); -1 when the file has no index to say.
    int64_t KeyFrameBefore(const VideoFacts& facts, int64_t n) const
    {
        const AVIndexEntry* key = Ff().avformat_index_get_entry_from_timestamp(stream, TsOf(facts, n), AVSEEK_FLAG_BACKWARD);
        return key && (key->flags & AVINDEX_KEYFRAME) ? IndexOf(facts, key->timestamp) : -1;
    }
    // The next frame in presentation order into `frame`: 0, AVERROR_EOF at the end, or a failure.
    int Next()
    {
        for (;;) {
            int r = Ff().avcodec_receive_frame(codec.get(), frame.get());
            if (r == 0)
                ++decoded;
            if (r == 0 || r == AVERROR_EOF)
                return r;
            if (r != AVERROR(EAGAIN))
                return r;
            if (drained)
                return AVERROR_EOF;
            r = Ff().av_read_frame(file.Context(), packet.get());
            if (r == AVERROR_EOF) {
                drained = true;
                Ff().avcodec_send_packet(codec.get(), nullptr);
                continue;
            }
            if (r < 0)
                return r;
            if (packet->stream_index == stream->index) {
                // Decided per packet: with frame threads each packet takes the settings of its
                // sending. A packet without a time stamp is decoded (it may be the frame wanted).
                const bool skip = skipBefore != AV_NOPTS_VALUE && packet->pts != AV_NOPTS_VALUE && packet->pts < skipBefore;
                codec->skip_frame = skip ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
                r = Ff().avcodec_send_packet(codec.get(), packet.get());
            }
            Ff().av_packet_unref(packet.get());
            // A damaged packet is skipped as players skip it.
            if (r < 0 && r != AVERROR(EAGAIN) && r != AVERROR_INVALIDDATA)
                return r;
        }
    }
    int Seek(int64_t ts)
    {
        int r = Ff().av_seek_frame(file.Context(), stream->index, ts, AVSEEK_FLAG_BACKWARD);
        if (r < 0)
            r = Ff().av_seek_frame(file.Context(), stream->index, ts, AVSEEK_FLAG_BACKWARD | AVSEEK_FLAG_ANY);
        Ff().avcodec_flush_buffers(codec.get());
        drained = false;
        last = -1;
        skipBefore = AV_NOPTS_VALUE;
        return r;
    }
};

CVideoDecoder::CVideoDecoder() = default;
CVideoDecoder::~CVideoDecoder() = default;

int32_t CVideoDecoder::Open(const std::string& path)
{
    m_impl.reset();
    // Before the buffers, whose allocation would otherwise fail as if memory were short.
    if (!FfmpegAvailable())
        return vidUnavailable;
    auto impl = std::make_unique<Impl>();
    if (!impl->packet || !impl->frame || !impl->kept)
        return vidOutOfMemory;
    int32_t r = impl->file.Open(path);
    if (VideoFailed(r))
        return r;
    impl->file.Describe(m_facts);
    impl->stream = impl->file.VideoStream();
    if (!impl->stream || m_facts.frameCount <= 0)
        return vidNoVideo;
    r = impl->file.OpenDecoder(impl->stream, impl->codec);
    if (VideoFailed(r))
        return r;
    impl->startTs = impl->stream->start_time != AV_NOPTS_VALUE ? impl->stream->start_time : 0;
    // Describe may have read the file to its end.
    impl->Seek(impl->startTs);
    m_impl = std::move(impl);
    m_image = VideoImage{};
    return vidOk;
}

int64_t CVideoDecoder::FramesDecoded() const
{
    return m_impl ? m_impl->decoded : 0;
}

const AVFrame* CVideoDecoder::Frame() const
{
    return m_impl ? m_impl->shown : nullptr;
}

int32_t CVideoDecoder::DecodeFrame(int64_t n, bool convert)
{
    if (!m_impl)
        return vidFail;
    Impl& d = *m_impl;
    n = std::clamp<int64_t>(n, 0, m_facts.frameCount - 1);
    if (convert && m_image.frame == n && !m_image.pixels.empty())
        return vidOk;
    if (const AVFrame* recent = d.Recent(n))
        return Finish(recent, n, convert);
    // Decode on when the frame lies a little ahead, or anywhere ahead in the key-frame interval
    // the decoder stands in (a seek would decode from the interval's start, over the frames
    // already decoded); otherwise seek to the key frame before it, going further back when the
    // demuxer's key frame turns out to lie after the frame.
    bool onward = d.last >= 0 && n > d.last && n - d.last <= kDecodeOnLimit;
    if (!onward && d.last >= 0 && n > d.last) {
        const int64_t key = d.KeyFrameBefore(m_facts, n);
        onward = key >= 0 && key <= d.last;
    }
    int64_t backOff = 0;
    bool fromStart = false;
    // The frames a step back reaches are decoded in full, so that they are kept.
    const int64_t skipBefore = d.TsOf(m_facts, std::max<int64_t>(0, n - static_cast<int64_t>(kRecentFrames)));
    if (!onward) {
        ++m_seeks;
        d.Seek(d.TsOf(m_facts, n));
    }
    d.skipBefore = skipBefore;
    d.shown = nullptr;
    Ff().av_frame_unref(d.kept.get());
    bool have = false;
    for (int attempt = 0;; ++attempt) {
        bool overshot = false;
        for (;;) {
            int r = d.Next();
            if (r == AVERROR_EOF)
                break;
            if (r < 0)
                return r;
            const int64_t ts = d.frame->best_effort_timestamp != AV_NOPTS_VALUE ? d.frame->best_effort_timestamp : d.frame->pts;
            const int64_t index = ts != AV_NOPTS_VALUE ? d.IndexOf(m_facts, ts) : d.last + 1;
            d.last = index;
            if (index > n && (have || fromStart || onward)) {
                // Frame n is missing from the stream: the one before it stands (or this one at the start).
                if (!have) {
                    Ff().av_frame_move_ref(d.kept.get(), d.frame.get());
                    have = true;
                }
                Ff().av_frame_unref(d.frame.get());
                break;
            }
            if (index > n) {
                overshot = true;
                Ff().av_frame_unref(d.frame.get());
                break;
            }
            Ff().av_frame_unref(d.kept.get());
            Ff().av_frame_move_ref(d.kept.get(), d.frame.get());
            d.Remember(index, d.kept.get());
            have = true;
            if (index == n)
                break;
        }
        // A seek into the last key-frame interval of a program stream may land past every frame.
        if (!have && !onward && !fromStart)
            overshot = true;
        if (!overshot)
            break;
        // The seek landed after the frame: a second further back each time, at last the start.
        backOff += Ff().av_rescale_q(kVideoUnitsPerSecond, AVRational{1, static_cast<int>(kVideoUnitsPerSecond)}, d.stream->time_base);
        ++m_seeks;
        fromStart = attempt >= 5;
        d.Seek(fromStart ? d.startTs : d.TsOf(m_facts, n) - backOff);
        d.skipBefore = skipBefore;
    }
    if (!have && onward) {
        // The stream ended before the frame: seek for it instead (the last frame there is).
        d.last = -1;
        return DecodeFrame(n, convert);
    }
    if (!have || !d.kept->data[0])
        return vidFail;
    return Finish(d.kept.get(), n, convert);
}

int32_t CVideoDecoder::Finish(const AVFrame* f, int64_t n, bool convert)
{
    // The last frame decoded at or before n (past the end of a short stream, its last frame).
    m_impl->shown = f;
    return convert ? m_impl->scaler.Convert(f, n, 0, 0, m_image) : vidOk;
}

CVideoScaler::~CVideoScaler()
{
    if (m_sws)
        Ff().sws_freeContext(m_sws);
}

int32_t CVideoScaler::Convert(const AVFrame* f, int64_t n, int width, int height, VideoImage& image)
{
    const bool fits = width > 0 && height > 0 && width <= 16384 && height <= 16384;
    const bool scaled = fits && (width != f->width || height != f->height);
    const int w = scaled ? width : f->width, h = scaled ? height : f->height;
    m_sws = Ff().sws_getCachedContext(m_sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                      AV_PIX_FMT_RGB32, scaled ? SWS_BILINEAR : SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_sws)
        return vidFail;
    image.width = w;
    image.height = h;
    image.pixels.resize(static_cast<size_t>(w) * h);
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(image.pixels.data()), nullptr, nullptr, nullptr};
    int dstStride[4] = {w * 4, 0, 0, 0};
    Ff().sws_scale(m_sws, f->data, f->linesize, 0, f->height, dst, dstStride);
    image.frame = n;
    return vidOk;
}
