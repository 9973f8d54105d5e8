/*
 * Carries out the transport commands: play, stop, record, rewind, loop, punch, markers, tempo
 * ratios and the MIDI reset. Menu and toolbar ids arrive through OnCmdMsg and the command table;
 * most handlers then work on the song from GetWorkingSong and on the shared m_state flags. Playing
 * begins in StartPlay and ends either in StopPlay or, when the engine reports the end itself, in
 * PollTransport. Recorded clips travel from the recorder through CollectTakes into m_takes, and
 * Gather hands them to the document once playing is over. Recording is started before playing and
 * ended before the engine stops, and the flags must follow that order.
 */
#include "app/transport/TransportCommands.h"

#include "editing/LiveSends.h"
#include "app/transport/DeviceLayerWatch.h"
#include "app/transport/HardwareUpdate.h"
#include "console/ConsoleModel.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "app/CancelMode.h"
#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "views/base/PlayListLink.h"
#include "app/MainFrame.h"
#include "app/transport/OurStartPlayAdvise.h"
#include "app/transport/RecordModeDlg.h"
#include "app/TunemillApp.h"
#include "app/AppTrace.h"
#include "document/TunemillDoc.h"
#include "settings/RegKey.h"
#include "audio/AudChannels.h"
#include "editing/DuperSwapper.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoComposite.h"
#include "editing/UndoDupeAndSwap.h"
#include "editing/WipeRange.h"
#include "engine/Engine.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "engine/PlayPauseGuard.h"
#include "panels/model/PanelRecording.h"
#include "platform/ui/MessageBox.h"
#include "song/MarkerList.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"
#include "ui/ActiveSong.h"
#include "ui/PercentDoneDlg.h"
#include "ui/SinglePropDlg.h"
#include "props/PropIntFix64.h"

#include <QApplication>
#include <QGuiApplication>

#include <algorithm>

