// Shared images: sharing by content, the image records, the BMP files of other programs decoded
// as python3-pil decodes them, and malformed files refused before anything is allocated.
#include "panels/model/SharedBitmap.h"
#include "platform/sys/File.h"
#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Builds BMP files in memory and reads them through a shared bitmap, to settle which are accepted,
// how their pixels decode and when handles share one image. A helper lays out the headers, colour
// table and pixels, and tests then patch single fields to reach their case. Offsets count from the
// start of the file: 14 bytes of file header and 40 of info header, so colours, masks or pixels
// begin at 54. Real files come from disk, with a list of the pixels expected.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A BMP file image: headers as given, then a table of the colours (at most 300 of them are
// there) and pixelBytes of pixels.
std::vector<uint8_t> Bmp(int32_t width, int32_t height, int bits, uint32_t colours, uint32_t pixelBytes,
                         uint32_t compression = 0, uint32_t sizeImage = 0, uint32_t headerSize = 40)
{
    // The cap keeps the file small when a test claims a vast number of colours; the header still
    // gets the full claim. It also keeps the product from wrapping, as 4 * 0x40000000 is 0 in 32
    // bits.
    const uint32_t table = 4 * std::min<uint32_t>(colours, 300);
    std::vector<uint8_t> b(14 + 40 + table + pixelBytes, 0);
    b[0] = 'B', b[1] = 'M';
    Put32(b, 2, uint32_t(b.size()));
    Put32(b, 10, 14 + 40 + table);
    // Changes the field alone: 40 bytes are laid out whatever size is claimed.
    Put32(b, 14, headerSize);
    Put32(b, 18, uint32_t(width));
    Put32(b, 22, uint32_t(height));
    // The format wants one plane. This field and the bit count after it are 16 bits wide, and
    // their high bytes stay 0.
    b[26] = 1;
    b[28] = uint8_t(bits);
    Put32(b, 30, compression);
    Put32(b, 34, sizeImage);
    Put32(b, 46, colours);
    // Neighbouring bytes get different values, so shifted or swapped data shows in a comparison.
    // The pattern repeats after 256 bytes.
    for (size_t i = 54; i < b.size(); ++i)
        b[i] = uint8_t(i * 7);
    return b;
}

// Takes its own copy of the bytes, since they are moved into the file; callers go on to compare
// with or change theirs.
bool ReadsAsImage(std::vector<uint8_t> bytes, CSharedBitmap& bitmap)
{
    CMemFile file(std::move(bytes));
    return bitmap.Read(file);
}

} // namespace

TEST(SharedBitmap, TheSameFileTwiceIsOneImageAndEmptyingOneHandleKeepsTheOther)
{
    const std::string path = hd::test::DataPath("panels/pictures/im8.bmp");
    // Images may be alive elsewhere in the process, so the count is compared with this reading and
    // not with a fixed number.
    const int before = CSharedBitmap::GetLiveCount();
    CSharedBitmap a, b;
    ASSERT_TRUE(a.LoadFile(path));
    ASSERT_TRUE(b.LoadFile(path));
    EXPECT_EQ(a.GetImp(), b.GetImp());
    EXPECT_EQ(a.GetImp()->GetRefCount(), 2);
    EXPECT_EQ(CSharedBitmap::GetLiveCount(), before + 1);
    a.Empty();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(b.IsEmpty());
    EXPECT_EQ(b.GetWidth(), 9);
    EXPECT_EQ(b.GetHeight(), 7);
    EXPECT_EQ(b.GetImp()->GetRefCount(), 1);
    // Copies share; a failed load leaves the handle empty and the old image with its other owner.
    CSharedBitmap c = b;
    EXPECT_EQ(c.GetImp(), b.GetImp());
    EXPECT_FALSE(c.LoadFile(hd::test::DataPath("panels/no-such.bmp")));
    EXPECT_TRUE(c.IsEmpty());
    EXPECT_FALSE(b.IsEmpty());
}

