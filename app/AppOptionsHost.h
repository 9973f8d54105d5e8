// The application's side of the option sheets (IOptionsHost): its status bar, one-project mode,
// auto-save, user folders and the song that plays.
#pragma once

#include <memory>

class CTunemillApp;
class IOptionsHost;

std::unique_ptr<IOptionsHost> MakeAppOptionsHost(CTunemillApp& app);