namespace {

constexpr int kAutoPunchName = 17204;
constexpr int kAudioNotSaved = 16887;
constexpr int kInfinite = 2147483647;

// The nine rows of the controller reset, each sent on every channel.
const uint8_t kResetRows[9][3] = {
    {0xE0, 0x00, 0x40}, {0xB0, 0x01, 0x00}, {0xB0, 0x07, 0x7F}, {0xB0, 0x0A, 0x40}, {0xB0, 0x40, 0x00},
    {0xB0, 0x42, 0x00}, {0xB0, 0x43, 0x00}, {0xB0, 0x79, 0x00}, {0xB0, 0x7B, 0x00},
};

// Builds a short MIDI message with the status in the lowest byte: Pack(0xB0, 0x07, 0x7F) gives
// 0x7F07B0.
uint32_t Pack(uint32_t status, uint32_t d1, uint32_t d2) { return status | d1 << 8 | d2 << 16; }

// Asks the window system for the keys held right now, not the state kept from the last input
// event.
bool ShiftHeld()
{
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

// Arming alone is not enough: the track also needs an audio input (0 or higher) or at least one
// MIDI input channel.
bool IsRecordTarget(const CTrack* track)
{
    return track->IsRecordArmed() && (track->GetAudioInput() >= 0 || track->GetMidiInputChannels() != 0);
}

// Tests arming without looking at inputs, unlike IsRecordTarget. An armed track with no input
// therefore counts here, which keeps RecordTargets from falling back to the current track.
bool AnyArmed(CSeq* song)
{
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (tracks.GetValueAt(i)->IsRecordArmed())
            return true;
    return false;
}

// The record targets; when nothing is armed the current track as well (for the auto-punch wipe
// only when it has no input of its own).
std::vector<CTrack*> RecordTargets(CSeq* song, int currentTrack, bool autoPunchForm)
{
    std::vector<CTrack*> out;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (IsRecordTarget(tracks.GetValueAt(i)))
            out.push_back(tracks.GetValueAt(i));
    // The fallback depends on arming, not on the list being empty. With one armed track that has
    // no input, the list stays empty and the current track is not added.
    if (!AnyArmed(song))
        if (CTrack* current = song->GetTrack(currentTrack))
            if (!autoPunchForm || (current->GetAudioInput() < 0 && current->GetMidiInputChannels() == 0))
                if (std::find(out.begin(), out.end(), current) == out.end())
                    out.push_back(current);
    return out;
}

} // namespace

// A row holds the first and last id of a range, the handler and the update handler. OnTempoRatio
// subtracts ID_TEMPO_RATIO_1 from the id to get its index, so those ids must stay consecutive.
// OnMarker treats an id other than ID_GO_NEXT_MARKER as a step back.
const SCmdEntry<CTransportCommands> CTransportCommands::kCommands[] = {
    {ID_TEMPO_RATIO_1, ID_TEMPO_RATIO_3, &CTransportCommands::OnTempoRatio, &CTransportCommands::OnUpdateTempoRatio},
    {ID_TRANSPORT_RECORD, ID_TRANSPORT_RECORD, &CTransportCommands::OnRecord, &CTransportCommands::OnUpdateRecord},
    {ID_TRANSPORT_PLAY, ID_TRANSPORT_PLAY, &CTransportCommands::OnPlay, &CTransportCommands::OnUpdatePlay},
    {ID_TRANSPORT_REWIND, ID_TRANSPORT_REWIND, &CTransportCommands::OnRewind, &CTransportCommands::OnUpdateActiveSong},
    {ID_TRANSPORT_STOP, ID_TRANSPORT_STOP, &CTransportCommands::OnStop, &CTransportCommands::OnUpdateStop},
    {ID_TRANSPORT_RESET, ID_TRANSPORT_RESET, &CTransportCommands::OnPanic, nullptr},
    {ID_GO_PREVIOUS_MARKER, ID_GO_NEXT_MARKER, &CTransportCommands::OnMarker, &CTransportCommands::OnUpdateMarker},
    {ID_RECORD_OPTIONS, ID_RECORD_OPTIONS, &CTransportCommands::OnRecordOptions,
     &CTransportCommands::OnUpdateSongNotRecording},
    {ID_REJECT_LOOP_TAKE, ID_REJECT_LOOP_TAKE, &CTransportCommands::OnRejectLoopTake,
     &CTransportCommands::OnUpdateRejectLoopTake},
    {ID_TRANSPORT_LOOP, ID_TRANSPORT_LOOP, &CTransportCommands::OnLoop, &CTransportCommands::OnUpdateLoop},
    {ID_TRANSPORT_PUNCH, ID_TRANSPORT_PUNCH, &CTransportCommands::OnPunch, &CTransportCommands::OnUpdatePunch},
    {ID_SET_PUNCH_POINTS, ID_SET_PUNCH_POINTS, &CTransportCommands::OnSetPunchPoints,
     &CTransportCommands::OnUpdateSongNotRecording},
    {ID_SET_LOOP_POINTS, ID_SET_LOOP_POINTS, &CTransportCommands::OnSetLoopPoints,
     &CTransportCommands::OnUpdateSongNotRecording},
};

CTransportCommands::CTransportCommands(CTunemillApp& app) : m_app(app), m_state(app.GetTransportState()) {}

CTransportCommands::~CTransportCommands()
{
    m_audioInputs.DisarmAudioInputs();
}

// The engine is looked up anew on each call and may be null. The wrappers then answer 0 inputs or
// an empty description, and arming or monitoring does nothing.
CAudChannels* CTransportCommands::CEngineInputs::Channels() const
{
    CEngine* engine = m_app.GetEngine();
    return engine ? &engine->GetAudioChannels() : nullptr;
}

int CTransportCommands::CEngineInputs::GetInputCount() const
{
    const CAudChannels* channels = Channels();
    return channels ? channels->GetInputCount() : 0;
}

std::string CTransportCommands::CEngineInputs::GetInputDescription(int input) const
{
    const CAudChannels* channels = Channels();
    return channels ? channels->GetInputDescription(input) : std::string();
}

void CTransportCommands::CEngineInputs::ArmRecord(int input, int track, bool arm)
{
    if (CAudChannels* channels = Channels())
        channels->ArmRecord(input, track, arm);
}

void CTransportCommands::CEngineInputs::SetInputMonitorOutput(int input, int output)
{
    if (CAudChannels* channels = Channels())
        channels->SetInputMonitorOutput(input, output);
}

int CTransportCommands::CEngineInputs::AudioOutputOfPort(int port) const
{
    CEngine* engine = m_app.GetEngine();
    return engine ? engine->GetMidiPorts().AudioOutputOfPort(port) : 0;
}

bool CTransportCommands::OnCmdMsg(int id, CCmdUI* ui)
{
    return DispatchCmd(this, kCommands, id, ui);
}

// While the transport runs, the play song wins over the active one, so loop, marker and tempo
// commands act on what is being played even when another song is in front. The result can be null,
// and callers check for it.
CSeq* CTransportCommands::GetWorkingSong() const
{
    CEngine* engine = m_app.GetEngine();
    if (m_state.transportRunning && engine && engine->GetPlaySong())
        return engine->GetPlaySong();
    return m_app.GetActiveSong();
}

// ---- Starting and stopping

bool CTransportCommands::StartPlay(CSeq* song, int32_t* startTime, bool makePlaySong)
{
    // A refusal here changes nothing and gathers nothing. Only a failure of Play itself goes
    // through the clean-up at the end.
    CEngine* engine = m_app.GetEngine();
    if (m_state.transportRunning || !engine || !song)
        return false;
    if (makePlaySong) {
        if (engine->GetPlaySong() != song)
            engine->SetPlaySong(song);
        engine->SetCurrentSong(nullptr);
    }
    CTunemillDoc* doc = CTunemillDoc::FromSong(song);
    // The outside world follows the song about to play (sent at once, not after the delay).
    if (doc)
        CHardwareUpdate::UpdateHardwareState(doc);
    // When recording, OnRecord has already armed the inputs, before it started the recorder;
    // arming here serves plain playing.
    if (!m_state.recording)
        m_audioInputs.ArmAudioInputs(*song);
    if (doc)
        engine->SetRecordTrack(doc->GetCurrentTrack());
    // The song's console records its movements while this pass plays.
    if (doc)
        CConsoleModel::SetActiveConsole(doc);
    // Read once, so that the hooks before and after Play form a matching pair whatever happens to
    // the flag in between.
    const bool recording = m_state.recording != 0;
    CConsoleModel::TransportHook(doc, recording ? CConsoleModel::kBeforeRecord : CConsoleModel::kBeforePlay);
    {
        // The block ends the life of the advise object as soon as Play returns, before the after
        // hook runs. A song without a tempo map uses smpte30.
        const CTempoMap* map = song->GetTempoMap();
        COurStartPlayAdvise advise(map ? map->GetSmpteFormat() : smpte30, m_app.GetIniInt("ForegroundForSMPTE", 1) != 0);
        m_state.transportRunning = engine->Play(this, &advise, startTime) ? 1 : 0;
    }
    CConsoleModel::TransportHook(doc, recording ? CConsoleModel::kAfterRecord : CConsoleModel::kAfterPlay);
    if (IsCancelModeActive())
        EndCancelMode();
    // The after hook has run by now even if Play failed. A failed start still goes through Gather,
    // with failedStart set, so that takes and console movements do not linger into the next pass.
    if (m_state.transportRunning) {
        if (CMarkerList* markers = song->GetMarkers())
            markers->NextLetter();
        // The play list loads its next song in the background now.
        NotifyPlayList(IPlayListLink::kStarted);
    } else if (doc) {
        Gather(doc, true);
    }
    return m_state.transportRunning != 0;
}

void CTransportCommands::StopPlay(bool byUser)
{
    CEngine* engine = m_app.GetEngine();
    // Does nothing when the transport is already stopped, so OnStop and OnRewind can call it
    // without asking first.
    if (!m_state.transportRunning || !engine)
        return;
    CSeq* song = engine->GetPlaySong();
    CTunemillDoc* doc = CTunemillDoc::FromSong(song);
    // Must come before the engine stops and the song rewinds: RecordOff reads the take in progress
    // and closes the overwrite range at the song's Now.
    if (m_state.recording)
        RecordOff(song, true);
    CConsoleModel::TransportHook(doc, CConsoleModel::kBeforeStop);
    engine->Stop(this, false);
    AppTrace("transport stopped at %d", song ? song->GetNow() : -1);
    // Both flags are down before Gather, which passes m_state on to the gatherer.
    m_state.transportRunning = 0;
    m_state.recording = 0;
    if (doc)
        Gather(doc, false);
    // Widget moves recorded on panels become each song's one undo step, at the Now of the stop.
    CommitPanelRecordings();
    m_audioInputs.DisarmAudioInputs();
    CConsoleModel::TransportHook(doc, CConsoleModel::kAfterStop);
    // Rewinding waits until the takes are gathered and the panel moves committed, since it changes
    // the Now they are stored with.
    if (song && Rewinds(song))
        song->Rewind();
    // A stop the user made stops the play list. The other stops (an audition's end, the program's
    // exit) are no song's end: the list hears of ends from the poll only.
    if (byUser)
        NotifyPlayList(IPlayListLink::kUserStopped);
}

void CTransportCommands::RecordOff(CSeq* song, bool stopEngineRecording)
{
    CEngine* engine = m_app.GetEngine();
    CTunemillDoc* doc = CTunemillDoc::FromSong(song);
    // In overwrite mode OnRecord muted the tracks being recorded; this brings them back. The take
    // is asked for its track because the loop below finds armed tracks only, while a pass with
    // nothing armed recorded on the current track, which may have changed since.
    if (m_state.IsOverwrite() && song) {
        CStream* take = nullptr;
        if (engine && engine->IsRecording())
            engine->GetRecorder().GetCurrentTake(take);
        else if (!m_takes.empty())
            take = m_takes.back().clip;
        if (take && take->GetTrack())
            SetTrackMute(LiveSendsOf(take->GetTrack()), *take->GetTrack(), false);
        const CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i)
            if (IsRecordTarget(tracks.GetValueAt(i)))
                SetTrackMute(LiveSendsOf(tracks.GetValueAt(i)), *tracks.GetValueAt(i), false);
        // OnRecord pushed this range with an open end; the song's Now closes it. For a recording
        // started at 960 and ended at 2880, the range runs from 960 to 2880.
        if (doc && !doc->GetTakeRanges().empty())
            doc->GetTakeRanges().back().end = song->GetNow();
    }
    // With true, recording ends while playing may go on, as when OnRecord is used a second time.
    // The finished takes then wait in m_takes until the stop. PollTransport passes false and
    // clears the flag itself.
    if (stopEngineRecording) {
        if (engine) {
            if (engine->StopRecording())
                CollectTakes();
            engine->ClearPunchWindow();
        }
        m_state.recording = 0;
    }
}

