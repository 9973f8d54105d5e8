// Lines about the console for checks from outside the program: what the user's moves sent, where
// the controls are on the screen, what the strips show. The program installs the writer (its
// trace file); without one nothing is formatted.
#pragma once

using ConsoleTraceWriter = void (*)(const char* line);

void SetConsoleTraceWriter(ConsoleTraceWriter writer);
bool IsConsoleTraced();
void ConsoleTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
