// The program's command line: a file to open and the "Play" switch ("/Play" or "-Play", any case).
#pragma once

#include <string>
#include <vector>

class CTunemillCommandLineInfo {
public:
    enum EShellCommand { FileNew, FileOpen };

    void Parse(const std::vector<std::string>& args);

    EShellCommand shellCommand = FileNew;
    std::string fileName;
    bool play = false;
    bool showSplash = true;
};