bool CTransportCommands::Rewinds(CSeq* song) const
{
    // Only songs on the internal or audio clock go back. With MidiClock or Smpte the position is
    // set by the outside source, so the song stays where it is.
    const int clock = song->GetClock();
    return song->GetLoop().rewindOnStop && (clock == CSeq::Internal || clock == CSeq::AudioClock);
}

void CTransportCommands::PollTransport()
{
    CEngine* engine = m_app.GetEngine();
    if (!engine)
        return;
    // A result of 2 means play moved on to another song and only the play list is told; 1 means
    // play has ended and the rest of the method runs. Other results need nothing more.
    const int result = engine->PumpAudio(this);
    if (result == 2)
        NotifyPlayList(IPlayListLink::kSwitchedSong);
    if (result != 1)
        return;
    CSeq* song = engine->GetPlaySong();
    // Skipped if the flag is already down, but the play list, the rewind and the loop restart
    // below are still dealt with.
    if (m_state.transportRunning) {
        CTunemillDoc* doc = CTunemillDoc::FromSong(song);
        if (m_state.recording)
            RecordOff(song, false);
        CConsoleModel::TransportHook(doc, CConsoleModel::kBeforeStop);
        m_state.recording = 0;
        m_state.transportRunning = 0;
        if (doc)
            Gather(doc, false);
        CommitPanelRecordings();
        CConsoleModel::TransportHook(doc, CConsoleModel::kAfterStop);
    }
    // The play list that dealt with the end (opened and started its next song, or stopped) has
    // the last word: no rewind, no loop restart.
    if (NotifyPlayList(IPlayListLink::kSongEnded))
        return;
    // The song was fetched before the play list was told of the end, so the rewind and restart
    // apply to the song that ended.
    if (!song)
        return;
    if (Rewinds(song))
        song->Rewind();
    // With an internal clock, stopAtEnd set and both points at 960, the range is empty and play
    // does not restart, as it would end again at once. Points of 0 and 3840 do restart it. Without
    // stopAtEnd, or on MidiClock or Smpte, the points do not matter.
    const CSeq::Loop& loop = song->GetLoop();
    const int clock = song->GetClock();
    if (loop.loopContinuously &&
        (clock == CSeq::MidiClock || clock == CSeq::Smpte || !loop.stopAtEnd || loop.start != loop.end))
        StartPlay(song, nullptr, true);
}

