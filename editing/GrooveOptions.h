// The options of groove quantize, one record for the program run shared by its commands, page and
// presets, and the state beside them: the chosen groove file and pattern, the pattern the next
// run uses, the groove folder, and where a groove made from the clipboard comes from.
#pragma once

#include <string>

#include "editing/GroovePattern.h"
#include "props/PropBool.h"
#include "props/PropInt.h"
#include "props/PropText.h"

class CProperty;
class CStream;
class CUserPath;

enum EOutsideWindow { outsideDoNotChange = 0, outsideQuantize = 1, outsideMoveToNearest = 2, outsideScaleTime = 3 };

struct GrooveOptions {
    static constexpr int kCount = 12;

    CPropInt resolution{0, INT32_MIN, INT32_MAX};
    CPropInt sensitivity{100, 1, 100};
    CPropInt timeStrength{100, 0, 100};
    CPropInt durationStrength{100, 0, 100};
    CPropInt velocityStrength{100, 0, 100};
    CPropInt outside{0, INT32_MIN, INT32_MAX};
    CPropInt fileIndex{0, INT32_MIN, INT32_MAX};
    CPropInt patternIndex{0, INT32_MIN, INT32_MAX};
    CPropBool onlyNotes{1};
    CPropBool stretchAudio{0};
    CPropText fileName{"", 2147483647u};
    CPropText patternName{"", 2147483647u};

    CProperty* At(int index);
};

GrooveOptions& GetGrooveOptions();

// The chosen file (relative to the groove folder) and pattern; both empty mean the clipboard.
std::string& GrooveChosenFile();
std::string& GrooveChosenPattern();
// The pattern the next groove quantize uses; putting one in releases the one before.
GroovePattern* GetCurrentGroovePattern();
void SetCurrentGroovePattern(GroovePatternPtr pattern);

// The user folder "GrooveFolder".
CUserPath& GetGrooveFolder();

// A groove made from the clipboard comes from the clipboard song's first clip with a note (tracks
// and clips in order); null when it holds none. Another source may be installed instead (tests).
using GrooveClipboardSource = CStream* (*)();
void SetGrooveClipboardSource(GrooveClipboardSource source);
CStream* GetGrooveClipboardClip();
