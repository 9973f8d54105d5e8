/*
 * Connects command ids to functions that show a dialog and carry the accepted options into the
 * command. Each function gets the command and the selection and returns true only on OK; running
 * the command is left to whoever called it. Some dialogs work on the command's own fields or on
 * shared options, while others hold separate values that are copied over after OK.
 * InstallEditCommandDialogs makes the pairings, and the static_casts rely on them: a function
 * registered under the wrong id would treat the command as a type it is not.
 */
#include "editing/dialogs/EditCommandDialogs.h"

#include "editing/CmdAudCombine.h"
#include "editing/CmdAudEq.h"
#include "editing/CmdAudExtractTiming.h"
#include "editing/CmdAudPitchDetect.h"
#include "editing/CmdAudMixdown.h"
#include "editing/CmdAudFade.h"
#include "editing/CmdAudRemSilence.h"
#include "editing/CmdAudSplit.h"
#include "editing/CmdFitToTime.h"
#include "editing/CmdInsertControllers.h"
#include "editing/CmdInsertTempos.h"
#include "editing/CmdInsertTime.h"
#include "editing/CmdLength.h"
#include "editing/CmdSlide.h"
#include "editing/CmdTranspose.h"
#include "editing/CmdVelocityScale.h"
#include "editing/CommandDialogs.h"
#include "editing/TrackPropertyCommands.h"
#include "editing/TrkEvtSelection.h"
#include "editing/SeriesOfControllersOptions.h"
#include "editing/InsertBankPatch.h"
#include "editing/dialogs/CombineAudioDlg.h"
#include "editing/dialogs/DetectPitchPage.h"
#include "editing/dialogs/EditSlideDlg.h"
#include "editing/dialogs/ExtractTimingPage.h"
#include "editing/dialogs/FadeEnvelopeDlg.h"
#include "editing/dialogs/FitToTimeDlg.h"
#include "editing/dialogs/InsertTimeDlg.h"
#include "editing/dialogs/LengthDlg.h"
#include "editing/dialogs/MixdownDlg.h"
#include "editing/dialogs/GraphicEqPage.h"
#include "editing/dialogs/ParametricEqPage.h"
#include "editing/dialogs/PatchEventDialog.h"
#include "editing/dialogs/RemoveSilenceDlg.h"
#include "editing/dialogs/ScaleVelocityDlg.h"
#include "editing/dialogs/SeriesOfControllersDlg.h"
#include "editing/dialogs/SeriesOfTemposDlg.h"
#include "editing/dialogs/TransposeDlg.h"
#include "song/Stream.h"
#include "ui/SinglePropDlg.h"
#include "props/PropInt.h"
#include "props/PropPitchOfs.h"
#include "props/PropText.h"
#include "props/PropTimeOfs.h"

