/*
 * Opens a media file through Ff(), picks one video and one audio stream and turns their parameters
 * into VideoFacts. Open has to succeed first: it fills m_ctx and the two indices that VideoStream
 * and AudioStream go by. OpenDecoder then makes a decoder context for a stream without changing
 * the object, while Describe may read packets to the end of the file and so move its read
 * position.
 */
#include "video/VideoFormat.h"

#include "video/VideoFacts.h"
#include "video/VideoResult.h"

#include <algorithm>

int32_t CVideoFormat::Open(const std::string& path)
{
    if (!FfmpegAvailable())
        return vidUnavailable;
    AVFormatContext* ctx = nullptr;
    int r = Ff().avformat_open_input(&ctx, path.c_str(), nullptr, nullptr);
    if (r < 0)
        return r;
    // From here m_ctx owns the context, so the early return below leaks nothing. When
    // avformat_open_input fails it leaves nothing to close.
    m_ctx.reset(ctx);
    r = Ff().avformat_find_stream_info(ctx, nullptr);
    if (r < 0)
        return r;
    // The first stream of each kind with a decoder; attached pictures (cover art) are not video.
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVStream* s = ctx->streams[i];
        const AVCodecParameters* par = s->codecpar;
        if (!Ff().avcodec_find_decoder(par->codec_id))
            continue;
        // An index stays below 0 until a stream is taken, so later streams of that kind are passed
        // over. A stream whose size, channel count or sample rate is still unknown after probing
        // is skipped too.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && m_video < 0 && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
            par->width > 0 && par->height > 0)
            m_video = static_cast<int>(i);
        else if (par->codec_type == AVMEDIA_TYPE_AUDIO && m_audio < 0 && par->ch_layout.nb_channels > 0 &&
                 par->sample_rate > 0)
            m_audio = static_cast<int>(i);
    }
    // A file with neither kind of stream still opens; ProbeVideoFile is what turns a lack of video
    // into vidNoVideo.
    return vidOk;
}

int32_t CVideoFormat::OpenDecoder(AVStream* stream, VideoCodecPtr& codec) const
{
    // A null stream ends as "decoder not found", so VideoStream() or AudioStream() can be passed
    // on unchecked.
    const AVCodec* decoder = stream ? Ff().avcodec_find_decoder(stream->codecpar->codec_id) : nullptr;
    if (!decoder)
        return AVERROR_DECODER_NOT_FOUND;
    // A failure further down leaves codec holding a context that is not open: go by the result,
    // not by the pointer.
    codec.reset(Ff().avcodec_alloc_context3(decoder));
    if (!codec)
        return AVERROR(ENOMEM);
    int r = Ff().avcodec_parameters_to_context(codec.get(), stream->codecpar);
    if (r < 0)
        return r;
    // avcodec_parameters_to_context does not carry the time base over, and the decoder needs it to
    // read packet timestamps.
    codec->pkt_timebase = stream->time_base;
    if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        // Every core (FFmpeg's own count, 0): a seek decodes up to a key-frame interval at once,
        // and frame threads decode that many frames side by side.
        codec->thread_count = 0;
        codec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    return Ff().avcodec_open2(codec.get(), decoder, nullptr);
}

namespace {

// Falls back from the average rate to r_frame_rate to 25/1, so both parts come out above 0 and
// Describe can divide by num. The fraction is reduced: 50/2 becomes 25/1.
AVRational StreamFrameRate(const AVStream* s)
{
    AVRational r = s->avg_frame_rate;
    if (r.num <= 0 || r.den <= 0)
        r = s->r_frame_rate;
    if (r.num <= 0 || r.den <= 0)
        r = AVRational{25, 1};
    Ff().av_reduce(&r.num, &r.den, r.num, r.den, INT32_MAX);
    return r;
}

}  // namespace

void CVideoFormat::Describe(VideoFacts& facts)
{
    facts = VideoFacts{};
    AVFormatContext* ctx = m_ctx.get();
    if (!ctx)
        return;
    facts.streamCount = static_cast<int>(ctx->nb_streams);
    facts.bitRate = std::max<int64_t>(ctx->bit_rate, 0);
    if (AVStream* a = AudioStream()) {
        const AVCodecParameters* par = a->codecpar;
        facts.hasAudio = true;
        facts.audioRate = par->sample_rate;
        facts.audioChannels = par->ch_layout.nb_channels;
        facts.audioCodec = Ff().avcodec_get_name(par->codec_id);
        const AVCodecDescriptor* desc = Ff().avcodec_descriptor_get(par->codec_id);
        const bool pcm = desc && desc->name && std::string(desc->name).rfind("pcm_", 0) == 0;
        facts.audioFormatTag = pcm ? 1 : 0;
        // Falls back from the raw to the coded sample size, then to the decoded format's (4-byte
        // floats give 32), then to 16.
        int bits = par->bits_per_raw_sample > 0 ? par->bits_per_raw_sample : par->bits_per_coded_sample;
        if (bits <= 0)
            bits = Ff().av_get_bytes_per_sample(static_cast<AVSampleFormat>(par->format)) * 8;
        facts.audioBits = bits > 0 ? bits : 16;
        // The stream's own length comes first: 96000 ticks of 1/48000 s are 20000000 units.
        // Failing that, the whole file's length stands in; with neither it stays 0.
        if (a->duration > 0 && a->duration != AV_NOPTS_VALUE)
            facts.audioDuration = Ff().av_rescale_q(a->duration, a->time_base, AVRational{1, static_cast<int>(kVideoUnitsPerSecond)});
        else if (ctx->duration > 0)
            facts.audioDuration = Ff().av_rescale(ctx->duration, kVideoUnitsPerSecond, AV_TIME_BASE);
    }
    AVStream* v = VideoStream();
    if (!v)
        return;
    facts.hasVideo = true;
    facts.width = v->codecpar->width;
    facts.height = v->codecpar->height;
    facts.videoCodec = Ff().avcodec_get_name(v->codecpar->codec_id);
    const AVRational rate = StreamFrameRate(v);
    facts.fpsNum = rate.num;
    facts.fpsDen = rate.den;
    int64_t frames = v->nb_frames;
    if (frames <= 0) {
        // Program streams and raw streams do not say: count the packets of the stream.
        frames = 0;
        // Counting has to begin at the start, wherever earlier reads left the file.
        Ff().av_seek_frame(ctx, -1, 0, AVSEEK_FLAG_BACKWARD);
        VideoPacketPtr pkt(Ff().av_packet_alloc());
        while (pkt && Ff().av_read_frame(ctx, pkt.get()) >= 0) {
            if (pkt->stream_index == m_video)
                ++frames;
            // Each av_read_frame hands over a new reference, which must be dropped before the
            // packet is used again.
            Ff().av_packet_unref(pkt.get());
        }
    }
    facts.frameCount = frames;
    // Multiplied in 128 bits before dividing, rounding down: 300 frames at 30000/1001 give
    // 100100000 units, 10.01 s.
    facts.duration = static_cast<int64_t>(static_cast<__int128>(frames) * rate.den * kVideoUnitsPerSecond / rate.num);
}
