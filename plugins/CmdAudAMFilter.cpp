/*
 * Runs an LV2 effect over the selected audio and puts the result into the song, with undo and
 * redo. Apply walks the selection: OnTrack makes engine tracks, OnStream separates the clips'
 * audio and OnEvent fills the engine tracks, after which CAudAMFilter processes the range. Except
 * for in-place mono, PlaceOutput then turns the made audio into clips, and CutProcessedRange may
 * remove the original. In-place stereo builds its tracks under temporary numbers: Do and Redo
 * renumber them after the base class has finished, and Undo takes the numbers back before it.
 */
#include "plugins/CmdAudAMFilter.h"

#include "editing/LiveSends.h"
#include "audio/AudEvent.h"
#include "audio/AudTrack.h"
#include "document/TunemillDoc.h"
#include "editing/AudEngineError.h"
#include "editing/CmdAud.h"
#include "editing/DuperSwapper.h"
#include "editing/Hints.h"
#include "editing/Selection.h"
#include "editing/SplitAudioEvent.h"
#include "editing/TrkEvtSelection.h"
#include "plugins/Lv2Effect.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <set>

namespace {

// Real tracks are numbered 0 to 255; the renumbering below passes over anything from 256 up.
constexpr int kRealTracks = 256;

} // namespace

CCmdAudAMFilter::CCmdAudAMFilter(std::unique_ptr<CPlugInObject> object, const MfxGuid& clsid, int id, std::string name)
    : CCmdPlugIn(std::move(object), clsid, id, std::move(name))
{
}

CCmdAudAMFilter::~CCmdAudAMFilter() = default;

bool CCmdAudAMFilter::Execute(CSelection* selection)
{
    // The dialog sets the parameters and the mixing (its OK copies the Mixing tab's values here).
    CCmdPlugIn::Execute(selection);
    return WasAccepted() && Do(selection);
}

bool CCmdAudAMFilter::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    // The audio commands' range: the selection's samples at the song's rate.
    m_fromSample = selection->GetSampleFrom();
    m_thruSample = selection->GetSampleThru();
    // Kept beyond this call, since numbering the tracks in Do, Undo and Redo works on the song
    // itself.
    m_song = selection->GetSong();
    m_rate = m_song ? m_song->GetSampleRate() : 0;
    // The command tells the views itself, once the tracks have their numbers.
    if (swapper)
        swapper->SetNotify(false);
    return true;
}

bool CCmdAudAMFilter::Apply(CSelection* working)
{
    m_sources.RemoveAll();
    m_destinations.RemoveAll();
    m_names.clear();
    m_clipOf.clear();
    m_planned.clear();
    m_created.clear();
    m_pass = 0;
    const bool ok = ApplyToSelection(working);
    // The maps hold plain pointers into m_engineTracks, so they are emptied before the tracks are
    // freed. m_planned and m_created stay filled, because Undo and Redo still need them.
    m_sources.RemoveAll();
    m_destinations.RemoveAll();
    m_engineTracks.clear();
    m_clipOf.clear();
    m_current = nullptr;
    return ok;
}

bool CCmdAudAMFilter::ApplyToSelection(CSelection* working)
{
    auto* lv2 = dynamic_cast<CLv2Effect*>(GetObject());
    if (!lv2 || !working->ForEachTrack(this))
        return false;
    if (mixMode == mixSendSubmix) {
        // The return is a pair of neighbouring tracks, so 254 is the highest returnTrack accepted:
        // 255 would need track 256.
        for (int number : {returnTrack, returnTrack + 1}) {
            if (number < 0 || number >= kRealTracks)
                return false;
            m_engineTracks.push_back(std::make_unique<CAudTrack>());
            if (!m_destinations.Add(number, m_engineTracks.back().get()))
                return false;
        }
    }
    m_currentNumber = -1;
    m_current = nullptr;
    // The clips get their own audio before OnEvent collects any pointers, so the engine tracks
    // refer to the separated audio and not to storage shared with other clips.
    if (!working->ForEachStream(this, false) || !working->ForEachEvent(this, false))
        return false;
    CAudAMFilter filter(m_rate, lv2);
    if (!filter.Apply(m_sources, m_destinations, m_fromSample, m_thruSample, static_cast<EAMFilterMixMode>(mixMode)))
        return ReportAudioEngineError();
    // In-place mono has no destinations and no output to place, so it is finished here.
    if (mixMode != mixInPlaceMono) {
        if (!PlaceOutput(working->GetSong(), filter))
            return false;
        if (!keepOriginal && !CutProcessedRange(working))
            return false;
    }
    return true;
}