namespace {

// The dialogs keep their values for the whole run; they are made on first use and never freed,
// as program-wide windows.
bool RunLength(CCommand& command, CSelection*)
{
    // The dialog object is reused on each run, so its fields carry over from the last one. The
    // command receives copies, and only after OK.
    static CLengthDlg* dlg = new CLengthDlg;
    if (dlg->DoModal() != IDOK)
        return false;
    auto& length = static_cast<CCmdLength&>(command);
    length.m_percent = dlg->m_percent;
    length.m_startTimes = dlg->m_startTimes;
    length.m_durations = dlg->m_durations;
    return true;
}

bool RunScaleVelocity(CCommand& command, CSelection*)
{
    // Works like RunLength: one lasting dialog, with its three values copied into the command on
    // OK.
    static CScaleVelocityDlg* dlg = new CScaleVelocityDlg;
    if (dlg->DoModal() != IDOK)
        return false;
    auto& scale = static_cast<CCmdVelocityScale&>(command);
    scale.m_begin = dlg->m_begin;
    scale.m_end = dlg->m_end;
    scale.m_percentages = dlg->m_percentages;
    return true;
}

bool RunSlide(CCommand&, CSelection* selection)
{
    // The dialog edits the shared slide options directly, which is why the command parameter is
    // unused. The selection is used without a null check, so one must be supplied.
    CEditSlideDlg dlg(CCmdSlideProps::Shared(), selection->CanEditEvents(), selection->HasMarkerInRange());
    return dlg.DoModal() == IDOK;
}

// True as soon as one stream of the selection holds an audio event. A null selection, or one that
// is not a CTrkEvtSelection, makes the cast null, which ends the loop at once and gives false.
bool HasAudio(CSelection* selection)
{
    auto* clips = dynamic_cast<CTrkEvtSelection*>(selection);
    for (int i = 0; clips && i < clips->GetStreamCount(); ++i)
        if (clips->GetStreamAt(i)->GetAudioEventCount() > 0)
            return true;
    return false;
}

// A new dialog is built on each run and filled from the two static values. They are updated only
// after OK, so Cancel keeps the amount and diatonic choice of the last accepted run. The audio
// transposing choice is not kept and starts from the dialog's own default.
bool RunTranspose(CCommand& command, CSelection* selection)
{
    // The dialog depends on the selection (audio or not); its values last for the run.
    static CPropPitchOfs keptAmount(0, -127, 127);
    static CPropBool keptDiatonic(0);
    const bool audio = HasAudio(selection);
    CTransposeDlg dlg(audio);
    dlg.m_amount = keptAmount;
    dlg.m_diatonic = keptDiatonic;
    if (dlg.DoModal() != IDOK)
        return false;
    keptAmount = dlg.m_amount;
    keptDiatonic = dlg.m_diatonic;
    auto& transpose = static_cast<CCmdTranspose&>(command);
    transpose.m_amount = dlg.m_amount;
    // With audio in the selection the command is always set to non-diatonic. The static value
    // still takes what the dialog held, so the choice is not lost for a later selection without
    // audio.
    transpose.m_diatonic.m_value = audio ? 0 : dlg.m_diatonic.m_value;
    transpose.m_transposeAudio = dlg.m_transposeAudio;
    return true;
}

bool RunInsertTime(CCommand& command, CSelection*)
{
    // The dialog is given the command itself, so nothing needs copying after OK.
    CInsertTimeDlg dlg(static_cast<CCmdInsertTime&>(command));
    return dlg.DoModal() == IDOK;
}

bool RunInsertControllers(CCommand&, CSelection* selection)
{
    // The options live in a shared object rather than in the command, which is why the command
    // goes unused here.
    CSeriesOfControllersDlg dlg(SeriesOfControllersOptions::Shared(), selection);
    return dlg.DoModal() == IDOK;
}

bool RunInsertTempos(CCommand& command, CSelection*)
{
    auto& tempos = static_cast<CCmdInsertTempos&>(command);
    // The dialog receives bare pointers in this order, so the order is part of its contract: from,
    // thru, begin, end, step, stretch audio. They point into the command, so nothing is copied
    // back.
    CProperty* const props[6] = {&tempos.m_from, &tempos.m_thru, &tempos.m_begin,
                                 &tempos.m_end,  &tempos.m_step, &tempos.m_stretchAudio};
    CSeriesOfTemposDlg dlg(props);
    return dlg.DoModal() == IDOK;
}

bool RunFitToTime(CCommand& command, CSelection* selection)
{
    auto& fit = static_cast<CCmdFitToTime&>(command);
    CFitToTimeDlg dlg(selection);
    // Only the new end time is taken from the command; the fit method and the stretch choice start
    // as the dialog sets them.
    dlg.m_newThru.m_value = fit.m_newThru.m_value;
    if (dlg.DoModal() != IDOK)
        return false;
    fit.m_newThru = dlg.m_newThru;
    // The dialog's choice of method is reduced to a flag: true for fitEventTimes, false for
    // anything else.
    fit.m_eventTimes.m_value = dlg.m_fit.GetValue() == CFitToTimeDlg::fitEventTimes;
    fit.m_stretchAudio = dlg.m_stretchAudio;
    return true;
}

// The one-property prompts of the track commands; each starts at its default, not the track's value.
template <class TProp>
bool RunTrackPrompt(TProp prop, int captionId, int promptId, int helpId, int32_t& value, int32_t (*convert)(int32_t))
{
    CSinglePropDlg dlg(&prop, captionId, promptId, helpId, nullptr);
    if (dlg.DoModal() != IDOK)
        return false;
    value = convert ? convert(prop.m_value) : prop.m_value;
    return true;
}

// Split's position: a sample in the audio view's samples format, else a song time in the format
// the command switched to for the dialog.
bool RunAudioSplit(CCommand& command, CSelection*)
{
    // Both candidate fields belong to the command, so the dialog edits it in place. The sample
    // field is used only if the command comes from the audio view and its format is samples; in
    // every other case the time field is used.
    auto& split = static_cast<CCmdAudSplitEvents&>(command);
    CProperty* position = &split.m_time;
    if (split.m_fromAudioView && split.m_format == CCmdAudSplitEvents::formatSamples)
        position = &split.m_sample;
    CSinglePropDlg dlg(position, 17131, split.m_promptId, 520, nullptr);
    return dlg.DoModal() == IDOK;
}

bool RunCombineAudio(CCommand& command, CSelection*)
{
    auto& combine = static_cast<CCmdAudJoinEvents&>(command);
    CCombineAudioDlg dlg;
    // The dialog starts from the command's current mode, and the mode is written back only on OK.
    dlg.m_mode.m_value = combine.m_mode.m_value;
    if (dlg.DoModal() != IDOK)
        return false;
    combine.m_mode.m_value = dlg.m_mode.m_value;
    return true;
}

bool RunMixdown(CCommand& command, CSelection* selection)
{
    // The song may be null when there is no selection; the mixdown settings are edited through the
    // command.
    CMixdownDlg dlg(static_cast<CCmdAudMixdown&>(command), selection ? selection->GetSong() : nullptr);
    return dlg.DoModal() == IDOK;
}

bool RunTrackName(CCommand& command, CSelection*)
{
    // The prompt opens empty instead of showing the present name, and OK stores whatever text it
    // holds.
    CPropText name(std::string(), 2147483647u);
    CSinglePropDlg dlg(&name, 17163, 17164, 528, nullptr);
    if (dlg.DoModal() != IDOK)
        return false;
    static_cast<CCmdTrackName&>(command).m_value = name.m_text;
    return true;
}

// Common access for the eight numeric track prompts below. The cast requires that each of them is
// registered only for a command derived from CCmdTrackIntProperty.
int32_t& ValueOf(CCommand& command)
{
    return static_cast<CCmdTrackIntProperty&>(command).m_value;
}

bool RunKeyPlus(CCommand& c, CSelection*)
{
    return RunTrackPrompt(CPropPitchOfs(0, -127, 127), 17165, 17166, 529, ValueOf(c), nullptr);
}
bool RunVelPlus(CCommand& c, CSelection*)
{
    return RunTrackPrompt(CPropInt(0, -127, 127), 17167, 17168, 530, ValueOf(c), nullptr);
}
bool RunTimePlus(CCommand& c, CSelection*)
{
    return RunTrackPrompt(CPropTimeOfs(0, INT32_MIN, INT32_MAX), 17169, 17170, 531, ValueOf(c), nullptr);
}
bool RunChannel(CCommand& c, CSelection*)
{
    // The prompt's 0 is no channel, 1..16 the channels 0..15.
    return RunTrackPrompt(CPropInt(0, 0, 16), 17171, 17172, 532, ValueOf(c), [](int32_t v) { return v - 1; });
}
bool RunBank(CCommand& c, CSelection*)
{
    // The prompt opens at -1, which is also its lowest value, so OK without typing stores -1.
    // Patch, volume and pan work the same way.
    return RunTrackPrompt(CPropInt(-1, -1, 16383), 17173, 17174, 533, ValueOf(c), nullptr);
}
bool RunPatch(CCommand& c, CSelection*)
{
    return RunTrackPrompt(CPropInt(-1, -1, 127), 17175, 17176, 534, ValueOf(c), nullptr);
}
bool RunVolume(CCommand& c, CSelection*)
{
    return RunTrackPrompt(CPropInt(-1, -1, 127), 17177, 17178, 535, ValueOf(c), nullptr);
}
bool RunPan(CCommand& c, CSelection*)
{
    return RunTrackPrompt(CPropInt(-1, -1, 127), 17179, 17180, 536, ValueOf(c), nullptr);
}

} // namespace

