// Little-endian words in the engine's own byte layouts (peak files, envelopes, bundles), the same
// on every machine whatever its byte order.
#pragma once

#include <cstdint>
#include <vector>

inline void AudPutDword(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

inline void AudPutQword(std::vector<uint8_t>& out, uint64_t v)
{
    AudPutDword(out, static_cast<uint32_t>(v));
    AudPutDword(out, static_cast<uint32_t>(v >> 32));
}

inline uint32_t AudGetDword(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline uint64_t AudGetQword(const uint8_t* p) { return uint64_t(AudGetDword(p)) | uint64_t(AudGetDword(p + 4)) << 32; }
