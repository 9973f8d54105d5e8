// The song model's bridge to the audio engine (see EngineAudBridge.h).
#include "engine/EngineAudBridge.h"

#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "audio/AudFxLoop.h"
#include "audio/AudGain.h"
#include "audio/AudTrack.h"
#include "audio/AudTransport.h"
#include "audio/AutomationTrack.h"
#include "engine/EngineAudLink.h"
#include "engine/MidiPorts.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqServices.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <new>

namespace {
// Keeps a song's audio document in step with its tracks, clips and audio events. Song and audio
// tracks are paired by track number, and audio events are stored at samples worked out from their
// clip's start and their tick. SyncTrack makes an audio track and fills it from the song track;
// the single-value updates work on one that exists, except that SyncOutput may make it. For
// playback BindEngine has to come before SetPlayDocument, which hands the document to the bound
// engine's transport and then builds the mix automation from what song and document hold.
CAudDocument* DocOf(const CSeqAudBridge& b)
{
    return b.GetSeq() ? b.GetSeq()->GetAudDocument() : nullptr;
}

// Only looks up, so callers can tell a track without audio from one that has it; a null track or a
// song without a document gives null too.
CAudTrack* ExistingTrack(const CSeqAudBridge& b, const CTrack* track)
{
    CAudDocument* doc = DocOf(b);
    return doc && track ? doc->GetTrack(track->GetNumber()) : nullptr;
}

// The song track's mix as its audio track keeps it for the mixer: silenced by its mute or by
// another track's solo, its volume and pan (-1 none).
void StoreMix(CAudTrack& audio, const CTrack& track)
{
    audio.SetMute(track.IsSilenced());
    audio.SetVolume(track.GetVolume());
    audio.SetPan(track.GetPan());
}

CSeqAudBridge* MakeBridge(CSeq* song, const std::shared_ptr<CEngineAudLink>& link)
{
    // The document is set up before the bridge exists, and a null song or one without a document
    // still gets a bridge.
    if (CAudDocument* doc = song ? song->GetAudDocument() : nullptr) {
        // The document gets a plain pointer; the shared link held by the bridge keeps it alive.
        doc->SetAdvise(link.get());
        // A new song's audio takes the device layer's rate (a loaded file then sets its own) and
        // the engine's aux buses, before a file's bus effects are read into them.
        if (const int rate = link ? link->GetDeviceRate() : 0; rate > 0)
            doc->SetSampleRate(rate);
        // Without a link the document keeps the bus count it already has.
        if (link)
            doc->SetFxLoopCount(link->GetFxLoopCount());
    }
    // Gives null instead of throwing when memory runs out.
    return new (std::nothrow) CEngineAudBridge(song, link);
}
}  // namespace

void CEngineAudBridge::Install(std::shared_ptr<CEngineAudLink> link)
{
    // The factory holds its own share of the link, so the link lives at least as long as the
    // factory is set.
    CSeqAudBridge::SetFactory([link = std::move(link)](CSeq* song) { return MakeBridge(song, link); });
}

// The base is initialised first and takes a copy of the link; only then is the parameter moved
// into m_link.
CEngineAudBridge::CEngineAudBridge(CSeq* song, std::shared_ptr<CEngineAudLink> link)
    : CSeqAudBridge(song, link), m_link(std::move(link))
{
}

// Null has two causes: no link at all, or a link whose engine has cleared its transport. Callers
// must test the result each time, not keep it.
CAudTransport* CEngineAudBridge::Transport() const { return m_link ? m_link->GetTransport() : nullptr; }
const CMidiPorts* CEngineAudBridge::Ports() const { return m_link ? m_link->GetPorts() : nullptr; }

IAudTrackAdvise* CEngineAudBridge::Advise() const { return m_link.get(); }

// Gives -1 for a track that is not on an audio port, and output 0 for an audio track while no
// ports are known. The track must not be null.
int CEngineAudBridge::OutputChannelOf(const CTrack* track) const
{
    if (!CTrack::IsAudioPort(track->GetPort()))
        return -1;
    const CMidiPorts* ports = Ports();
    return ports ? ports->AudioOutputOfPort(track->GetPort()) : 0;
}

