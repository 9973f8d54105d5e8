// Tracks: registration in the song, copying and swapping settings, setters that store in the
// track and the audio bridge, clip look-ups.
#include "song/Track.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>

#include "audio/AudDocument.h"
#include "audio/AudTrack.h"
#include "song/Event.h"
#include "song/PercussionBindings.h"
#include "song/Seq.h"
#include "song/SeqAudBridge.h"
#include "song/SeqServices.h"
#include "song/Stream.h"

namespace {

// Null covers both a track outside any song and a song without a bridge, so callers need one test
// before they sync.
CSeqAudBridge* BridgeOf(const CSeq* song)
{
    return song ? song->GetAudBridge() : nullptr;
}

} // namespace

// --- lifetime ----------------------------------------------------------------------------

CTrack* CTrack::Create(CSeq* song, int number)
{
    if (!song || song->GetTracks().Contains(number))
        return nullptr;
    CTrack* track = new (std::nothrow) CTrack(song);
    if (!track)
        return nullptr;
    // The number is set before the track goes into the dictionary, so whoever finds it there sees
    // the number it is filed under, and the bridge never gets it with UnregisteredNumber.
    track->m_number = number;
    bool added;
    {
        CSeqTracksGuard guard(song);
        added = song->GetTracks().Add(number, track);
    }
    if (!added) {
        // A plain delete is enough here: the track has no clips, bindings or solo yet, and nothing
        // was registered for it that Destroy would have to undo.
        delete track;
        return nullptr;
    }
    if (CSeqAudBridge* bridge = BridgeOf(song))
        bridge->EnsureAudioTrack(track);
    return track;
}

// The copy keeps the source's number, so a registered track cannot be cloned into its own song. A
// clip that fails to clone takes the whole copy down through Destroy: the caller gets a track with
// all its clips or null.
CTrack* CTrack::Clone(CTrack* track, CSeq* destination, int clipMode, bool copyProperties)
{
    if (!track || !destination)
        return nullptr;
    CTrack* copy = Create(destination, track->m_number);
    if (!copy)
        return nullptr;
    if (copyProperties)
        track->CopyProperties(copy);
    if (clipMode != NoClips) {
        // Any mode besides NoClips and LinkedClips ends as a real copy.
        int mode = clipMode == LinkedClips ? CStream::CloneLinked : CStream::CloneCopy;
        for (int i = 0; i < track->m_clips.GetCount(); ++i) {
            if (!CStream::Clone(track->m_clips.GetAt(i), copy, mode)) {
                Destroy(copy);
                return nullptr;
            }
        }
    }
    if (CSeqAudBridge* bridge = BridgeOf(destination))
        bridge->EnsureAudioTrack(copy);
    return copy;
}

// Detaches the track from the song first and frees it last. The bridge is called while the track
// is still whole and filed under its number. Null is accepted, and a track without a song skips
// straight to its own contents.
void CTrack::Destroy(CTrack* track)
{
    if (!track)
        return;
    CSeq* song = track->m_song;
    if (song) {
        // Balances the CountSolo(true) made when the track was soloed; otherwise the song would go
        // on counting a solo that no track holds.
        if (track->m_solo)
            song->CountSolo(false);
        if (CSeqAudBridge* bridge = BridgeOf(song))
            bridge->DestroyTrack(track);
        // The live track's effects go with it: the guard covers them as well.
        CSeqTracksGuard guard(song);
        song->RemoveMidiFxInsert(track->m_number);
        CTrack* registered = nullptr;
        // The key goes only when it leads to this very track; another track filed under the same
        // number must stay.
        if (song->GetTracks().Lookup(track->m_number, registered) && registered == track)
            song->GetTracks().RemoveKey(track->m_number);
    }
    CPercussionBindings::Destroy(track->m_percussion);
    track->m_percussion = nullptr;
    while (track->m_clips.GetCount() > 0) {
        CStream* clip = track->m_clips.GetAt(0);
        CStream::Destroy(clip);
        if (track->m_clips.GetCount() > 0 && track->m_clips.GetAt(0) == clip)
            track->m_clips.RemoveAt(0); // an unlisted clip left in the array by hand
    }
    delete track;
}

