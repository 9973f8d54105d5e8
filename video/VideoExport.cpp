/*
 * Writes the trimmed part of a clip to a new AVI file, encoding picture and sound again.
 * ExportVideoClip checks the arguments and has WriteVideoExport write a temporary file, which
 * takes the target's name only on success. WriteVideoExport sets up the encoders and their streams
 * before the header, then alternates: one picture is encoded, and CExportAudio is pumped up to the
 * end of that picture. Both kinds of packets go through DrainEncoder into the same output context.
 * At the end both encoders are emptied before the trailer is written.
 */
#include "video/VideoExport.h"

#include "video/VideoClip.h"
#include "video/VideoDecoder.h"
#include "video/VideoFormat.h"
#include "video/VideoResult.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Freeing a format context does not close its file, so the file is closed first. This also runs on
// early returns, so the output is closed by the time WriteVideoExport has returned.
struct ExportOutputCloser {
    void operator()(AVFormatContext* p) const
    {
        if (!p)
            return;
        if (p->pb && !(p->oformat->flags & AVFMT_NOFILE))
            Ff().avio_closep(&p->pb);
        Ff().avformat_free_context(p);
    }
};
struct ExportSwrFreer {
    void operator()(SwrContext* p) const { Ff().swr_free(&p); }
};
struct ExportSwsFreer {
    void operator()(SwsContext* p) const { Ff().sws_freeContext(p); }
};
struct ExportFifoFreer {
    void operator()(AVAudioFifo* p) const { Ff().av_audio_fifo_free(p); }
};

// FFmpeg's name for the encoder, used to look it up, and the text shown for it.
const SVideoEncoderChoice kVideoEncoders[] = {
    {"rawvideo", "No Compression"}, {"mpeg4", "MPEG-4 Part 2"}, {"mjpeg", "Motion JPEG"},
    {"huffyuv", "HuffYUV (lossless)"}, {"ffv1", "FFV1 (lossless)"}, {"libx264", "H.264 (x264)"},
};
const SVideoEncoderChoice kAudioEncoders[] = {
    {"pcm_s16le", "No Compression"}, {"mp2", "MPEG Layer 2"}, {"libmp3lame", "MPEG Layer 3 (LAME)"}, {"ac3", "AC-3"},
};

// Keeps the table's order and leaves out encoders that the FFmpeg in use was built without.
// Without the libraries each lookup answers null and the list is empty.
template <size_t N>
std::vector<SVideoEncoderChoice> AvailableEncoders(const SVideoEncoderChoice (&all)[N])
{
    std::vector<SVideoEncoderChoice> out;
    for (const SVideoEncoderChoice& e : all)
        if (Ff().avcodec_find_encoder_by_name(e.name.c_str()))
            out.push_back(e);
    return out;
}

// The caller frees the dictionary. No options give a null pointer, which FFmpeg takes as an empty
// dictionary.
AVDictionary* ExportOptions(const std::map<std::string, std::string>& options)
{
    AVDictionary* dict = nullptr;
    for (const auto& [name, value] : options)
        Ff().av_dict_set(&dict, name.c_str(), value.c_str(), 0);
    return dict;
}

// One encoder's packets into the file, in the stream's time base.
int DrainEncoder(AVFormatContext* out, AVCodecContext* enc, AVStream* stream, const AVFrame* frame)
{
    // A null frame starts the encoder's flush, after which the loop below gives out the delayed
    // packets. AVERROR_EOF means that the flush was already begun, which is no failure.
    int r = Ff().avcodec_send_frame(enc, frame);
    if (r < 0 && r != AVERROR_EOF)
        return r;
    VideoPacketPtr pkt(Ff().av_packet_alloc());
    if (!pkt)
        return AVERROR(ENOMEM);
    for (;;) {
        r = Ff().avcodec_receive_packet(enc, pkt.get());
        // Either the encoder wants another frame or it is empty after the flush; both end this
        // call normally.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            return 0;
        if (r < 0)
            return r;
        // The encoder counts in its own time base, while the muxer may have picked another for the
        // stream when the header was written, so the stream's value is read anew for each packet.
        Ff().av_packet_rescale_ts(pkt.get(), enc->time_base, stream->time_base);
        pkt->stream_index = stream->index;
        // The muxer takes over the packet's data and leaves it blank, ready for the next round. It
        // may hold packets back to order the two streams by time.
        r = Ff().av_interleaved_write_frame(out, pkt.get());
        if (r < 0)
            return r;
    }
}

