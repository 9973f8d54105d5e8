// The console's named items in the song, as bytes: its version, the strip records, the control and
// button groups, the remote-control records and the controls' snap-to values (the aux names are in
// AuxCustomNames.h). All words are 32-bit little-endian. Every reader is bounded by the item's
// length: a record that does not fit whole is not read, and counts are clamped to what the item
// holds and to the groups that exist.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CSeq;

extern const char kConsoleVersionItem[];
extern const char kConsoleStripsItem[];
extern const char kConsoleGroupsItem[];
extern const char kConsoleRemoteItem[];
extern const char kConsoleConfigsItem[];

using SConsoleGuid = std::array<uint8_t, 16>;
// The version written now, and the older one a song without a version item has.
extern const SConsoleGuid kConsoleVersionCurrent;
extern const SConsoleGuid kConsoleVersionOlder;
extern const SConsoleGuid kConsoleGroupGuid;
extern const SConsoleGuid kConsoleRemoteGuid;

// The number of control groups and of button groups.
constexpr int kConsoleGroupCount = 12;

std::vector<uint8_t> WriteConsoleVersion();
// Whether the item holds the current version; absent, empty or short is the older one.
bool IsCurrentConsoleVersion(const uint8_t* data, size_t size);

// One entry of the strip list: 24 bytes, 16 (the first four words) in the older version.
struct SStripRecord {
    int32_t identity = -1;
    int32_t kind = 0;
    int32_t hiddenByKind = 0;
    int32_t visible = 1;
    int32_t meterRange = 24;
    int32_t meterStep = 2;
    bool operator==(const SStripRecord&) const = default;
};
std::vector<uint8_t> WriteStripRecords(const std::vector<SStripRecord>& records);
// Whole records only; an older record keeps the meter defaults.
std::vector<SStripRecord> ReadStripRecords(const uint8_t* data, size_t size, bool current);

// A group's member: the control by id, strip identity and kind, and its start and end values.
struct SGroupMember {
    int32_t controlId = 0;
    int32_t identity = 0;
    int32_t kind = 0;
    float start = 0;
    float end = 0;
    bool operator==(const SGroupMember&) const = default;
};
// One group: 28 + 20 x members bytes.
struct SGroupRecord {
    int32_t index = 0;
    int32_t kind = 0;  // 0 absolute, 1 relative, 2 custom, 3 buttons
    std::vector<SGroupMember> members;
    bool operator==(const SGroupRecord&) const = default;
};
struct SConsoleGroups {
    std::vector<SGroupRecord> control;
    std::vector<SGroupRecord> button;
    bool operator==(const SConsoleGroups&) const = default;
};
std::vector<uint8_t> WriteConsoleGroups(const SConsoleGroups& groups);
// False, with nothing read, when the counts exceed the groups that exist or the records run past
// the item; a group whose kind lies outside 0-3 is refused the same way.
bool ReadConsoleGroups(const uint8_t* data, size_t size, SConsoleGroups* groups);

// One control's remote-control settings: 120 bytes as 30 words, the places of the property
// headers (words 1, 4, 7, 11, 15, 19, 23) written as 0 and not read.
struct SRemoteRecord {
    std::array<int32_t, 30> words{};
    int32_t Type() const { return words[0]; }
    int32_t Identity() const { return words[27]; }
    int32_t Kind() const { return words[28]; }
    int32_t ControlId() const { return words[29]; }
    bool operator==(const SRemoteRecord&) const = default;
};
std::vector<uint8_t> WriteRemoteRecords(const std::vector<SRemoteRecord>& records);
// The count clamped to the whole records the item holds.
std::vector<SRemoteRecord> ReadRemoteRecords(const uint8_t* data, size_t size);

// A control's snap-to value: 16 bytes.
struct SControlConfig {
    int32_t controlId = 0;
    int32_t kind = 0;
    int32_t identity = 0;
    float snapTo = 0;
    bool operator==(const SControlConfig&) const = default;
};
std::vector<uint8_t> WriteControlConfigs(const std::vector<SControlConfig>& configs);
// The count clamped to the whole records the item holds.
std::vector<SControlConfig> ReadControlConfigs(const uint8_t* data, size_t size);

// The song's item of the name: its data replaced, or a new item with it; false when no item can
// be made.
bool PutConsoleItem(CSeq* song, const char* name, const std::vector<uint8_t>& data);
// The item's bytes; false when the song has none of the name.
bool GetConsoleItem(const CSeq* song, const char* name, const uint8_t** data, size_t* size);