TEST(SharedBitmap, AnEmptyRecordIsTwoZeroBytesAndSharesTheEmptyImage)
{
    CSharedBitmap a, b;
    ASSERT_TRUE(ReadsAsImage({0, 0}, a));
    ASSERT_TRUE(ReadsAsImage({0, 0}, b));
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.GetImp(), b.GetImp());
    CMemFile out;
    ASSERT_TRUE(a.Write(out));
    // An empty image is written as the same two bytes it was read from.
    EXPECT_EQ(out.Data(), (std::vector<uint8_t>{0, 0}));
}

TEST(SharedBitmap, A24BitImageWithoutSizeIsWrittenWithItFilledIn)
{
    // 3 x 2 at 24 bits: rows of 9 bytes padded to 12.
    std::vector<uint8_t> file = Bmp(3, 2, 24, 0, 24);
    Put32(file, 10, 0); // no bit offset either: the pixels follow the header
    CSharedBitmap image;
    ASSERT_TRUE(ReadsAsImage(file, image));
    CMemFile out;
    ASSERT_TRUE(image.Write(out));
    const std::vector<uint8_t>& w = out.Data();
    ASSERT_EQ(w.size(), 14u + 40 + 24);
    // The missing offset is written as 14 + 40, as there is no colour table.
    EXPECT_EQ(Get32(w, 10), 54u);
    EXPECT_EQ(Get32(w, 2), 14u + 40 + 24);
    // The size field at byte 20 of the info header was 0 and is now 2 rows * 12 bytes.
    EXPECT_EQ(Get32(w, 14 + 20), 24u);
    EXPECT_TRUE(std::equal(w.begin() + 54, w.end(), file.begin() + 54));
}

TEST(SharedBitmap, OtherProgramsBmpFilesDecodeAsPilReadsThem)
{
    std::ifstream list(hd::test::DataPath("panels/pictures/pixels.txt"));
    std::string line;
    int checked = 0;
    // A line holds a file name, the width and height, and then one hexadecimal colour per pixel up
    // to its end.
    while (std::getline(list, line)) {
        std::istringstream in(line);
        std::string name;
        int32_t width = 0, height = 0;
        in >> name >> width >> height;
        std::vector<uint32_t> expected;
        // The list has colours without alpha, while the decoder returns opaque pixels, so the
        // alpha is added here.
        for (std::string hex; in >> hex;)
            expected.push_back(0xFF000000u | uint32_t(std::stoul(hex, nullptr, 16)));
        CSharedBitmap image;
        ASSERT_TRUE(image.LoadFile(hd::test::DataPath("panels/pictures/" + name))) << name;
        int32_t w = 0, h = 0;
        EXPECT_EQ(DecodeDib(image.GetDib(), &w, &h), expected) << name;
        EXPECT_EQ(w, width) << name;
        EXPECT_EQ(h, height) << name;
        // Written and read again: the same image, shared.
        CMemFile out;
        ASSERT_TRUE(image.Write(out));
        CSharedBitmap again;
        // Passing the bytes to a new file makes the reading begin at their start and not where the
        // writing ended.
        CMemFile back(out.Detach());
        ASSERT_TRUE(again.Read(back)) << name;
        // The first image is still alive, so the second read can find equal content and share it.
        EXPECT_EQ(again.GetImp(), image.GetImp()) << name;
        ++checked;
    }
    // Without this count, a list that is missing or cut short would pass with little or nothing
    // checked.
    EXPECT_EQ(checked, 9);
}

TEST(SharedBitmap, TopDownImagesAreValid)
{
    // A row is 2 * 3 = 6 bytes padded to 8, which makes 16 for the two rows.
    std::vector<uint8_t> file = Bmp(2, -2, 24, 0, 16);
    CSharedBitmap image;
    ASSERT_TRUE(ReadsAsImage(file, image));
    // The sign only gives the order of the rows; the height is reported without it.
    EXPECT_EQ(image.GetHeight(), 2);
    // The first row in the file is the top one.
    const std::vector<uint32_t> pixels = DecodeDib(image.GetDib());
    ASSERT_EQ(pixels.size(), 4u);
    // A pixel is stored as blue, green, red, so red is the third byte.
    EXPECT_EQ(pixels[0], 0xFF000000u | uint32_t(file[56]) << 16 | uint32_t(file[55]) << 8 | file[54]);
}