void CTransportCommands::CollectTakes()
{
    CEngine* engine = m_app.GetEngine();
    if (!engine)
        return;
    // The pass number is looked up by the take's index in the recorder's list, so the list may be
    // cleared only after the loop. Clearing it keeps a later call from collecting the same clips
    // twice; m_takes grows over several recordings within one run of the transport.
    CMidiRecorder& recorder = engine->GetRecorder();
    std::vector<CStream*>& finished = recorder.GetFinishedTakes();
    for (size_t i = 0; i < finished.size(); ++i)
        m_takes.push_back({finished[i], recorder.GetFinishedTakePass(i)});
    finished.clear();
}

void CTransportCommands::Gather(CTunemillDoc* doc, bool failedStart)
{
    // The console's recorded movements become their undo step before the takes are gathered;
    // a start that failed drops them.
    CConsoleModel::EndActiveConsole(failedStart);
    CollectTakes();
    std::vector<SRecordedTake> takes;
    // The swap leaves m_takes empty before the gathering begins, so the next recording starts with
    // no old takes.
    takes.swap(m_takes);
    // Takes of another song (a play song changed between passes) stay where the recorder put them.
    std::erase_if(takes, [doc](const SRecordedTake& t) { return t.clip->GetSeq() != doc->GetSong(); });
    AppTrace("recording %d takes", static_cast<int>(takes.size()));
    CRecordingGatherer::Gather(*doc, std::move(takes), m_state, failedStart);
    if (CEngine* engine = m_app.GetEngine())
        ReportAudioLoss(engine->GetRecorder().TakeAudioLoss());
}

void CTransportCommands::ReportAudioLoss(const SRecordedAudioLoss& loss)
{
    // The two warnings are independent, and both can appear for one recording.
    if (loss.incomplete)
        m_app.WarningMessage(kAudioNotSaved);
    if (loss.unplaced.empty())
        return;
    // One lost take gives the singular sentence; three give "3 recorded audio takes did not become
    // clips". A line for each wave follows, with its input and its path, or "(no file)" when the
    // path is empty.
    std::string text = loss.unplaced.size() == 1 ? "A recorded audio take did not become a clip"
                                                 : std::to_string(loss.unplaced.size()) + " recorded audio takes did not become clips";
    text += ": no record-enabled track used their input when recording stopped. What was recorded is kept in:";
    CEngine* engine = m_app.GetEngine();
    for (const SRecordedAudioLoss::Wave& w : loss.unplaced) {
        const std::string input = engine ? engine->GetAudioChannels().GetInputDescription(w.input) : std::string();
        text += "\n" + input + ": " + (w.path.empty() ? std::string("(no file)") : w.path);
    }
    m_app.WarningMessageText(text);
}

