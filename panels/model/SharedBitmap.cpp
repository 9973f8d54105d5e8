// Shared images: the live index by content, the handles, and the BMP file images they are read
// from and written as. Every size taken from a file is computed in 64 bits and checked against
// the bytes the record may still use before anything is allocated.
#include "panels/model/SharedBitmap.h"

#include "platform/sys/File.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// The sizes of the Windows BITMAPINFOHEADER and BITMAPFILEHEADER as they lie in a file.
constexpr int kInfoSize = 40;
constexpr int kFileHeaderSize = 14;
// Larger than any picture a panel shows, small enough that every size fits in 32 bits.
constexpr int64_t kMaxDibBytes = int64_t(1) << 30;
// 4096 x 4096: an RLE image's few bytes may claim any size, and decoding makes every pixel.
constexpr int64_t kMaxPixels = int64_t(1) << 24;

enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

// Puts the bytes together in the file's little-endian order whatever the host's, and p needs no
// alignment. The casts come before the shifts so that a high top byte does not shift into an int's
// sign.
uint32_t U32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
int32_t I32(const uint8_t* p)
{
    return int32_t(U32(p));
}
uint16_t U16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}
void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

// What an info header says about the bytes that follow it.
struct SDibLayout {
    int32_t width = 0;
    int64_t height = 0; // absolute
    bool topDown = false;
    int bits = 0;
    uint32_t compression = 0;
    int64_t colours = 0;
    int64_t masks = 0; // bytes of the three bit-field masks
    int64_t pixelBytes = 0;
    // The masks and the colour table lie between the header and the pixels, so this is also the
    // distance from the header's end to packed pixels.
    int64_t TableBytes() const { return masks + 4 * colours; }
    // An 8-bit image of 4 x 2 with a full palette takes 40 + 1024 + 8 = 1072 bytes.
    int64_t Total() const { return kInfoSize + TableBytes() + pixelBytes; }
};

bool Fail(std::string* error, const char* why)
{
    if (error)
        *error = why;
    return false;
}

// Checks the header and works out the sizes of everything after it, without knowing how many bytes
// really follow: the callers compare Total() or its parts with what they have. h must hold 40
// readable bytes, and out is complete only when the result is true.
bool ParseInfo(const uint8_t* h, SDibLayout& out, std::string* error)
{
    const uint32_t size = U32(h);
    if (size == 12)
        return Fail(error, "the 12-byte core header is not read");
    if (size != uint32_t(kInfoSize))
        return Fail(error, "the info header is not 40 bytes");
    out.width = I32(h + 4);
    const int32_t height = I32(h + 8);
    out.bits = U16(h + 14);
    out.compression = U32(h + 16);
    if (out.width < 1)
        return Fail(error, "width below 1");
    if (height == 0)
        return Fail(error, "height 0");
    out.topDown = height < 0;
    // Widened before the sign is turned, because the negative of INT_MIN does not fit in 32 bits.
    // Such a height then fails the pixel limit below.
    out.height = out.topDown ? -int64_t(height) : int64_t(height);
    switch (out.bits) {
    case 1: case 4: case 8: case 16: case 24: case 32: break;
    default: return Fail(error, "bits per pixel not 1, 4, 8, 16, 24 or 32");
    }
    switch (out.compression) {
    case kBiRgb: break;
    case kBiRle8:
        if (out.bits != 8 || out.topDown)
            return Fail(error, "RLE8 needs 8 bits and a bottom-up image");
        break;
    case kBiRle4:
        if (out.bits != 4 || out.topDown)
            return Fail(error, "RLE4 needs 4 bits and a bottom-up image");
        break;
    case kBiBitfields:
        if (out.bits != 16 && out.bits != 32)
            return Fail(error, "bit fields need 16 or 32 bits");
        // Three 32-bit masks follow the 40-byte header, ahead of any colour table.
        out.masks = 12;
        break;
    default: return Fail(error, "unknown compression");
    }
    // This bounds an uncompressed image as well: at 32 bits per pixel 2^24 pixels are 64 MiB, far
    // below the byte limit.
    if (int64_t(out.width) * out.height > kMaxPixels)
        return Fail(error, "more pixels than a picture may have");
    out.colours = DibColorCount(h);
    if (out.compression == kBiRle8 || out.compression == kBiRle4) {
        // The length of RLE data cannot be worked out from width and height, so the header's own
        // figure is needed and 0 is refused.
        out.pixelBytes = U32(h + 20);
        if (out.pixelBytes == 0)
            return Fail(error, "RLE image without its size");
    } else {
        out.pixelBytes = DibRowBytes(out.bits, out.width) * out.height;
    }
    // The colour count and the RLE size come straight from the header and can be near 2^32. Each
    // is bounded here along with the total, which is why later casts of these sizes to uint32_t
    // lose nothing.
    if (out.colours > kMaxDibBytes / 4 || out.pixelBytes > kMaxDibBytes || out.Total() > kMaxDibBytes)
        return Fail(error, "image too large");
    return true;
}

