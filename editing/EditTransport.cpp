#include "editing/EditTransport.h"

namespace {

IEditTransport g_default;
IEditTransport* g_installed = nullptr;

} // namespace

IEditTransport& IEditTransport::Get()
{
    return g_installed ? *g_installed : g_default;
}

void IEditTransport::Install(IEditTransport* transport)
{
    g_installed = transport;
}