void CTransportCommands::SetSongLoop(CSeq* song, const CSeq::Loop& loop)
{
    if (!song)
        return;
    CEngine* engine = m_app.GetEngine();
    // The guard lives only for the change of a song with audio and is gone before ApplyLoop runs.
    // ApplyLoop is needed only for the play song, since that is the one the engine holds.
    if (song->HasAudio()) {
        CPlayPauseGuard guard(engine, this, song);
        song->SetLoop(loop);
    } else {
        song->SetLoop(loop);
    }
    if (engine && engine->GetPlaySong() == song)
        engine->ApplyLoop();
}

// ---- Commands

void CTransportCommands::OnPlay(int)
{
    // The command is a toggle: while the transport runs, it stops it.
    if (m_state.transportRunning) {
        StopPlay(true);
        return;
    }
    CSeq* song = m_app.GetActiveSong();
    CEngine* engine = m_app.GetEngine();
    if (!engine)
        return;
    if (song)
        engine->SetPlaySong(song);
    // An enabled play list chooses the song: the play song it set plays.
    if (NotifyPlayList(IPlayListLink::kAboutToStart) && engine->GetPlaySong())
        song = engine->GetPlaySong();
    // Checked only after the play list was asked, because the list can supply a song when none is
    // active.
    if (!song)
        return;
    // Playing from behind the end would finish at once, so it begins at 0 instead: with the end at
    // 3840, a Now of 4000 becomes 0. A Now exactly at the end is left alone.
    if (song->GetEndTime() < song->GetNow())
        song->SetNow(0);
    // The play song is already set, by this method or by the play list, so StartPlay is told not
    // to set it again.
    StartPlay(song, nullptr, false);
}

void CTransportCommands::OnStop(int)
{
    StopPlay(true);
}

void CTransportCommands::OnRecord(int)
{
    CEngine* engine = m_app.GetEngine();
    if (!engine)
        return;
    // With auto punch the command stops the whole transport, and recording can begin only from a
    // stopped one; otherwise it beeps. Without auto punch the command switches recording on and
    // off while playing goes on.
    if (m_state.autoPunch) {
        if (m_state.recording) {
            StopPlay(true);
            return;
        }
        if (m_state.transportRunning) {
            MessageBeep();
            return;
        }
    } else if (m_state.recording) {
        RecordOff(engine->GetPlaySong(), true);
        return;
    }
    CSeq* song = m_state.transportRunning ? engine->GetPlaySong() : m_app.GetActiveSong();
    CTunemillDoc* doc = CTunemillDoc::FromSong(song);
    if (!song || !doc)
        return;
    const int current = doc->GetCurrentTrack();
    // A running transport already has its play song and had its inputs armed by StartPlay. From a
    // stop both are done here, because StartPlay leaves the inputs alone once the recording flag
    // is set.
    if (!m_state.transportRunning) {
        if (!engine->SetPlaySong(song))
            return;
        m_audioInputs.ArmAudioInputs(*song);
    }
    engine->SetRecordTrack(current);
    if (!engine->StartRecording())
        return;
    // Set before StartPlay, which reads it to choose the record hooks over the play hooks.
    m_state.recording = 1;
    bool pushedAutoPunch = false;
    // A wipe that failed has already taken its changes back, so RecordFailed gets false and must
    // not undo. Once the wipe is on the undo history, pushedAutoPunch makes a later failure remove
    // it.
    if (m_state.autoPunch) {
        engine->SetPunchWindow(m_state.punchIn, m_state.punchOut);
        if (!AutoPunchWipe(doc)) {
            RecordFailed(doc, false);
            return;
        }
        pushedAutoPunch = true;
    } else {
        engine->ClearPunchWindow();
    }
    // StartPlay passes this variable's address on to the engine, so the overwrite range below uses
    // the value it holds after the start. If playing was already under way, it is the Now at which
    // recording was switched on.
    int32_t start = song->GetNow();
    if (!m_state.transportRunning && !StartPlay(song, &start, true)) {
        RecordFailed(doc, pushedAutoPunch);
        return;
    }
    // Done after the start has succeeded, so a failed start leaves no track muted and no open
    // range behind. RecordOff undoes the mutes and closes the range.
    if (m_state.IsOverwrite()) {
        for (CTrack* track : RecordTargets(song, current, false))
            SetTrackMute(LiveSendsOf(track), *track, true);
        doc->GetTakeRanges().push_back(CWipeRecRange{current, start, CWipeRecRange::kOpenEnd});
    }
}