// Has to run before these commands are used interactively. Functions defined in other headers,
// such as RunDetectPitchSheet, are installed directly because they have the same signature, and
// the fade and crossfade commands share RunFadeEnvelope. The patch event chooser has its own
// installer and no command id.
void InstallEditCommandDialogs()
{
    InstallCommandDialog(CCmdInsertTime::kCommandId, RunInsertTime);
    InstallCommandDialog(CCmdInsertControllers::kCommandId, RunInsertControllers);
    InstallCommandDialog(CCmdInsertTempos::kCommandId, RunInsertTempos);
    InstallCommandDialog(CCmdFitToTime::kCommandId, RunFitToTime);
    InstallCommandDialog(CCmdLength::kCommandId, RunLength);
    InstallCommandDialog(CCmdVelocityScale::kCommandId, RunScaleVelocity);
    InstallCommandDialog(CCmdSlide::kCommandId, RunSlide);
    InstallCommandDialog(CCmdTranspose::kCommandId, RunTranspose);
    InstallCommandDialog(CCmdTrackName::kCommandId, RunTrackName);
    InstallCommandDialog(CCmdAudSplitEvents::kCommandId, RunAudioSplit);
    InstallCommandDialog(CCmdAudRemSilence::kCommandId, RunRemoveSilenceSheet);
    InstallCommandDialog(CCmdAudGraphEq::kCommandId, RunGraphicEqSheet);
    InstallCommandDialog(CCmdAudParamEq::kCommandId, RunParametricEqSheet);
    InstallCommandDialog(CCmdAudFade::kCommandId, RunFadeEnvelope);
    InstallCommandDialog(CCmdAudJoinEvents::kCommandId, RunCombineAudio);
    InstallCommandDialog(CCmdAudMixdown::kCommandId, RunMixdown);
    InstallCommandDialog(CCmdAudExtractTiming::kCommandId, RunExtractTimingSheet);
    InstallCommandDialog(CCmdAudPitchDetect::kCommandId, RunDetectPitchSheet);
    InstallCommandDialog(CCmdAudXFade::kCommandId, RunFadeEnvelope);
    InstallCommandDialog(CCmdTrackKeyPlus::kCommandId, RunKeyPlus);
    InstallCommandDialog(CCmdTrackVelPlus::kCommandId, RunVelPlus);
    InstallCommandDialog(CCmdTrackTimePlus::kCommandId, RunTimePlus);
    InstallCommandDialog(CCmdTrackChan::kCommandId, RunChannel);
    InstallCommandDialog(CCmdTrackBank::kCommandId, RunBank);
    InstallCommandDialog(CCmdTrackPatch::kCommandId, RunPatch);
    InstallCommandDialog(CCmdTrackVolume::kCommandId, RunVolume);
    InstallCommandDialog(CCmdTrackPan::kCommandId, RunPan);
    InstallEditPatchEventDialog(RunPatchEventDialog);
}
