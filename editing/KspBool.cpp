/*
 * Turns the text of script arguments into booleans and integers. Each parser returns true with the
 * value stored, or false with a message in error and that value untouched.
 */
#include "editing/KspBool.h"

#include <strings.h>

#include <cstdlib>

bool ParseKspBool(const std::string& text, int32_t& value, std::string& error)
{
    const char* t = text.c_str();
    if (strcasecmp(t, "1") == 0 || strcasecmp(t, "true") == 0 || strcasecmp(t, "on") == 0) {
        value = 1;
        return true;
    }
    if (strcasecmp(t, "0") == 0 || strcasecmp(t, "false") == 0 || strcasecmp(t, "off") == 0) {
        value = 0;
        return true;
    }
    error = "not a boolean: \"" + text + "\"";
    return false;
}

bool ParseKspBools(const std::vector<std::string>& args, int32_t* const* values, std::string& error)
{
    // Stops at the first bad argument, with the earlier values already stored: "on", "maybe" sets
    // the first to 1 and reports argument 2.
    for (size_t i = 0; i < args.size(); ++i)
        if (!ParseKspBool(args[i], *values[i], error)) {
            error = "argument " + std::to_string(i + 1) + ": " + error;
            return false;
        }
    return true;
}

bool ParseKspInt(const std::string& text, int64_t low, int64_t high, int64_t& value, std::string& error)
{
    char* end = nullptr;
    long long v = text.empty() ? 0 : std::strtoll(text.c_str(), &end, 10);
    // Empty text is tested first because end is still null then; "12x" fails since parsing stops
    // at the x.
    if (text.empty() || *end != 0 || v < low || v > high) {
        error = "bad number \"" + text + "\" (" + std::to_string(low) + " to " + std::to_string(high) + ")";
        return false;
    }
    value = v;
    return true;
}
