// Running a program through the shell and reading a file whole, for the tests that check a
// command-line tool from outside.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

// The standard output and the exit status (-1 when it did not exit) of a shell command line; the
// caller adds any redirection of the error output.
inline std::pair<std::string, int> RunCommandLine(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buffer[512];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    int status = pclose(pipe);
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// The standard output of a shell command line; empty when it failed.
inline std::string ShellOutput(const std::string& command)
{
    auto [out, status] = RunCommandLine(command);
    return status == 0 ? out : std::string();
}

// The bytes of a file; empty when it cannot be read.
inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
