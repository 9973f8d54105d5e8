/*
 * Keeps a song together with its selection holder and undo history. Commands run on the selection
 * and then pass to the history or are deleted. Changes go through NotifyViews, which serves the
 * selection holder first, then the views, then the modified mark. The history's actions refer to
 * the song, so the history is cleared before the song is destroyed or replaced. A new current
 * track also steers the transport's echo and recording, and in an overwrite pass it can add a take
 * range. Constructed documents stay in one list until they are destroyed, so that a hint can reach
 * them all.
 */
#include "document/TunemillDoc.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "QRVUtil/StringDictDict.h"
#include "document/DocViews.h"
#include "editing/Command.h"
#include "editing/EnsureTrack.h"
#include "editing/EvtFilter.h"
#include "editing/KspRecordCommand.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "song/MidiEcho.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

std::vector<CTunemillDoc*>& Documents()
{
    // Made on first use, so a document constructed during static initialization already finds the
    // list.
    static std::vector<CTunemillDoc*> documents;
    return documents;
}

void SortTrackClips(CTrack* track)
{
    if (track)
        track->SortClips();
}

} // namespace

CTunemillDoc::CTunemillDoc()
{
    Init();
}

CTunemillDoc::CTunemillDoc(int undoMaximum) : m_history(undoMaximum)
{
    Init();
}

void CTunemillDoc::Init()
{
    m_song = CSeq::Create();
    if (!m_song)
        throw std::bad_alloc();
    RegisterSong(m_song, this);
    m_holder = new CSelectionHolder(this);
    // The selection's walks skip what the filter's first slot refuses while filtering is on.
    InstallSelectionEvtFilter();
    Documents().push_back(this);
}

CTunemillDoc::~CTunemillDoc()
{
    auto& docs = Documents();
    docs.erase(std::remove(docs.begin(), docs.end(), this), docs.end());
    // The history's actions refer to the song: they go first.
    m_history.Clear();
    delete m_holder;
    if (m_song) {
        // The transport must let go of the song before it is destroyed, or it would be left with a
        // pointer to freed memory.
        if (Transport().IsPlaySong(m_song))
            Transport().SetPlaySong(nullptr);
        Transport().ForgetSong(m_song);
        UnregisterSong(m_song);
        CSeq::Destroy(m_song);
    }
}

CTunemillDoc* CTunemillDoc::FromSong(CSeq* song)
{
    // The cast gives null when the registered document is of another class.
    return dynamic_cast<CTunemillDoc*>(ISongDocument::FromSong(song));
}

CTrkEvtSelection* CTunemillDoc::GetSelection() const
{
    return m_holder->GetSelection();
}

void CTunemillDoc::NotifyViews(CView* sender, int hint, intptr_t arg)
{
    // Clips are sorted before the holder and the views hear of the replacement, so they find them
    // in order. An arg of -1 means all tracks; otherwise it is a track number.
    if (hint == hintTrackReplaced) {
        if (arg == -1) {
            const CDict<int, CTrack*>& tracks = m_song->GetTracks();
            for (int i = 0; i < tracks.GetCount(); ++i)
                SortTrackClips(tracks.GetValueAt(i));
        } else {
            SortTrackClips(m_song->GetTrack(static_cast<int>(arg)));
        }
    }
    // The holder is told even when view notification is off, and before the views, so a view that
    // reads the selection while updating finds it already adjusted.
    m_holder->OnUpdate(hint, arg);
    if (m_notifyViews && m_views)
        m_views->UpdateAllViews(sender, hint, arg);
    // A hint not listed here marks the song modified, so a new hint that changes no song data
    // needs a case in the first group.
    switch (hint) {
    case hintSelection:
    case hintNow:
    case hintCurrentTrack:
    case hintSetup:
    case hintAudioData:
        break;
    case hintTrackReplaced:
        m_song->SetNow(m_song->GetNow()); // marks Now changed: playback state is rebuilt there
        SetModifiedFlag(true);
        break;
    default:
        SetModifiedFlag(true);
        break;
    }
}

bool CTunemillDoc::GetActiveViewTracks(std::vector<int>& tracks)
{
    return m_views && m_views->GetActiveViewTracks(tracks);
}

bool CTunemillDoc::IsTrackViewActive()
{
    return m_views && m_views->IsTrackViewActive();
}

int CTunemillDoc::SetCurrentTrack(int track)
{
    if (track == m_currentTrack)
        return track;
    int previous = m_currentTrack;
    m_currentTrack = track;
    // Echo needs an existing track, but recording is told in either case, since RecordingFollows
    // can make the missing one.
    if (m_song->GetTrack(track))
        UpdateTrackOutput(track);
    RecordingFollows(track);
    return previous;
}

void CTunemillDoc::UpdateTrackOutput(int number)
{
    IPlayTransport& transport = Transport();
    CTrack* track = m_song->GetTrack(number);
    if (!track || !transport.IsPlaySong(m_song))
        return;
    CMidiEcho& echo = m_song->GetMidiEcho();
    if (echo.GetMode() == CMidiEcho::Auto) {
        echo.SetPort(track->GetPort());
        echo.SetChannel(track->GetChannel());
        echo.SetKeyOffset(track->GetKeyPlus());
        echo.SetVelocityOffset(track->GetVelPlus());
        transport.ApplyEcho(echo);
    }
    transport.SetEchoTrack(number);
}

