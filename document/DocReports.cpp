/*
 * Routes texts from the document's file operations to handlers the application installs, one for
 * warnings and one for status. With no handler a warning goes to standard error, while a status
 * text is dropped.
 */
#include "document/DocReports.h"

#include <cstdio>

namespace {

// A function-local static is built on first use, so a handler can be installed even during static
// initialization.
std::function<void(const std::string&)>& WarningHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

std::function<void(const std::string&)>& StatusHandler()
{
    static std::function<void(const std::string&)> handler;
    return handler;
}

} // namespace

void DocWarning(const std::string& text)
{
    if (WarningHandler())
        WarningHandler()(text);
    else
        std::fprintf(stderr, "hearthdesk: %s\n", text.c_str());
}

void DocStatusText(const std::string& text)
{
    if (StatusHandler())
        StatusHandler()(text);
}

void SetDocWarningHandler(std::function<void(const std::string&)> handler)
{
    WarningHandler() = std::move(handler);
}

void SetDocStatusTextHandler(std::function<void(const std::string&)> handler)
{
    StatusHandler() = std::move(handler);
}
