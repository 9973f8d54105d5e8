/*
 * Rescales event values from the ranges of filter slot 1 to those of slot 2. Apply walks the
 * selected events, OnEvent lets through those that match slot 1, and RescaleEvent picks the ranges
 * by event type and hands each value to RescaleValue. Event times are not touched, so writing an
 * event back at its index keeps the clip's order. Presets are shared with the event filter.
 */
#include "editing/CmdInterpolate.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "editing/EvtFilter.h"
#include "editing/EvtFilterProps.h"
#include "editing/Selection.h"
#include "song/Event.h"
#include "song/Stream.h"

int32_t RescaleValue(int32_t v, int32_t s1, int32_t s2, int32_t r1, int32_t r2)
{
    // This also keeps the division below from dividing by zero.
    if (s1 == s2 || r1 == r2)
        return r1;
    // For example, 64 from 0..127 to 0..100 gives 6400 / 127 = 50. A target range may run
    // backwards: 100 from 0..127 to 127..0 gives 27.
    int64_t result = r1 + (static_cast<int64_t>(r2) - r1) * (static_cast<int64_t>(v) - s1) / (static_cast<int64_t>(s2) - s1);
    return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
}

namespace {

int32_t Rescale(int value, int range, bool lowByte = false)
{
    const EvtFilterRange& s = GetEvtFilter(1)->range[range];
    const EvtFilterRange& r = GetEvtFilter(2)->range[range];
    // Key bounds carry a spelling above the low byte, which has to be masked off before the bounds
    // are used as numbers.
    auto bound = [&](uint32_t b) { return static_cast<int32_t>(lowByte ? b & 0xFF : b); };
    return RescaleValue(value, bound(s.min), bound(s.max), bound(r.min), bound(r.max));
}

// New key and spelling of a note or key aftertouch over a key range.
void RescaleKey(CEvent& e, int range)
{
    const EvtFilterRange& r = GetEvtFilter(2)->range[range];
    int oldKey = e.GetKey();
    int oldSpelling = e.GetSpelling();
    // With the pitch class flag the octave stays and only the note within it is replaced: key 61
    // with pitch class 4 becomes 60 + 4 = 64.
    int key = r.min & kPitchClassFlag ? oldKey / 12 * 12 + static_cast<int>(r.min & 0x7F) : Rescale(oldKey, range, true);
    e.SetKey(key);
    // A single target key brings its own spelling from the second byte; otherwise the old spelling
    // is kept only if the pitch class did not change.
    if (r.min == r.max)
        e.SetSpelling(static_cast<int>(r.min >> 8 & 0xFF));
    else if (key % 12 == oldKey % 12)
        e.SetSpelling(oldSpelling);
}

// A controller's or (N)RPN's number and value; an (N)RPN keeps whether it sends the coarse byte only.
void RescaleParam(CEvent& e, int numberRange, int valueRange)
{
    int coarseOnly = 0;
    int value = e.GetParamValue(&coarseOnly);
    e.SetParamNumber(Rescale(e.GetParamNumber(), numberRange));
    e.SetParamValue(Rescale(value, valueRange), coarseOnly);
}

} // namespace

void RescaleEvent(CEvent& e)
{
    switch (e.GetType()) {
    case CEvent::Note:
        RescaleKey(e, efrKey);
        e.SetVelocity(Rescale(e.GetVelocity(), efrVelocity));
        e.SetDuration(std::max(0, Rescale(e.GetDuration(), efrDuration)));
        break;
    case CEvent::KeyAft:
        RescaleKey(e, efrAftKey);
        e.SetValue(Rescale(e.GetValue(), efrAftPressure));
        break;
    case CEvent::Control:
        RescaleParam(e, efrCtlNumber, efrCtlValue);
        break;
    case CEvent::Patch:
        e.SetPatch(Rescale(e.GetData1(), efrPatch));
        // The filter counts banks one higher than the event does, so bank -1 is rescaled as 0 and
        // the result is shifted back.
        e.SetBank(Rescale(e.GetBank() + 1, efrBank) - 1);
        break;
    case CEvent::ChanAft:
        e.SetValue(Rescale(e.GetValue(), efrChanPressure));
        break;
    case CEvent::Wheel:
        e.SetWheelValue(Rescale(e.GetWheelValue(), efrWheel));
        break;
    case CEvent::Rpn:
        RescaleParam(e, efrRpnNumber, efrRpnValue);
        break;
    case CEvent::Nrpn:
        RescaleParam(e, efrNrpnNumber, efrNrpnValue);
        break;
    case CEvent::Audio:
        e.SetVelocity(Rescale(e.GetVelocity(), efrVelocity));
        // Audio events leave here, before the channel is rescaled.
        return;
    default:
        return;
    }
    e.SetChannel(Rescale(e.GetChannel(), efrChannel));
}

void CCmdInterpolate::GetPresetClassId(uint8_t id[16])
{
    std::memcpy(id, kEvtFilterPresetClassId, 16);
}

bool CCmdInterpolate::ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out)
{
    return ConvertLegacyEvtFilterPreset(old, size, out);
}

bool CCmdInterpolate::Apply(CSelection* working)
{
    return working->ForEachEvent(this, false);
}

int CCmdInterpolate::OnEvent(CSelection* selection, CStream* clip, int index)
{
    CEvent e;
    int32_t time = 0;
    if (!clip->GetEventPtr(index, &time) || !clip->GetEvent(e, index))
        return walkNext;
    if (EvtFilterMatches(1, e, time, selection->GetSong())) {
        RescaleEvent(e);
        clip->SetEvent(index, e);
    }
    return walkNext;
}