int CCmdAudAMFilter::OnTrack(CSelection*, CTrack* track)
{
    if (!CTrack::IsAudioPort(track->GetPort()))
        return walkNext;  // MIDI tracks are left alone
    m_engineTracks.push_back(std::make_unique<CAudTrack>());
    CAudTrack* engine = m_engineTracks.back().get();
    // -1 means the track has no volume set, and the engine track then keeps its own default.
    if (track->GetVolume() != -1)
        engine->SetVolume(track->GetVolume());
    engine->SetPan(track->GetPan());
    engine->SetVelPlus(track->GetVelPlus());
    engine->SetOutputChannel(Transport().AudioOutputOfPort(track->GetPort()));
    if (!m_sources.Add(track->GetNumber(), engine))
        return walkStop;
    if (mixMode == mixInPlaceStereo)
        for (int i = 0; i < 2; ++i) {
            // The key comes from the plan's size before the push, so entry n of m_planned always
            // belongs to the track numbered kTemporaryBase - n. A source track 3 that comes first
            // plans 4 under kTemporaryBase and 5 under kTemporaryBase - 1.
            const int key = kTemporaryBase - static_cast<int>(m_planned.size());
            m_planned.push_back(track->GetNumber() + 1 + i);
            m_names.emplace_back(track->GetName());
            m_engineTracks.push_back(std::make_unique<CAudTrack>());
            if (!m_destinations.Add(key, m_engineTracks.back().get()))
                return walkStop;
        }
    return walkNext;
}

int CCmdAudAMFilter::OnStream(CSelection*, CStream* clip)
{
    // The same callback serves two walks: m_pass is 0 while collecting and 1 after
    // CutProcessedRange has cut the clips.
    if (m_pass == 0) {
        // Its own audio, so that clips linked to it outside the selection keep theirs.
        SeparateClipStorage(clip);
    } else if (clip->GetEventCount() == 0) {
        // A clip the cut left empty goes.
        DropStreamCopy(clip);
        CStream::Destroy(clip);
        return walkRemoved;
    }
    return walkNext;
}

int CCmdAudAMFilter::OnEvent(CSelection*, CStream* clip, int index)
{
    int64_t start = 0;
    const CEvent* e = clip->GetEventSamples(index, &start, nullptr);
    // A clip with no audio at all is skipped whole; otherwise only this event is passed over.
    if (!e || e->GetType() != CEvent::Audio || !e->GetAudEvent())
        return clip->GetAudioEventCount() == 0 ? walkSkipClip : walkNext;
    const int number = clip->GetTrack()->GetNumber();
    // Events of one track follow each other, so the engine track is looked up only when the number
    // changes.
    if (number != m_currentNumber) {
        if (!m_sources.Lookup(number, m_current) || !m_current)
            return walkStop;
        m_currentNumber = number;
    }
    CAudEvent* audio = e->GetAudEvent();
    if (!m_current->Add(start + audio->GetHotSpot() + audio->GetAnchorPoint(), audio))
        return walkStop;
    // Lets PlaceOutput get from a made piece of audio, through its source, back to the clip it
    // came from.
    m_clipOf[audio] = clip;
    return walkNext;
}

