// The pixels of a packed DIB, for drawing and for comparing pictures: palette images, 16-, 24-
// and 32-bit images (with or without bit fields) and RLE8/RLE4 codes, every read inside the DIB.
#include "panels/model/SharedBitmap.h"

#include <cstring>

namespace {

// Turns a packed DIB into opaque 0xAARRGGBB pixels, top row first. DecodeDib normalises a private
// copy, reads its little-endian header fields and locates the palette and the pixels behind it.
// Run-length images go through DecodeRle, which moves an SCodes cursor over the codes and fills a
// bottom-up buffer of palette indexes that is then flipped and coloured. Other images are read row
// by row, through the palette, as plain bytes, or through Channel with one mask per colour.
uint32_t DibU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One colour channel of a packed pixel through its mask, scaled to 0..255.
uint32_t Channel(uint32_t pixel, uint32_t mask)
{
    // Without this return the search for the lowest set bit would find none and never stop
    // properly.
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask >> shift & 1))
        ++shift;
    // The largest value the mask can hold: 0x7C00 gives shift 10 and top 31, so a field of 16
    // becomes 16 * 255 / 31 = 131.
    const uint64_t top = mask >> shift;
    return uint32_t(((pixel & mask) >> shift) * 255 / top);
}

// A read cursor; at the end Next returns false and leaves both the position and b unchanged.
struct SCodes {
    const uint8_t* p;
    const uint8_t* end;
    bool Next(uint8_t& b)
    {
        if (p >= end)
            return false;
        b = *p++;
        return true;
    }
};

// RLE8 and RLE4 into palette indexes, bottom row first; codes past the image are dropped.
void DecodeRle(SCodes codes, bool four, int32_t width, int32_t height, std::vector<uint8_t>& index)
{
    int64_t x = 0, y = 0;
    auto put = [&](uint8_t v) {
        if (x < width && y < height)
            index[size_t(y * width + x)] = v;
        // The position advances even when the pixel is dropped, so later codes still count from
        // the right column.
        ++x;
    };
    uint8_t count, value;
    while (y < height && codes.Next(count) && codes.Next(value)) {
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? uint8_t(i % 2 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of image
            return;
        } else if (value == 2) { // delta
            uint8_t dx, dy;
            if (!codes.Next(dx) || !codes.Next(dy))
                return;
            // Skipped pixels keep the index 0 the buffer was filled with. Rows count from the
            // bottom, so dy moves up the picture.
            x += dx;
            y += dy;
        } else { // absolute run, padded to a 16-bit word
            const int bytes = four ? (value + 1) / 2 : value;
            uint8_t b = 0;
            for (int i = 0; i < value; ++i) {
                if (four) {
                    // One byte serves two four-bit pixels, so a new one is fetched only at even i.
                    if (i % 2 == 0 && !codes.Next(b))
                        return;
                    put(i % 2 ? b & 15 : b >> 4);
                } else {
                    if (!codes.Next(b))
                        return;
                    put(b);
                }
            }
            // Five four-bit pixels take 3 bytes and one byte of padding. A missing pad byte needs
            // no check, as the outer loop then stops by itself.
            if (bytes % 2)
                codes.Next(b);
        }
    }
}

} // namespace

std::vector<uint32_t> DecodeDib(const std::vector<uint8_t>& original, int32_t* outWidth, int32_t* outHeight)
{
    std::vector<uint8_t> dib = original;
    if (!NormaliseDib(dib))
        return {};
    const uint8_t* h = dib.data();
    const int32_t width = int32_t(DibU32(h + 4));
    const int32_t rawHeight = int32_t(DibU32(h + 8));
    const bool topDown = rawHeight < 0;
    const int32_t height = topDown ? -rawHeight : rawHeight;
    const int bits = h[14] | h[15] << 8;
    const uint32_t compression = DibU32(h + 16);
    const uint32_t colours = DibColorCount(h);
    // The palette follows the 40-byte header, or the three 4-byte masks when compression is 3.
    // With 256 colours and compression 1 the pixels start at 40 + 1024 = 1064.
    const uint8_t* table = h + 40 + (compression == 3 ? 12 : 0);
    const uint8_t* pixels = table + 4 * size_t(colours);
    const uint8_t* end = dib.data() + dib.size();
    if (outWidth)
        *outWidth = width;
    if (outHeight)
        *outHeight = height;

    // Entries are stored blue, green, red; an index beyond the palette gives opaque black.
    auto paletteColour = [&](uint32_t i) -> uint32_t {
        if (i >= colours)
            return 0xFF000000u;
        const uint8_t* q = table + 4 * i;
        return 0xFF000000u | uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
    };
    std::vector<uint32_t> out(size_t(width) * size_t(height));
    if (compression == 1 || compression == 2) {
        std::vector<uint8_t> index(size_t(width) * size_t(height), 0);
        DecodeRle({pixels, end}, compression == 2, width, height, index);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                out[size_t(height - 1 - y) * width + x] = paletteColour(index[size_t(y) * width + x]);
        return out;
    }
    // Defaults for 16-bit pixels, five bits per channel; 32-bit pixels get eight, and compression
    // 3 replaces either set with the masks in the DIB.
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32)
        masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
    if (compression == 3)
        for (int i = 0; i < 3; ++i)
            masks[i] = DibU32(h + 40 + 4 * i);
    const int64_t rowBytes = DibRowBytes(bits, width);
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t* r = pixels + rowBytes * row;
        // Bottom-up storage puts stored row 0 at output row height - 1.
        const int32_t y = topDown ? row : height - 1 - row;
        uint32_t* o = out.data() + size_t(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            switch (bits) {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
            case 1: o[x] = paletteColour(r[x / 8] >> (7 - x % 8) & 1); break;
            case 4: o[x] = paletteColour(x % 2 ? r[x / 2] & 15 : r[x / 2] >> 4); break;
            case 8: o[x] = paletteColour(r[x]); break;
            case 24: o[x] = 0xFF000000u | uint32_t(r[3 * x + 2]) << 16 | uint32_t(r[3 * x + 1]) << 8 | r[3 * x]; break;
            default: {
                const uint32_t p = bits == 16 ? uint32_t(r[2 * x] | r[2 * x + 1] << 8) : DibU32(r + 4 * x);
                o[x] = 0xFF000000u | Channel(p, masks[0]) << 16 | Channel(p, masks[1]) << 8 | Channel(p, masks[2]);
            }
            }
        }
    }
    return out;
}
