// HEARTHDESK_TRACE=FILE: the program appends one line per start-up step, command run, hint and
// transport change, for tests and checks from outside. Nothing is written without it.
#pragma once

void AppTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reads the variable again (tests that change it between runs in one process).
void AppTraceReset();
