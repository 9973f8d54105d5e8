// FFmpeg's libraries opened on first use. Linked, they and the hundred and more libraries they pull
// in would be mapped and relocated at the start of every process that holds the video engine (every
// test program that links the application), though only a song with video calls them. The video
// classes call FFmpeg through this table; without the libraries every entry is a stand-in that
// answers as FFmpeg answers a failure (a negative code, a null pointer), and the video classes'
// entry points answer vidUnavailable.
#pragma once

#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// Every FFmpeg function the video classes call.
#define HD_FFMPEG_FUNCTIONS(X)                                                                          \
    X(av_audio_fifo_alloc) X(av_audio_fifo_free) X(av_audio_fifo_read) X(av_audio_fifo_size)           \
    X(av_audio_fifo_write) X(av_channel_layout_copy) X(av_channel_layout_default) X(av_dict_free)      \
    X(av_dict_get) X(av_dict_set) X(av_frame_alloc) X(av_frame_clone) X(av_frame_free)                  \
    X(av_frame_get_buffer) X(av_frame_make_writable) X(av_frame_move_ref) X(av_frame_unref) X(av_freep) \
    X(av_get_bytes_per_sample) X(av_interleaved_write_frame) X(av_opt_next) X(av_packet_alloc)          \
    X(av_packet_free) X(av_packet_rescale_ts) X(av_packet_unref) X(av_read_frame) X(av_reduce)         \
    X(av_rescale) X(av_rescale_q) X(av_sample_fmt_is_planar) X(av_samples_alloc_array_and_samples)     \
    X(av_seek_frame) X(av_strerror) X(av_write_trailer) X(avcodec_alloc_context3)                      \
    X(avcodec_descriptor_get) X(avcodec_find_decoder) X(avcodec_find_encoder_by_name)                  \
    X(avcodec_flush_buffers) X(avcodec_free_context) X(avcodec_get_name) X(avcodec_open2)              \
    X(avcodec_parameters_from_context) X(avcodec_parameters_to_context) X(avcodec_receive_frame)       \
    X(avcodec_receive_packet) X(avcodec_send_frame) X(avcodec_send_packet)                             \
    X(avformat_alloc_output_context2) X(avformat_close_input) X(avformat_find_stream_info)             \
    X(avformat_free_context) X(avformat_index_get_entry_from_timestamp) X(avformat_new_stream) X(avformat_open_input) X(avformat_write_header)     \
    X(avio_closep) X(avio_open) X(swr_alloc_set_opts2) X(swr_convert) X(swr_free) X(swr_get_out_samples) \
    X(swr_init) X(sws_freeContext) X(sws_getCachedContext) X(sws_getContext) X(sws_scale)

struct FfmpegApi {
#define HD_FFMPEG_MEMBER(name) decltype(&::name) name = nullptr;
    HD_FFMPEG_FUNCTIONS(HD_FFMPEG_MEMBER)
#undef HD_FFMPEG_MEMBER
    bool available = false;
    std::string error;   // why not, when not: the loader's own text
};

// The table, filled once on first use (thread-safe); always callable.
const FfmpegApi& Ff();
inline bool FfmpegAvailable() { return Ff().available; }

// A table from the libraries of these file names (libavutil, libswresample, libswscale,
// libavcodec, libavformat, in that order): each entry the library's function, or all of them
// stand-ins when a library or a function is missing.
FfmpegApi LoadFfmpeg(const char* const (&names)[5]);

// For tests: the table Ff() answers with until the next call (null: the libraries again).
void UseFfmpegForTesting(const FfmpegApi* api);
