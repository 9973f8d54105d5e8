/*
 * Moves option values between script texts, old preset blocks and a list of properties, matching
 * them purely by position. Texts go through each property's own Parse, old blocks are cut into
 * 20-byte slots, and writing gathers the variants in memory before the file is touched.
 */
#include "editing/OptionBinding.h"

#include "platform/sys/File.h"
#include "props/PropBool.h"
#include "props/Property.h"
#include "props/Variant.h"

bool BindArgumentsInOrder(const std::vector<std::string>& args, CProperty* const* props, std::string& error)
{
    // The argument count drives the loop, so props must hold at least that many entries.
    // Properties before a refused argument keep their new values.
    for (size_t i = 0; i < args.size(); ++i) {
        if (!props[i]->Parse(args[i].c_str(), nullptr)) {
            error = "argument " + std::to_string(i + 1) + " \"" + args[i] + "\" is refused";
            return false;
        }
    }
    return true;
}

bool ReadLegacyPresetSlots(const uint8_t* old, size_t size, CProperty* const* props, int count)
{
    if (!old || size < static_cast<size_t>(count) * 20)
        return false;
    for (int i = 0; i < count; ++i) {
        const uint8_t* p = old + 20 * i + 8;
        // Slot 1 has its value at bytes 28 to 31; the bytes 10 27 00 00 (hex) there give 10000.
        // The top byte is made unsigned before the shift because a set high bit would overflow a
        // signed int.
        int32_t value = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
        CVariant v = dynamic_cast<CPropBool*>(props[i]) ? CVariant::FromBool(value != 0) : CVariant::FromI4(value);
        props[i]->SetVariant(v);
    }
    return true;
}

std::vector<int32_t> LegacyPresetValues(const uint8_t* old, size_t size, std::vector<int32_t> defaults)
{
    // A record counts once its byte 11 is present: 32 bytes reach record 1, 31 bytes only record
    // 0.
    for (size_t i = 0; i < defaults.size() && old && 20 * i + 12 <= size; ++i) {
        const uint8_t* p = old + 20 * i + 8;
        defaults[i] = static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
    }
    return defaults;
}

bool WritePresetVariants(CFile& out, CProperty* const* props, int count)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < count; ++i) {
        CVariant v;
        props[i]->GetVariant(v);
        v.WriteTo(bytes);
    }
    try {
        out.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } catch (const CFileException&) {
        return false;
    }
    return true;
}