// While the song plays without recording, only the record target moves. During a take, a missing
// target track is first made with the properties of the track being recorded.
void CTunemillDoc::RecordingFollows(int number)
{
    IPlayTransport& transport = Transport();
    if (!transport.IsSongPlaying(m_song))
        return;
    if (!transport.IsRecording()) {
        transport.SetRecordTrack(number);
        return;
    }
    CStream* take = transport.GetRecordingStream();
    if (!take || !take->GetTrack() || take->GetTrack()->GetNumber() == number)
        return;
    CTrack* recording = take->GetTrack();
    CTrack* target = m_song->GetTrack(number);
    if (!target) {
        target = CTrack::Create(m_song, number);
        if (!target)
            return;
        recording->CopyProperties(target);
        NotifyViews(nullptr, hintTrackReplaced, number);
    }
    // Closes the range of the track being left and opens one on the new track. Moving to track 5
    // at time 1920 ends the last range at 1920 and adds {5, 1920, kOpenEnd}. CUndoWipe::Build
    // reads these ranges later.
    if (transport.IsOverwriteRecording()) {
        SetTrackMute(transport, *recording, false);
        SetTrackMute(transport, *target, true);
        int32_t now = m_song->GetNow();
        if (!m_takeRanges.empty())
            m_takeRanges.back().end = now;
        m_takeRanges.push_back(CWipeRecRange{number, now, CWipeRecRange::kOpenEnd});
    }
    transport.SetRecordTrack(number);
}

void CTunemillDoc::RunCommand(CCommand* command)
{
    if (!command)
        return;
    CKspCommandRecording recording(GetSelection());
    if (!command->Execute(GetSelection())) {
        delete command;
        return;
    }
    recording.Ran(*command);
    // Once Push succeeds the history owns the command. Otherwise it is deleted here, though what
    // it did to the song stays.
    if (command->CanUndo() && m_history.Push(command))
        return;
    delete command;
}

bool CTunemillDoc::RunCommandFromKsp(CCommand* command, const std::vector<std::string>& args, std::string& error)
{
    if (!command)
        return false;
    if (!command->ExecuteFromKsp(GetSelection(), args, error)) {
        delete command;
        return false;
    }
    // A command that changes no song (Copy) is done once it ran; it has no undo step.
    if (command->GetState() == undoStateNew && !command->CanUndo()) {
        delete command;
        return true;
    }
    if (command->CanUndo() && m_history.Push(command))
        return true;
    delete command;
    return false;
}

CTrack* CTunemillDoc::EnsureTrackWithStream(int number, bool edit)
{
    CTrack* before = m_song ? m_song->GetTrack(number) : nullptr;
    // Has to be read before the call below, which may add the clip; afterwards a new clip could
    // not be told from an old one.
    const bool hadClip = before && !before->GetStreams().IsEmpty();
    CTrack* track = ::EnsureTrackWithStream(m_song, number);
    if (track && !hadClip) {
        // NotifyViews marks the song modified for this hint, so the earlier state is remembered
        // and put back when the track is no edit.
        const bool wasModified = m_modified;
        if (edit)
            SetModifiedFlag(true);
        NotifyViews(nullptr, hintTrackReplaced, number);
        // The views hear of the track as of any other; only the song's mark stays as it was.
        if (!edit && !wasModified)
            SetModifiedFlag(false);
    }
    return track;
}

void CTunemillDoc::SetModifiedFlag(bool modified)
{
    m_modified = modified;
    // Counts calls that set the mark, not separate edits: a track made by EnsureTrackWithStream
    // with edit on adds one directly and another through NotifyViews. Clearing the mark restarts
    // the count at 0.
    m_changeCount = modified ? m_changeCount + 1 : 0;
    if (m_views)
        m_views->OnModifiedChanged(modified);
}

bool CTunemillDoc::DeleteContents()
{
    CSeq* song = CSeq::Create();
    // The current song is still untouched when no new one can be made.
    if (!song)
        return false;
    ReplaceSong(song);
    return true;
}

void CTunemillDoc::ReplaceSong(CSeq* song)
{
    // The order matters: history and holder go while the old song still exists, the transport
    // moves to the new song before the old one is destroyed, and the new holder is made only once
    // m_song points to the new song.
    m_history.Clear();
    delete m_holder;
    m_holder = nullptr;
    CSeq* old = m_song;
    IPlayTransport& transport = Transport();
    if (transport.IsPlaySong(old))
        transport.SetPlaySong(song);
    transport.ForgetSong(old);
    UnregisterSong(old);
    m_song = song;
    RegisterSong(m_song, this);
    CSeq::Destroy(old);
    m_holder = new CSelectionHolder(this);
    m_recordingCount = 0;
}

const std::string& CTunemillDoc::GetUntitledText()
{
    if (m_untitled.empty())
        m_untitled = GetResString(GetResourceModule(), 16707);
    return m_untitled;
}

void CTunemillDoc::SetPathName(const std::string& path)
{
    m_pathName = path;
    // Either kind of slash separates: "songs/demo.ext" gives "demo.ext", and a path that ends in a
    // slash gives an empty file name.
    size_t slash = path.find_last_of("/\\");
    m_fileName = slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string CTunemillDoc::GetFileNameOrUntitled()
{
    return m_pathName.empty() ? GetUntitledText() : m_fileName;
}

std::string CTunemillDoc::GetSongTitle()
{
    if (m_song && *m_song->GetTitle())
        return m_song->GetTitle();
    return GetFileNameOrUntitled();
}

int NotifyAllSongDocuments(int hint, intptr_t arg)
{
    // Walks a copy of the list, so a document opened by a view during the update does not upset
    // the loop; it is not notified in this round.
    for (CTunemillDoc* doc : std::vector<CTunemillDoc*>(Documents()))
        doc->NotifyViews(nullptr, hint, arg);
    return 0;
}