bool CTransportCommands::AutoPunchWipe(CTunemillDoc* doc)
{
    CSeq* song = doc->GetSong();
    // One composite holds a step for each track, so the wipe is a single undo entry and succeeds
    // or fails as a whole.
    auto* composite = new CUndoComposite(kAutoPunchName);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    for (CTrack* track : RecordTargets(song, doc->GetCurrentTrack(), true)) {
        CTrack* copy = nullptr;
        CUndoDupeAndSwap* step = CUndoDupeAndSwap::CreateForTrack(kAutoPunchName, doc->GetSelection(), track, &copy);
        if (!step) {
            ok = false;
            break;
        }
        CDuperSwapper* swapper = step->GetSwapper();
        // The copies are listed first so that dropping some of them below cannot disturb the walk
        // through the swapper's dictionary. Only copies whose original lies on this track are
        // taken.
        std::vector<CStream*> copies;
        const CDict<CStream*, CStream*>& map = swapper->GetStreamCopies();
        for (int i = 0; i < map.GetCount(); ++i)
            if (map.GetKeyAt(i)->GetTrack() == track && map.GetValueAt(i))
                copies.push_back(map.GetValueAt(i));
        for (CStream* clip : copies) {
            WipeRange(clip, m_state.punchIn, m_state.punchOut);
            // A clip left with no events is not brought in at all. The swapper must let go of the
            // copy before it is destroyed, or it would hold a dangling pointer.
            if (clip->GetEventCount() == 0) {
                swapper->DropStreamCopy(clip);
                CStream::Destroy(clip);
            }
        }
        // On failure this step is deleted here, and the steps already added are reversed by the
        // Rollback below.
        if (!step->Commit() || !composite->Add(step)) {
            delete step;
            ok = false;
            break;
        }
    }
    QApplication::restoreOverrideCursor();
    if (!ok) {
        composite->Rollback();
        delete composite;
        return false;
    }
    // The history owns the composite only if Push succeeds; otherwise it is still ours to roll
    // back and delete.
    if (!doc->GetUndoHistory().Push(composite)) {
        composite->Rollback();
        delete composite;
        return false;
    }
    return true;
}

void CTransportCommands::RecordFailed(CTunemillDoc* doc, bool pushedAutoPunch)
{
    // After a failed StartPlay, Gather has already run once; this picks up what the recorder
    // delivers when it is stopped, and gathers again.
    if (CEngine* engine = m_app.GetEngine()) {
        if (engine->StopRecording())
            CollectTakes();
        engine->ClearPunchWindow();
    }
    Gather(doc, true);
    // Undo takes back the newest entry, so it comes after Gather and relies on the wipe still
    // being on top.
    if (pushedAutoPunch)
        doc->GetUndoHistory().Undo();
    m_state.recording = 0;
}

void CTransportCommands::OnRewind(int)
{
    // Stops first, then rewinds the play song, not the active one, whatever its rewindOnStop
    // setting says. With Shift held, a song that loops continuously starts again from there.
    StopPlay(true);
    CEngine* engine = m_app.GetEngine();
    CSeq* song = engine ? engine->GetPlaySong() : nullptr;
    if (!song)
        return;
    song->Rewind();
    if (song->GetLoop().loopContinuously && ShiftHeld())
        StartPlay(song, nullptr, true);
}

void CTransportCommands::OnLoop(int)
{
    CSeq* song = GetWorkingSong();
    if (!song || m_state.recording)
        return;
    CSeq::Loop loop = song->GetLoop();
    // The loop counts as on only when both flags are set. With stopAtEnd 1 and loopContinuously 0
    // it is off, so the command sets both to 1; the next use sets both to 0.
    const bool on = loop.stopAtEnd && loop.loopContinuously;
    loop.stopAtEnd = loop.loopContinuously = on ? 0 : 1;
    SetSongLoop(song, loop);
    if (CTunemillDoc* doc = CTunemillDoc::FromSong(song))
        doc->NotifyViews(nullptr, hintMarkers, -1);
}

void CTransportCommands::OnSetLoopPoints(int)
{
    CSeq* song = GetWorkingSong();
    CTunemillDoc* doc = CTunemillDoc::FromSong(song);
    if (!song || !doc || m_state.recording || !doc->GetSelection())
        return;
    CSeq::Loop loop = song->GetLoop();
    // The selection's ends become the loop points, and the loop is switched on along with them.
    loop.start = doc->GetSelection()->GetFrom();
    loop.end = doc->GetSelection()->GetThru();
    loop.stopAtEnd = loop.loopContinuously = 1;
    SetSongLoop(song, loop);
    doc->NotifyViews(nullptr, hintMarkers, -1);
}

void CTransportCommands::OnPunch(int)
{
    if (m_state.recording)
        return;
    // Punch settings belong to the transport, not to one song, so all song documents are told to
    // redraw their markers.
    m_state.autoPunch = m_state.autoPunch ? 0 : 1;
    NotifyAllSongDocuments(hintMarkers, -1);
}

void CTransportCommands::OnSetPunchPoints(int)
{
    CTunemillDoc* doc = CTunemillDoc::FromSong(GetWorkingSong());
    if (m_state.recording || !doc || !doc->GetSelection())
        return;
    m_state.autoPunch = 1;
    m_state.punchIn = doc->GetSelection()->GetFrom();
    m_state.punchOut = doc->GetSelection()->GetThru();
    NotifyAllSongDocuments(hintMarkers, -1);
}

