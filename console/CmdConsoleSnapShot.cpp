/*
 * Prepare only keeps the swapper, which Apply hands with the working selection to the console's
 * TakeSnapshot; without a console Apply returns false.
 */
#include "console/CmdConsoleSnapShot.h"

#include "console/ConsoleModel.h"
#include "QRVUtil/StringDictDict.h"

namespace {
constexpr int kSnapshotName = 17199;
} // namespace

const char* CCmdConsoleSnapShot::GetName()
{
    return GetResString(GetResourceModule(), kSnapshotName);
}

bool CCmdConsoleSnapShot::Prepare(CSelection* /*selection*/, CDuperSwapper* swapper)
{
    m_swapper = swapper;
    return true;
}

bool CCmdConsoleSnapShot::Apply(CSelection* working)
{
    return m_console && m_console->TakeSnapshot(m_swapper, working);
}