// Files the track in the new song before taking it out of the old one, so a refusal leaves it
// where it was. The solo count moves along with the track.
bool CTrack::MoveToSong(CSeq* song)
{
    if (!song || song == m_song)
        return false;
    CSeq* old = m_song;
    {
        CSeqTracksGuard into(song);
        // A track whose number is taken there would belong to no dictionary and be lost.
        if (song->GetTracks().Contains(m_number) || !song->GetTracks().Add(m_number, this))
            return false;
    }
    if (m_solo) {
        old->CountSolo(false);
        song->CountSolo(true);
    }
    {
        CSeqTracksGuard from(old);
        CTrack* registered = nullptr;
        if (old->GetTracks().Lookup(m_number, registered) && registered == this)
            old->GetTracks().RemoveKey(m_number);
        old->RemoveMidiFxInsert(m_number);
    }
    // From here on the setters reach the new song. The old bridge is asked through the saved
    // pointer, with the new song's bridge, which may be null, as the target.
    m_song = song;
    if (CSeqAudBridge* bridge = BridgeOf(old))
        bridge->SwapTrackDocument(this, BridgeOf(song));
    for (int i = 0; i < m_clips.GetCount(); ++i)
        m_clips.GetAt(i)->SetChanged();
    return true;
}

// --- settings as a whole -----------------------------------------------------------------

void CTrack::CopyProperties(CTrack* destination) const
{
    if (!destination || destination == this)
        return;
    // The song, the number and the clips stay the destination's own.
    CTrack& d = *destination;
    // Assigning a string can throw for want of memory. That costs the destination its name, but
    // the other settings still go across.
    try {
        d.m_name = m_name;
    } catch (...) {
        d.m_name.clear();
    }
    // The fields are stored directly because the setters have side effects: SetPort would zero the
    // time offset for an audio port, and SetRecordArmed might choose an input. The bridge gets
    // everything in one call at the end.
    d.m_port = m_port;
    d.m_channel = m_channel;
    d.m_timePlus = m_timePlus;
    d.m_volume = m_volume;
    d.m_pan = m_pan;
    d.m_mute = m_mute;
    d.m_recordArmed = m_recordArmed;
    d.m_archive = m_archive;
    d.m_keyPlus = m_keyPlus;
    d.m_velPlus = m_velPlus;
    d.m_bankMethod = m_bankMethod;
    d.m_bank = m_bank;
    d.m_patch = m_patch;
    d.m_storedPair[0] = m_storedPair[0];
    d.m_storedPair[1] = m_storedPair[1];
    d.m_audioInput = m_audioInput;
    d.m_midiInputs = m_midiInputs;
    d.m_mixAutomation = m_mixAutomation;
    // Solo goes through its setter to keep the song's count right. The bindings are cloned because
    // each track destroys its own set.
    d.SetSolo(m_solo);
    d.SetPercussionBindings(m_percussion ? m_percussion->Clone() : nullptr);
    if (m_song && d.m_song)
        if (CSeqAudBridge* bridge = BridgeOf(d.m_song))
            bridge->CopyTrackProps(const_cast<CTrack*>(this), destination);
}

