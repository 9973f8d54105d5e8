// The 196-byte widget record of panel files and clipboard images: every field a 32-bit
// little-endian value at a fixed offset. The widget fills its part, its control the rest.
#pragma once

#include "panels/model/PanelRect.h"

#include <cstdint>
#include <cstring>

struct SWidgetRecord {
    enum Offset : int {
        Id = 0,
        ParentId = 4,
        GroupPartner = 8,
        RadioPartner = 12,
        FrameRect = 16,
        InnerRect = 32,
        BodyRect = 48,
        ValueRect = 64,
        LabelRect = 80,
        PortAddressed = 96,
        DisplayFirst = 100,
        DisplaySecond = 104,
        RangeMin = 108,
        RangeMax = 112,
        Initial = 116,
        Value = 120,
        Rest = 124,
        SpringLoaded = 128,
        ForeColor = 132,
        BackColor = 136,
        LabelColor = 140,
        ValueColor = 144,
        ForeKey = 148,
        BackKey = 152,
        KeepSquare = 156,
        Flags = 160,
        Active = 164,
        Reserved = 168,
        FirstKind = 172,
        FirstVerb = 176,
        FirstParam = 180,
        SecondKind = 184,
        SecondVerb = 188,
        SecondParam = 192,
    };
    static constexpr int kSize = 196;
    // Bits of the flags word; records written here always carry bits 14 and 15.
    enum : int32_t { FlagVisible = 1, FlagShowLabel = 2, FlagShowValue = 4, FlagBorder = 8, FlagsCurrent = 0xC000 };

    uint8_t bytes[kSize] = {};

    int32_t Get(int offset) const
    {
        const uint8_t* p = bytes + offset;
        return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    void Set(int offset, int32_t value)
    {
        uint8_t* p = bytes + offset;
        for (int i = 0; i < 4; ++i)
            p[i] = uint8_t(uint32_t(value) >> (8 * i));
    }
    SPanelRect GetRect(int offset) const { return {Get(offset), Get(offset + 4), Get(offset + 8), Get(offset + 12)}; }
    void SetRect(int offset, const SPanelRect& r)
    {
        Set(offset, r.left);
        Set(offset + 4, r.top);
        Set(offset + 8, r.right);
        Set(offset + 12, r.bottom);
    }
};
