/*
 * Renders a song's audio through the engine and places the resulting events as clips on
 * destination tracks. The render comes before the undo step: Execute runs the dialog and then
 * Render, while a Do without the dialog enables mixing and renders by itself, and both go on to
 * CCommand::Do. Prepare duplicates the destination tracks that exist, and Apply fetches the mixed
 * events output by output. Apply ends by disabling mixing, as do the failures before CCommand::Do.
 */
#include "editing/CmdAudMixdown.h"

#include "editing/LiveSends.h"
#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudStore.h"
#include "audio/AudTransport.h"
#include "editing/AudEngineError.h"
#include "editing/CommandDialogs.h"
#include "editing/DuperSwapper.h"
#include "editing/EditTransport.h"
#include "editing/EditWarning.h"
#include "editing/Selection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

constexpr int IDS_MIXDOWN_ERROR = 17106;
constexpr int kLastTrack = 255;  // a song's track numbers are 0 to 255

CAudChannels& Channels() { return IEditTransport::Get().GetAudioChannels(); }
CAudTransport& Transport() { return IEditTransport::Get().GetAudioTransport(); }

// The larger of the two counts and at least 1, so that the modulo in PortOfOutput can't divide by
// zero.
int OutputCount()
{
    const int engine = Channels().GetOutputCount(), edit = IEditTransport::Get().GetAudioOutputCount();
    return std::max({engine, edit, 1});
}

// The track port of an audio output: the outputs count down from -1.
int PortOfOutput(int output)
{
    // The output is wrapped into range first: with 4 outputs, 0 gives port -4, 3 gives -1, and 5
    // wraps to 1 and gives -3.
    const int outputs = OutputCount();
    return ((output % outputs) + outputs) % outputs - outputs;
}

// Undoes PortOfOutput for ports from minus the output count to -1: with 4 outputs, port -4 is
// output 0.
int OutputOfPort(int port)
{
    return port + OutputCount();
}

} // namespace

int CCmdAudMixdown::ProposeDestination(CSeq* song)
{
    // A pair of free neighbours takes the two sides of one mix. With tracks 0, 1 and 3 in use, 2
    // is passed over because 3 is taken, and 4 is returned.
    for (int i = 0; i < kLastTrack; ++i)
        if (!song->GetTrack(i) && !song->GetTrack(i + 1))
            return i;
    return kLastTrack;
}

void CCmdAudMixdown::DisableMixing()
{
    // Starts at -1 because EnableMixing uses that index for the sum of all outputs.
    for (int i = -1; i < OutputCount(); ++i) {
        Channels().EnableMixdown(i, false);
        Channels().EnableOfflineMixdown(i, false);
    }
}

bool CCmdAudMixdown::EnableMixing(CSeq* song)
{
    auto enable = [this](int output) {
        return m_offline ? Channels().EnableOfflineMixdown(output, true) : Channels().EnableMixdown(output, true);
    };
    bool ok = true;
    if (m_eachOutput.m_value) {
        for (int i = 0; i < OutputCount() && ok; ++i)
            ok = enable(i);
    } else {
        // The output every audio track plays on; all of them summed when they differ.
        int shared = -2;
        const CDict<int, CTrack*>& tracks = song->GetTracks();
        for (int i = 0; i < tracks.GetCount(); ++i) {
            const CTrack* t = tracks.GetValueAt(i);
            if (!t || !CTrack::IsAudioPort(t->GetPort()))
                continue;
            const int output = OutputOfPort(t->GetPort());
            // Here -2 means no audio track seen yet and -1 that two tracks differ: outputs 1, 1, 2
            // take shared through 1, 1, -1. Without audio tracks, output 0 is mixed.
            shared = shared == -2 || shared == output ? output : -1;
        }
        ok = enable(shared == -2 ? 0 : shared);
    }
    if (!ok) {
        DisableMixing();
        ShowEditWarning(IDS_MIXDOWN_ERROR);
    }
    return ok;
}

bool CCmdAudMixdown::SetOption(const std::string& name, const std::string& value, std::string& error)
{
    char* end = nullptr;
    const long v = std::strtol(value.c_str(), &end, 10);
    // The whole text must be a number, so an empty value or "12x" is refused. A value too large
    // for a long saturates and fails the range checks below.
    const bool number = end != value.c_str() && !*end;
    if (name == "track") {
        if (!number || v < 1 || v > 256) {
            error = "track: 1 to 256";
            return false;
        }
        m_track.m_value = int32_t(v - 1);
    } else if (name == "each") {
        if (!number || (v != 0 && v != 1)) {
            error = "each: 0 or 1";
            return false;
        }
        m_eachOutput.m_value = int32_t(v);
    } else {
        return CCommand::SetOption(name, value, error);
    }
    // A named track keeps Do from putting the proposal in its place.
    m_trackChosen = m_trackChosen || name == "track";
    return true;
}

bool CCmdAudMixdown::Execute(CSelection* selection)
{
    // Real-time mixing is preferred when the engine supports both modes.
    if (Channels().IsMixdownSupported())
        m_offline = false;
    else if (Channels().IsOfflineMixdownSupported())
        m_offline = true;
    else
        return false;
    CSeq* song = selection ? selection->GetSong() : nullptr;
    if (!song)
        return false;
    m_track.m_value = ProposeDestination(song);
    if (!RunCommandDialog(kCommandId, *this, selection)) {
        DisableMixing();
        return false;
    }
    // Tells Do that the audio is already rendered, so it must not start an offline run of its own.
    m_interactive = true;
    if (!Render(selection)) {
        DisableMixing();
        return false;
    }
    return Do(selection);
}

