// The song document's Edit menu: undo and redo, the Select submenu with its Now and edge
// commands, the clipboard and the commands that transform the selection.
#include "app/TunemillDocCommands.h"

#include "document/TunemillDoc.h"
#include "editing/ClipboardSong.h"
#include "editing/CmdCopy.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdFitImprovisation.h"
#include "editing/CmdFitToTime.h"
#include "editing/CmdGrooveQuantize.h"
#include "editing/CmdInterpolate.h"
#include "editing/CmdLength.h"
#include "editing/CmdPaste.h"
#include "editing/CmdQuantize.h"
#include "editing/CmdAudEq.h"
#include "editing/CmdAudCombine.h"
#include "editing/CmdAudExtractTiming.h"
#include "editing/CmdAudPitchDetect.h"
#include "editing/CmdAudFade.h"
#include "editing/CmdAudGain.h"
#include "editing/CmdAudRemSilence.h"
#include "editing/CmdRetrograde.h"
#include "editing/FindAudioEvents.h"
#include "editing/CmdSlide.h"
#include "editing/CmdTranspose.h"
#include "editing/CmdVelocityScale.h"
#include "editing/KspRecordCommand.h"
#include "editing/KspRecordText.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/CommandSheets.h"
#include "editing/dialogs/UndoHistoryDlg.h"
#include "resources/CommandIds.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"

#include <algorithm>
#include <new>

void CTunemillDocCommands::OnEditUndo(int)
{
    m_doc.GetUndoHistory().Undo();
}

void CTunemillDocCommands::OnEditRedo(int)
{
    m_doc.GetUndoHistory().Redo();
}

// The wording comes from the history and is set whether or not a step is waiting, so a disabled
// item still shows the text the history gives for that state.
void CTunemillDocCommands::OnUpdateEditUndo(CCmdUI* ui)
{
    std::string text;
    m_doc.GetUndoHistory().GetUndoMenuText(text);
    ui->SetText(text.c_str());
    ui->Enable(m_doc.GetUndoHistory().CanUndo());
}

void CTunemillDocCommands::OnUpdateEditRedo(CCmdUI* ui)
{
    std::string text;
    m_doc.GetUndoHistory().GetRedoMenuText(text);
    ui->SetText(text.c_str());
    ui->Enable(m_doc.GetUndoHistory().CanRedo());
}

void CTunemillDocCommands::OnEditHistory(int)
{
    ShowUndoHistoryDialog(m_doc.GetUndoHistory(), Parent());
}

void CTunemillDocCommands::OnUpdateEditHistory(CCmdUI* ui)
{
    // Steps in either direction are enough: after everything has been undone CanUndo is false, yet
    // the list still has steps to redo.
    ui->Enable(m_doc.GetUndoHistory().CanUndo() || m_doc.GetUndoHistory().CanRedo());
}

// ---- Select

void CTunemillDocCommands::OnSelectAll(int)
{
    Selection()->SelectAll();
    // The selection is changed first and the holder told afterwards, so whoever reacts to the
    // notice finds the finished selection.
    m_doc.GetSelectionHolder()->NotifyChanged(nullptr);
    KspRecordText("(TrackSelect 1 -1)");
    KspRecordText("(= From 0)");
    // The script gets the word End and not a tick number, so the recorded line is not tied to this
    // song's present length.
    KspRecordText("(= Thru End)");
}

void CTunemillDocCommands::OnSelectNone(int)
{
    Selection()->SelectNone();
    m_doc.GetSelectionHolder()->NotifyChanged(nullptr);
    KspRecordText("(TrackSelect 0 -1)");
    KspRecordText("(= From 0)");
    KspRecordText("(= Thru 0)");
}

void CTunemillDocCommands::OnSelectByFilter(int)
{
    // The filter page tells the holder itself, and only on OK.
    RunSelectByFilterSheet(&m_doc, &m_doc, Parent());
}

void CTunemillDocCommands::OnUpdateSelectByFilter(CCmdUI* ui)
{
    // Both tests must hold: a selection that could be filtered but is empty leaves the item
    // disabled.
    ui->Enable(Selection()->CanFilter() && !Selection()->IsEmpty());
}

void CTunemillDocCommands::OnSelectByTime(int)
{
    if (!RunSelectByTime(&m_doc, Parent()))
        return;
    // The range is read back from the selection after the dialog, so the script holds what was
    // really applied. A cancelled dialog has returned above and records nothing.
    KspRecordText("(= From %lu)", static_cast<unsigned long>(Selection()->GetFrom()));
    KspRecordText("(= Thru %lu)", static_cast<unsigned long>(Selection()->GetThru()));
}

void CTunemillDocCommands::OnSelectAllSiblings(int)
{
    Selection()->SelectAllSiblings();
    m_doc.GetSelectionHolder()->NotifyChanged(nullptr);
}

void CTunemillDocCommands::OnUpdateSelectAllSiblings(CCmdUI* ui)
{
    ui->Enable(Selection()->CanSelectAllSiblings() && !Selection()->IsEmpty());
}