int64_t CEngineAudBridge::SamplePosition(const CStream* clip, const CEvent* event) const
{
    const CSeq* song = GetSeq();
    if (!song || !clip || !event)
        return 0;
    // The sum is made in 64 bits, so a late clip start plus a late event cannot overflow, and is
    // converted to samples once as a whole.
    return song->TicksToSamples(static_cast<int64_t>(clip->GetStartOffset()) + event->GetTime());
}

// ---- tracks -------------------------------------------------------------------------------------

bool CEngineAudBridge::SyncTrack(CTrack* track, CAudTrack** out)
{
    // Cleared before the checks, so a caller that ignores the result still finds null after a
    // failure.
    if (out)
        *out = nullptr;
    CAudDocument* doc = DocOf(*this);
    if (!doc || !track)
        return false;
    CAudTrack* audio = doc->SetTrack(track->GetNumber());
    if (!audio)
        return false;
    // Live changes of the track are reported to this bridge's link from here on.
    audio->SetAdvise(Advise());
    StoreMix(*audio, *track);
    audio->SetArchive(track->IsArchived());
    audio->SetOutputChannel(OutputChannelOf(track));
    audio->SetVelPlus(track->GetVelPlus());
    if (out)
        *out = audio;
    return true;
}

// Tracks on other ports are left alone here; they get an audio track when an audio event is
// registered on them.
void CEngineAudBridge::EnsureAudioTrack(CTrack* track)
{
    if (track && CTrack::IsAudioPort(track->GetPort()))
        SyncTrack(track);
}

void CEngineAudBridge::DestroyTrack(CTrack* track)
{
    if (CAudDocument* doc = DocOf(*this); doc && track) {
        // Effect inserts are stored under the track number as well, so the insert goes with its
        // track and is not left for a later track of that number.
        doc->DestroyFxInsert(track->GetNumber());
        doc->DestroyTrack(track->GetNumber());
    }
}

void CEngineAudBridge::RenumberTrack(int oldNumber, int newNumber)
{
    if (CAudDocument* doc = DocOf(*this)) {
        // Track and insert have to move together, or the insert would stay under the old number.
        doc->RenumberTrack(oldNumber, newNumber);
        doc->RenumberFxInsert(oldNumber, newNumber);
    }
}

void CEngineAudBridge::SwapTrackDocument(CTrack* track, CSeqAudBridge* to)
{
    CAudDocument* doc = DocOf(*this);
    CAudDocument* other = to ? DocOf(*to) : nullptr;
    if (!doc || !other || !track)
        return;
    // Both documents use the same track number for the exchange.
    doc->SwapTrackDocument(track->GetNumber(), other);
    // The track now hears from the other song's engine: this one's may go first.
    if (CAudTrack* moved = other->GetTrack(track->GetNumber()))
        moved->SetAdvise(other->GetAdvise());
    // Whether a track is silenced depends on the solos of its whole song, so both songs are gone
    // through after the exchange.
    SyncAllMutes();
    to->SyncAllMutes();
}

void CEngineAudBridge::CopyTrackProps(CTrack* from, CTrack* to)
{
    CAudTrack* source = ExistingTrack(*this, from);
    // The target may belong to another song, so its document is found through its own song, not
    // through this bridge.
    CSeq* other = to ? to->GetSeq() : nullptr;
    CAudDocument* doc = other ? other->GetAudDocument() : nullptr;
    if (!source || !doc)
        return;
    if (CAudTrack* target = doc->SetTrack(to->GetNumber())) {
        source->CopyPropsTo(target);
        // Must follow the copy: it puts the target's own mute, volume and pan over those copied
        // from the source.
        StoreMix(*target, *to);  // silenced by the solos of its own song
    }
}

