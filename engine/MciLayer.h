// The stand-in for media control command strings: no such device layer exists here, so a command
// is noted and answered with an error text. Nothing is ever run.
#pragma once

#include <string>
#include <vector>

class CMciLayer {
public:
    static constexpr int ErrorNotAvailable = 1;
    static constexpr const char* NotAvailableText = "Media control commands are not available on this system.";

    // Notes the command and gives ErrorNotAvailable, with the error text in *answer when given.
    static int SendString(const char* command, std::string* answer = nullptr);
    // The last commands sent (at most 64), oldest first; for the transport's log and tests.
    static std::vector<std::string> GetSentCommands();
    static void ClearSentCommands();
};
