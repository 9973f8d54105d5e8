#include "editing/GroovePattern.h"

#include <new>

namespace {
int g_error = grooveErrNone;
}

GroovePatternPtr NewGroovePattern(uint32_t ppq, uint32_t length, uint32_t divisions, uint32_t count,
                                  const char* name, const char* description)
{
    try {
        auto p = std::make_unique<GroovePattern>();
        p->ppq = ppq;
        p->length = length;
        p->divisions = divisions;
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

void SetGrooveError(int error)
{
    g_error = error;
}

int TakeGrooveErrorMessageId()
{
    int id = 0;
    switch (g_error) {
    case grooveErrRead: id = 16419; break;
    case grooveErrWrite: id = 16420; break;
    case grooveErrMemory: id = 17146; break;
    default: break;
    }
    g_error = grooveErrNone;
    return id;
}
