// A clip's envelopes as the audio view sees them (see ClipEnvelope.h).
#include "views/audio/ClipEnvelope.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "audio/AudEvent.h"
#include "audio/AutomationTrack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace ClipEnvelope {

namespace {
// A gain of 2, the top of the volume mapping, is 20 log10(2) = 6.0206 dB, which rounds to 602
// hundredths.
constexpr int32_t kMaxVolumeHundredths = 602;
constexpr int kStrMinusInfinity = 16780, kStrDecibels = 16775, kStrZeroPoint = 17328;

// A string that cannot be found becomes empty text, because building a std::string from a null
// pointer is undefined; callers append the result without a check.
std::string Res(int id)
{
    const char* text = GetResString(GetResourceModule(), id);
    return text ? text : "";
}
} // namespace

int EngineKind(uint32_t id)
{
    return id == kVolumeId ? CAudEvent::VolumeEnvelope : id == kPanId ? CAudEvent::PanEnvelope : -1;
}

double DefaultValue(uint32_t id)
{
    return id == kPanId ? 0.5 : 1.0;
}

int MappingOf(uint32_t id, bool panRightOnTop)
{
    if (id != kPanId)
        return kVolume;
    return panRightOnTop ? kPanRightOnTop : kPanRightAtBottom;
}

int ValueToY(int mapping, double value, int top, int bottom)
{
    const double h = bottom - top;
    switch (mapping) {
    // With top 10 and bottom 110 a gain of 1 lands on row 60, the middle. The value is not limited
    // here: 3 would give row -40, above the area.
    case kVolume: return static_cast<int>(std::lround(bottom - value / 2.0 * h));
    case kPanRightOnTop: return static_cast<int>(std::lround(bottom - value * h));
    default: return static_cast<int>(std::lround(top + value * h));
    }
}

double YToValue(int mapping, int y, int top, int bottom)
{
    const int h = bottom - top;
    // Must come before std::clamp, which requires top <= bottom, and before the divisions by h.
    if (h <= 0)
        return 0.0;
    y = std::clamp(y, top, bottom);
    switch (mapping) {
    case kVolume: return 2.0 * (bottom - y) / h;
    case kPanRightOnTop: return static_cast<double>(bottom - y) / h;
    default: return static_cast<double>(y - top) / h;
    }
}

std::string DecibelText(double gain)
{
    if (gain <= 0.0)
        return Res(kStrMinusInfinity);
    const double d = 20.0 * std::log10(gain);
    // A gain of 1.001 is about 0.009 dB and shows as a plain 0, with no sign.
    if (std::fabs(d) < 0.01)
        return "0" + Res(kStrDecibels);
    // The first four significant digits and the power of ten of the first.
    char scientific[32];
    // For a gain of 0.5 this is "6.021e+00": digits 6021, exponent 0, so one whole digit and two
    // decimals give -6.02. The number is rounded to four digits here and only cut afterwards.
    std::snprintf(scientific, sizeof scientific, "%.3e", std::fabs(d));
    std::string digits;
    for (const char* c = scientific; *c && *c != 'e'; ++c)
        if (*c >= '0' && *c <= '9')
            digits += *c;
    const char* e = std::strchr(scientific, 'e');
    const int exponent = e ? std::atoi(e + 1) : 0;
    std::string text = d < 0 ? "-" : "";
    if (exponent >= 0) {
        const int whole = exponent + 1;
        if (whole >= 4) {
            text += digits + std::string(static_cast<size_t>(whole - 4), '0');
        } else {
            text += digits.substr(0, static_cast<size_t>(whole));
            // Four digits are all there are, so three whole digits leave one decimal: -120 dB
            // becomes "-120.0".
            text += "." + digits.substr(static_cast<size_t>(whole), static_cast<size_t>(std::min(2, 4 - whole)));
        }
    } else if (exponent == -1) {
        // A gain of 1.05 is 0.4238 dB, digits 4238, so 42 follows the resource text.
        text += Res(kStrZeroPoint) + digits.substr(0, 2);
    } else if (exponent == -2) {
        text += "0.0" + digits.substr(0, 1);
    } else {
        text += "0";
    }
    return text + Res(kStrDecibels);
}

std::string PanText(double value)
{
    if (value == 0.5)
        return "C";
    char text[32];
    if (value < 0.5)
        std::snprintf(text, sizeof text, "%.2f%% %s", (1.0 - 2.0 * value) * 100.0, "L");
    else
        std::snprintf(text, sizeof text, "%.2f%% %s", (value - 0.5) * 2.0 * 100.0, "R");
    return text;
}

std::string ValueText(uint32_t id, double value)
{
    return id == kPanId ? PanText(value) : DecibelText(value);
}

int NodeAtOrBefore(const CAutomationTrack& envelope, int64_t offset)
{
    // Needs the nodes in ascending order of offset. Nodes below lo are at or before the offset,
    // nodes from hi on are after it. With offsets 0, 100, 100, 200 and the offset 100, lo ends at
    // 3 and the result is 2, the last of the equal nodes.
    int lo = 0, hi = envelope.GetCount();
    // The first node after the offset, by bisection.
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (envelope.GetAt(mid).offset <= offset)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

int32_t VolumeToHundredths(double gain, int32_t minimum)
{
    if (gain <= 0.0)
        return minimum;
    const double n = std::round(20.0 * std::log10(gain) * 100.0);
    // Limited while still a double, so that the conversion to an integer cannot overflow. The
    // minimum must not exceed 602, as std::clamp needs ordered bounds.
    return static_cast<int32_t>(std::clamp(n, static_cast<double>(minimum), static_cast<double>(kMaxVolumeHundredths)));
}

double HundredthsToVolume(int32_t hundredths, int32_t minimum)
{
    // The minimum stands for silence, so it does not go through the power, which would give a
    // small gain above 0.
    return hundredths > minimum ? std::pow(10.0, hundredths / 100.0 / 20.0) : 0.0;
}

int32_t PanToHundredths(double value)
{
    // 0 becomes -10000, 0.25 becomes -5000 and 0.5 becomes 0; values outside 0..1 are limited
    // first.
    return static_cast<int32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 20000.0 - 10000.0));
}

double HundredthsToPan(int32_t hundredths)
{
    return (hundredths / 100.0 + 100.0) * 0.005;
}

} // namespace ClipEnvelope
