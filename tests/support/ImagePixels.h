// A picture's pixels as 32-bit words 0xAARRGGBB, row after row: the form in which the tests
// compare what a view shows with the frames ffmpeg decodes (FfmpegFrame, PicturePsnr in
// support/VideoClipFiles.h).
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

namespace hd::test {

inline std::vector<uint32_t> ImagePixels(const QImage& image)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    std::vector<uint32_t> out;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(rgb.constScanLine(y));
        out.insert(out.end(), row, row + rgb.width());
    }
    return out;
}

}  // namespace hd::test