void CTransportCommands::OnRecordOptions(int)
{
    if (!GetWorkingSong() || m_state.recording)
        return;
    // The punch times show in the working song's units while the dialog is up.
    CSeq* shown = GetActiveSong();
    if (!shown)
        SetActiveSong(GetWorkingSong());
    CRecordModeDlg dlg(m_app.GetMainFrame());
    // Auto punch hides an overwrite mode that is also set. After OK the two exclude each other:
    // choosing auto punch clears overwriteMode.
    dlg.m_mode.SetValue(m_state.autoPunch ? CRecordModeDlg::autoPunch
                        : m_state.overwriteMode ? CRecordModeDlg::overwrite
                                                : CRecordModeDlg::soundOnSound);
    dlg.m_punchIn.m_value = m_state.punchIn;
    dlg.m_punchOut.m_value = m_state.punchOut;
    dlg.m_loopRecord.SetValue(m_state.loopRecToTracks ? CRecordModeDlg::separateTracks : CRecordModeDlg::singleTrack);
    const int answer = dlg.exec();
    // Put back right after the dialog closes, so that a cancel restores it as well.
    if (!shown)
        SetActiveSong(nullptr);
    if (answer != IDOK)
        return;
    m_state.overwriteMode = dlg.m_mode.GetValue() == CRecordModeDlg::overwrite ? 1 : 0;
    m_state.autoPunch = dlg.m_mode.GetValue() == CRecordModeDlg::autoPunch ? 1 : 0;
    m_state.punchIn = dlg.m_punchIn.m_value;
    m_state.punchOut = dlg.m_punchOut.m_value;
    m_state.loopRecToTracks = dlg.m_loopRecord.GetValue() == CRecordModeDlg::separateTracks ? 1 : 0;
    NotifyAllSongDocuments(hintMarkers, -1);
    CRegKey(nullptr, 1).SetDword("LoopRecToTracks", static_cast<uint32_t>(m_state.loopRecToTracks));
}

void CTransportCommands::OnRejectLoopTake(int)
{
    CEngine* engine = m_app.GetEngine();
    if (!engine || !engine->CanRejectLoopTake()) {
        MessageBeep();
        return;
    }
    engine->RejectLoopTake();
    m_app.SetStatusText("%s", "Zapped loop record take");
}

void CTransportCommands::OnMarker(int id)
{
    CSeq* song = GetWorkingSong();
    CMarkerList* markers = song ? song->GetMarkers() : nullptr;
    if (!markers)
        return;
    // The last marker at or before a tick; -1 when every marker lies after it (the list answers
    // 0 then, which would skip the first marker going forward and jump ahead going back).
    auto lastAtOrBefore = [markers](int32_t tick) {
        if (markers->GetCount() == 0 || markers->GetTime(markers->GetEntry(0)) > tick)
            return -1;
        return markers->IndexAtTick(tick);
    };
    // With markers at 0, 480 and 960 and Now at 480, going forward finds index 1 and moves to 2,
    // tick 960. Going back searches from 479, finds index 0 and lands on tick 0; the one tick less
    // keeps it from staying on the marker it stands on. From tick 0, going back gives -1 and
    // nothing happens.
    const int32_t now = song->GetNow();
    const int index = id == ID_GO_NEXT_MARKER ? lastAtOrBefore(now) + 1 : lastAtOrBefore(now - 1);
    if (index < 0 || index >= markers->GetCount())
        return;
    const CMarker marker = markers->GetEntry(index);
    CPlayPauseGuard guard(m_app.GetEngine(), this, song);
    song->SetNow(markers->GetTime(marker));
}

void CTransportCommands::OnTempoRatio(int id)
{
    CSeq* song = GetWorkingSong();
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    if (!map)
        return;
    const int index = id - ID_TEMPO_RATIO_1;
    // A plain click selects the ratio; with Shift its value is edited instead, and the selection
    // is not touched here.
    if (!ShiftHeld()) {
        map->SelectTempoRatio(index);
        return;
    }
    CPropIntFix64 value(map->GetTempoRatioAt(index), 1, 255);
    CSinglePropDlg dlg(&value, QStringLiteral("Tempo Ratio"), QStringLiteral("Value:"), 526, m_app.GetMainFrame());
    if (dlg.exec() == IDOK)
        map->SetTempoRatio(index, value.m_value);
}

// The reset rows give 9 x 16 = 144 messages; with the note offs, 128 x 16 = 2048 more come first,
// 2192 in all. OnPanic walks the same table itself, so a change of order has to be made in both
// places.
std::vector<uint32_t> CTransportCommands::PanicMessages(bool noteOffsFirst)
{
    std::vector<uint32_t> out;
    if (noteOffsFirst)
        for (uint32_t note = 0; note < 128; ++note)
            for (uint32_t ch = 0; ch < 16; ++ch)
                out.push_back(Pack(0x80 | ch, note, 0));
    for (const auto& row : kResetRows)
        for (uint32_t ch = 0; ch < 16; ++ch)
            out.push_back(Pack(row[0] | ch, row[1], row[2]));
    return out;
}

