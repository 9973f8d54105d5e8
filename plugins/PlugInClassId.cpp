/*
 * Derives a fixed class id from a plug-in URI and writes ids as text or raw bytes. The URI is
 * appended to a namespace prefix and hashed byte for byte with the local SHA-1, so upper and lower
 * case count as different. The first 16 of the 20 digest bytes, with version and variant bits
 * forced in, fill the id.
 */
#include "plugins/PlugInClassId.h"

#include <array>
#include <cstring>
#include <cstdio>
#include <vector>

namespace {

// n must stay between 1 and 31, since a shift by 32 is undefined; the callers pass 1, 5 and 30.
uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

std::array<uint8_t, 20> Sha1(const std::vector<uint8_t>& message)
{
    uint32_t h[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    std::vector<uint8_t> m = message;
    const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
    m.push_back(0x80);
    // Leaves exactly 8 bytes of the last block for the bit length: a 40-byte message grows to 56
    // and then 64, while a 56-byte one runs on to 120 and then 128.
    while (m.size() % 64 != 56)
        m.push_back(0);
    for (int i = 7; i >= 0; --i)
        m.push_back(static_cast<uint8_t>(bits >> (i * 8)));
    for (size_t block = 0; block < m.size(); block += 64) {
        uint32_t w[80];
        for (int i = 0; i < 16; ++i)
            w[i] = static_cast<uint32_t>(m[block + 4 * i]) << 24 | static_cast<uint32_t>(m[block + 4 * i + 1]) << 16 |
                   static_cast<uint32_t>(m[block + 4 * i + 2]) << 8 | m[block + 4 * i + 3];
        for (int i = 16; i < 80; ++i)
            w[i] = Rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
        for (int i = 0; i < 80; ++i) {
            uint32_t f, k;
            if (i < 20)
                f = (b & c) | (~b & d), k = 0x5A827999;
            else if (i < 40)
                f = b ^ c ^ d, k = 0x6ED9EBA1;
            else if (i < 60)
                f = (b & c) | (b & d) | (c & d), k = 0x8F1BBCDC;
            else
                f = b ^ c ^ d, k = 0xCA62C1D6;
            const uint32_t t = Rotl(a, 5) + f + e + k + w[i];
            // Each variable is overwritten only after its old value has moved on, so the order
            // matters.
            e = d, d = c, c = Rotl(b, 30), b = a, a = t;
        }
        h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e;
    }
    std::array<uint8_t, 20> out{};
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            out[static_cast<size_t>(4 * i + j)] = static_cast<uint8_t>(h[i] >> (24 - 8 * j));
    return out;
}

}  // namespace

MfxGuid ClassIdFromUri(const std::string& uri)
{
    // The URL namespace 6ba7b811-9dad-11d1-80b4-00c04fd430c8, in network byte order.
    std::vector<uint8_t> message = {0x6b, 0xa7, 0xb8, 0x11, 0x9d, 0xad, 0x11, 0xd1,
                                    0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    message.insert(message.end(), uri.begin(), uri.end());
    std::array<uint8_t, 20> u = Sha1(message);
    // The high four bits become 5, so 0xAB turns into 0x5B.
    u[6] = static_cast<uint8_t>((u[6] & 0x0F) | 0x50);
    u[8] = static_cast<uint8_t>((u[8] & 0x3F) | 0x80);
    MfxGuid g{};
    g.d1 = static_cast<uint32_t>(u[0]) << 24 | static_cast<uint32_t>(u[1]) << 16 | static_cast<uint32_t>(u[2]) << 8 | u[3];
    g.d2 = static_cast<uint16_t>(u[4] << 8 | u[5]);
    g.d3 = static_cast<uint16_t>(u[6] << 8 | u[7]);
    for (int i = 0; i < 8; ++i)
        g.d4[i] = u[static_cast<size_t>(8 + i)];
    return g;
}

std::string ClassIdText(const MfxGuid& g)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.d1, g.d2, g.d3, g.d4[0],
                  g.d4[1], g.d4[2], g.d4[3], g.d4[4], g.d4[5], g.d4[6], g.d4[7]);
    return buf;
}

void ClassIdBytes(const MfxGuid& clsid, uint8_t out[16])
{
    // Copies in memory order: on a little-endian machine a d1 of 0x6BA7B811 gives 11 B8 A7 6B,
    // unlike the order ClassIdText prints.
    std::memcpy(out, &clsid, 16);
}
