// How the document's file operations speak to the user: warnings and status-line texts. The
// application installs the windows' forms; without them warnings go to standard error.
#pragma once

#include <functional>
#include <string>

void DocWarning(const std::string& text);
void DocStatusText(const std::string& text);

void SetDocWarningHandler(std::function<void(const std::string&)> handler);
void SetDocStatusTextHandler(std::function<void(const std::string&)> handler);
