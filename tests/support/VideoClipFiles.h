// Video clips the tests make with ffmpeg's command-line tool from its test sources (testsrc2 for
// the picture, sine for the sound) into the build's test-output folder, once per build: no clip
// is committed. The frames and samples ffmpeg itself decodes are the reference the tests compare
// with.
#pragma once

#include <gtest/gtest.h>

#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace hd::test {

struct VideoClipSpec {
    const char* name;
    const char* args;   // everything between the inputs and the output file
    const char* inputs;
};

// 4 s of 320x240 at 25 frames a second unless said otherwise.
inline const std::vector<VideoClipSpec>& VideoClipSpecs()
{
    static const std::vector<VideoClipSpec> specs = {
        // mpeg4 with stereo PCM (440 Hz left, 660 Hz right) in AVI, a key frame every 12 frames.
        {"stereo.avi", "-filter_complex [1:a][2:a]amerge=inputs=2[a] -map 0:v -map [a] -c:v mpeg4 -q:v 2 -g 12 -c:a pcm_s16le",
         "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4 "
         "-f lavfi -i sine=frequency=660:sample_rate=44100:duration=4"},
        // MPEG-1 video with mono MPEG audio in a program stream.
        {"mono.mpg", "-c:v mpeg1video -q:v 2 -g 15 -c:a mp2 -ac 1 -b:a 128k -f mpeg",
         "-f lavfi -i testsrc2=size=320x240:rate=25:duration=4 -f lavfi -i sine=frequency=440:sample_rate=44100:duration=4"},
        // h264 in QuickTime with key frames 10 s apart (250 frames), 12 s, stereo AAC.
        {"distant.mov", "-c:v libx264 -preset veryfast -crf 16 -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p "
                        "-c:a aac -ac 2",
         "-f lavfi -i testsrc2=size=320x240:rate=25:duration=12 -f lavfi -i sine=frequency=330:sample_rate=48000:duration=12"},
        // No audio at all.
        {"silent.avi", "-c:v mpeg4 -q:v 2 -g 25", "-f lavfi -i testsrc2=size=160x120:rate=30:duration=2"},
    };
    return specs;
}

inline std::string VideoClipFolder() { return BuildPath("test-output/video/clips"); }

// The clip's path, made when missing (written under a private name and renamed into place, so
// that test programs running at once never see half a clip).
inline std::string VideoClipFile(const std::string& name)
{
    const std::string folder = VideoClipFolder();
    const std::string path = folder + "/" + name;
    if (std::filesystem::exists(path))
        return path;
    std::filesystem::create_directories(folder);
    for (const VideoClipSpec& spec : VideoClipSpecs()) {
        if (name != spec.name)
            continue;
        const std::string ext = name.substr(name.rfind('.'));
        const std::string temp = folder + "/.making-" + std::to_string(getpid()) + ext;
        const std::string command = std::string("ffmpeg -v error -y ") + spec.inputs + " " + spec.args + " '" + temp + "' 2>&1";
        auto [out, status] = RunCommandLine(command);
        if (status != 0) {
            ADD_FAILURE() << command << "\n" << out;
            return path;
        }
        std::filesystem::rename(temp, path);
        return path;
    }
    ADD_FAILURE() << "no clip " << name;
    return path;
}

// One ffprobe value of the first video (v) or audio (a) stream, as text.
inline std::string ProbeValue(const std::string& path, const char* stream, const char* entry, bool countFrames = false)
{
    std::string out = ShellOutput(std::string("ffprobe -v error ") + (countFrames ? "-count_frames " : "") +
                                  "-select_streams " + stream + ":0 -show_entries stream=" + entry +
                                  " -of default=noprint_wrappers=1:nokey=1 '" + path + "'");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// Frame n of the file as ffmpeg decodes it, 32-bit pixels 0xAARRGGBB; empty when it failed.
inline std::vector<uint32_t> FfmpegFrame(const std::string& path, int64_t n, int width, int height)
{
    std::string raw = ShellOutput("ffmpeg -v error -i '" + path + "' -vf 'select=eq(n\\," + std::to_string(n) +
                                  ")' -fps_mode passthrough -frames:v 1 -f rawvideo -pix_fmt bgra -");
    std::vector<uint32_t> pixels;
    if (raw.size() != static_cast<size_t>(width) * height * 4)
        return pixels;
    pixels.resize(static_cast<size_t>(width) * height);
    std::memcpy(pixels.data(), raw.data(), raw.size());
    return pixels;
}

// Peak signal-to-noise ratio of two pictures of the same size over their red, green and blue.
inline double PicturePsnr(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        for (int shift = 0; shift < 24; shift += 8) {
            const double d = double((a[i] >> shift) & 0xFF) - double((b[i] >> shift) & 0xFF);
            sum += d * d;
        }
    const double mse = sum / (3.0 * a.size());
    return mse == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// The audio stream as ffmpeg writes it to a wave file, as interleaved 16-bit samples (the header
// taken off); channels and rate as ffmpeg kept them.
inline std::vector<int16_t> FfmpegAudio(const std::string& path, int channels)
{
    std::string raw = ShellOutput("ffmpeg -v error -i '" + path + "' -map 0:a -ac " + std::to_string(channels) +
                                  " -c:a pcm_s16le -f s16le -");
    std::vector<int16_t> samples(raw.size() / 2);
    std::memcpy(samples.data(), raw.data(), samples.size() * 2);
    return samples;
}

}  // namespace hd::test