// The clip's audio between the trims, decoded, converted for the encoder and encoded as the
// video asks for it.
class CExportAudio {
public:
    // Must run before the file's header is written, because it adds a stream to the output. A clip
    // file without audio returns 0 and adds none, which leaves PumpTo with nothing to do.
    int Open(const CVideoClip& clip, AVFormatContext* out, const SVideoExportSettings& settings)
    {
        int r = m_in.Open(clip.GetPath());
        if (r < 0)
            return r;
        m_stream = m_in.AudioStream();
        if (!m_stream)
            return 0;
        r = m_in.OpenDecoder(m_stream, m_dec);
        if (r < 0)
            return r;
        const AVCodec* codec = Ff().avcodec_find_encoder_by_name(settings.audioEncoder.c_str());
        if (!codec)
            return vidInvalidArg;
        m_enc.reset(Ff().avcodec_alloc_context3(codec));
        if (!m_enc)
            return AVERROR(ENOMEM);
        int rate = m_dec->sample_rate;
        if (codec->supported_samplerates) {
            // The encoder's rate nearest the clip's.
            int best = codec->supported_samplerates[0];
            // The list ends with 0. For a clip at 22050 Hz and a list of 44100, 48000 and 32000,
            // the choice is 32000; of two equally near rates the earlier one stays.
            for (const int* s = codec->supported_samplerates; *s; ++s)
                if (std::abs(*s - rate) < std::abs(best - rate))
                    best = *s;
            rate = best;
        }
        m_enc->sample_rate = rate;
        Ff().av_channel_layout_default(&m_enc->ch_layout, m_dec->ch_layout.nb_channels >= 2 ? 2 : 1);
        m_enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        // One tick is one sample, so time stamps are plain sample counts.
        m_enc->time_base = AVRational{1, rate};
        // Such containers keep the codec's headers once in the file header instead of in the
        // packets, and the encoder has to know this before it is opened.
        if (out->oformat->flags & AVFMT_GLOBALHEADER)
            m_enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        AVDictionary* options = ExportOptions(settings.audioOptions);
        r = Ff().avcodec_open2(m_enc.get(), codec, &options);
        // avcodec_open2 takes out the entries it used and leaves the others, so the dictionary
        // still needs freeing, also on failure.
        Ff().av_dict_free(&options);
        if (r < 0)
            return r;
        m_out = Ff().avformat_new_stream(out, nullptr);
        if (!m_out)
            return AVERROR(ENOMEM);
        m_out->time_base = m_enc->time_base;
        r = Ff().avcodec_parameters_from_context(m_out->codecpar, m_enc.get());
        if (r < 0)
            return r;
        SwrContext* swr = nullptr;
        r = Ff().swr_alloc_set_opts2(&swr, &m_enc->ch_layout, m_enc->sample_fmt, rate, &m_dec->ch_layout, m_dec->sample_fmt,
                                m_dec->sample_rate, 0, nullptr);
        m_swr.reset(swr);
        if (r >= 0)
            r = Ff().swr_init(m_swr.get());
        if (r < 0)
            return r;
        // 4096 samples is only the starting size; the fifo grows when more is written.
        m_fifo.reset(Ff().av_audio_fifo_alloc(m_enc->sample_fmt, m_enc->ch_layout.nb_channels, 4096));
        // Known only once the encoder is open. Encoders such as PCM state no frame size and take
        // any, so 1024 samples serve as the portion.
        m_frameSize = m_enc->frame_size > 0 ? m_enc->frame_size : 1024;
        int64_t in = 0, outTrim = 0;
        clip.GetTrim(in, outTrim);
        // The trims as sample numbers at the encoder's rate, which is what Convert counts in: a
        // trim-in of 5,000,000 units at 48000 Hz is sample 24000.
        m_first = Ff().av_rescale(in, rate, kVideoUnitsPerSecond);
        m_end = Ff().av_rescale(outTrim, rate, kVideoUnitsPerSecond);
        m_packet.reset(Ff().av_packet_alloc());
        m_frame.reset(Ff().av_frame_alloc());
        return m_fifo && m_packet && m_frame ? 0 : AVERROR(ENOMEM);
    }
    bool Active() const { return m_out != nullptr; }
    // Encodes the audio up to a time (100 ns from the trim-in); at the end everything left.
    int PumpTo(AVFormatContext* out, int64_t until, bool end)
    {
        if (!Active())
            return 0;
        // Samples due since the trim-in: 400000 units at 48000 Hz are 1920. At the end the limit
        // is out of reach, so reading goes on until the input is done.
        const int64_t wanted = end ? INT64_MAX : Ff().av_rescale(until, m_enc->sample_rate, kVideoUnitsPerSecond);
        // Samples waiting in the fifo count as well, so no more of the file is read than this
        // moment needs.
        while (m_written + Ff().av_audio_fifo_size(m_fifo.get()) < wanted && !m_inputDone) {
            int r = ReadMore();
            if (r < 0)
                return r;
        }
        // Encoders with a fixed frame size accept a short frame only as the last one, so a
        // remainder waits in the fifo until the end.
        while (Ff().av_audio_fifo_size(m_fifo.get()) >= m_frameSize ||
               (end && m_inputDone && Ff().av_audio_fifo_size(m_fifo.get()) > 0)) {
            // Stops once enough is encoded, so that the sound does not run ahead of the picture in
            // the file.
            if (!end && m_written >= wanted)
                break;
            int r = EncodeFromFifo(out);
            if (r < 0)
                return r;
        }
        return end ? DrainEncoder(out, m_enc.get(), m_out, nullptr) : 0;
    }

private:
    // Takes one packet of any stream from the clip's file; those of other streams are dropped.
    // PumpTo calls it again until enough samples are there.
    int ReadMore()
    {
        int r = Ff().av_read_frame(m_in.Context(), m_packet.get());
        if (r == AVERROR_EOF) {
            // The decoder is emptied before the resampler, since its last frames still have to
            // pass through the resampler.
            Ff().avcodec_send_packet(m_dec.get(), nullptr);
            r = Receive();
            Convert(nullptr);
            m_inputDone = true;
            return r;
        }
        if (r < 0)
            return r;
        if (m_packet->stream_index == m_stream->index) {
            r = Ff().avcodec_send_packet(m_dec.get(), m_packet.get());
            // Released before the result is tested, so that an error return leaves no data in the
            // packet.
            Ff().av_packet_unref(m_packet.get());
            // A damaged packet costs only its own samples; the export goes on with the next.
            if (r < 0 && r != AVERROR_INVALIDDATA)
                return r;
            return Receive();
        }
        Ff().av_packet_unref(m_packet.get());
        return 0;
    }
    // One packet may hold several frames or none, so frames are taken until the decoder asks for
    // more input or is empty.
    int Receive()
    {
        for (;;) {
            int r = Ff().avcodec_receive_frame(m_dec.get(), m_frame.get());
            if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
                return 0;
            if (r < 0)
                return r;
            r = Convert(m_frame.get());
            Ff().av_frame_unref(m_frame.get());
            if (r < 0)
                return r;
        }
    }
    // Converted samples go to the fifo; those before the trim-in and after the trim-out are dropped.
    int Convert(const AVFrame* in)
    {
        // An upper bound on what comes out, including samples held back from earlier calls; the
        // buffer is sized by it. A null input fetches the held samples alone.
        const int room = Ff().swr_get_out_samples(m_swr.get(), in ? in->nb_samples : 0);
        if (room <= 0)
            return 0;
        uint8_t** data = nullptr;
        int r = Ff().av_samples_alloc_array_and_samples(&data, nullptr, m_enc->ch_layout.nb_channels, room, m_enc->sample_fmt, 0);
        if (r < 0)
            return r;
        const int made = Ff().swr_convert(m_swr.get(), data, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                     in ? in->nb_samples : 0);
        if (made > 0) {
            // Counts every converted sample from the start of the file, dropped ones too, so that
            // it can be compared with the trims.
            const int64_t from = m_converted, to = m_converted + made;
            m_converted = to;
            // With the trim-in at sample 24000 and a block from 23552 to 24576, 448 samples are
            // skipped and 576 kept. A block wholly outside the trims leaves keepTo at or below
            // keepFrom.
            const int64_t keepFrom = std::max(from, m_first), keepTo = std::min(to, m_end);
            if (keepTo > keepFrom) {
                const int skip = static_cast<int>(keepFrom - from);
                const int bytes = Ff().av_get_bytes_per_sample(m_enc->sample_fmt);
                const bool planar = Ff().av_sample_fmt_is_planar(m_enc->sample_fmt);
                void* at[8] = {};
                const int planes = planar ? m_enc->ch_layout.nb_channels : 1;
                // Planar formats have one buffer for each channel, interleaved ones a single
                // buffer with the channels side by side. Skipping 448 samples of 16-bit stereo
                // moves 448 * 2 * 2 = 1792 bytes; planar 16-bit moves 896 in each plane.
                for (int p = 0; p < planes; ++p)
                    at[p] = data[p] + static_cast<size_t>(skip) * bytes * (planar ? 1 : m_enc->ch_layout.nb_channels);
                Ff().av_audio_fifo_write(m_fifo.get(), at, static_cast<int>(keepTo - keepFrom));
            }
            // Nothing after the trim-out is needed, so the rest of the file is not read.
            if (to >= m_end)
                m_inputDone = true;
        }
        // The samples of all planes are one allocation that starts at data[0], and the array of
        // plane pointers is another; the samples go first, as the array holds their address.
        Ff().av_freep(&data[0]);
        Ff().av_freep(&data);
        return made < 0 ? made : 0;
    }
    int EncodeFromFifo(AVFormatContext* out)
    {
        // Less than a full frame occurs only for the remainder at the end.
        const int n = std::min(Ff().av_audio_fifo_size(m_fifo.get()), m_frameSize);
        VideoFramePtr frame(Ff().av_frame_alloc());
        if (!frame)
            return AVERROR(ENOMEM);
        frame->nb_samples = n;
        frame->format = m_enc->sample_fmt;
        frame->sample_rate = m_enc->sample_rate;
        int r = Ff().av_channel_layout_copy(&frame->ch_layout, &m_enc->ch_layout);
        // The buffer's size follows from the sample count, format and channel layout, so those are
        // set first.
        if (r >= 0)
            r = Ff().av_frame_get_buffer(frame.get(), 0);
        if (r < 0)
            return r;
        Ff().av_audio_fifo_read(m_fifo.get(), reinterpret_cast<void**>(frame->data), n);
        // The first frame has time 0 whatever the trim-in, like the first picture, which keeps
        // sound and picture together.
        frame->pts = m_written;
        m_written += n;
        return DrainEncoder(out, m_enc.get(), m_out, frame.get());
    }

