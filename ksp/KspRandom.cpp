// A linear congruential generator; the upper bits of its state are the better ones.
#include "ksp/KspRandom.h"

namespace {
uint32_t g_state = 1;
}

int32_t KspNextRandom()
{
    g_state = g_state * 1103515245u + 12345u;
    return static_cast<int32_t>((g_state >> 16) & 0x7FFF);
}

void KspResetRandom()
{
    g_state = 1;
}
