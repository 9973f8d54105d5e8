#include "editing/CommandRegistry.h"

#include <strings.h>

#include <cstdlib>

#include "editing/CmdCopy.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdFitImprovisation.h"
#include "editing/CmdFitToTime.h"
#include "editing/CmdGrooveQuantize.h"
#include "editing/CmdInsertControllers.h"
#include "editing/CmdInsertTime.h"
#include "editing/CmdInterpolate.h"
#include "editing/CmdLength.h"
#include "editing/CmdPaste.h"
#include "editing/CmdQuantize.h"
#include "editing/CmdRetrograde.h"
#include "editing/CmdSlide.h"
#include "editing/CmdTrackKill.h"
#include "editing/CmdTrackWipe.h"
#include "editing/CmdTranspose.h"
#include "editing/CmdVelocityScale.h"
#include "editing/TrackPropertyCommands.h"

namespace {

// One line per command: { "EditTranspose40", 32870, [] () -> CCommand* { return new CCmdTranspose; } }.
// The null line ends the table.
const SCommandMaker kMakers[] = {
    {"EditDelete40", 32800, []() -> CCommand* { return new CCmdDelete; }},
    {"EditQuantize40", 32865, []() -> CCommand* { return new CCmdQuantize; }},
    {"EditGrooveQuantize40", 32866, []() -> CCommand* { return new CCmdGrooveQuantize; }},
    {"EditInterpolate", 32867, []() -> CCommand* { return new CCmdInterpolate; }},
    // Transforms.
    {"EditSlide40", 32835, [] () -> CCommand* { return new CCmdSlide; }},
    {"EditLength40", 32868, [] () -> CCommand* { return new CCmdLength; }},
    {"EditRetrograde40", 32869, [] () -> CCommand* { return new CCmdRetrograde; }},
    {"EditTranspose40", 32870, [] () -> CCommand* { return new CCmdTranspose; }},
    {"EditVelocityScale40", 32871, [] () -> CCommand* { return new CCmdVelocityScale; }},
    {"EditFitToTime40", 32872, [] () -> CCommand* { return new CCmdFitToTime; }},
    {"EditFitImprov40", 32873, [] () -> CCommand* { return new CCmdFitImprovisation; }},
    // Insertions.
    {"EditControlFill", 32897, [] () -> CCommand* { return new CCmdInsertControllers; }},
    // Track properties, by the names of their script built-ins; Kill and Wipe by id only.
    {"TrackName", 32915, [] () -> CCommand* { return new CCmdTrackName; }},
    {"TrackActive", 32916, [] () -> CCommand* { return new CCmdTrackMute; }},
    {"TrackArchive", 32917, [] () -> CCommand* { return new CCmdTrackArchive; }},
    {"TrackPort", 32918, [] () -> CCommand* { return new CCmdTrackPort; }},
    {"TrackChannel", 32919, [] () -> CCommand* { return new CCmdTrackChan; }},
    {"TrackKey+", 32920, [] () -> CCommand* { return new CCmdTrackKeyPlus; }},
    {"TrackVel+", 32921, [] () -> CCommand* { return new CCmdTrackVelPlus; }},
    {"TrackTime+", 32922, [] () -> CCommand* { return new CCmdTrackTimePlus; }},
    {"TrackBank", 32923, [] () -> CCommand* { return new CCmdTrackBank; }},
    {"TrackPatch", 32924, [] () -> CCommand* { return new CCmdTrackPatch; }},
    {"TrackVolume", 32925, [] () -> CCommand* { return new CCmdTrackVolume; }},
    {"TrackPan", 32926, [] () -> CCommand* { return new CCmdTrackPan; }},
    {"", 32930, [] () -> CCommand* { return new CCmdTrackKill; }},
    {"", 32931, [] () -> CCommand* { return new CCmdTrackWipe; }},
    {"", 33055, [] () -> CCommand* { return new CCmdInsertTime; }},
    {"EditCopy40", 57634, []() -> CCommand* { return new CCmdCopy; }},
    {"EditCut40", 57635, []() -> CCommand* { return new CCmdCut; }},
    {"EditPaste40", 57637, []() -> CCommand* { return new CCmdPaste; }},
    {nullptr, 0, nullptr},
};

} // namespace

const SCommandMaker* GetCommandMakers(int* count)
{
    int n = 0;
    while (kMakers[n].make)
        ++n;
    if (count)
        *count = n;
    return kMakers;
}

const SCommandMaker* FindCommandMaker(const std::string& nameOrId)
{
    if (nameOrId.empty())
        return nullptr;
    char* end = nullptr;
    long id = std::strtol(nameOrId.c_str(), &end, 10);
    bool numeric = end && *end == 0;
    int count = 0;
    const SCommandMaker* makers = GetCommandMakers(&count);
    for (int i = 0; i < count; ++i) {
        if (numeric ? makers[i].id == id
                    : makers[i].kspName && *makers[i].kspName && strcasecmp(makers[i].kspName, nameOrId.c_str()) == 0)
            return &makers[i];
    }
    return nullptr;
}