TEST(SharedBitmap, ThirtyTwoBitImagesCountNoColoursAndBitFieldsCarryTheirMasks)
{
    // 32 bits with biClrUsed 0: no colour table (1 << 32 would be undefined).
    CSharedBitmap plain;
    ASSERT_TRUE(ReadsAsImage(Bmp(2, 1, 32, 0, 8), plain));
    EXPECT_EQ(plain.GetDib().size(), 40u + 8);
    // 16 bits with bit fields 5-6-5: three masks, then the pixels.
    std::vector<uint8_t> fields = Bmp(1, 1, 16, 0, 12 + 4, 3);
    // The helper knows nothing of masks and put the offset at 54; the pixels start 12 bytes later,
    // at 66.
    Put32(fields, 10, 14 + 40 + 12);
    Put32(fields, 54, 0xF800);
    Put32(fields, 58, 0x07E0);
    Put32(fields, 62, 0x001F);
    // The two bytes are 0xF800 in little-endian order. All five red bits are set, and they have to
    // widen to a full 255.
    fields[66] = 0x00, fields[67] = 0xF8; // pure red
    CSharedBitmap masked;
    ASSERT_TRUE(ReadsAsImage(fields, masked));
    EXPECT_EQ(DecodeDib(masked.GetDib()), (std::vector<uint32_t>{0xFFFF0000u}));
}