void CEngineAudBridge::SwapTrackProps(CTrack* a, CTrack* b)
{
    CAudTrack* first = ExistingTrack(*this, a);
    // The second track is looked up in its own song, so the two may come from different songs.
    // Nothing is changed unless both have audio tracks.
    CAudTrack* second = b && b->GetSeq() && b->GetSeq()->GetAudDocument()
                            ? b->GetSeq()->GetAudDocument()->GetTrack(b->GetNumber()) : nullptr;
    if (!first || !second)
        return;
    // Holds the first track's properties while the second's are written over them.
    CAudTrack scratch;
    first->CopyPropsTo(&scratch);
    second->CopyPropsTo(first);
    scratch.CopyPropsTo(second);
    // The song tracks decide the mix, so mute, volume and pan are stored again from them after the
    // exchange.
    StoreMix(*first, *a);
    StoreMix(*second, *b);
}

void CEngineAudBridge::SyncOutput(CTrack* track)
{
    if (!track)
        return;
    CAudTrack* audio = ExistingTrack(*this, track);
    // A track just moved to an audio port has no audio track yet. SyncTrack makes it and sets the
    // output with the rest, so nothing is left to do.
    if (!audio && CTrack::IsAudioPort(track->GetPort())) {
        SyncTrack(track);
        return;
    }
    // A track moved away from the audio ports keeps its audio track, with output -1.
    if (audio)
        audio->SetOutputChannel(OutputChannelOf(track));
}

void CEngineAudBridge::SyncMute(CTrack* track)
{
    if (CAudTrack* audio = ExistingTrack(*this, track))
        audio->SetMute(track->IsSilenced());
}

// A solo on one track silences others, so a single change can alter the mute of the whole list.
void CEngineAudBridge::SyncAllMutes()
{
    CSeq* song = GetSeq();
    if (!song)
        return;
    const auto& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i)
        SyncMute(tracks.GetValueAt(i));
}

// Without an audio track this does nothing and loses nothing: SyncTrack reads the current value
// when it makes the track. The same holds for velocity offset, volume and pan below.
void CEngineAudBridge::SyncArchive(CTrack* track)
{
    if (CAudTrack* audio = ExistingTrack(*this, track))
        audio->SetArchive(track->IsArchived());
}

void CEngineAudBridge::SyncVelPlus(CTrack* track)
{
    if (CAudTrack* audio = ExistingTrack(*this, track))
        audio->SetVelPlus(track->GetVelPlus());
}

void CEngineAudBridge::SyncVolume(CTrack* track)
{
    if (CAudTrack* audio = ExistingTrack(*this, track))
        audio->SetVolume(track->GetVolume());
}

void CEngineAudBridge::SyncPan(CTrack* track)
{
    if (CAudTrack* audio = ExistingTrack(*this, track))
        audio->SetPan(track->GetPan());
}

bool CEngineAudBridge::GetUseAuxBus(CTrack* track, int bus) const
{
    CAudTrack* audio = ExistingTrack(*this, track);
    // False means either that the bus is unused or that there is no audio track.
    return audio && audio->GetUseAuxBus(bus);
}

bool CEngineAudBridge::SetUseAuxBus(CTrack* track, int bus, bool use)
{
    CAudTrack* audio = ExistingTrack(*this, track);
    // No audio track is made here; false tells the caller that the choice was not stored.
    if (!audio)
        return false;
    audio->SetUseAuxBus(bus, use);
    return true;
}

bool CEngineAudBridge::GetFxLoop(int index, void** loop, void** chain)
{
    CAudDocument* doc = DocOf(*this);
    CAudFxLoop* found = doc ? doc->GetFxLoop(index) : nullptr;
    // Both results are optional, and loop is set to null when the bus is not found.
    if (loop)
        *loop = found;
    if (chain)
        *chain = nullptr;  // no effect chains yet (the loops lack flag 0x04)
    return found != nullptr;
}

// ---- audio events ------------------------------------------------------------------------------

