#include "views/staff/OverlongMeter.h"

#include "platform/ui/MessageBox.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "ui/UiStrings.h"

#include <cstdint>

bool IsOverlongMeter(const MeterKeyEntry& entry)
{
    const unsigned beats = static_cast<uint8_t>(entry.beats);
    const unsigned exponent = static_cast<unsigned>(entry.beatValue);
    // A beat of a 64th or shorter is no whole number of thirty-seconds: its measures would have no
    // length, so they are refused like the long ones.
    const unsigned beatLength = exponent < 6 ? static_cast<uint8_t>(32u >> exponent) : 0u;
    return beatLength == 0 || beats * beatLength >= 128;
}

bool HasOverlongMeter(const CSeq* song, bool warn)
{
    const CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map)
        return false;
    for (int i = 0; i < map->GetCount(); ++i)
        if (IsOverlongMeter(map->GetEntry(i))) {
            if (warn)
                WarningMessageText(LoadUiString(16538));
            return true;
        }
    return false;
}
