// The program's side of the same-user service: the KSP run state, the transport and the active
// song on which executes run.
#pragma once

#include "app/DdeServer.h"

#include <memory>

class CTunemillApp;

std::unique_ptr<IDdeHost> MakeAppDdeHost(CTunemillApp& app);