void CEngineAudBridge::RegisterAudioEvent(CStream* clip, const CEvent* event)
{
    CAudEvent* aud = event ? event->GetAudEvent() : nullptr;
    CTrack* track = clip ? clip->GetTrack() : nullptr;
    CAudTrack* audio = nullptr;
    // Makes the audio track whatever the track's port is, so a MIDI track can take audio as well.
    if (!aud || !SyncTrack(track, &audio))
        return;
    const int64_t position = SamplePosition(clip, event);
    // Hot spot and anchor lie before the position, and the audio may not reach back past sample 0.
    // With position 1000, hot spot 800 and anchor 400 the result is -200, so both become 0.
    if (position - aud->GetHotSpot() - aud->GetAnchorPoint() < 0) {
        aud->SetHotSpot(0);
        aud->SetAnchorPoint(0);
    }
    // The track's patch serves as the material type only where the event has none of its own.
    if (track->GetPatch() > 0 && aud->GetMaterialType() <= 0)
        aud->SetMaterialType(track->GetPatch());
    // An event the audio track refuses must not change the track's port or pan.
    if (!audio->Add(position, aud))
        return;
    // The count includes this event, so the clip has to hold it before it is registered.
    if (clip->GetEventCount() == 1 && CTrack::IsMidiPort(track->GetPort())) {
        // The first audio of a MIDI track takes it to the audio output of its input, panned to
        // that input's side of a stereo pair.
        const int channel = track->GetAudioInput() >= 0 ? track->GetAudioInput() : track->GetNumber();
        // An input not chosen (negative) falls back to the track number. Odd channels pan right
        // and even ones left: input 3 gives 127, input 2 gives 0.
        const CMidiPorts* ports = Ports();
        track->SetPort(ports ? ports->AudioChannelToPort(channel) : -1);
        track->SetPan(channel % 2 ? 127 : 0);
        // The play song's track is heard panned at once (the setter stores only).
        if (const CSeq* song = track->GetSeq(); song && song->GetSeqTransport().IsPlaySong(song)) {
            CEvent pan;
            pan.InitWithData(CEvent::Control, 10, track->GetPan());
            if (ports)
                ports->SendTrackEventNow(*track, pan, 0, 0);
        }
    }
}

void CEngineAudBridge::UnregisterAudioEvent(CStream* clip, const CEvent* event)
{
    CAudEvent* aud = event ? event->GetAudEvent() : nullptr;
    CAudTrack* audio = clip ? ExistingTrack(*this, clip->GetTrack()) : nullptr;
    // The position is worked out from the clip's present start and the event's present time, so
    // this has to run before either changes.
    if (aud && audio)
        audio->Remove(SamplePosition(clip, event), aud);
}

void CEngineAudBridge::MoveAudioEvents(CStream* clip, int32_t oldStartOffset, int64_t deltaSamples)
{
    CSeq* song = GetSeq();
    CAudTrack* audio = clip ? ExistingTrack(*this, clip->GetTrack()) : nullptr;
    if (!song || !audio)
        return;
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        const CEvent* e = clip->GetEventPtr(i, nullptr);
        CAudEvent* aud = e ? e->GetAudEvent() : nullptr;
        if (!aud)
            continue;
        // The clip already has its new start, so the event is looked for where the old start had
        // put it.
        audio->Remove(song->TicksToSamples(static_cast<int64_t>(oldStartOffset) + e->GetTime()), aud);
        // Changed while the event is out of the track: a hot spot of 500 with a delta of 200
        // becomes 300, and a negative delta raises it.
        aud->SetHotSpot(aud->GetHotSpot() - deltaSamples);
        audio->Add(SamplePosition(clip, e), aud);
    }
}

void CEngineAudBridge::ReplaceAudioTracks()
{
    CSeq* song = GetSeq();
    CAudDocument* doc = DocOf(*this);
    if (!song || !doc)
        return;
    const auto& tracks = doc->GetTracks();
    // Goes through the audio tracks that exist and refills each from the song track of its number;
    // a song track without one gets none here.
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = song->GetTrack(tracks.GetKeyAt(i));
        CAudTrack* audio = tracks.GetValueAt(i);
        if (!track || !audio)
            continue;
        // Emptied first, or the events would be in the track twice.
        audio->RemoveAll();
        bool added = false;
        const auto& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            if (!clip->GetAudioEventCount())
                continue;
            clip->SetChanged();  // its cached end lies where its audio ends, in ticks
            for (int k = 0; k < clip->GetEventCount(); ++k) {
                const CEvent* e = clip->GetEventPtr(k, nullptr);
                // Add stands before the or, so it runs for every event even after one has
                // succeeded.
                if (CAudEvent* aud = e ? e->GetAudEvent() : nullptr)
                    added = audio->Add(SamplePosition(clip, e), aud) || added;
            }
        }
        if (added)
            audio->Sort();
    }
}