TEST(SharedBitmap, MalformedFilesAreRefused)
{
    struct SCase {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<SCase> cases;
    cases.push_back({"a 12-byte core header", Bmp(2, 2, 24, 0, 16, 0, 0, 12)});
    std::vector<uint8_t> notBm = Bmp(2, 2, 24, 0, 16);
    notBm[0] = 'X';
    cases.push_back({"no BM", notBm});
    std::vector<uint8_t> shortPixels = Bmp(2, 2, 24, 0, 16);
    // Two rows of 8 bytes need 16, and one is now missing.
    shortPixels.resize(shortPixels.size() - 1);
    cases.push_back({"short pixels", shortPixels});
    // A table of 2^30 colours takes 2^32 bytes, which is 0 in 32 bits, so the size must be checked
    // without wrapping.
    cases.push_back({"a huge colour count", Bmp(2, 2, 8, 0x40000000u, 4)});
    // 400 colours need 1600 bytes, but the helper lays down 1200 and 8 bytes of pixels.
    cases.push_back({"a colour count past the end", Bmp(2, 2, 8, 400, 8)});
    std::vector<uint8_t> hugeUsed = Bmp(2, 2, 8, 0, 8);
    // Patched in afterwards, because the helper would lay down 300 colours for such a count. Here
    // the file has no table at all.
    Put32(hugeUsed, 46, 0xFFFFFFFFu);
    cases.push_back({"biClrUsed 2^32 - 1", hugeUsed});
    cases.push_back({"a top-down height whose pixels do not fit", Bmp(2, -100000, 24, 0, 16)});
    // This height has no positive counterpart in 32 bits, so negating it as it stands would
    // overflow.
    cases.push_back({"the smallest height", Bmp(2, INT32_MIN, 24, 0, 16)});
    cases.push_back({"width 0", Bmp(0, 2, 24, 0, 16)});
    cases.push_back({"a negative width", Bmp(-5, 2, 24, 0, 16)});
    cases.push_back({"height 0", Bmp(2, 0, 24, 0, 16)});
    cases.push_back({"2 bits per pixel", Bmp(2, 2, 2, 4, 8)});
    cases.push_back({"RLE8 at 4 bits", Bmp(2, 2, 4, 16, 8, 1, 8)});
    cases.push_back({"RLE4 at 8 bits", Bmp(2, 2, 8, 256, 8, 2, 8)});
    cases.push_back({"RLE without a size", Bmp(2, 2, 8, 256, 8, 1, 0)});
    cases.push_back({"an RLE size past the end", Bmp(2, 2, 8, 256, 8, 1, 0x7FFFFFFF)});
    cases.push_back({"bit fields at 24 bits", Bmp(2, 2, 24, 0, 28, 3)});
    cases.push_back({"an unknown compression", Bmp(2, 2, 24, 0, 16, 9)});
    // A row would take 2^33 - 4 bytes, which becomes -4 when cut to 32 bits.
    cases.push_back({"a width whose rows overflow 32 bits", Bmp(0x7FFFFFFF, 2, 32, 0, 16)});
    // The four code bytes are present as declared, so the size field gives no reason to refuse it;
    // the claimed width and height must.
    cases.push_back({"an RLE image of few bytes claiming 10^10 pixels", Bmp(100000, 100000, 8, 2, 4, 1, 4)});
    std::vector<uint8_t> farBits = Bmp(2, 2, 24, 0, 16);
    Put32(farBits, 10, 0x7FFFFFF0);
    cases.push_back({"a bit offset past the end", farBits});
    std::vector<uint8_t> backBits = Bmp(2, 2, 24, 0, 16);
    // Byte 20 lies within the info header, which runs from 14 to 54.
    Put32(backBits, 10, 20);
    cases.push_back({"a bit offset inside the headers", backBits});
    for (const SCase& c : cases) {
        CSharedBitmap image;
        EXPECT_FALSE(ReadsAsImage(c.bytes, image)) << c.what;
        EXPECT_TRUE(image.IsEmpty()) << c.what;
    }
}

TEST(SharedBitmap, ABoundedReadStopsAtTheLimit)
{
    std::vector<uint8_t> file = Bmp(2, 2, 24, 0, 16);
    const int64_t size = int64_t(file.size());
    // Spare bytes follow the image, so in the second read it is the limit and not the end of the
    // data that falls one byte short.
    file.resize(file.size() + 100, 0);
    CMemFile inside(file);
    CSharedBitmap image;
    EXPECT_TRUE(image.Read(inside, size));
    CMemFile cut(file);
    EXPECT_FALSE(image.Read(cut, size - 1));
}

TEST(SharedBitmap, RleCodesDecodeRunsAbsoluteRunsDeltasAndEnds)
{
    // 4 x 3 at RLE8 with colours 0 = black, 1 = red, 2 = green.
    const std::vector<uint8_t> codes = {
        2, 1, 0, 3, 2, 1, 2, 0, // row 0 (bottom): red red, absolute green red green (padded)
        0, 0,                   // end of line: row 0 has 5 pixels written, the fifth is dropped
        0, 2, 1, 1,             // delta to (1, 2): row 1 stays black
        1, 2, 0, 1};            // one green, end of image
    std::vector<uint8_t> file = Bmp(4, 3, 8, 3, uint32_t(codes.size()), 1, uint32_t(codes.size()));
    // Colours are stored as blue, green, red and a zero byte, so a little-endian 0xFF0000 is red.
    // Three of them fill bytes 54 to 66, where the codes start.
    Put32(file, 54, 0x000000);
    Put32(file, 58, 0xFF0000);
    Put32(file, 62, 0x00FF00);
    std::copy(codes.begin(), codes.end(), file.begin() + 66);
    CSharedBitmap image;
    ASSERT_TRUE(ReadsAsImage(file, image));
    const uint32_t K = 0xFF000000, R = 0xFFFF0000, G = 0xFF00FF00;
    // The codes run from the bottom row up, the decoded pixels from the top down. The top row is K
    // G K K from the delta and the single green, the middle row is black, and the bottom row is R
    // R G R.
    EXPECT_EQ(DecodeDib(image.GetDib()), (std::vector<uint32_t>{K, G, K, K, K, K, K, K, R, R, G, R}));
}
