/*
 * Keeps one writer in an atomic and passes it formatted lines of up to 1023 characters, cutting
 * longer ones.
 */
#include "console/ConsoleTrace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

std::atomic<ConsoleTraceWriter> g_writer{nullptr};

} // namespace

void SetConsoleTraceWriter(ConsoleTraceWriter writer)
{
    g_writer = writer;
}

bool IsConsoleTraced()
{
    return g_writer.load() != nullptr;
}

void ConsoleTrace(const char* format, ...)
{
    // One load serves both test and call, so a reset in between does no harm.
    ConsoleTraceWriter writer = g_writer.load();
    if (!writer)
        return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    writer(line);
}