// Common end of the four From and Thru commands. The time range is set after the optional
// select-all, so the requested from and thru have the last word, and the holder is notified once
// for both steps. Callers pass from no greater than thru and use selectAllInView to say whether
// the active view should be selected first.
void CTunemillDocCommands::SelectRange(int from, int thru, bool selectAllInView)
{
    CTrkEvtSelection* selection = Selection();
    if (selectAllInView)
        selection->SelectAllInActiveView();
    selection->SelectTimeRange(from, thru);
    m_doc.GetSelectionHolder()->NotifyChanged(nullptr);
}

// Moves the start of the range to Now and keeps the end unless it would fall before the start.
// With a range of 0 to 960, Now at 480 gives 480 to 960 and selects all in the view. Now at 1920
// pushes the end up as well, giving 1920 to 1920, and because the two are equal the select-all is
// left out.
void CTunemillDocCommands::OnFromNow(int)
{
    const int now = Song()->GetNow();
    const int thru = std::max(Selection()->GetThru(), now);
    SelectRange(now, thru, now != thru);
    KspRecordText("(= From %lu)", static_cast<unsigned long>(now));
}

// Moves the end of the range to Now and pulls the start back if it lies later. With From at 0 and
// Now at 1920 on a bar line, the end becomes 1919. With From already at 1920 the bar line step is
// passed over and the range is 1920 to 1920. With From at 3000 the start drops to 1920 too.
void CTunemillDocCommands::OnThruNow(int)
{
    CSeq* song = Song();
    const int now = song->GetNow();
    const int oldFrom = Selection()->GetFrom();
    int thru = now;
    // Now on a bar line ends the range with the bar before, not the bar's first tick.
    if (now > 0 && oldFrom < now) {
        // Beats count from 1 and ticks from 0 here, so beat 1 with tick 0 is the first tick of a
        // bar. The test on now above keeps thru from becoming -1 at the start of the song.
        const MBT at = song->GetMeterKeyMap()->TicksToMBT(now);
        if (at.beat == 1 && at.tick == 0)
            thru = now - 1;
    }
    // Taken after the bar line step, so from cannot exceed the shortened end. From at 1919 with
    // Now on a bar line at 1920 gives 1919 for both, and no select-all.
    const int from = std::min(oldFrom, thru);
    SelectRange(from, thru, from != thru);
    // The script gets the adjusted end, 1919 in the case of a bar line at 1920, and not the Now
    // position itself.
    KspRecordText("(= Thru %lu)", static_cast<unsigned long>(thru));
}

void CTunemillDocCommands::OnFromStart(int)
{
    SelectRange(0, Selection()->GetThru(), true);
    KspRecordText("(= From 0)");
}

void CTunemillDocCommands::OnThruEnd(int)
{
    const int thru = Song()->GetEndTime();
    // A From beyond the end of the song is pulled back to it: From at 5000 in a song ending at
    // 4000 gives 4000 to 4000. Unlike the Now commands, this one asks for the select-all even
    // then.
    SelectRange(std::min(Selection()->GetFrom(), thru), thru, true);
    KspRecordText("(= Thru End)");
}

// ---- Clipboard

void CTunemillDocCommands::OnEditCopy(int)
{
    Run(new (std::nothrow) CCmdCopy);
}

void CTunemillDocCommands::OnUpdateEditCopy(CCmdUI* ui)
{
    CTrkEvtSelection* selection = Selection();
    // Tempo, meter or marker entries in the range are enough for Copy, so it can be enabled where
    // the selection has no events to edit.
    ui->Enable(selection->CanEditEvents() || selection->HasTempoInRange() || selection->HasMeterInRange() ||
               selection->HasMarkerInRange());
}

void CTunemillDocCommands::OnEditCut(int)
{
    Run(new (std::nothrow) CCmdCut);
}

void CTunemillDocCommands::OnEditPaste(int)
{
    Run(new (std::nothrow) CCmdPaste);
}

void CTunemillDocCommands::OnUpdateEditPaste(CCmdUI* ui)
{
    // Depends on the clipboard alone; the current selection plays no part.
    ui->Enable(CClipboardSong::Get().HasData());
}

void CTunemillDocCommands::OnEditDelete(int)
{
    Run(new (std::nothrow) CCmdDelete);
}

// ---- Transforms

void CTunemillDocCommands::OnEditSlide(int)
{
    Run(new (std::nothrow) CCmdSlide);
}

void CTunemillDocCommands::OnUpdateEditSlide(CCmdUI* ui)
{
    ui->Enable(Selection()->CanEditEvents() || Selection()->HasMarkerInRange());
}

namespace {

// The sheets of Quantize, Groove Quantize and Interpolate run the command on OK; a command that
// did its work joins the history, any other is dropped.
template <class TCommand, class TRun>
void RunSheetCommand(CTunemillDoc& doc, TCommand* command, TRun run)
{
    if (!command)
        return;
    // Set up before the sheet runs, with the selection as it stands at that moment, because the
    // command may change the song before run returns.
    CKspCommandRecording recording(doc.GetSelection());
    if (!run(*command)) {
        // The sheet did not complete the command, so it is neither recorded nor offered to the
        // history, and this function still owns it.
        delete command;
        return;
    }
    // Must come before the lines below, which either hand the command to the history or delete it.
    // A command that ran but cannot be undone is therefore still recorded.
    recording.Ran(*command);
    // Push is tried only for a command that can be undone. When it returns true the history owns
    // the command; in both other cases it is deleted here, so there is one owner on every path.
    if (command->CanUndo() && doc.GetUndoHistory().Push(command))
        return;
    delete command;
}

} // namespace

