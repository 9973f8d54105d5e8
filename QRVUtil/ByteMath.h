// Scaling arithmetic and byte moves used for tick, pixel and sample conversions.
#pragma once

#include <cstddef>
#include <cstdint>

// a * b / c with a 64-bit product, truncated toward zero (no rounding). A zero divisor gives 0
// and a quotient beyond 32 bits is clamped, so a bad caller gets a bounded answer, not a trap.
int32_t MulDivTrunc(int32_t a, int32_t b, int32_t c);

// Copies n bytes between ranges that may overlap.
void MoveBytes(void* dst, const void* src, size_t n);

// Fills n bytes with the 32-bit pattern in little-endian byte order; a 1-3 byte tail takes the
// pattern's low bytes in order.
void FillDwords(void* dst, uint32_t pattern, size_t n);
