// libFuzzer target: image records (BMP file images) on arbitrary bytes. A record that loads must
// decode, write, and read back as the same shared image; the refused ones allocate nothing
// beyond what the bytes can hold (the sanitizers see to that).
#include "panels/model/SharedBitmap.h"
#include "platform/sys/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CMemFile file(std::vector<uint8_t>(data, data + size));
    CSharedBitmap image;
    if (!image.Read(file)) {
        Check(image.IsEmpty());
        return 0;
    }
    if (!image.IsEmpty()) {
        int32_t width = 0, height = 0;
        const std::vector<uint32_t> pixels = DecodeDib(image.GetDib(), &width, &height);
        Check(width == image.GetWidth() && height == image.GetHeight());
        Check(pixels.size() == size_t(width) * size_t(height));
    }
    CMemFile out;
    Check(image.Write(out));
    CMemFile back(out.Data());
    CSharedBitmap again;
    Check(again.Read(back));
    Check(again.GetImp() == image.GetImp());
    CMemFile twice;
    Check(again.Write(twice));
    Check(twice.Data() == out.Data());
    return 0;
}
