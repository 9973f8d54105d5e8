/*
 * Packs a list of names into one byte block and unpacks it again, each name led by its length so
 * that empty names survive the round trip.
 */
#include "console/AuxCustomNames.h"

const char kAuxCustomNamesItem[] = "Aux Bus Custom Names";

std::vector<uint8_t> WriteAuxCustomNames(const std::vector<std::string>& names)
{
    std::vector<uint8_t> out;
    for (const std::string& name : names) {
        const auto length = static_cast<uint32_t>(name.size());
        // The lowest byte goes first: a length of 300 is written as 2C 01 00 00.
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<uint8_t>(length >> (8 * b)));
        out.insert(out.end(), name.begin(), name.end());
    }
    return out;
}

std::vector<std::string> ReadAuxCustomNames(const uint8_t* data, size_t size)
{
    std::vector<std::string> names;
    size_t at = 0;
    // Null data gives an empty list, and at never passes size, so the unsigned subtraction cannot
    // wrap.
    while (data && size - at >= 4) {
        const uint32_t length = static_cast<uint32_t>(data[at]) | static_cast<uint32_t>(data[at + 1]) << 8 |
                                static_cast<uint32_t>(data[at + 2]) << 16 | static_cast<uint32_t>(data[at + 3]) << 24;
        at += 4;
        if (length > size - at)
            break;
        names.emplace_back(reinterpret_cast<const char*>(data + at), length);
        at += length;
    }
    return names;
}
