// The random numbers of the built-in random: a 15-bit generator (0 to 32767) of our own, one for
// the whole program and never seeded, so that a program's numbers repeat from start to start.
#pragma once

#include <cstdint>

int32_t KspNextRandom();
// Back to the first number (tests).
void KspResetRandom();
