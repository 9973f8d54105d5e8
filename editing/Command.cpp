/*
 * Runs an edit on copies and makes it undoable by exchanging them with the song's own objects. Do
 * takes the state from new to done; Undo and Redo then call the same swap and flip between done
 * and undone. The command owns the swapper, which lives as long as the command unless the run
 * failed, changed nothing or was an audition. Script runs bind their arguments before Do, and
 * Audition wraps Do in temporary mutes, range and loop.
 */
#include "editing/Command.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "settings/RegKey.h"
#include "editing/AuditionPlayer.h"
#include "editing/CommandText.h"
#include "editing/DuperSwapper.h"
#include "editing/EditTransport.h"
#include "editing/LiveSends.h"
#include "editing/SelectionHolder.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Track.h"

CCommand::~CCommand()
{
    // A swapper left by a failed Do is freed too: nothing else refers to it.
    DeleteDuperSwapper(m_swapper);
}

const char* CCommand::GetName()
{
    return GetCommandMenuText(GetCommandId());
}

bool CCommand::Undo()
{
    // The state check matters because a swap only exchanges the two sides: undoing twice in a row
    // would bring the edit back.
    if (!m_swapper || m_state != undoStateDone)
        return false;
    m_swapper->Swap(false);
    m_state = undoStateUndone;
    return true;
}

bool CCommand::Redo()
{
    if (!m_swapper || m_state != undoStateUndone)
        return false;
    m_swapper->Swap(false);
    m_state = undoStateDone;
    return true;
}

void CCommand::GetPresetClassId(uint8_t id[16])
{
    std::memset(id, 0, 16);
}

bool CCommand::Execute(CSelection* selection)
{
    return Do(selection);
}

bool CCommand::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    if (!args.empty()) {
        error = "wrong number of arguments";
        return false;
    }
    return true;
}

int KspRefusedArgument(const std::string& error, const std::vector<std::string>& args)
{
    std::string lower(error);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower.find("number of arguments") != std::string::npos)
        return 0;
    if (lower.rfind("argument ", 0) == 0) {
        // The offset 9 skips "argument ", so "argument 2 ..." yields 2. A number outside the
        // argument list falls through to the search for a quoted argument.
        int n = std::atoi(lower.c_str() + 9);
        if (n >= 1 && n <= static_cast<int>(args.size()))
            return n;
    }
    // This searches the original text, so the quoted argument must match in case. Of two equal
    // arguments the first is reported.
    for (size_t i = 0; i < args.size(); ++i)
        if (error.find("\"" + args[i] + "\"") != std::string::npos)
            return static_cast<int>(i + 1);
    // With no clue in the text the first argument is blamed, or the count when there are no
    // arguments.
    return args.empty() ? 0 : 1;
}

bool CCommand::SetOption(const std::string& name, const std::string& /*value*/, std::string& error)
{
    error = "unknown option \"" + name + "\"";
    return false;
}

bool CCommand::ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error)
{
    if (!KspBindArguments(args, error))
        return false;
    return Do(selection);
}

bool CCommand::Do(CSelection* selection)
{
    IEditTransport& transport = IEditTransport::Get();
    bool wasRecording = transport.IsRecording();
    if (wasRecording)
        transport.StopRecording();
    bool ok = false;
    // A command that is already done fails here, so one object cannot apply its edit twice. A run
    // that changed nothing stays new and may run again.
    if (selection && m_state == undoStateNew && !m_swapper) {
        CDuperSwapper* swapper = nullptr;
        CSelection* working = nullptr;
        if (selection->DuplicateForCommand(&swapper, &working)) {
            // Set before Prepare and Apply, because the helpers they may call, such as
            // NoteTrackInserted and DropStreamCopy, forward to m_swapper and do nothing while it
            // is null.
            m_swapper = swapper;
            m_nothingChanged = false;
            ok = Prepare(selection, swapper) && Apply(working);
            delete working;
            if (ok && m_nothingChanged) {
                // Nothing to swap in: the song stays as it was and no step undoes nothing.
                DeleteDuperSwapper(m_swapper);
                m_swapper = nullptr;
            } else if (ok) {
                m_swapper->Swap(true);
                m_state = undoStateDone;
            } else {
                // The song is untouched: every change was made on copies.
                DeleteDuperSwapper(m_swapper);
                m_swapper = nullptr;
            }
        }
    } else if (selection && m_state == undoStateUndone && !m_swapper) {
        // After an audition the command runs afresh.
        m_state = undoStateNew;
        return Do(selection);
    }
    if (wasRecording)
        transport.StartRecording();
    return ok;
}