// Fills in what the header leaves open: the colour count of a palette image, the pixel size of
// an uncompressed one.
void CompleteInfo(uint8_t* h, const SDibLayout& layout)
{
    Put32(h + 32, uint32_t(layout.colours));
    Put32(h + 20, uint32_t(layout.pixelBytes));
}

// The live images by a hash of their bytes: a load compares only with the images of its hash.
struct SLiveIndex {
    std::unordered_multimap<uint64_t, CSharedBitmap::CImp*> byHash;
    int count = 0;
};

SLiveIndex& Live()
{
    static SLiveIndex* index = new SLiveIndex; // outlives the static handles of every kind
    return *index;
}

// Different images may have the same hash, so a match only picks candidates and IsSame decides.
uint64_t HashBytes(const std::vector<uint8_t>& bytes)
{
    return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// Several images can stand under one hash, so the entry is found by its pointer. The hash must be
// the one the image was indexed under.
void Unindex(CSharedBitmap::CImp* imp, uint64_t hash)
{
    auto range = Live().byHash.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second == imp) {
            Live().byHash.erase(it);
            return;
        }
}

} // namespace

// A count given in the header wins; 0 means the full palette for 1, 4 and 8 bits and no table for
// deeper images. Reads up to byte 35 of the header.
uint32_t DibColorCount(const uint8_t* header)
{
    if (const uint32_t used = U32(header + 32))
        return used;
    switch (U16(header + 14)) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

// Rows are padded to whole 4-byte units: 3 pixels at 24 bits are 72 bits, which round up to 96
// bits or 12 bytes.
int64_t DibRowBytes(int32_t bitsPerPixel, int32_t width)
{
    return (int64_t(bitsPerPixel) * width + 31) / 32 * 4;
}

// An image is indexed from its creation, while it is still empty, so SetDib and the destructor can
// count on finding an entry.
CSharedBitmap::CImp::CImp()
{
    m_hash = HashBytes(m_dib);
    Live().byHash.emplace(m_hash, this);
    ++Live().count;
}

CSharedBitmap::CImp::~CImp()
{
    Unindex(this, m_hash);
    --Live().count;
}

void CSharedBitmap::CImp::Release()
{
    if (--m_refs == 0)
        delete this;
}

bool CSharedBitmap::CImp::IsSame(const CImp& other) const
{
    return m_dib == other.m_dib;
}

// Moves the image to its new place in the index; the live count stays, since the image is the same
// object. The bytes must already have passed ParseInfo, because width and height are taken from
// them unchecked.
void CSharedBitmap::CImp::SetDib(std::vector<uint8_t> dib)
{
    // This must come before m_hash changes, or the old entry would not be found and would be left
    // in the index.
    Unindex(this, m_hash);
    // The drawable belongs to the old pixels.
    m_drawable.reset();
    m_dib = std::move(dib);
    m_width = m_dib.empty() ? 0 : I32(m_dib.data() + 4);
    const int32_t h = m_dib.empty() ? 0 : I32(m_dib.data() + 8);
    m_height = h < 0 ? -h : h; // checked: never INT_MIN
    m_hash = HashBytes(m_dib);
    Live().byHash.emplace(m_hash, this);
}

CSharedBitmap::CSharedBitmap() : m_imp(new CImp) {}

CSharedBitmap::CSharedBitmap(const CSharedBitmap& other) : m_imp(other.m_imp)
{
    m_imp->AddRef();
}

// The other handle holds its own reference, so releasing this one's image first cannot destroy the
// image about to be taken. Handles that already share an image are left alone.
CSharedBitmap& CSharedBitmap::operator=(const CSharedBitmap& other)
{
    if (other.m_imp != m_imp) {
        m_imp->Release();
        m_imp = other.m_imp;
        m_imp->AddRef();
    }
    return *this;
}

CSharedBitmap::~CSharedBitmap()
{
    m_imp->Release();
}

void CSharedBitmap::Empty()
{
    m_imp->Release();
    m_imp = new CImp;
}

// Made on the first call and never destroyed, so its image stays in the live count from then on.
const CSharedBitmap& CSharedBitmap::GetEmptyDefault()
{
    static const CSharedBitmap* empty = new CSharedBitmap;
    return *empty;
}

int CSharedBitmap::GetLiveCount()
{
    return Live().count;
}

// Exchanges this handle's image for a live one with the same bytes, if there is one. Other handles
// on the old image keep it; without them it is deleted.
void CSharedBitmap::ShareDuplicate()
{
    auto range = Live().byHash.equal_range(m_imp->m_hash);
    for (auto it = range.first; it != range.second; ++it) {
        CImp* other = it->second;
        if (other != m_imp && other->IsSame(*m_imp)) {
            other->AddRef();
            m_imp->Release();
            m_imp = other;
            // The release may have erased an entry from the range being walked, so the loop must
            // not go on.
            return;
        }
    }
}

// Expects bytes already checked and completed. Loading the same picture into two handles ends with
// both on one image: the second builds its own, finds the first by hash and drops its copy.
void CSharedBitmap::Take(std::vector<uint8_t> dib)
{
    // A fresh image, so the content of one shared with other handles never changes.
    Empty();
    m_imp->SetDib(std::move(dib));
    ShareDuplicate();
}

// The handle is emptied first, so after a failed load it holds an empty image and not the earlier
// picture.
bool CSharedBitmap::LoadFile(const std::string& path)
{
    Empty();
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return false;
    try {
        std::vector<uint8_t> dib = ReadBmpFile(file, -1);
        if (dib.empty())
            return false;
        Take(std::move(dib));
        return true;
    } catch (const CFileException&) {
        return false;
    }
}

// Reads what Write wrote: two zero bytes for an empty image, otherwise a BMP file image from the
// current position. A CFileException is not caught here, unlike in LoadFile, and passes to the
// caller.
bool CSharedBitmap::Read(CFile& file, int64_t limit)
{
    Empty();
    const int64_t start = file.GetPosition();
    uint8_t two[2] = {1, 1};
    if (file.Read(two, 2) == 2 && two[0] == 0 && two[1] == 0) {
        ShareDuplicate();
        return true;
    }
    // The two bytes were the start of the BMP signature, so the reader has to see them again.
    file.Seek(start, CFile::begin);
    std::vector<uint8_t> dib = ReadBmpFile(file, limit);
    if (dib.empty())
        return false;
    Take(std::move(dib));
    return true;
}

bool CSharedBitmap::SetDib(std::vector<uint8_t> dib)
{
    Empty();
    if (!NormaliseDib(dib))
        return false;
    Take(std::move(dib));
    return true;
}

bool CSharedBitmap::Write(CFile& file) const
{
    try {
        if (IsEmpty()) {
            const uint8_t zero[2] = {0, 0};
            file.Write(zero, 2);
            return true;
        }
        // The image's bytes are already complete: a copy, so a shared image never changes.
        std::vector<uint8_t> dib = GetDib();
        return WriteBmpFile(file, dib);
    } catch (const CFileException&) {
        return false;
    }
}

bool NormaliseDib(std::vector<uint8_t>& dib, std::string* error)
{
    if (dib.size() < size_t(kInfoSize))
        return Fail(error, "shorter than its header");
    SDibLayout layout;
    if (!ParseInfo(dib.data(), layout, error))
        return false;
    if (int64_t(dib.size()) < layout.Total())
        return Fail(error, "pixels missing");
    // Bytes after the pixels are cut off, so they neither count in the comparison with other
    // images nor get written.
    dib.resize(size_t(layout.Total()));
    CompleteInfo(dib.data(), layout);
    return true;
}

// Reads a BMP that may lie inside a larger file. The limit is an absolute file position, not a
// length; a negative one, or one past the end, means the end of the file. The result is packed,
// without the file header, and is empty on failure.
std::vector<uint8_t> ReadBmpFile(CFile& file, int64_t limit, std::string* error)
{
    const int64_t start = file.GetPosition();
    const int64_t length = file.GetLength();
    if (limit < 0 || limit > length)
        limit = length;
    uint8_t fileHeader[kFileHeaderSize];
    if (file.Read(fileHeader, kFileHeaderSize) != uint32_t(kFileHeaderSize) || fileHeader[0] != 'B' || fileHeader[1] != 'M') {
        Fail(error, "not a BMP file image");
        return {};
    }
    uint8_t info[kInfoSize];
    if (file.Read(info, kInfoSize) != uint32_t(kInfoSize)) {
        Fail(error, "short info header");
        return {};
    }
    SDibLayout layout;
    if (!ParseInfo(info, layout, error))
        return {};
    const int64_t tableEnd = start + kFileHeaderSize + kInfoSize + layout.TableBytes();
    if (tableEnd > limit) {
        Fail(error, "colour table past the end");
        return {};
    }
    const uint32_t offBits = U32(fileHeader + 10);
    // The offset counts from the image's own start: with start 200 and offset 1078 the pixels are
    // at 1278. An offset of 0 is taken as pixels directly after the table.
    const int64_t bitsAt = offBits != 0 ? start + int64_t(offBits) : tableEnd;
    // The middle test keeps limit - bitsAt from being negative. A gap between table and pixels is
    // accepted and skipped.
    if (bitsAt < tableEnd || bitsAt > limit || layout.pixelBytes > limit - bitsAt) {
        Fail(error, "pixels past the end");
        return {};
    }
    // Allocated only now that the table and pixels are known to lie within the limit, so a false
    // size in a small file reserves nothing.
    std::vector<uint8_t> dib(size_t(layout.Total()));
    std::memcpy(dib.data(), info, kInfoSize);
    const uint32_t table = uint32_t(layout.TableBytes());
    if (file.Read(dib.data() + kInfoSize, table) != table) {
        Fail(error, "short colour table");
        return {};
    }
    file.Seek(bitsAt, CFile::begin);
    const uint32_t pixels = uint32_t(layout.pixelBytes);
    if (file.Read(dib.data() + kInfoSize + table, pixels) != pixels) {
        Fail(error, "short pixels");
        return {};
    }
    CompleteInfo(dib.data(), layout);
    return dib;
}

// Completes the header in the caller's bytes before writing them. Bytes beyond Total() are not
// written, and a false result means that nothing was.
bool WriteBmpFile(CFile& file, std::vector<uint8_t>& dib)
{
    SDibLayout layout;
    if (dib.size() < size_t(kInfoSize) || !ParseInfo(dib.data(), layout, nullptr) || int64_t(dib.size()) < layout.Total())
        return false;
    CompleteInfo(dib.data(), layout);
    uint8_t header[kFileHeaderSize] = {'B', 'M'};
    // For the 1072-byte image of 4 x 2 at 8 bits the file size is 1086 and the pixel offset 14 +
    // 40 + 1024 = 1078. The four bytes between these two fields stay 0.
    Put32(header + 2, uint32_t(kFileHeaderSize + layout.Total()));
    Put32(header + 10, uint32_t(kFileHeaderSize + kInfoSize + layout.TableBytes()));
    file.Write(header, kFileHeaderSize);
    file.Write(dib.data(), uint32_t(layout.Total()));
    return true;
}