bool CCmdAudAMFilter::PlaceOutput(CSeq* scratch, CAudAMFilter& filter)
{
    CDuperSwapper* swapper = GetSwapper();
    if (!scratch || !swapper)
        return false;
    // The made clips belong to the song's events from here; those not placed are freed.
    std::vector<CAudEvent*> made = filter.TakeMadeEvents();
    // Holds what no song event carries yet; freeRest destroys the remainder on every way out, the
    // early failures included.
    std::set<CAudEvent*> unplaced(made.begin(), made.end());
    struct SFree {
        std::set<CAudEvent*>& list;
        ~SFree()
        {
            for (CAudEvent* e : list)
                CAudEvent::Destroy(e);
        }
    } freeRest{unplaced};

    const int count = m_destinations.GetCount();
    for (int i = 0; i < count; ++i) {
        const int number = m_destinations.GetKeyAt(i);
        CAudTrack* engine = m_destinations.GetValueAt(i);
        CTrack* track = nullptr;
        bool created = false;
        if (swapper->GetSong()->GetTrack(number)) {
            // An existing return track keeps its settings and gets new clips.
            if (!swapper->DupTrack(number, &track) || !track)
                return false;
        } else {
            track = CTrack::Create(scratch, number);
            if (!track)
                return false;
            NoteTrackInserted(track);
            m_created.push_back(number);
            created = true;
            std::string name;
            if (mixMode == mixInPlaceStereo) {
                // Keys fall as the plan grows while the destinations are read by rising key, so
                // the index is mirrored: with two outputs, i = 0 is plan entry 1 and i = 1 is
                // entry 0.
                const int at = count - 1 - i;
                if (at >= 0 && at < static_cast<int>(m_names.size()) && !m_names[static_cast<size_t>(at)].empty())
                    name = m_names[static_cast<size_t>(at)] + " + ";
            }
            track->SetName(name.c_str());
        }
        CStream* current = nullptr;
        CStream* source = nullptr;
        std::vector<CStream*> used;
        for (int j = 0; j < engine->GetLength(); ++j) {
            CAudEvent* audio = engine->GetAt(j);
            if (!unplaced.count(audio))
                continue;
            if (mixMode == mixInPlaceStereo) {
                // The output of a source clip goes to a copy of that clip (its start, its
                // properties, its other events); a clip of unknown source to a clip of its own.
                const auto it = m_clipOf.find(filter.GetSourceOf(audio));
                CStream* from = it == m_clipOf.end() ? nullptr : it->second;
                // A new copy starts whenever the source differs from the one just before, so
                // neighbouring pieces from one clip share a copy.
                if (!current || from != source) {
                    source = from;
                    current = from ? CStream::Clone(from, track, CStream::CloneCopy) : CStream::Create(track, 1, true);
                    if (!current)
                        return false;
                    NoteStreamInserted(current);
                    // From the last event down, so a deletion does not shift the indices still to
                    // be visited.
                    for (int k = current->GetEventCount() - 1; k >= 0; --k)
                        if (current->GetEventPtr(k, nullptr)->GetType() == CEvent::Audio && !current->DeleteEvents(k, 1))
                            return false;
                    used.push_back(current);
                }
            } else {
                current = CStream::Create(track, 1, true);
                if (!current)
                    return false;
                NoteStreamInserted(current);
                used.push_back(current);
            }
            CEvent event;
            event.InitAudio(audio);
            // Taken off the list as soon as the event carries it, so freeRest leaves it alone even
            // if AppendEvent fails.
            unplaced.erase(audio);
            event.SetStartSample(scratch, engine->GetPositionAt(j), false);
            if (!current->AppendEvent(event))
                return false;
        }
        if (created) {
            // The first audio output; a track of audio stays an audio track without outputs too.
            const int port = Transport().AudioChannelToPort(0);
            track->SetPort(CTrack::IsAudioPort(port) ? port : -1);
            SetTrackVolume(LiveSendsOf(track), *track, 127);
            // The order is mirrored here too. In-place stereo meets the second output first, which
            // goes to 127, and the first output goes to 0; a send pair comes in its natural order,
            // returnTrack at 0 and the next at 127.
            const bool even = i % 2 == 0;
            SetTrackPan(LiveSendsOf(track), *track, mixMode == mixInPlaceStereo ? (even ? 127 : 0) : (even ? 0 : 127));
        }
        for (CStream* clip : used) {
            clip->Sort();
            int64_t first = 0;
            // Event 0 is the earliest only after the sort; a clip without events keeps the start
            // it has.
            if (clip->GetEventCount() > 0 && clip->GetEventSamples(0, &first, nullptr))
                clip->SetStartSample(first);
        }
    }
    return true;
}

bool CCmdAudAMFilter::CutProcessedRange(CSelection* working)
{
    auto* events = dynamic_cast<CTrkEvtSelection*>(working);
    if (!events)
        return false;
    // Switches OnStream to removing empty clips for the walk at the end.
    m_pass = 1;
    std::vector<CStream*> clips;
    for (int i = 0; i < events->GetStreamCount(); ++i)
        clips.push_back(events->GetStreamAt(i));
    for (CStream* clip : clips) {
        if (!clip->GetTrack() || !CTrack::IsAudioPort(clip->GetTrack()->GetPort()))
            continue;
        // The selection is asked by index, so the list is complete before any split or delete
        // changes the indices.
        std::vector<int> selected;
        for (int i = 0; i < clip->GetEventCount(); ++i)
            if (events->IsEventSelected(clip, i) && clip->GetEventPtr(i, nullptr)->GetType() == CEvent::Audio)
                selected.push_back(i);
        // From the last up: a split appends, a delete moves only the events after it.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            int inside = *it;
            int64_t start = 0, end = 0;
            // Events that merely touch the range are left whole, such as one ending exactly at
            // m_fromSample.
            if (!clip->GetEventSamples(inside, &start, &end) || end <= m_fromSample || start >= m_thruSample)
                continue;
            // For an event from 0 to 100 and a range from 30 to 60, the first split leaves 0 to 30
            // in place and appends 30 to 100, which becomes inside. The second cuts that at 60 and
            // appends the rest, so the delete removes just 30 to 60. An event that starts within
            // the range has no head to split off, and inside stays as it was.
            const ESplitAudio head = SplitAudioEvent(clip, inside, m_fromSample);
            if (head == splitAudioFailed)
                return false;
            if (head == splitAudioDone)
                inside = clip->GetEventCount() - 1;
            if (SplitAudioEvent(clip, inside, m_thruSample) == splitAudioFailed)
                return false;
            if (!clip->DeleteEvents(inside, 1))
                return false;
        }
        clip->Sort();
    }
    // Clips left without events go.
    return working->ForEachStream(this, false);
}

