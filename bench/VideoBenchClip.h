// The video benchmarks' clip: 30 s of 1080p h264 at 25 frames a second, a key frame every 250
// frames, made by ffmpeg into the temporary folder on the first run.
#pragma once

#include "support/CommandLine.h"

#include <filesystem>
#include <string>

inline std::string BenchVideoClip()
{
    const std::string folder = (std::filesystem::temp_directory_path() / "hd-video-bench").string();
    const std::string path = folder + "/hd1080-keys10s.mov";
    if (!std::filesystem::exists(path)) {
        std::filesystem::create_directories(folder);
        const std::string temp = folder + "/.making.mov";
        RunCommandLine("ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=30 -c:v libx264 "
                       "-preset veryfast -g 250 -keyint_min 250 -sc_threshold 0 -pix_fmt yuv420p '" + temp + "' 2>&1");
        std::filesystem::rename(temp, path);
    }
    return path;
}
