// How often the threads of this process of a given name have given up the processor so far (gone
// to sleep or waited on a lock): a thread that polls shows hundreds a second even when there is
// nothing to do. Preemptions are not counted: a loaded machine takes the processor from a thread
// that woke once several times over, which says nothing about how often it wakes.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace hd::test {

// Voluntary context switches of this process's threads of that name; -1 when there is none.
inline long ThreadSwitches(const std::string& wanted)
{
    long total = -1;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name != wanted)
            continue;
        total = total < 0 ? 0 : total;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
    }
    return total;
}

} // namespace hd::test