bool CCmdAudAMFilter::Do(CSelection* selection)
{
    if (!CCmdPlugIn::Do(selection))
        return false;
    // The temporary numbers can be replaced only now that the base class has put the new tracks
    // into the song.
    NumberNewTracks();
    Notify(hintTrackReplaced, -1);
    return true;
}

bool CCmdAudAMFilter::Undo()
{
    // The base class must find the numbering its own edit left behind, so the temporary numbers
    // come back first.
    UnnumberNewTracks();
    if (!CCmdPlugIn::Undo())
        return false;
    for (int number : m_created)
        Notify(hintTrackLeaving, number);
    Notify(hintTrackReplaced, -1);
    return true;
}

bool CCmdAudAMFilter::Redo()
{
    // Lives until the function returns, so it covers the renumbering as well as the base class's
    // redo.
    CPlayPause pause(Transport(), m_song);
    if (!CCmdPlugIn::Redo())
        return false;
    NumberNewTracks();
    Notify(hintTrackReplaced, -1);
    return true;
}

// With tracks 3 and 4 and outputs planned for 4 and 5, the first round moves old track 4 to 5 and
// puts an output at 4; the second moves it on to 6 and fills 5. Only in-place stereo plans tracks,
// so in the other modes this changes nothing.
bool CCmdAudAMFilter::NumberNewTracks()
{
    if (!m_song)
        return false;
    bool ok = true;
    for (size_t i = 0; i < m_planned.size(); ++i) {
        const int b = m_planned[i];
        // From the highest real number down to b, each one further.
        std::vector<CTrack*> moving;
        // Relies on the tracks being sorted by number: the first one below b ends the search.
        for (int k = m_song->GetTracks().GetCount() - 1; k >= 0; --k) {
            const int number = m_song->GetTracks().GetKeyAt(k);
            if (number >= kRealTracks)
                continue;
            if (number < b)
                break;
            moving.push_back(m_song->GetTracks().GetValueAt(k));
        }
        // Collected first and moved afterwards, because a new number changes the order being read.
        // The highest goes first, so each track steps into a number already free.
        for (CTrack* t : moving)
            t->SetNumber(t->GetNumber() + 1);
        CTrack* output = m_song->GetTrack(kTemporaryBase - static_cast<int>(i));
        // ok is tested last, so an earlier failure does not keep this output from getting its
        // number.
        ok = output && output->SetNumber(b) && ok;
    }
    return ok;
}

void CCmdAudAMFilter::UnnumberNewTracks()
{
    if (!m_song)
        return;
    // Sent before any number changes, while the planned numbers still name the new tracks.
    for (int b : m_planned)
        Notify(hintTrackLeaving, b);
    // The exact reverse of the numbering, last output first. In the example above, the output at 5
    // leaves and 6 becomes 5, then the output at 4 leaves and 5 becomes 4 again.
    for (size_t n = m_planned.size(); n-- > 0;) {
        const int b = m_planned[n];
        if (CTrack* output = m_song->GetTrack(b))
            output->SetNumber(kTemporaryBase - static_cast<int>(n));
        // The tracks above b, one nearer, from the lowest up.
        std::vector<CTrack*> moving;
        // Collected by rising number, so each track moves down into the place just vacated.
        for (int k = 0; k < m_song->GetTracks().GetCount(); ++k) {
            const int number = m_song->GetTracks().GetKeyAt(k);
            if (number > b && number < kRealTracks)
                moving.push_back(m_song->GetTracks().GetValueAt(k));
        }
        for (CTrack* t : moving)
            t->SetNumber(t->GetNumber() - 1);
    }
}

IPlayTransport& CCmdAudAMFilter::Transport() const
{
    // Without a document of its own the command asks for the song's, and without either it gets
    // the None transport, so callers need no null test.
    CTunemillDoc* doc = GetDocument() ? GetDocument() : CTunemillDoc::FromSong(m_song);
    return doc ? doc->Transport() : IPlayTransport::None();
}

void CCmdAudAMFilter::Notify(int hint, intptr_t arg)
{
    if (CTunemillDoc* doc = GetDocument())
        doc->NotifyViews(nullptr, hint, arg);
}
