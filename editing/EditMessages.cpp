/*
 * Keeps the last warning id in one global, shared by every object using this Warn.
 */
#include "editing/EditMessages.h"

namespace {

int g_lastWarning = 0;

} // namespace

void IEditMessages::Warn(int stringId)
{
    g_lastWarning = stringId;
}

int IEditMessages::LastWarning()
{
    return g_lastWarning;
}

void IEditMessages::ClearLastWarning()
{
    g_lastWarning = 0;
}
