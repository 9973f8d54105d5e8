#include "editing/EditMessages.h"

namespace {

IEditMessages g_default;
IEditMessages* g_installed = nullptr;
int g_lastWarning = 0;

} // namespace

void IEditMessages::Warn(int stringId)
{
    g_lastWarning = stringId;
}

IEditMessages& IEditMessages::Get()
{
    return g_installed ? *g_installed : g_default;
}

void IEditMessages::Install(IEditMessages* messages)
{
    g_installed = messages;
}

int IEditMessages::LastWarning()
{
    return g_lastWarning;
}

void IEditMessages::ClearLastWarning()
{
    g_lastWarning = 0;
}