void CTrack::SwapProperties(CTrack* other)
{
    if (!other || other == this)
        return;
    std::swap(m_name, other->m_name);
    std::swap(m_port, other->m_port);
    std::swap(m_channel, other->m_channel);
    std::swap(m_timePlus, other->m_timePlus);
    std::swap(m_volume, other->m_volume);
    std::swap(m_pan, other->m_pan);
    std::swap(m_mute, other->m_mute);
    std::swap(m_recordArmed, other->m_recordArmed);
    std::swap(m_archive, other->m_archive);
    std::swap(m_keyPlus, other->m_keyPlus);
    std::swap(m_velPlus, other->m_velPlus);
    std::swap(m_bankMethod, other->m_bankMethod);
    std::swap(m_bank, other->m_bank);
    std::swap(m_patch, other->m_patch);
    std::swap(m_storedPair, other->m_storedPair);
    std::swap(m_audioInput, other->m_audioInput);
    std::swap(m_midiInputs, other->m_midiInputs);
    std::swap(m_mixAutomation, other->m_mixAutomation);
    std::swap(m_percussion, other->m_percussion);
    // Saved because the first SetSolo overwrites it. If only this track is soloed, its song counts
    // one down and the other track's song one up, which holds for two songs as well as for one.
    bool mine = m_solo;
    SetSolo(other->m_solo);
    other->SetSolo(mine);
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->SwapTrackProps(this, other);
}

// --- reading -----------------------------------------------------------------------------

void CTrack::GetStoredPair(int* first, int* second) const
{
    if (first)
        *first = m_storedPair[0];
    if (second)
        *second = m_storedPair[1];
}

// Solo outranks mute: while any track of the song is soloed, a track that is both muted and soloed
// sounds, and an unmuted one without solo is silent.
bool CTrack::IsSilenced() const
{
    if (m_song && m_song->IsAnySoloed())
        return !m_solo;
    return m_mute;
}

// The sum is cached, and a negative m_eventCount means it must be counted again; after a change in
// the clips' events, InvalidateEventCount has to be called or the old total is returned. The
// 64-bit sum is capped at INT32_MAX so that it cannot wrap into the negative range.
int CTrack::GetEventCount() const
{
    if (m_eventCount < 0) {
        int64_t total = 0;
        for (int i = 0; i < m_clips.GetCount(); ++i)
            total += m_clips.GetAt(i)->GetEventCount();
        m_eventCount = static_cast<int>(std::min<int64_t>(total, INT32_MAX));
    }
    return m_eventCount;
}

int32_t CTrack::GetLastEventTime() const
{
    int32_t last = 0;
    // The first clip replaces the initial 0 instead of competing with it: last events at -480 and
    // -240 give -240. A track without clips gives 0.
    for (int i = 0; i < m_clips.GetCount(); ++i)
        last = i == 0 ? m_clips.GetAt(i)->GetLastEventTime() : std::max(last, m_clips.GetAt(i)->GetLastEventTime());
    return last;
}

int32_t CTrack::GetEndTime() const
{
    int32_t end = 0;
    for (int i = 0; i < m_clips.GetCount(); ++i)
        end = i == 0 ? m_clips.GetAt(i)->GetEndTime() : std::max(end, m_clips.GetAt(i)->GetEndTime());
    return end;
}

// Both ends of a clip count as inside. Where clips overlap, the one that starts last wins: with 0
// to 960 and 480 to 1200, time 600 finds the second and time 300 the first. On equal starts the
// earlier one in the array stays.
bool CTrack::FindClipAt(int32_t time, CStream** clip) const
{
    CStream* best = nullptr;
    int32_t bestStart = 0;
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CStream* c = m_clips.GetAt(i);
        int32_t start = c->GetStartTime();
        if (start <= time && time <= c->GetEndTime() && (!best || start > bestStart)) {
            best = c;
            bestStart = start;
        }
    }
    if (clip)
        *clip = best;
    return best != nullptr;
}

// Outside all clips, the distance is measured to the closer end of each: at time 1000, a clip
// ending at 960 (40 away) beats one starting at 1100 (100 away). A tie keeps the earlier in the
// array; null means the track has no clips.
CStream* CTrack::FindNearestClip(int32_t time) const
{
    CStream* found = nullptr;
    if (FindClipAt(time, &found))
        return found;
    int64_t bestDistance = INT64_MAX;
    for (int i = 0; i < m_clips.GetCount(); ++i) {
        CStream* c = m_clips.GetAt(i);
        // Widened before subtracting, since two 32-bit times such as 2000000000 and -2000000000
        // lie further apart than 32 bits can hold.
        int64_t d = std::min(std::llabs(static_cast<int64_t>(c->GetStartTime()) - time),
                             std::llabs(static_cast<int64_t>(c->GetEndTime()) - time));
        if (d < bestDistance) {
            bestDistance = d;
            found = c;
        }
    }
    return found;
}

