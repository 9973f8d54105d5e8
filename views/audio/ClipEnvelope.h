// A clip's volume and pan envelopes as the audio view sees them, free of Qt: the identifiers the
// view names them by, their default values, the three mappings between a value and a row of the
// clip's envelope area, the texts of a value, and the numbers of the Node Properties box.
#pragma once

#include <cstdint>
#include <string>

class CAutomationTrack;

namespace ClipEnvelope {

// High half 0xFFFF, low half the controller of the parameter.
constexpr uint32_t kVolumeId = 0xFFFF0007;
constexpr uint32_t kPanId = 0xFFFF000A;

// The engine's envelope kind of an identifier (CAudEvent::VolumeEnvelope or PanEnvelope); -1 for
// any other.
int EngineKind(uint32_t id);
// The controller of an identifier (7, 10), the Node Properties box's kind.
inline int Controller(uint32_t id) { return static_cast<int>(id & 0xFFFF); }
// Reset Node and Clear All: unity gain, the centre.
double DefaultValue(uint32_t id);

// How values run down the envelope area: volume 0..2 upwards; pan 0..1 upwards (right on top) or
// downwards (right at the bottom, the default).
enum EMapping { kVolume = 0, kPanRightOnTop = 1, kPanRightAtBottom = 2 };
int MappingOf(uint32_t id, bool panRightOnTop);
// The area runs from top to bottom (the clip box's bottom less 2 pixels); h = bottom - top.
int ValueToY(int mapping, double value, int top, int bottom);
// y is first limited to [top, bottom]; 0 for an area without height.
double YToValue(int mapping, int y, int top, int bottom);

// "-INF", or 20 log10(gain) from its first four significant digits, then " dB".
std::string DecibelText(double gain);
// "C" at exactly 0.5, else "%.2f%% L" or "%.2f%% R".
std::string PanText(double value);
// The status text of a value of the envelope.
std::string ValueText(uint32_t id, double value);

// The index of the node at or before the offset; -1 before the first node or without nodes.
int NodeAtOrBefore(const CAutomationTrack& envelope, int64_t offset);

// Node Properties in hundredths: a volume in dB (a gain of 0, or one below the minimum, gives the
// minimum; at most +6.02 dB) and back (the minimum gives 0); a pan position -100.00..100.00 percent
// (left to right) and back.
int32_t VolumeToHundredths(double gain, int32_t minimum);
double HundredthsToVolume(int32_t hundredths, int32_t minimum);
int32_t PanToHundredths(double value);
double HundredthsToPan(int32_t hundredths);
// The smallest volume a song's audio holds: -6.00 dB per bit.
inline int32_t MinimumVolumeHundredths(int bits) { return -600 * bits; }

} // namespace ClipEnvelope
