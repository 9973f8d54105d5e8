// Pictures of panel widgets, shared by content: a handle shares one reference-counted image (a
// packed device-independent bitmap: 40-byte header, colour table, pixel rows), and every image
// loaded is matched against the live ones, so a file holding one picture for fifty widgets keeps
// one image in memory. Images travel as BMP file images in panel files and clipboard images.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CFile;

// Colours of a 40-byte info header: biClrUsed, else 2, 16 or 256 for 1, 4 and 8 bits, else 0.
uint32_t DibColorCount(const uint8_t* header);
// Bytes of one pixel row, rounded up to whole 32-bit words; 64-bit so no width overflows it.
int64_t DibRowBytes(int32_t bitsPerPixel, int32_t width);

class CSharedBitmap {
public:
    class CImp {
    public:
        CImp();
        ~CImp();
        CImp(const CImp&) = delete;
        CImp& operator=(const CImp&) = delete;

        void AddRef() { ++m_refs; }
        // Destroys the image when the last reference goes.
        void Release();
        int GetRefCount() const { return m_refs; }
        // Same content: both empty, or equal packed bytes.
        bool IsSame(const CImp& other) const;
        bool IsEmpty() const { return m_dib.empty(); }
        const std::vector<uint8_t>& GetDib() const { return m_dib; }
        int32_t GetWidth() const { return m_width; }
        int32_t GetHeight() const { return m_height; }
        bool IsBuiltIn() const { return m_builtIn; }
        // The window side's drawable form of the picture, made once and dropped with the image
        // (an image's content never changes once it is shared).
        const std::shared_ptr<const void>& GetDrawable() const { return m_drawable; }
        void SetDrawable(std::shared_ptr<const void> drawable) const { m_drawable = std::move(drawable); }

    private:
        friend class CSharedBitmap;
        void SetDib(std::vector<uint8_t> dib);

        int32_t m_refs = 1;
        std::vector<uint8_t> m_dib;
        int32_t m_width = 0;
        int32_t m_height = 0;
        uint64_t m_hash = 0;
        bool m_builtIn = false;
        mutable std::shared_ptr<const void> m_drawable;
    };

    CSharedBitmap();
    CSharedBitmap(const CSharedBitmap& other);
    CSharedBitmap& operator=(const CSharedBitmap& other);
    ~CSharedBitmap();

    // Releases the image and takes a new empty one.
    void Empty();
    // Each load empties the handle first, so a failed load leaves it empty.
    bool LoadFile(const std::string& path);
    // One image record: two zero bytes for an empty image, else a BMP file image, read no
    // further than limit (a file position; -1 for the file's end).
    bool Read(CFile& file, int64_t limit = -1);
    // A packed DIB made elsewhere (the window side's pictures, tests); checked as a read is.
    bool SetDib(std::vector<uint8_t> dib);
    // Two zero bytes for an empty image, else the BMP file image; false on a file error.
    bool Write(CFile& file) const;

    CImp* GetImp() const { return m_imp; }
    bool IsEmpty() const { return m_imp->IsEmpty(); }
    int32_t GetWidth() const { return m_imp->GetWidth(); }
    int32_t GetHeight() const { return m_imp->GetHeight(); }
    const std::vector<uint8_t>& GetDib() const { return m_imp->GetDib(); }

    // The widget types' built-in pictures are never written into files.
    static bool IsSavable(const CImp* imp) { return imp && !imp->IsBuiltIn(); }
    static void SetBuiltIn(const CSharedBitmap& bitmap, bool builtIn) { bitmap.m_imp->m_builtIn = builtIn; }
    // The empty image shared by every kind without a default picture; never destroyed.
    static const CSharedBitmap& GetEmptyDefault();
    // Images alive in the process; for tests.
    static int GetLiveCount();

private:
    // Takes the first live image of the same content instead of this handle's own.
    void ShareDuplicate();
    void Take(std::vector<uint8_t> dib);

    CImp* m_imp;
};

// A BMP file image at the file's position into a packed DIB, bounded by limit; empty (and the
// reason in error) when the image is malformed or does not fit.
std::vector<uint8_t> ReadBmpFile(CFile& file, int64_t limit, std::string* error = nullptr);
// A packed DIB as a BMP file image; an uncompressed image gets its biSizeImage filled in.
bool WriteBmpFile(CFile& file, std::vector<uint8_t>& dib);
// Checks a packed DIB as ReadBmpFile does and fills in the counts it leaves open; false when
// the DIB is malformed.
bool NormaliseDib(std::vector<uint8_t>& dib, std::string* error = nullptr);
// The pixels of a packed DIB as 0xAARRGGBB, top row first, alpha always 0xFF; empty when the DIB
// is malformed. RLE images decode as far as their codes reach; the rest stays the first
// colour.
std::vector<uint32_t> DecodeDib(const std::vector<uint8_t>& dib, int32_t* width = nullptr, int32_t* height = nullptr);