bool CCmdAudMixdown::Render(CSelection* selection)
{
    CSeq* song = selection->GetSong();
    const int32_t now = song->GetNow();
    song->SetNow(0);
    // A real-time mix keeps the place its playback began at; an offline one renders from 0.
    if (m_offline)
        m_mixStart = 0;
    // The song's loop and the engine's loop play would disturb a straight pass, so both are off
    // during the render and restored afterwards, even when it failed.
    const CSeq::Loop loop = song->GetLoop();
    song->SetLoop(CSeq::Loop{});
    IEditTransport::Get().SetPlaySong(song);
    const bool engineLoop = Transport().IsLoopPlayEnabled();
    if (engineLoop)
        Transport().DisableLoopPlay();
    const bool ok = Channels().DoOfflineMixdown(song->GetAudDocument());
    song->SetNow(now);
    song->SetLoop(loop);
    if (engineLoop) {
        const CAudDocument* doc = song->GetAudDocument();
        Transport().EnableLoopPlay(doc->GetLoopFrom(), doc->GetLoopThru());
    }
    if (!ok)
        ShowEditWarning(IDS_MIXDOWN_ERROR);
    return ok;
}

bool CCmdAudMixdown::Do(CSelection* selection)
{
    // Only a new command without a swapper renders here. Setting m_interactive as well keeps a
    // later Do of the same command from rendering again.
    if (!m_interactive && GetState() == undoStateNew && !GetSwapper()) {
        // A run without the dialog mixes offline, onto the tracks the dialog would propose
        // unless a track was named.
        m_interactive = true;
        m_offline = true;
        if (selection && selection->GetSong() && !m_trackChosen)
            m_track.m_value = ProposeDestination(selection->GetSong());
        // The order of these tests matters: the song must exist before mixing is enabled, and
        // mixing must be enabled before Render.
        if (!selection || !selection->GetSong() || !EnableMixing(selection->GetSong()) || !Render(selection)) {
            DisableMixing();
            return false;
        }
    }
    return CCommand::Do(selection);
}

bool CCmdAudMixdown::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    CSeq* song = selection->GetSong();
    // Each output can fill two tracks: with 2 outputs and destination 4, tracks 4 to 7 are
    // duplicated where they exist. Missing ones are created in Apply.
    for (int i = 0; i < 2 * OutputCount(); ++i) {
        CTrack* track = song->GetTrack(m_track.m_value + i);
        CTrack* copy = nullptr;
        if (track && !swapper->DupTrack(track->GetNumber(), &copy))
            return false;
    }
    return true;
}

bool CCmdAudMixdown::Apply(CSelection* working)
{
    CSeq* song = working->GetSong();
    // Advances only when a clip is placed, so a silent side leaves no gap: if the first left side
    // is silent, its right side lands on the first destination.
    int n = m_track.m_value;
    bool ok = true;
    std::vector<AudMaterialPtr> placedAudio;  // the audio of the clips made so far
    for (int i = 0; i < OutputCount() && ok; ++i) {
        CAudEvent* mixed[2] = {nullptr, nullptr};
        const bool got = m_offline ? Channels().GetOfflineMixdownEvents(i, &mixed[0], &mixed[1])
                                   : Channels().GetMixdownEvents(i, &mixed[0], &mixed[1]);
        if (!got) {
            ShowEditWarning(IDS_MIXDOWN_ERROR);
            ok = false;
            break;
        }
        for (int j = 0; j < 2; ++j) {
            CAudEvent* event = mixed[j];
            mixed[j] = nullptr;
            if (!event)
                continue;
            // After a failure the other side of the same output still has to be destroyed along
            // with its files, just as an event without length is.
            if (!ok || event->GetDuration() == 0) {
                CAudEvent::DestroyWithStoreFiles(event);
                continue;
            }
            CTrack* track = song->GetTrack(n);
            // Only a newly created track gets a port, volume and pan; an existing one keeps its
            // own. Nothing is created past track 255, and without a track the clip stays null and
            // the mix fails below.
            if (!track && n <= kLastTrack && (track = CTrack::Create(song, n)) != nullptr) {
                NoteTrackInserted(track);
                track->SetPort(PortOfOutput(i));
                SetTrackVolume(LiveSendsOf(track), *track, 127);
                SetTrackPan(LiveSendsOf(track), *track, j == 0 ? 0 : 127);
            }
            CStream* clip = track ? CStream::Create(track, 1, true) : nullptr;
            if (clip)
                NoteStreamInserted(clip);
            bool placed = false;
            if (clip) {
                CEvent e;
                e.InitAudio(event->CreateClone());
                e.SetTime(m_mixStart);
                placed = e.GetAudEvent() && clip->InsertEvents(0, e, 1);
            }
            // The material must be noted before the event is destroyed, since a later failure
            // needs it to find the files to remove.
            if (placed)
                placedAudio.push_back(event->GetMaterial());
            // Placed, the clip's copy keeps the audio; otherwise its files go with it.
            CAudEvent::DestroyWithStoreFiles(event);
            if (!placed) {
                ShowEditWarning(IDS_AUD_OUT_OF_MEMORY);
                ok = false;
                continue;
            }
            ++n;
        }
    }
    DisableMixing();
    // A failed mix leaves no undo step, and the clips it placed go with the scratch copies: so do
    // their files, which nothing else names.
    if (!ok)
        for (const AudMaterialPtr& audio : placedAudio)
            for (const SAudSegment& segment : audio->GetSegments())
                if (segment.file)
                    CAudStore::Remove(segment.file->GetPath());
    if (ok && n == m_track.m_value)
        NoteNothingChanged();  // silence everywhere: no track to make
    return ok;
}