void CCommand::NoteTrackInserted(CTrack* track)
{
    if (m_swapper)
        m_swapper->NoteTrackInserted(track);
}

void CCommand::DropTrackCopy(CTrack* copy)
{
    if (m_swapper)
        m_swapper->DropTrackCopy(copy);
}

bool CCommand::DropStreamCopy(CStream* copy)
{
    return m_swapper && m_swapper->DropStreamCopy(copy);
}

void CCommand::NoteStreamInserted(CStream* clip)
{
    if (m_swapper)
        m_swapper->NoteStreamInserted(clip);
}

bool CCommand::Audition(ISongDocument* document)
{
    if (!document || !document->GetSelectionHolder())
        return false;
    CRegKey key;
    int seconds = static_cast<int>(key.GetDword("AuditionDuration", 3));
    CTrkEvtSelection* selection = document->GetSelectionHolder()->GetSelection();
    CSeq* song = document->GetSong();
    int64_t from = selection->GetSampleFrom(), thru = selection->GetSampleThru();
    int64_t end = from + static_cast<int64_t>(song->GetSampleRate()) * seconds;
    // At 44100 samples per second and 3 seconds the stretch is 132300 samples, or less when the
    // selection ends sooner.
    if (end >= thru)
        end = thru;
    int32_t fromTicks = song->SamplesToTicks(from), endTicks = song->SamplesToTicks(end);

    // Kept by track number rather than pointer, so the restore at the end looks each track up
    // afresh and skips one that is gone.
    std::vector<std::pair<int, bool>> mutes;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        mutes.emplace_back(track->GetNumber(), track->IsMuted());
        // Tracks outside the selection fall silent, and selected ones sound even if they were
        // muted before.
        SetTrackMute(LiveSendsOf(track), *track, !selection->IsTrackInSelection(track->GetNumber()));
    }
    // Do reads its range from the selection, so narrowing it confines the edit to the stretch that
    // is played.
    selection->SetSampleRange(from, end);

    // A run that changed nothing is still heard: the user auditions the settings, whatever they do
    // to this stretch (a gate that opens nowhere in it), and there is then nothing to take back.
    bool result = Do(selection);
    if (result) {
        int clock = song->GetClock();
        bool audio = false;
        for (int i = 0; i < selection->GetStreamCount() && !audio; ++i)
            audio = selection->GetStreamAt(i)->GetAudioEventCount() > 0;
        // Audio in the selection forces the audio clock. Without audio, a clock other than the
        // audio clock gives way to the internal one for the playback.
        song->SetClock(clock == CSeq::AudioClock || audio ? CSeq::AudioClock : CSeq::Internal);
        int32_t now = song->GetNow();
        song->SetNow(fromTicks);
        CSeq::Loop loop = song->GetLoop();
        song->SetLoop(CSeq::Loop{1, 1, 1, fromTicks, endTicks});
        if (IAuditionPlayer* player = IAuditionPlayer::GetInstalled()) {
            if (player->Play(song))
                while (player->IsPlaying())
                    player->Poll();
        }
        if (CanUndo())
            Undo();
        // The state stays undone while the swapper goes. Redo then refuses, and the next Do
        // recognises this pair and starts afresh.
        DeleteDuperSwapper(m_swapper);
        m_swapper = nullptr;
        song->SetLoop(loop);
        song->SetNow(now);
        song->SetClock(clock);
    }
    // Mutes and range were changed before Do, so they are put back even when it failed; loop,
    // position and clock change only after success.
    for (auto& [number, muted] : mutes)
        if (CTrack* track = song->GetTrack(number))
            SetTrackMute(LiveSendsOf(track), *track, muted);
    selection->SetSampleRange(from, thru);
    return result;
}
