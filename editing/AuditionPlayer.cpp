/*
 * Holds the one installed audition player, null until Install sets it.
 */
#include "editing/AuditionPlayer.h"

namespace {
IAuditionPlayer* g_player = nullptr;
}

IAuditionPlayer* IAuditionPlayer::Get()
{
    return g_player;
}

void IAuditionPlayer::Install(IAuditionPlayer* player)
{
    g_player = player;
}
