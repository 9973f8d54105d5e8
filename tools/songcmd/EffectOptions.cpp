/*
 * Turns the text of an effect option into a plug-in name and a list of settings, then hands both
 * to RunScriptedEffect. An option it does not know is passed back with handled false and no
 * message; a bad setting or a failed run prints one and returns false with handled true.
 */
#include "EffectOptions.h"

#include "plugins/ScriptedEffect.h"

#include <cstdio>

// PLUGIN[;NAME=VALUE...]: the plug-in, then its settings.
bool RunEffectOption(CTunemillDoc& doc, const std::string& option, const std::string& value, bool& handled)
{
    const bool audio = option == "--audio-effect";
    handled = audio || option == "--midi-effect";
    if (!handled)
        return false;
    std::string plugIn;
    EffectSettings settings;
    size_t start = 0;
    for (bool first = true;; first = false) {
        const size_t end = value.find(';', start);
        // Without a further ';' end is npos and substr takes the rest. P;A=1;B= gives plug-in P
        // with A set to 1 and B to an empty text, while a trailing ';' leaves an empty part that
        // is refused.
        const std::string part = value.substr(start, end - start);
        if (first) {
            plugIn = part;
        } else {
            const size_t eq = part.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "songcmd: %s: bad setting \"%s\" (NAME=VALUE)\n", option.c_str() + 2, part.c_str());
                return false;
            }
            settings.emplace_back(part.substr(0, eq), part.substr(eq + 1));
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::string error;
    if (RunScriptedEffect(doc, audio, plugIn, settings, error))
        return true;
    std::fprintf(stderr, "songcmd: %s: %s\n", option.c_str() + 2, error.c_str());
    return false;
}