bool CEngineAudBridge::HasAudio() const
{
    CAudDocument* doc = DocOf(*this);
    if (!doc)
        return false;
    const auto& tracks = doc->GetTracks();
    // One audio track with some length is enough; empty audio tracks do not count.
    for (int i = 0; i < tracks.GetCount(); ++i)
        if (tracks.GetValueAt(i) && tracks.GetValueAt(i)->GetLength() > 0)
            return true;
    return false;
}

// ---- transport ---------------------------------------------------------------------------------

void CEngineAudBridge::SetLoop(bool active, int32_t from, int32_t thru)
{
    CSeq* song = GetSeq();
    CAudDocument* doc = DocOf(*this);
    if (!song || !doc)
        return;
    // The end tick thru belongs to the loop, so the end sample is that of the tick after it: 0 to
    // 1919 gives the samples of ticks 0 and 1920. Widening before the addition keeps the largest
    // tick from overflowing.
    if (active)
        doc->SetLoop(song->TicksToSamples(from), song->TicksToSamples(static_cast<int64_t>(thru) + 1));
    else
        doc->SetLoop(-1, -1);
}

void CEngineAudBridge::BindEngine(std::shared_ptr<CEngineAudLink> link)
{
    if (!link || link == m_link)
        return;
    // The base gets its copy before the move below empties the parameter.
    SetEngineLink(link);
    m_link = std::move(link);
    // The old link may go now: the document and the tracks that heard from it hear from the new one.
    if (CAudDocument* doc = DocOf(*this)) {
        doc->SetAdvise(Advise());
        // Only tracks that already report to a link are switched; SetPlayDocument reaches the
        // rest.
        for (int i = 0; i < doc->GetTracks().GetCount(); ++i)
            if (CAudTrack* track = doc->GetTracks().GetValueAt(i); track && track->GetAdvise())
                track->SetAdvise(Advise());
    }
}

bool CEngineAudBridge::SetPlayDocument()
{
    CAudDocument* doc = DocOf(*this);
    CAudTransport* transport = Transport();
    // A null document is passed on as well; without a transport there is nothing to play on and
    // the call fails.
    if (!transport || !transport->SetPlayDocument(doc))
        return false;
    // Tracks the bridge did not make (a file's) hear of their mutes and controllers all the same.
    if (doc)
        for (int i = 0; i < doc->GetTracks().GetCount(); ++i)
            if (CAudTrack* track = doc->GetTracks().GetValueAt(i))
                track->SetAdvise(Advise());
    return BuildMixAutomation();
}