CAudTrack* CTrack::GetAudTrack() const
{
    CAudDocument* doc = m_song ? m_song->GetAudDocument() : nullptr;
    return doc ? doc->GetTrack(m_number) : nullptr;
}

// The port decides who owns the insert: the bridge for an audio port, otherwise the song, which
// files MIDI inserts by track number.
bool CTrack::GetFxInsert(void** insert, void** chain, bool create)
{
    if (!m_song)
        return false;
    if (IsAudioPort(m_port)) {
        CSeqAudBridge* bridge = BridgeOf(m_song);
        return bridge && bridge->GetFxInsert(this, insert, chain, create);
    }
    CMidiFxInsert* midi = nullptr;
    bool ok = m_song->GetMidiFxInsert(m_number, &midi, chain, create);
    if (insert)
        *insert = midi;
    return ok;
}

int CTrack::GetAudioCtrlValue(int channel, int controller) const
{
    if (!IsAudioPort(m_port))
        return -1;
    CAudTrack* audio = GetAudTrack();
    return audio ? audio->GetCurrentCtrlValue(channel, controller) : -1;
}

bool CTrack::GetUseAuxBus(int bus) const
{
    CSeqAudBridge* bridge = BridgeOf(m_song);
    return bridge && bridge->GetUseAuxBus(const_cast<CTrack*>(this), bus);
}

bool CTrack::SetUseAuxBus(int bus, bool use)
{
    CSeqAudBridge* bridge = BridgeOf(m_song);
    return bridge && bridge->SetUseAuxBus(this, bus, use);
}

// A Shell sort by start time, in place; ten clips are passed with gaps 5, 2 and 1. The last pass
// is a plain insertion sort and settles the order. Clips with equal starts may change places.
void CTrack::SortClips()
{
    int n = m_clips.GetCount();
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; ++i)
            for (int b = i - gap; b >= 0 && m_clips.GetAt(b + gap)->GetStartTime() < m_clips.GetAt(b)->GetStartTime();
                 b -= gap) {
                CStream* tmp = m_clips.GetAt(b);
                m_clips.ElementAt(b) = m_clips.GetAt(b + gap);
                m_clips.ElementAt(b + gap) = tmp;
            }
}

// --- setters -----------------------------------------------------------------------------

void CTrack::RefreshBankMethod()
{
    // With neither bank nor patch chosen, the method follows the instrument on the current port
    // and channel. Once either is set, a change of port or channel leaves the method alone.
    if (m_bank == -1 && m_patch == -1)
        m_bankMethod = CSeqServices::Instruments().GetBankSelectMethod(m_port, m_channel);
}

bool CTrack::SetName(const char* name)
{
    try {
        m_name = name ? name : "";
    } catch (...) {
        return false;
    }
    return true;
}

// The new key is added before the old one is removed, so a failed Add leaves the track filed as it
// was. The bridge and the MIDI inserts then follow from the old number to the new.
bool CTrack::SetNumber(int number)
{
    if (number == m_number || !m_song)
        return false;
    CTrack* registered = nullptr;
    if (!m_song->GetTracks().Lookup(m_number, registered) || registered != this)
        return false;
    if (m_song->GetTracks().Contains(number))
        return false;
    CSeqTracksGuard guard(m_song);
    if (!m_song->GetTracks().Add(number, this))
        return false;
    m_song->GetTracks().RemoveKey(m_number);
    int old = m_number;
    m_number = number;
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->RenumberTrack(old, number);
    m_song->RenumberMidiFxInsert(old, number);
    return true;
}

