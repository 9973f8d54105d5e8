/*
 * Holds the table that turns a script name or a command id into a new command object. Each line
 * carries a captureless lambda, so a lookup constructs nothing until its caller invokes make; the
 * object comes from new, and the caller must see to its deletion. FindCommandMaker searches the
 * table through GetCommandMakers, which finds its length by walking to the null line. Both return
 * pointers into the constant table itself, which stay valid for the whole run and must not be
 * freed.
 */
#include "editing/CommandRegistry.h"

#include <strings.h>

#include <cstdlib>

#include "editing/CmdAudEq.h"
#include "editing/CmdAudCombine.h"
#include "editing/CmdAudExtractTiming.h"
#include "editing/CmdAudFade.h"
#include "editing/CmdAudMixdown.h"
#include "editing/CmdAudPitchDetect.h"
#include "editing/CmdAudGain.h"
#include "editing/CmdAudRemSilence.h"
#include "editing/CmdAudSplit.h"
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
#include "resources/CommandIds.h"

namespace {

// One line per command: { "EditTranspose40", ID_EDIT_TRANSPOSE, [] () -> CCommand* { return new CCmdTranspose; } }.
// The null line ends the table.
const SCommandMaker kMakers[] = {
    {"EditDelete40", ID_EDIT_DELETE, []() -> CCommand* { return new CCmdDelete; }},
    {"EditQuantize40", ID_EDIT_QUANTIZE, []() -> CCommand* { return new CCmdQuantize; }},
    {"EditGrooveQuantize40", ID_EDIT_GROOVE_QUANTIZE, []() -> CCommand* { return new CCmdGrooveQuantize; }},
    {"EditInterpolate", ID_EDIT_INTERPOLATE, []() -> CCommand* { return new CCmdInterpolate; }},
    // Transforms.
    {"EditSlide40", ID_EDIT_SLIDE, [] () -> CCommand* { return new CCmdSlide; }},
    {"EditLength40", ID_EDIT_LENGTH, [] () -> CCommand* { return new CCmdLength; }},
    {"EditRetrograde40", ID_EDIT_RETROGRADE, [] () -> CCommand* { return new CCmdRetrograde; }},
    {"EditTranspose40", ID_EDIT_TRANSPOSE, [] () -> CCommand* { return new CCmdTranspose; }},
    {"EditVelocityScale40", ID_EDIT_SCALE_VELOCITY, [] () -> CCommand* { return new CCmdVelocityScale; }},
    {"EditFitToTime40", ID_EDIT_FIT_TO_TIME, [] () -> CCommand* { return new CCmdFitToTime; }},
    {"EditFitImprov40", ID_EDIT_FIT_IMPROVISATION, [] () -> CCommand* { return new CCmdFitImprovisation; }},
    // Insertions.
    {"EditControlFill", ID_INSERT_CONTROLLERS, [] () -> CCommand* { return new CCmdInsertControllers; }},
    // Track properties, by the names of their script built-ins; Kill and Wipe by id only.
    {"TrackName", ID_TRACK_NAME, [] () -> CCommand* { return new CCmdTrackName; }},
    {"TrackActive", ID_TRACK_STATUS, [] () -> CCommand* { return new CCmdTrackMute; }},
    {"TrackArchive", ID_TRACK_ARCHIVE, [] () -> CCommand* { return new CCmdTrackArchive; }},
    {"TrackPort", ID_TRACK_PORT, [] () -> CCommand* { return new CCmdTrackPort; }},
    {"TrackChannel", ID_TRACK_CHANNEL, [] () -> CCommand* { return new CCmdTrackChan; }},
    {"TrackKey+", ID_TRACK_KEY_PLUS, [] () -> CCommand* { return new CCmdTrackKeyPlus; }},
    {"TrackVel+", ID_TRACK_VEL_PLUS, [] () -> CCommand* { return new CCmdTrackVelPlus; }},
    {"TrackTime+", ID_TRACK_TIME_PLUS, [] () -> CCommand* { return new CCmdTrackTimePlus; }},
    {"TrackBank", ID_TRACK_BANK, [] () -> CCommand* { return new CCmdTrackBank; }},
    {"TrackPatch", ID_TRACK_PATCH, [] () -> CCommand* { return new CCmdTrackPatch; }},
    {"TrackVolume", ID_TRACK_VOLUME, [] () -> CCommand* { return new CCmdTrackVolume; }},
    {"TrackPan", ID_TRACK_PAN, [] () -> CCommand* { return new CCmdTrackPan; }},
    {"", ID_TRACK_KILL, [] () -> CCommand* { return new CCmdTrackKill; }},
    {"", ID_TRACK_WIPE, [] () -> CCommand* { return new CCmdTrackWipe; }},
    {"", ID_INSERT_TIME, [] () -> CCommand* { return new CCmdInsertTime; }},
    {"EditCopy40", ID_EDIT_COPY, []() -> CCommand* { return new CCmdCopy; }},
    {"EditCut40", ID_EDIT_CUT, []() -> CCommand* { return new CCmdCut; }},
    {"EditPaste40", ID_EDIT_PASTE, []() -> CCommand* { return new CCmdPaste; }},
    // The audio commands without options, by id.
    {"", ID_AUDIO_LOUDER, []() -> CCommand* { return new CCmdAudLouder; }},
    {"", ID_AUDIO_QUIETER, []() -> CCommand* { return new CCmdAudSofter; }},
    {"", ID_AUDIO_NORMALIZE, []() -> CCommand* { return new CCmdAudNormalize; }},
    {"", ID_AUDIO_REVERSE, []() -> CCommand* { return new CCmdAudReverse; }},
    // Split at a song time (one argument; the song's Now without one); Remove Silence with its
    // seven settings; the equalisers with theirs: their script arguments, in property order.
    {"", ID_AUDIO_SPLIT, []() -> CCommand* { return new CCmdAudSplitEvents; }, true},
    {"", ID_AUDIO_REMOVE_SILENCE, []() -> CCommand* { return new CCmdAudRemSilence; }, true},
    {"", ID_AUDIO_GRAPHIC_EQ, []() -> CCommand* { return new CCmdAudGraphEq; }, true},
    {"", ID_AUDIO_PARAMETRIC_EQ, []() -> CCommand* { return new CCmdAudParamEq; }, true},
    // Fade and crossfade by a stock shape (shape=2..7) or points (points=x:y x:y ...).
    {"", ID_AUDIO_FADE, []() -> CCommand* { return new CCmdAudFade; }},
    {"", ID_AUDIO_CROSSFADE, []() -> CCommand* { return new CCmdAudXFade; }},
    // Combine; overlap=polyphonic|monophonic answers its dialog.
    {"", ID_AUDIO_COMBINE, []() -> CCommand* { return new CCmdAudJoinEvents; }},
    // Extract Timing from scripts by its nine settings in order.
    {"", ID_AUDIO_EXTRACT_TIMING, []() -> CCommand* { return new CCmdAudExtractTiming; }, true},
    // Pitch Detection with the current settings, no arguments.
    {"", ID_AUDIO_PITCH_DETECTION, []() -> CCommand* { return new CCmdAudPitchDetect; }, true},
    // Mixdown Audio offline: track=N (the first destination, 1-based), each=1 for every output.
    {"", ID_MIXDOWN_AUDIO, []() -> CCommand* { return new CCmdAudMixdown; }},
    {nullptr, 0, nullptr},
};

} // namespace