// Writes starting values at sample 0, then the controllers in the clips at their samples. Having
// no document or automation counts as success; false means that preparing failed, an audio track
// is missing or a pan point was refused.
bool CEngineAudBridge::BuildMixAutomation()
{
    CSeq* song = GetSeq();
    CAudDocument* doc = DocOf(*this);
    if (!song || !doc)
        return true;
    CAudMixAutomation* mix = doc->GetMixAutomation();
    if (!mix)
        return true;
    if (!mix->Prepare())
        return false;
    // A negative value means the document has none for that controller, and the fallback is used.
    auto docValue = [&](int channel, int controller, int fallback) {
        const int v = doc->GetCurrentCtrlValue(channel, controller);
        return v >= 0 ? v : fallback;
    };
    // The aux buses: send level and balance (95, 96), return level and balance (92, 93).
    using M = CAudMixAutomation;
    // Without stored values a bus has full send (127), no return (0) and balance 64, about the
    // middle.
    for (int loop = 0; loop < doc->GetFxLoopCount(); ++loop) {
        if (mix->HasLoopPair(loop, M::LoopSend)) {
            mix->AddLoopPoint(loop, M::LoopSend, M::Level, 0, static_cast<float>(AudMidiVolToGain(docValue(loop, 95, 127))));
            mix->AddLoopPoint(loop, M::LoopSend, M::Balance, 0, docValue(loop, 96, 64) / 127.0f);
        }
        if (mix->HasLoopPair(loop, M::LoopReturn)) {
            mix->AddLoopPoint(loop, M::LoopReturn, M::Level, 0, static_cast<float>(AudMidiVolToGain(docValue(loop, 92, 0))));
            mix->AddLoopPoint(loop, M::LoopReturn, M::Balance, 0, docValue(loop, 93, 64) / 127.0f);
        }
    }
    // The outputs' volumes: controllers 40..55, two channels (left, right) for each output; a mix
    // without devices plays everything on the first.
    CAudTransport* transport = Transport();
    const int outputs = std::max(transport ? transport->GetChannels().GetOutputCount() : 0, 1);
    mix->SetOutputCount(outputs);
    for (int j = 0; j < outputs; ++j) {
        if (!mix->HasOutputPair(j))
            continue;
        // Each controller serves eight outputs: output 9 uses controller 41, with channel 2 for
        // left and 3 for right.
        const int controller = 40 + j / 8, channel = 2 * (j % 8);
        mix->AddOutputPoint(j, 0, 0, static_cast<float>(AudMidiVelToGain(docValue(channel, controller, 103))));
        mix->AddOutputPoint(j, 1, 0, static_cast<float>(AudMidiVelToGain(docValue(channel + 1, controller, 103))));
    }
    const auto& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (!track || track->IsArchived())
            continue;
        const bool flag = track->GetMixAutomationFlag();
        if (!CTrack::IsAudioPort(track->GetPort()) && !flag)
            continue;
        CAudTrack* audio = ExistingTrack(*this, track);
        // A track on an audio port must have its audio track by now; one included only by its flag
        // may do without.
        if (!audio && !flag)
            return false;
        const int number = track->GetNumber();
        const bool pair = mix->HasTrackPair(number);
        int pan = 64;
        if (pair || flag) {
            // An output of -1 would be no valid channel for the controller lookups below, so 0
            // stands in.
            const int output = audio ? std::max(audio->GetOutputChannel(), 0) : 0;
            int volume = track->GetVolume();
            // The song track's volume comes first, then the audio track's current controller 7,
            // then 127. Pan follows the same order with controller 10 and 64.
            if (volume == -1)
                volume = audio && audio->GetCurrentCtrlValue(output, 7) >= 0 ? audio->GetCurrentCtrlValue(output, 7) : 127;
            pan = track->GetPan();
            if (pan == -1)
                pan = audio && audio->GetCurrentCtrlValue(output, 10) >= 0 ? audio->GetCurrentCtrlValue(output, 10) : 64;
            if (pair)
                mix->AddTrackPoint(number, CAudMixAutomation::TrackVolume, 0, static_cast<float>(AudMidiVolToGain(volume)));
        }
        // Each bus's send: the audio track's current level (91) and balance (94) on the bus's channel.
        for (int loop = 0; loop < doc->GetFxLoopCount(); ++loop) {
            if (!mix->HasSendPair(number, loop))
                continue;
            // A missing audio track or value gives -1, which becomes level 0 and balance 64 below.
            const int level = audio ? audio->GetCurrentCtrlValue(loop, 91) : -1;
            const int balance = audio ? audio->GetCurrentCtrlValue(loop, 94) : -1;
            mix->AddSendPoint(number, loop, M::Level, 0, static_cast<float>(AudMidiVolToGain(level >= 0 ? level : 0)));
            mix->AddSendPoint(number, loop, M::Balance, 0, (balance >= 0 ? balance : 64) / 127.0f);
        }
        // The pan curve: the track's pan, its pan controllers, then the clips' own pan envelopes.
        CAutomationTrack panCurve;
        // Pan is gathered in a curve of its own because clip envelopes are pasted over parts of
        // it; it reaches the mix only at the end.
        if (pair)
            panCurve.Insert(0, pan / 127.0, CAutomationTrack::Jump);
        // Every controller of the track's clips at its sample.
        const auto& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            const CStream* clip = clips.GetAt(c);
            for (int k = 0; k < clip->GetEventCount(); ++k) {
                int32_t tick = 0;
                const CEvent* e = clip->GetEventPtr(k, &tick);
                if (!e || e->GetType() != CEvent::Control)
                    continue;
                const int64_t at = song->TicksToSamples(tick);
                const int controller = e->GetParamNumber(), value = e->GetParamValue();
                if (controller == 7) {
                    if (pair)
                        mix->AddTrackPoint(number, CAudMixAutomation::TrackVolume, at, static_cast<float>(AudMidiVolToGain(value)));
                } else if (controller == 10) {
                    if (pair)
                        panCurve.Insert(at, value / 127.0, CAutomationTrack::Jump);
                } else if (controller >= 40 && controller <= 55) {
                    // Reverses the mapping used for the starting values: controller 41 on channel
                    // 3 gives output 9, right side. The gain function must match the one used
                    // there too.
                    const int output = (controller - 40) * 8 + e->GetChannel() / 2;
                    mix->AddOutputPoint(output, e->GetChannel() % 2, at, static_cast<float>(AudMidiVelToGain(value)));
                } else if (controller >= 91 && controller <= 96) {
                    // Sends and buses, the bus numbered by the event's channel.
                    const int loop = e->GetChannel();
                    const float gain = static_cast<float>(AudMidiVolToGain(value)), balance = value / 127.0f;
                    // 91 and 94 belong to this track's send; the other four act on the bus as a
                    // whole, whichever track holds them.
                    switch (controller) {
                    case 91: mix->AddSendPoint(number, loop, M::Level, at, gain); break;
                    case 94: mix->AddSendPoint(number, loop, M::Balance, at, balance); break;
                    case 95: mix->AddLoopPoint(loop, M::LoopSend, M::Level, at, gain); break;
                    case 96: mix->AddLoopPoint(loop, M::LoopSend, M::Balance, at, balance); break;
                    case 92: mix->AddLoopPoint(loop, M::LoopReturn, M::Level, at, gain); break;
                    case 93: mix->AddLoopPoint(loop, M::LoopReturn, M::Balance, at, balance); break;
                    }
                }
            }
        }
        if (!pair || !audio)
            continue;
        bool before = false;
        // Half the 64-bit range covers the whole track and leaves room for sums and differences on
        // the bounds.
        for (const CAudTrack::Piece& piece : audio->Flatten(INT64_MIN / 2, INT64_MAX / 2)) {
            const CAutomationTrack* clipPan = piece.event->GetAutomationTrack(CAudEvent::PanEnvelope);
            if (clipPan && clipPan->GetCount() > 0) {
                // The clip's nodes count from its audio's first sample; only the piece's span plays.
                CAutomationTrack span;
                int64_t clipStart = piece.start;
                for (const auto& e : audio->GetEntries())
                    if (e.event == piece.event)
                        clipStart = CAudTrack::AudioStart(e);
                // A piece may begin between two nodes, so the curve's value at its first sample
                // opens the span. With the audio starting at 1000 and a piece from 1500 to 3000,
                // that is offset 500.
                span.Insert(piece.start - clipStart, clipPan->GetValueAtSample(piece.start - clipStart),
                            CAutomationTrack::Linear);
                for (int n = 0; n < clipPan->GetCount(); ++n) {
                    const auto& node = clipPan->GetAt(n);
                    // Both bounds are left out: the start already has its value, and the end
                    // belongs to what follows. In that example a node at 900 stays, while those at
                    // 200 and 2000 go.
                    if (node.offset > piece.start - clipStart && node.offset < piece.end - clipStart)
                        span.Insert(node.offset, node.value, node.curve);
                }
                if (!panCurve.Paste(span, clipStart))
                    return false;
                before = true;
            } else {
                // The first piece without an envelope after one with it jumps back to the track's
                // starting pan, or the last envelope value would carry on.
                if (before)
                    panCurve.Insert(piece.start, pan / 127.0, CAutomationTrack::Jump);
                before = false;
            }
        }
        for (int n = 0; n < panCurve.GetCount(); ++n)
            if (!mix->AddTrackPoint(number, CAudMixAutomation::TrackPan, panCurve.GetAt(n).offset,
                                    static_cast<float>(panCurve.GetAt(n).value)))
                return false;
    }
    return true;
}
