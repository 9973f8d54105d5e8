// The audio stream of a video file into the engine's clips: decoded by libavcodec, converted to
// 16-bit samples at the stream's own rate (stereo at most) by libswresample, and handed to the
// engine's wave import as a RIFF wave in memory, which converts it to the document's rate.
#include "video/VideoPlayer.h"

#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudProgress.h"
#include "video/VideoFormat.h"
#include "video/VideoResult.h"

#include <cstring>

namespace {

// swr_free wants the address of the pointer so that it can null it; here that is the deleter's own
// parameter, which is gone right after.
struct SwrFreer {
    void operator()(SwrContext* p) const { Ff().swr_free(&p); }
};

// Writes the low bytes of v at a fixed offset, least significant first, as RIFF stores numbers
// whatever the machine's byte order. 48000 (0xBB80) in four bytes becomes 80 BB 00 00. The vector
// must already reach past at + bytes, since nothing here grows it.
void PutWaveWord(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A 44-byte header of a 16-bit PCM wave before samples already in out (from byte 44 on).
bool FinishWave(std::vector<uint8_t>& out, int rate, int channels)
{
    // The vector must hold at least the 44 header bytes, or this subtraction wraps round.
    const size_t data = out.size() - 44;
    // The RIFF size field is 32 bits and counts 36 header bytes besides the samples, so longer
    // data cannot be described and is refused before anything is written.
    if (data > 0xFFFFFFFFu - 36)
        return false;
    std::memcpy(out.data(), "RIFF", 4);
    PutWaveWord(out, 4, static_cast<uint32_t>(36 + data), 4);
    std::memcpy(out.data() + 8, "WAVEfmt ", 8);
    PutWaveWord(out, 16, 16, 4);
    PutWaveWord(out, 20, 1, 2);
    PutWaveWord(out, 22, static_cast<uint32_t>(channels), 2);
    PutWaveWord(out, 24, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame: 48000 Hz stereo gives 192000 and 4.
    PutWaveWord(out, 28, static_cast<uint32_t>(rate * channels * 2), 4);
    PutWaveWord(out, 32, static_cast<uint32_t>(channels * 2), 2);
    PutWaveWord(out, 34, 16, 2);
    std::memcpy(out.data() + 36, "data", 4);
    PutWaveWord(out, 40, static_cast<uint32_t>(data), 4);
    return true;
}

}  // namespace

// Gives back one event for mono and two for stereo, which then belong to the caller; on failure
// both stay null. The whole stream is collected in memory first, because the wave header needs the
// final length.
int32_t CVideoPlayer::ImportAudio(CAudDocument* doc, const CVideoClip& clip, CAudEvent** left, CAudEvent** right,
                                  std::string& text)
{
    *left = *right = nullptr;
    text.clear();
    CVideoFormat file;
    int32_t r = file.Open(clip.GetPath());
    AVStream* stream = VideoFailed(r) ? nullptr : file.AudioStream();
    if (!stream) {
        r = VideoFailed(r) ? r : vidFail;
        text = VideoErrorText(r);
        return r;
    }
    VideoCodecPtr codec;
    r = file.OpenDecoder(stream, codec);
    if (VideoFailed(r)) {
        text = VideoErrorText(r);
        return r;
    }
    // More than two channels are mixed down to stereo by the resampler, since the clips are a left
    // and a right event at most.
    const int channels = codec->ch_layout.nb_channels >= 2 ? 2 : 1;
    const int rate = codec->sample_rate;
    AVChannelLayout outLayout;
    Ff().av_channel_layout_default(&outLayout, channels);
    SwrContext* raw = nullptr;
    r = Ff().swr_alloc_set_opts2(&raw, &outLayout, AV_SAMPLE_FMT_S16, rate, &codec->ch_layout, codec->sample_fmt, rate, 0,
                            nullptr);
    // Taken over before r is looked at, so the context is freed on each way out from here.
    std::unique_ptr<SwrContext, SwrFreer> swr(raw);
    if (r >= 0)
        r = Ff().swr_init(swr.get());
    if (r < 0) {
        text = VideoErrorText(r);
        return r;
    }

    // Room for the header, which FinishWave fills in when the sample count is known. Sizes below
    // subtract these 44 bytes again.
    std::vector<uint8_t> wave(44);
    VideoPacketPtr packet(Ff().av_packet_alloc());
    VideoFramePtr frame(Ff().av_frame_alloc());
    if (!packet || !frame)
        return vidOutOfMemory;
    // At least 1, so that a file that does not tell its audio length still gives the progress a
    // range that is not empty.
    const int64_t total = clip.GetFacts().audioDuration > 0 ? clip.GetFacts().audioDuration : 1;
    CAudProgressScope progress(total, IDS_AUD_IMPORTING);
    // Converts one decoded frame onto the end of the wave; a null frame fetches what the resampler
    // still holds back.
    auto append = [&](const AVFrame* in) -> int32_t {
        // An upper bound, not the exact count: the vector grows by it and is cut back to what was
        // made. With room for 1100 stereo samples and 1024 made, it grows by 4400 bytes and keeps
        // 4096.
        const int room = Ff().swr_get_out_samples(swr.get(), in ? in->nb_samples : 0);
        if (room <= 0)
            return vidOk;
        const size_t at = wave.size();
        wave.resize(at + static_cast<size_t>(room) * channels * 2);
        uint8_t* out[1] = {wave.data() + at};
        const int made = Ff().swr_convert(swr.get(), out, room, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
                                     in ? in->nb_samples : 0);
        if (made < 0)
            return made;
        wave.resize(at + static_cast<size_t>(made) * channels * 2);
        return vidOk;
    };
    bool ended = false;
    // Each pass reads one packet, sends it to the decoder and takes out the frames that are ready.
    // The end of the file makes one last pass, for the frames the decoder still holds.
    while (!ended) {
        r = Ff().av_read_frame(file.Context(), packet.get());
        if (r == AVERROR_EOF) {
            ended = true;
            // A null packet tells the decoder that no more input comes, so that it gives out its
            // delayed frames.
            r = Ff().avcodec_send_packet(codec.get(), nullptr);
        } else if (r < 0) {
            break;
        } else {
            const bool ours = packet->stream_index == stream->index;
            r = ours ? Ff().avcodec_send_packet(codec.get(), packet.get()) : 0;
            // The packet is reused for the next read, so its data is released here for our stream
            // and the others alike, before any way out of the loop.
            Ff().av_packet_unref(packet.get());
            // A damaged packet is left out, as players leave it.
            if (r == AVERROR_INVALIDDATA)
                r = 0;
            if (!ours)
                continue;
        }
        if (r < 0)
            break;
        while ((r = Ff().avcodec_receive_frame(codec.get(), frame.get())) == 0) {
            r = append(frame.get());
            Ff().av_frame_unref(frame.get());
            if (VideoFailed(r))
                break;
        }
        // The decoder wanting more input and the decoder being empty are both the normal end of
        // the inner loop; other negative codes stop the import.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            r = 0;
        if (r < 0)
            break;
        // Bytes to sample frames to 100 ns units: 192000 bytes of 48000 Hz stereo are 48000
        // frames, so 10,000,000 units. The report is held to the total, as the decoded length may
        // exceed the one stated.
        const int64_t done = static_cast<int64_t>((wave.size() - 44) / (channels * 2)) * kVideoUnitsPerSecond / rate;
        if (!progress.Report(done < total ? done : total)) {
            text = VideoErrorText(vidAbort);
            return vidAbort;
        }
    }
    // After the last frame the resampler may still hold samples, which would be missing from the
    // clip's end.
    if (r >= 0)
        r = append(nullptr);
    if (r < 0) {
        text = VideoErrorText(r);
        return r;
    }
    if (!FinishWave(wave, rate, channels)) {
        text = VideoErrorText(vidOutOfMemory);
        return vidOutOfMemory;
    }
    // Both events exist before the import starts, so a stereo file never yields a left side alone.
    CAudEvent* l = CAudEvent::Create();
    CAudEvent* rr = channels == 2 ? CAudEvent::Create() : nullptr;
    if (!l || (channels == 2 && !rr)) {
        CAudEvent::Destroy(l);
        CAudEvent::Destroy(rr);
        return vidOutOfMemory;
    }
    if (!l->ImportRiffWave(doc, wave.data(), wave.size(), rr)) {
        CAudEvent::Destroy(l);
        CAudEvent::Destroy(rr);
        const int error = AudGetLastError();
        // A cancelled import and a lack of memory keep their meaning for the caller; other engine
        // errors become a plain failure.
        r = error == AUD_ERR_CANCELLED ? vidAbort : error == AUD_ERR_NO_MEMORY ? vidOutOfMemory : vidFail;
        text = VideoErrorText(r);
        return r;
    }
    *left = l;
    *right = rr;
    return vidOk;
}
