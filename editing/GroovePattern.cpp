/*
 * Builds groove patterns and keeps the one pending error of the groove-file operations. An error
 * is a code and a file path in two globals; a later error overwrites both. The Take functions turn
 * the code into a message and clear it, so an error is reported once.
 */
#include "editing/GroovePattern.h"

#include <new>

#include "QRVUtil/StringDictDict.h"

namespace {
int g_error = grooveErrNone;
std::string g_errorPath;
}

GroovePatternPtr NewGroovePattern(uint32_t ppq, uint32_t length, uint32_t divisions, uint32_t count,
                                  const char* name, const char* description)
{
    try {
        auto p = std::make_unique<GroovePattern>();
        p->ppq = ppq;
        p->length = length;
        p->divisions = divisions;
        // A cell in ticks: at 480 ppq, 16 divisions give 480 * 4 / 16 = 120. With 0 divisions
        // there is nothing to divide by, and a quarter of the ppq, here also 120, is taken.
        p->resolution = static_cast<int32_t>(divisions ? ppq * 4 / divisions : ppq / 4);
        p->steps.resize(count);
        if (name) {
            p->hasName = true;
            p->name = name;
        }
        if (description) {
            p->hasDescription = true;
            p->description = description;
        }
        return p;
    } catch (const std::bad_alloc&) {
        SetGrooveError(grooveErrMemory);
        return nullptr;
    } catch (const std::length_error&) {
        SetGrooveError(grooveErrMemory);
        return nullptr;
    }
}

int GetGrooveError()
{
    return g_error;
}

void SetGrooveError(int error, const std::string& path)
{
    g_error = error;
    g_errorPath = path;
}

int TakeGrooveErrorMessageId()
{
    int id = 0;
    switch (g_error) {
    case grooveErrRead: id = 16419; break;
    case grooveErrWrite: id = 16420; break;
    case grooveErrMemory: id = 17146; break;
    case grooveErrModify: id = 16433; break;
    default: break;
    }
    g_error = grooveErrNone;
    return id;
}

std::string TakeGrooveErrorMessage()
{
    const std::string path = g_errorPath;
    const int id = TakeGrooveErrorMessageId();
    if (id == 0)
        return std::string();
    std::string text = GetResString(GetResourceModule(), id);
    const size_t at = text.find("%s");
    // Just the first %s takes the path; a text without one is returned unchanged.
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}