void CTransportCommands::OnPanic(int)
{
    const QString title = QStringLiteral("Reset Button");
    if (m_state.transportRunning)
        StopPlay(true);
    // A JACK server that went away and is back: its ports and connections first.
    if (CDeviceLayerWatch* watch = GetDeviceLayerWatch())
        watch->Reopen();
    QWidget* frame = m_app.GetMainFrame();
    // Only open devices are used. With none, the steps below still run, so the audio outputs'
    // controllers are reset all the same.
    std::vector<CMidiOutDev*> devices;
    if (CMidiPorts* ports = m_app.GetMidiPorts()) {
        CWArray<CMidiOutDev*>& all = ports->GetMidiOutDevices();
        for (int i = 0; i < all.GetCount(); ++i)
            if (CMidiOutDev* dev = all.GetAt(i); dev && dev->IsOpen())
                devices.push_back(dev);
    }
    const bool strong = m_app.GetIniInt("PanicStrength", 0) != 0;
    // The progress total counts steps, not messages: 128 notes and 9 rows make 137, the rows alone
    // 9.
    const int total = strong ? 137 : 9;
    auto send = [&devices](uint32_t status, uint32_t d1, uint32_t d2) {
        for (CMidiOutDev* dev : devices)
            for (uint32_t ch = 0; ch < 16; ++ch)
                dev->SendShortMsg(status | ch, d1, d2);
    };
    bool cancelled = false;
    if (strong) {
        m_app.SetStatusText("%s", "Reset: Sending Note Off Messages...");
        for (uint32_t note = 0; note < 128 && !cancelled; ++note) {
            // The box is updated every 16 notes, at 0, 16 and so on up to 112, so a cancel takes
            // effect only at one of these points.
            if (note % 16 == 0 && !UpdatePercentDoneDlg(frame, note, total, title, true)) {
                cancelled = true;
                break;
            }
            send(0x80, note, 0);
        }
    }
    if (!cancelled) {
        m_app.SetStatusText("%s", "Reset: Wheels, Pedals, Controllers...");
        for (int row = 0; row < 9; ++row) {
            // After the notes the rows continue at 128 and end at 136; without them they run from
            // 0 to 8.
            if (!UpdatePercentDoneDlg(frame, row + (strong ? 128 : 0), total, title, true)) {
                cancelled = true;
                break;
            }
            send(kResetRows[row][0], kResetRows[row][1], kResetRows[row][2]);
        }
    }
    // A cancel ends the sending only: the box still closes, the audio outputs' controllers are
    // still reset and the status line gets its idle text back.
    if (CEngine* engine = m_app.GetEngine())
        engine->GetAudioChannels().ResetControllers();
    // A total of 0 closes the progress box.
    UpdatePercentDoneDlg(frame, 0, 0, title, true);
    m_app.SetStatusText("%s", "");
}

// ---- Update handlers

void CTransportCommands::OnUpdatePlay(CCmdUI* ui)
{
    ui->Enable(m_app.GetActiveSong() != nullptr);
    ui->SetCheck(m_state.transportRunning ? 1 : 0);
}

void CTransportCommands::OnUpdateStop(CCmdUI* ui)
{
    ui->Enable(m_state.transportRunning != 0);
}

void CTransportCommands::OnUpdateRecord(CCmdUI* ui)
{
    ui->Enable(m_app.GetActiveSong() != nullptr);
    // Recording on a panel also shows the button as pressed, though OnRecord looks only at
    // m_state.recording.
    ui->SetCheck(m_state.recording || m_state.panelRecording ? 1 : 0);
}

void CTransportCommands::OnUpdateActiveSong(CCmdUI* ui)
{
    ui->Enable(m_app.GetActiveSong() != nullptr);
}

void CTransportCommands::OnUpdateLoop(CCmdUI* ui)
{
    CSeq* song = GetWorkingSong();
    ui->Enable(song && !m_state.recording);
    // The same test as in OnLoop: the check mark needs both flags.
    ui->SetCheck(song && song->GetLoop().stopAtEnd && song->GetLoop().loopContinuously ? 1 : 0);
}

void CTransportCommands::OnUpdateSongNotRecording(CCmdUI* ui)
{
    ui->Enable(GetWorkingSong() && !m_state.recording);
}

void CTransportCommands::OnUpdatePunch(CCmdUI* ui)
{
    ui->Enable(m_app.GetActiveSong() && !m_state.recording);
    ui->SetCheck(m_state.autoPunch ? 1 : 0);
}

void CTransportCommands::OnUpdateRejectLoopTake(CCmdUI* ui)
{
    CEngine* engine = m_app.GetEngine();
    ui->Enable(engine && engine->CanRejectLoopTake());
}

void CTransportCommands::OnUpdateMarker(CCmdUI* ui)
{
    CSeq* song = GetWorkingSong();
    ui->Enable(song && song->GetMarkers() && song->GetMarkers()->GetCount() > 0);
}

void CTransportCommands::OnUpdateTempoRatio(CCmdUI* ui)
{
    CSeq* song = GetWorkingSong();
    CTempoMap* map = song ? song->GetTempoMap() : nullptr;
    // Ratios are offered only where the song sets its own tempo, on the internal clock, and has no
    // audio.
    ui->Enable(map && song->GetClock() == CSeq::Internal && !song->HasAudio());
    ui->SetCheck(map && map->GetSelectedTempoRatio() == ui->GetId() - ID_TEMPO_RATIO_1 ? 1 : 0);
}
