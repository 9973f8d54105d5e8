// The edit commands that scripts and tools can run by name: KSP name, command id and a maker.
// Each editing issue's commands are listed in the table of CommandRegistry.cpp.
#pragma once

#include <string>

class CCommand;

struct SCommandMaker {
    const char* kspName; // empty for a command without a script name
    int id;
    CCommand* (*make)();
    // Runs from its script arguments (ExecuteFromKsp) though no script name calls it: the audio
    // commands that a script reaches by id. The others without a name take NAME=VALUE options.
    bool scriptArguments = false;
};

// By KSP name (case-insensitive, as scripts spell it) or by the command id in decimal; null when
// no listed command has that name or id.
const SCommandMaker* FindCommandMaker(const std::string& nameOrId);
// The listed commands and their number.
const SCommandMaker* GetCommandMakers(int* count);
