#include "editing/GrooveOptions.h"

#include "app/settings/UserPath.h"

namespace {
GroovePatternPtr g_current;
GrooveClipboardSource g_clipboard = nullptr;
} // namespace

CProperty* GrooveOptions::At(int index)
{
    CProperty* all[kCount] = {&resolution, &sensitivity, &timeStrength, &durationStrength,
                              &velocityStrength, &outside, &fileIndex, &patternIndex,
                              &onlyNotes, &stretchAudio, &fileName, &patternName};
    return index >= 0 && index < kCount ? all[index] : nullptr;
}

GrooveOptions& GetGrooveOptions()
{
    static GrooveOptions options;
    return options;
}

std::string& GrooveChosenFile()
{
    static std::string name;
    return name;
}

std::string& GrooveChosenPattern()
{
    static std::string name;
    return name;
}

GroovePattern* GetCurrentGroovePattern()
{
    return g_current.get();
}

void SetCurrentGroovePattern(GroovePatternPtr pattern)
{
    g_current = std::move(pattern);
}

CUserPath& GetGrooveFolder()
{
    static CUserPath folder(0, "GrooveFolder");
    return folder;
}

void SetGrooveClipboardSource(GrooveClipboardSource source)
{
    g_clipboard = source;
}

CStream* GetGrooveClipboardClip()
{
    return g_clipboard ? g_clipboard() : nullptr;
}