// The length is counted afresh on each call, so adding a line to the table needs no number updated
// elsewhere. Pass null for count when the caller stops at the null line by itself.
const SCommandMaker* GetCommandMakers(int* count)
{
    int n = 0;
    // The end is told by a null make and not by the name, since commands without a script name
    // carry an empty string there. A new command must stand before the null line: after it, the
    // command would be neither counted nor found.
    while (kMakers[n].make)
        ++n;
    if (count)
        *count = n;
    return kMakers;
}

const SCommandMaker* FindCommandMaker(const std::string& nameOrId)
{
    // An empty text has to be turned away before the number test. strtol would convert nothing and
    // leave end on the terminator, so the text would pass as the id 0.
    if (nameOrId.empty())
        return nullptr;
    char* end = nullptr;
    long id = std::strtol(nameOrId.c_str(), &end, 10);
    // The text is an id only when strtol consumed it to the end. "120" does and is compared as a
    // number, while "TrackKey+" and "12abc" stop early and are compared as names. Leading blanks
    // and a sign are part of what strtol accepts, so " +120" means the same id as "120".
    bool numeric = end && *end == 0;
    int count = 0;
    const SCommandMaker* makers = GetCommandMakers(&count);
    for (int i = 0; i < count; ++i) {
        // The form of the text picks one test for the whole search, so a number is never tried as
        // a name. In a search by name the lines with an empty name are passed over, and
        // "edittranspose40" finds EditTranspose40. The first match wins: if two lines shared an
        // id, the later one could be reached only by its name.
        if (numeric ? makers[i].id == id
                    : makers[i].kspName && *makers[i].kspName && strcasecmp(makers[i].kspName, nameOrId.c_str()) == 0)
            return &makers[i];
    }
    // Reached also by a well-formed number that no line carries, so callers must test the result
    // before using make.
    return nullptr;
}
