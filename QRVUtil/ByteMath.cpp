// Scaling arithmetic and byte moves.
#include "QRVUtil/ByteMath.h"

#include <cstring>
#include <limits>

// Stateless helpers that scale an integer through a 64-bit product and move or fill raw bytes.
int32_t MulDivTrunc(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return 0;
    // Widening a before the multiplication keeps the product exact: 2000000000 * 3 / 2 gives
    // 3000000000, clamped below to 2147483647.
    const int64_t q = static_cast<int64_t>(a) * b / c;
    if (q > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (q < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

void MoveBytes(void* dst, const void* src, size_t n)
{
    if (dst == src || n == 0)
        return;
    std::memmove(dst, src, n);
}

void FillDwords(void* dst, uint32_t pattern, size_t n)
{
    // Shifts fix the byte order whatever the host's: 6 bytes of 0x44332211 become 11 22 33 44 11
    // 22.
    unsigned char bytes[4] = {static_cast<unsigned char>(pattern), static_cast<unsigned char>(pattern >> 8),
                              static_cast<unsigned char>(pattern >> 16), static_cast<unsigned char>(pattern >> 24)};
    unsigned char* p = static_cast<unsigned char*>(dst);
    for (size_t i = 0; i < n; ++i)
        p[i] = bytes[i & 3];
}