void CTunemillDocCommands::OnEditQuantize(int)
{
    auto* command = new (std::nothrow) CCmdQuantize;
    // The test protects only the setter. A failed allocation is passed on as null, and
    // RunSheetCommand returns at once for it.
    if (command)
        command->SetCanAudition(true);
    RunSheetCommand(m_doc, command, [this](CCmdQuantize& c) {
        return RunQuantizeSheet(c, Selection(), &m_doc, Playing(), Parent());
    });
}

void CTunemillDocCommands::OnEditGrooveQuantize(int)
{
    auto* command = new (std::nothrow) CCmdGrooveQuantize;
    if (command)
        command->SetCanAudition(true);
    RunSheetCommand(m_doc, command, [this](CCmdGrooveQuantize& c) {
        return RunGrooveQuantizeSheet(c, Selection(), &m_doc, Playing(), Parent());
    });
}

void CTunemillDocCommands::OnEditInterpolate(int)
{
    RunSheetCommand(m_doc, new (std::nothrow) CCmdInterpolate,
                    [this](CCmdInterpolate& c) { return RunInterpolateSheets(c, Selection(), &m_doc, Parent()); });
}

void CTunemillDocCommands::OnEditTransform(int id)
{
    CCommand* command = nullptr;
    switch (id) {
    case ID_EDIT_LENGTH:
        command = new (std::nothrow) CCmdLength;
        break;
    case ID_EDIT_TRANSPOSE:
        command = new (std::nothrow) CCmdTranspose;
        break;
    case ID_EDIT_SCALE_VELOCITY:
        command = new (std::nothrow) CCmdVelocityScale;
        break;
    case ID_EDIT_FIT_TO_TIME:
        command = new (std::nothrow) CCmdFitToTime;
        break;
    default:
        // An id without a case leaves before Run, so no command is started for it.
        return;
    }
    Run(command);
}

void CTunemillDocCommands::OnEditWithoutDialog(int id)
{
    CCommand* command = nullptr;
    if (id == ID_EDIT_RETROGRADE)
        command = new (std::nothrow) CCmdRetrograde;
    else if (id == ID_EDIT_FIT_IMPROVISATION)
        command = new (std::nothrow) CCmdFitImprovisation;
    // Covers both an id that matches neither branch and an allocation that failed.
    if (!command)
        return;
    Run(command);
}

void CTunemillDocCommands::OnAudioOneClick(int id)
{
    CCommand* command = nullptr;
    switch (id) {
    case ID_AUDIO_LOUDER:
        command = new (std::nothrow) CCmdAudLouder;
        break;
    case ID_AUDIO_QUIETER:
        command = new (std::nothrow) CCmdAudSofter;
        break;
    case ID_AUDIO_NORMALIZE:
        command = new (std::nothrow) CCmdAudNormalize;
        break;
    case ID_AUDIO_REVERSE:
        command = new (std::nothrow) CCmdAudReverse;
        break;
    case ID_AUDIO_FADE:
        command = new (std::nothrow) CCmdAudFade; // its envelope first
        break;
    case ID_AUDIO_CROSSFADE:
        command = new (std::nothrow) CCmdAudXFade;
        break;
    case ID_AUDIO_COMBINE:
        command = new (std::nothrow) CCmdAudJoinEvents; // its dialog only for overlaps
        break;
    case ID_AUDIO_PITCH_DETECTION:
        command = new (std::nothrow) CCmdAudPitchDetect; // its page first
        break;
    case ID_AUDIO_EXTRACT_TIMING:
        command = new (std::nothrow) CCmdAudExtractTiming; // its page first
        break;
    case ID_AUDIO_REMOVE_SILENCE:
        command = new (std::nothrow) CCmdAudRemSilence; // its page first
        break;
    case ID_AUDIO_GRAPHIC_EQ:
        command = new (std::nothrow) CCmdAudGraphEq;
        break;
    case ID_AUDIO_PARAMETRIC_EQ:
        command = new (std::nothrow) CCmdAudParamEq;
        break;
    default:
        break;
    }
    // Null here means an id without a case or a failed allocation; neither reaches Run.
    if (command)
        Run(command);
}

void CTunemillDocCommands::OnUpdateAudioEvents(CCmdUI* ui)
{
    // Enabled by what the search finds in the selection, not by the general CanEditEvents test
    // that the event commands use.
    ui->Enable(FindAudioEvents(Selection()));
}

void CTunemillDocCommands::OnUpdateCanEditEvents(CCmdUI* ui)
{
    ui->Enable(Selection()->CanEditEvents());
}

void CTunemillDocCommands::OnUpdateCanEditClips(CCmdUI* ui)
{
    ui->Enable(Selection()->CanEditClips());
}
