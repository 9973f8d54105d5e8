/*
 * Walks a folder of lights once, picks out the lock lights by the end of their names and ORs each
 * one's brightness into the result, so a second, unlit keyboard cannot clear a lock.
 */
#include "platform/sys/KeyLocks.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

bool EndsWith(const std::string& text, const char* tail)
{
    const std::string t(tail);
    return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// A brightness file that is missing or holds no number fails the extraction and reads as off.
bool LightOn(const fs::path& led)
{
    std::ifstream in(led / "brightness");
    int value = 0;
    return in >> value && value > 0;
}

} // namespace

SKeyLocks ReadKeyLocksFrom(const std::string& ledsFolder)
{
    SKeyLocks locks;
    std::error_code ec;
    // With the error_code overloads a missing folder ends the loop at once instead of throwing,
    // leaving the locks off.
    for (fs::directory_iterator it(ledsFolder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (EndsWith(name, "::capslock"))
            locks.caps = locks.caps || LightOn(it->path());
        else if (EndsWith(name, "::numlock"))
            locks.num = locks.num || LightOn(it->path());
        else if (EndsWith(name, "::scrolllock"))
            locks.scroll = locks.scroll || LightOn(it->path());
    }
    return locks;
}

SKeyLocks ReadKeyLocks()
{
    return ReadKeyLocksFrom("/sys/class/leds");
}