    CVideoFormat m_in;
    // Both streams belong to their format contexts and are not freed here.
    AVStream* m_stream = nullptr;
    AVStream* m_out = nullptr;
    VideoCodecPtr m_dec, m_enc;
    std::unique_ptr<SwrContext, ExportSwrFreer> m_swr;
    std::unique_ptr<AVAudioFifo, ExportFifoFreer> m_fifo;
    VideoPacketPtr m_packet;
    VideoFramePtr m_frame;
    int m_frameSize = 1024;
    // m_first, m_end and m_converted count from the start of the clip's file, m_written from the
    // trim-in; all are samples at the encoder's rate.
    int64_t m_first = 0, m_end = 0, m_converted = 0, m_written = 0;
    // Set at the end of the file or once the trim-out is reached, whichever comes first.
    bool m_inputDone = false;
};

// The objects made here free themselves on an early return, but a half-written file stays on disk
// for the caller to remove.
int32_t WriteVideoExport(const CVideoClip& clip, const std::string& path, const SVideoExportSettings& settings)
{
    const VideoFacts& f = clip.GetFacts();
    CVideoDecoder decoder;
    int r = decoder.Open(clip.GetPath());
    if (r < 0)
        return r;
    const AVCodec* codec = Ff().avcodec_find_encoder_by_name(settings.videoEncoder.c_str());
    if (!codec)
        return vidInvalidArg;
    AVFormatContext* raw = nullptr;
    r = Ff().avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str());
    std::unique_ptr<AVFormatContext, ExportOutputCloser> out(raw);
    if (r < 0)
        return r;
    VideoCodecPtr enc(Ff().avcodec_alloc_context3(codec));
    if (!enc)
        return AVERROR(ENOMEM);
    enc->width = f.width;
    enc->height = f.height;
    // One tick is one frame, so a frame's time stamp is simply its number: 30000/1001 frames a
    // second give a tick of 1001/30000 s.
    enc->time_base = AVRational{f.fpsDen, f.fpsNum};
    enc->framerate = AVRational{f.fpsNum, f.fpsDen};
    // Uncompressed AVI frames are bottom-up BGR; other encoders take their first format.
    enc->pix_fmt = codec->pix_fmts ? codec->pix_fmts[0] : AV_PIX_FMT_BGR24;
    if (settings.videoEncoder == "mjpeg")
        enc->color_range = AVCOL_RANGE_JPEG;
    if (settings.keyFrameRate > 0) {
        enc->gop_size = settings.keyFrameRate;
        // The same value as the largest distance, so that key frames come at a fixed interval.
        enc->keyint_min = settings.keyFrameRate;
    }
    if (settings.dataRate > 0) {
        // The setting is in thousands of bytes a second: 500 becomes 4,000,000 bits a second.
        enc->bit_rate = static_cast<int64_t>(settings.dataRate) * 8000;
        enc->rc_max_rate = enc->bit_rate;
        // A buffer of one second at the peak rate, held to what an int can store.
        enc->rc_buffer_size = static_cast<int>(std::min<int64_t>(enc->bit_rate, INT32_MAX));
    }
    if (settings.quality >= 0) {
        // 0..100 onto the encoders' quantiser scale 31..1.
        enc->flags |= AV_CODEC_FLAG_QSCALE;
        // A quality of 75 gives 1 + 25 * 30 / 100 = 8 in whole numbers, which FF_QP2LAMBDA turns
        // into the unit of global_quality. A negative setting skips this and leaves the encoder's
        // default.
        enc->global_quality = FF_QP2LAMBDA * (1 + (100 - std::clamp(settings.quality, 0, 100)) * 30 / 100);
    }
    if (out->oformat->flags & AVFMT_GLOBALHEADER)
        enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = ExportOptions(settings.videoOptions);
    // Key frames only where the rate puts them, not at scene changes as well.
    // (An encoder without the option leaves it unused.)
    if (settings.keyFrameRate > 0 && !Ff().av_dict_get(options, "sc_threshold", nullptr, 0))
        Ff().av_dict_set(&options, "sc_threshold", settings.videoEncoder == "libx264" ? "0" : "1000000000", 0);
    r = Ff().avcodec_open2(enc.get(), codec, &options);
    Ff().av_dict_free(&options);
    if (r < 0)
        return r;
    AVStream* stream = Ff().avformat_new_stream(out.get(), nullptr);
    if (!stream)
        return AVERROR(ENOMEM);
    stream->time_base = enc->time_base;
    r = Ff().avcodec_parameters_from_context(stream->codecpar, enc.get());
    if (r < 0)
        return r;
    CExportAudio audio;
    // The audio stream has to exist before avformat_write_header, which fixes the file's streams.
    r = f.hasAudio ? audio.Open(clip, out.get(), settings) : 0;
    if (r < 0)
        return r;
    r = Ff().avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (r < 0)
        return r;
    r = Ff().avformat_write_header(out.get(), nullptr);
    if (r < 0)
        return r;

    int64_t in = 0, outTrim = 0;
    clip.GetTrim(in, outTrim);
    const int64_t first = f.FrameAt(in);
    // The same range that the clip's GetFrameCount(0) counts: the trim-out is exclusive and the
    // file's last frame is the limit.
    const int64_t end = std::min(f.frameCount, f.FrameAt(outTrim - 1) + 1);
    VideoFramePtr frame(Ff().av_frame_alloc());
    std::unique_ptr<SwsContext, ExportSwsFreer> sws(Ff().sws_getContext(f.width, f.height, AV_PIX_FMT_RGB32, f.width, f.height,
                                                                   enc->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!frame || !sws)
        return AVERROR(ENOMEM);
    frame->format = enc->pix_fmt;
    frame->width = f.width;
    frame->height = f.height;
    r = Ff().av_frame_get_buffer(frame.get(), 0);
    if (r < 0)
        return r;
    for (int64_t n = first; n < end; ++n) {
        // Frames are asked for in rising order, so after the first one the decoder can mostly
        // decode on without seeking.
        r = decoder.DecodeFrame(n);
        if (r < 0)
            return r;
        // The encoder may still hold a reference to the previous picture's buffer. This gives the
        // frame a buffer of its own in that case, so that the scaling below does not overwrite a
        // picture still being encoded.
        r = Ff().av_frame_make_writable(frame.get());
        if (r < 0)
            return r;
        const VideoImage& image = decoder.Image();
        const uint8_t* src[4] = {reinterpret_cast<const uint8_t*>(image.pixels.data()), nullptr, nullptr, nullptr};
        const int srcStride[4] = {image.width * 4, 0, 0, 0};
        Ff().sws_scale(sws.get(), src, srcStride, 0, image.height, frame->data, frame->linesize);
        frame->pts = n - first;
        r = DrainEncoder(out.get(), enc.get(), stream, frame.get());
        if (r < 0)
            return r;
        // Sound up to the end of the picture just written: after the first one at 25 frames a
        // second that is 400000 units. Pumping for each picture keeps the two streams close
        // together in the file.
        r = audio.PumpTo(out.get(), f.FrameStart(n - first + 1), false);
        if (r < 0)
            return r;
    }
    // Delayed packets of both encoders have to be in the file before the trailer completes it.
    r = DrainEncoder(out.get(), enc.get(), stream, nullptr);
    if (r >= 0)
        r = audio.PumpTo(out.get(), 0, true);
    if (r >= 0)
        r = Ff().av_write_trailer(out.get());
    return r < 0 ? r : vidOk;
}

}  // namespace