// The port is stored first because SyncOutput is handed only the track. An audio port also drops
// the time offset, which does not come back on a return to a MIDI port.
void CTrack::SetPort(int port)
{
    m_port = port;
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->SyncOutput(this);
    if (IsAudioPort(port))
        SetTimePlus(0);
    RefreshBankMethod();
}

void CTrack::SetChannel(int channel)
{
    m_channel = channel;
    RefreshBankMethod();
}

void CTrack::SetTimePlus(int ticks)
{
    m_timePlus = ticks;
}

void CTrack::SetMute(bool mute)
{
    m_mute = mute;
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->SyncMute(this);
}

void CTrack::SetArchive(bool archive)
{
    m_archive = archive;
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->SyncArchive(this);
}

// Only a real change is counted, so soloing twice adds one. Every track's mute is synced, since
// one solo silences the others; the count and the flag must both be current by then.
void CTrack::SetSolo(bool solo)
{
    if (solo != m_solo && m_song)
        m_song->CountSolo(solo);
    m_solo = solo;
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->SyncAllMutes();
}

void CTrack::SetRecordArmed(bool armed)
{
    m_recordArmed = armed;
    // Only a track without any input gets one chosen here; an existing choice is kept.
    if (armed && m_midiInputs == 0 && m_audioInput == -1) {
        if (IsMidiPort(m_port)) {
            m_midiInputs = AllMidiChannels;
        } else {
            // Audio ports are negative, so adding the output count gives an index from 0, and each
            // index has two inputs. With 4 outputs, port -3 gives 1: full right pan takes input 3,
            // full left input 2, and any other pan goes by the track number, odd 3 and even 2.
            int a = m_port + (m_song ? m_song->GetSeqTransport().GetAudioOutputCount() : 0);
            if (m_pan == 127)
                m_audioInput = 2 * a + 1;
            else if (m_pan == 0)
                m_audioInput = 2 * a;
            else
                m_audioInput = 2 * a + (m_number & 1);
        }
    }
}

void CTrack::SetKeyPlus(int keyPlus)
{
    m_keyPlus = keyPlus;
}

void CTrack::SetVelPlus(int velPlus)
{
    m_velPlus = velPlus;
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->SyncVelPlus(this);
}

void CTrack::SetBankMethod(int method)
{
    m_bankMethod = method;
}

void CTrack::SetBank(int bank)
{
    m_bank = bank;
}

void CTrack::SetPatch(int patch)
{
    m_patch = patch;
}

void CTrack::SetVolume(int volume)
{
    m_volume = volume;
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->SyncVolume(this);
}

void CTrack::SetPan(int pan)
{
    m_pan = pan;
    if (CSeqAudBridge* bridge = BridgeOf(m_song))
        bridge->SyncPan(this);
}

// Disarming never chooses an input, so an input just cleared by the caller stays cleared.
void CTrack::DisarmWithoutInput()
{
    if (m_recordArmed && m_midiInputs == 0 && m_audioInput == -1)
        SetRecordArmed(false);
}

void CTrack::SetAudioInput(int input)
{
    m_audioInput = input;
    DisarmWithoutInput();
}

// mask names the bits to replace and value their new state: binary 0110 with mask 0011 and value
// 0001 becomes 0101. value must stay within mask.
void CTrack::SetMidiInputChannels(uint32_t value, uint32_t mask)
{
    m_midiInputs = (m_midiInputs & ~mask) | value;
    DisarmWithoutInput();
}

// The track takes ownership of the bindings. Setting the set it already holds must not destroy it,
// or the track would keep a freed pointer.
void CTrack::SetPercussionBindings(CPercussionBindings* bindings)
{
    if (m_percussion != bindings)
        CPercussionBindings::Destroy(m_percussion);
    m_percussion = bindings;
}

void CTrack::SetStoredPair(int first, int second)
{
    m_storedPair[0] = first;
    m_storedPair[1] = second;
}
