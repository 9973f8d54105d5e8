#include "app/TunemillCommandLineInfo.h"

#include <strings.h>

void CTunemillCommandLineInfo::Parse(const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        const bool isSwitch = !arg.empty() && (arg[0] == '-' || arg[0] == '/') && arg.size() > 1;
        // "/" also starts an absolute path here: only a known switch counts as one.
        if (isSwitch && strcasecmp(arg.c_str() + 1, "Play") == 0) {
            play = true;
            continue;
        }
        if (!arg.empty() && arg[0] == '-')
            continue;  // other switches: none are known
        if (fileName.empty()) {
            fileName = arg;
            shellCommand = FileOpen;
        }
    }
}