std::vector<SVideoEncoderChoice> GetVideoExportEncoders() { return AvailableEncoders(kVideoEncoders); }
std::vector<SVideoEncoderChoice> GetAudioExportEncoders() { return AvailableEncoders(kAudioEncoders); }

int32_t ExportVideoClip(const CVideoClip& clip, const std::string& path, const SVideoExportSettings& settings)
{
    if (clip.IsMissing() || path.empty())
        return vidInvalidArg;
    // Written beside the target and renamed into place: a failure leaves the old file as it was.
    const std::string temp = path + ".part" + std::to_string(getpid());
    const int32_t r = WriteVideoExport(clip, temp, settings);
    std::error_code ec;
    if (r < 0) {
        // The error code form does not throw, so the export's own result is what the caller gets.
        std::filesystem::remove(temp, ec);
        return r;
    }
    // Replaces an existing file at the target in one step.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return AVERROR(EIO);
    }
    return vidOk;
}

// Lists the encoder's private options as "name: help", not the general ones that codecs share. An
// unknown encoder, or one without private options, gives an empty list.
std::vector<std::string> DescribeEncoderOptions(const std::string& encoder)
{
    std::vector<std::string> out;
    const AVCodec* codec = Ff().avcodec_find_encoder_by_name(encoder.c_str());
    if (!codec || !codec->priv_class)
        return out;
    const AVOption* o = nullptr;
    // av_opt_next expects an object whose first member points to its AVClass; the address of this
    // pointer serves as one, so no encoder has to be opened.
    const AVClass* cls = codec->priv_class;
    while ((o = Ff().av_opt_next(&cls, o))) {
        // Constants are named values of other options and cannot be set themselves.
        if (o->type == AV_OPT_TYPE_CONST)
            continue;
        out.push_back(std::string(o->name) + ": " + (o->help ? o->help : ""));
    }
    return out;
}
