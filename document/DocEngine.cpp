/*
 * Holds the installed engine without owning it; installing null brings back the default.
 */
#include "document/DocEngine.h"

namespace {

IDocEngine g_default;
IDocEngine* g_installed = nullptr;

} // namespace

IDocEngine& IDocEngine::Get()
{
    return g_installed ? *g_installed : g_default;
}

void IDocEngine::Install(IDocEngine* engine)
{
    g_installed = engine;
}
