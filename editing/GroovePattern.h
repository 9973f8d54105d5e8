// A groove pattern: named rhythmic points with optional lengths and velocities, repeating every
// length / divisions measures, and the settings stored with it. Also the pending error that the
// groove-file operations leave for their callers to report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GrooveStep {
    uint32_t delta = 0;    // ticks from the point before (step 0: from the repetition's start)
    uint32_t duration = 0; // ticks; 0 none
    uint8_t velocity = 0;  // the velocity of the point before this step
};

enum EGrooveFlags : uint32_t {
    grvDelta16 = 0x0001,
    grvGridRelative = 0x0008,
    grvDurations = 0x0010,
    grvDuration16 = 0x0020,
    grvVelocities = 0x0100,
    grvRelativeVelocity = 0x0800,
    grvWritten = 0x4000,
    grvSettings = 0x8000,
    grvDefaultFlags = 0x4111,
};

struct GroovePattern {
    uint32_t ppq = 0;
    uint32_t length = 0;    // cells per repetition
    uint32_t divisions = 0; // cells per whole note; 0 counts as 4
    uint32_t flags = grvDefaultFlags;
    std::vector<GrooveStep> steps;
    // Meaningful with grvSettings.
    int32_t resolution = 0;
    int32_t window = 100;
    int32_t choice = 0;
    int32_t timeStrength = 100;
    int32_t durationStrength = 100;
    int32_t velocityStrength = 100;
    bool hasName = false;
    std::string name;
    bool hasDescription = false;
    std::string description;

    uint32_t GetCount() const { return static_cast<uint32_t>(steps.size()); }
    // A cell in ticks (divisions 0 counts as 4).
    uint32_t CellTicks() const { return ppq * 4 / (divisions ? divisions : 4); }
};

using GroovePatternPtr = std::unique_ptr<GroovePattern>;

// Default flags and settings, count zeroed steps; null (memory error pending) when out of memory.
GroovePatternPtr NewGroovePattern(uint32_t ppq, uint32_t length, uint32_t divisions, uint32_t count,
                                  const char* name, const char* description);

// Modify: a finished rewrite could not replace or remove the file (the file's name is kept).
enum EGrooveError { grooveErrNone = 0, grooveErrRead = 1, grooveErrWrite = 2, grooveErrMemory = 3, grooveErrModify = 4 };
int GetGrooveError();
void SetGrooveError(int error, const std::string& path = std::string());
// The string id of the pending error's message (0 when none), and the error is reset.
int TakeGrooveErrorMessageId();
// The pending error's message with the file's name filled in ("" when none), and the error is
// reset.
std::string TakeGrooveErrorMessage();
