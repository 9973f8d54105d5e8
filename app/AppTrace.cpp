/*
 * Appends one formatted line per call to a file that the first call opens and later calls share,
 * with one lock guarding the file and the flag that says the variable was read.
 */
#include "app/AppTrace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

std::mutex g_lock;
FILE* g_file = nullptr;
bool g_checked = false;

} // namespace

void AppTrace(const char* format, ...)
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (!g_checked) {
        // Set before the attempt, so a missing variable or a failed open is not tried again on
        // every call.
        g_checked = true;
        const char* path = std::getenv("HEARTHDESK_TRACE");
        if (path && *path)
            g_file = std::fopen(path, "a");
    }
    if (!g_file)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_file, format, args);
    va_end(args);
    std::fputc('\n', g_file);
    // Flushed line by line, so a reader outside sees each line at once.
    std::fflush(g_file);
}

void AppTraceReset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_file)
        std::fclose(g_file);
    g_file = nullptr;
    g_checked = false;
}
