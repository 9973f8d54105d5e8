// The song: creation and destruction, song-wide settings, time, timebase changes, MIDI-effect
// inserts, patch caching, and what the tempo and meter/key maps ask of it.
#include "song/Seq.h"

#include <algorithm>
#include <new>

#include "QRVUtil/ByteMath.h"
#include "QRVUtil/Set.h"
#include "audio/AudDocument.h"
#include "song/MeterKeyMap.h"
#include "song/SeqAudBridge.h"
#include "song/SeqServices.h"
#include "song/SeqVideoHost.h"
#include "song/Stream.h"
#include "song/StreamImp.h"
#include "song/TempoMap.h"
#include "song/Track.h"

// The song's owning pointers release their parts through the classes' own Destroy functions, the
// counterparts of the Create calls in CSeq::Create.
void CSeq::Deleter::operator()(CSeqAudBridge* p) const { CSeqAudBridge::Destroy(p); }
void CSeq::Deleter::operator()(CAudDocument* p) const { CAudDocument::Destroy(p); }
void CSeq::Deleter::operator()(CTempoMap* p) const { CTempoMap::Destroy(p); }
void CSeq::Deleter::operator()(CMeterKeyMap* p) const { CMeterKeyMap::Destroy(p); }
void CSeq::Deleter::operator()(CMarkerList* p) const { CMarkerList::Destroy(p); }

// Rounds to the nearest multiple of 24, clamps to the limits, then lifts values between 240 and
// 360 to 360 and those between 384 and 480 to 480. For example 100 becomes 112 / 24 * 24 = 96, 250
// becomes 240, and 253 becomes 264 and from there 360.
int ValidTimebase(int value)
{
    int64_t rounded = (static_cast<int64_t>(value) + 12) / 24 * 24; // no overflow near INT_MAX
    int r = static_cast<int>(std::clamp<int64_t>(rounded, GetMinTimebase(), GetMaxTimebase()));
    if (r >= 241 && r <= 359)
        r = 360;
    else if (r >= 385 && r <= 479)
        r = 480;
    return r;
}

// --- lifetime ----------------------------------------------------------------------------

CSeq* CSeq::Create()
{
    CSeq* song = new (std::nothrow) CSeq;
    if (!song)
        return nullptr;
    // A part is made only when the one before it exists, so a failure anywhere leaves m_markers
    // null and the single test at the end catches it. The order counts too: the bridge follows the
    // audio document, and the tempo map is in place before the meter/key map and the markers.
    song->m_audDocument.reset(CAudDocument::Create());
    if (song->m_audDocument)
        song->m_bridge.reset(CSeqAudBridge::Create(song));
    if (song->m_bridge) {
        song->m_ownTempoMap.reset(CTempoMap::Create(song));
        song->m_tempoMap = song->m_ownTempoMap.get();
    }
    if (song->m_tempoMap)
        song->m_meterKeyMap.reset(CMeterKeyMap::Create(song));
    if (song->m_meterKeyMap)
        song->m_markers.reset(CMarkerList::Create(song));
    if (!song->m_markers) {
        delete song; // the parts made so far go with it
        return nullptr;
    }
    return song;
}

// Gives the None transport instead of null when there is no bridge or the bridge has no transport,
// so callers can use the result without a test, even during construction and teardown.
ISeqTransport& CSeq::GetSeqTransport() const
{
    ISeqTransport* transport = m_bridge ? m_bridge->GetSeqTransport() : nullptr;
    return transport ? *transport : ISeqTransport::None();
}

bool CSeq::IsPlaying() const
{
    return GetSeqTransport().IsPlaying(this);
}

// Does nothing while the song plays: it stays alive and the caller still has to stop it and call
// again.
void CSeq::Destroy(CSeq* song)
{
    if (!song || song->IsPlaying())
        return;
    delete song;
}

CSeq::~CSeq()
{
    DestroyContents();
}

// Tracks go first, while the maps, the bridge and the audio document still exist; the document
// goes last, after the bridge that was made on top of it. The sysx banks and MIDI-effect inserts
// belong to the MIDI host's allocator and go back through it.
void CSeq::DestroyContents()
{
    while (m_tracks.GetCount() > 0) {
        CTrack* track = m_tracks.GetValueAt(0);
        CTrack::Destroy(track);
        // Covers both cases, whether or not CTrack::Destroy took the track out of the list itself.
        // Only the pointer is compared, so another track that has moved to the front is not
        // dropped, and the loop still advances.
        if (m_tracks.GetCount() > 0 && m_tracks.GetValueAt(0) == track)
            m_tracks.RemoveAt(0);
    }
    for (int i = 0; i < m_sysxBanks.GetCount(); ++i)
        CSeqServices::MidiHost().DestroySysxBank(m_sysxBanks.GetValueAt(i));
    m_sysxBanks.RemoveAll();
    // This may point at a borrowed map, which is only forgotten here; the reset below frees the
    // song's own map alone.
    m_tempoMap = nullptr;
    m_ownTempoMap.reset();
    m_meterKeyMap.reset();
    m_markers.reset();
    for (int i = 0; i < m_midiFxInserts.GetCount(); ++i)
        CSeqServices::MidiHost().DeleteMidiFxInsert(m_midiFxInserts.GetValueAt(i));
    m_midiFxInserts.RemoveAll();
    m_bridge.reset();
    m_audDocument.reset();  // with its video
}

// Copies settings only: tracks, maps, markers, banks and inserts stay as they are in d. The
// timebase is assigned as a number, without the rescaling that SetTimebase does, so events already
// in d keep their ticks.
void CSeq::CopyPropsTo(CSeq* d) const
{
    if (!d || d == this)
        return;
    d->m_loop = m_loop;
    d->m_recordFilter = m_recordFilter;
    d->m_midiOut = m_midiOut;
    d->m_metronome = m_metronome;
    d->m_echo = m_echo;
    d->m_now = m_now;
    d->m_searchbackNeeded = m_searchbackNeeded;
    d->m_clock = m_clock;
    d->m_timebase = m_timebase;
    d->m_ticksPerClock = m_ticksPerClock;
    d->m_fileKind = m_fileKind;
    d->m_markForMediaPlayer = m_markForMediaPlayer;
    for (int i = 0; i < TextCount; ++i)
        d->SetText(static_cast<EText>(i), m_texts[i].c_str());
    d->m_showInfo = m_showInfo;
    if (m_audDocument && d->m_audDocument) {
        d->m_audDocument->SetLoop(m_audDocument->GetLoopFrom(), m_audDocument->GetLoopThru());
        d->m_audDocument->SetBitDepth(m_audDocument->GetBitDepth());
        d->m_audDocument->SetSampleRate(-1);
        d->m_audDocument->SetSampleRate(m_audDocument->GetSampleRate());
    }
}

void CSeq::SwapProps(CSeq* other)
{
    if (!other || other == this)
        return;
    // Copying both ways through a third song and then exchanging the audio documents' settings
    // leaves those settings where they were: only the song's own settings change places.
    std::swap(m_loop, other->m_loop);
    std::swap(m_recordFilter, other->m_recordFilter);
    std::swap(m_midiOut, other->m_midiOut);
    std::swap(m_metronome, other->m_metronome);
    std::swap(m_echo, other->m_echo);
    std::swap(m_now, other->m_now);
    std::swap(m_searchbackNeeded, other->m_searchbackNeeded);
    std::swap(m_clock, other->m_clock);
    std::swap(m_timebase, other->m_timebase);
    std::swap(m_ticksPerClock, other->m_ticksPerClock);
    std::swap(m_fileKind, other->m_fileKind);
    std::swap(m_markForMediaPlayer, other->m_markForMediaPlayer);
    for (int i = 0; i < TextCount; ++i)
        m_texts[i].swap(other->m_texts[i]);
    std::swap(m_showInfo, other->m_showInfo);
}

// Makes the song use a map that it does not own. The song's own map is destroyed at once, and the
// borrowed one must live as long as this song uses it. While m_tempoBorrowed is set, SetTimebase
// does not rescale the entries.
void CSeq::BorrowTempoMap(CTempoMap* map)
{
    if (!map || map == m_tempoMap)
        return;
    m_ownTempoMap.reset();
    m_tempoMap = map;
    m_tempoBorrowed = true;
}

// Ends the borrowing. The new map is made before anything is changed, so on failure the song goes
// on with the borrowed one. A song that already owns its map keeps it and gets true.
bool CSeq::CreateOwnTempoMap()
{
    if (!m_tempoBorrowed)
        return true;
    CTempoMap* own = CTempoMap::Create(this);
    if (!own)
        return false;
    m_ownTempoMap.reset(own);
    m_tempoMap = own;
    m_tempoBorrowed = false;
    return true;
}

// --- members -----------------------------------------------------------------------------

CTrack* CSeq::GetTrack(int number) const
{
    CTrack* track = nullptr;
    m_tracks.Lookup(number, track);
    return track;
}

// A null text is stored as an empty one. Running out of memory is reported as false rather than
// thrown to the caller.
bool CSeq::SetText(EText which, const char* text)
{
    if (which < 0 || which >= TextCount)
        return false;
    try {
        m_texts[which] = text ? text : "";
    } catch (...) {
        return false;
    }
    return true;
}

// Finds the track's insert or, with create set, has the MIDI host make one. Both outputs are
// optional. When a chain is asked for, the result is false if the insert has none, although
// *insert has then already been set.
bool CSeq::GetMidiFxInsert(int trackNumber, CMidiFxInsert** insert, void** chain, bool create)
{
    CMidiFxInsert* found = nullptr;
    if (!m_midiFxInserts.Lookup(trackNumber, found)) {
        if (!create)
            return false;
        found = CSeqServices::MidiHost().CreateMidiFxInsert(this, trackNumber);
        if (!found)
            return false;
        if (!m_midiFxInserts.Add(trackNumber, found)) {
            // The dictionary did not take the insert, so nothing else would ever free it.
            CSeqServices::MidiHost().DeleteMidiFxInsert(found);
            return false;
        }
    }
    if (insert)
        *insert = found;
    if (chain) {
        *chain = CSeqServices::MidiHost().GetMidiFxChain(found);
        return *chain != nullptr;
    }
    return true;
}

// Lets an insert follow its track to a new number. An insert already stored under that number is
// deleted, since SetAt replaces the only pointer the song holds to it.
void CSeq::RenumberMidiFxInsert(int oldNumber, int newNumber)
{
    CMidiFxInsert* insert = nullptr;
    if (oldNumber == newNumber || !m_midiFxInserts.Lookup(oldNumber, insert))
        return;
    CMidiFxInsert* displaced = nullptr;
    if (m_midiFxInserts.Lookup(newNumber, displaced))
        CSeqServices::MidiHost().DeleteMidiFxInsert(displaced);
    // The old key goes only once the new one holds the insert; if SetAt fails, the insert is still
    // found under its old number.
    if (m_midiFxInserts.SetAt(newNumber, insert))
        m_midiFxInserts.RemoveKey(oldNumber);
}

void CSeq::RemoveMidiFxInsert(int number)
{
    CMidiFxInsert* insert = nullptr;
    if (m_midiFxInserts.Lookup(number, insert)) {
        // Taken out of the dictionary first, so that the song holds no pointer to the insert while
        // the host deletes it.
        m_midiFxInserts.RemoveKey(number);
        CSeqServices::MidiHost().DeleteMidiFxInsert(insert);
    }
}

// --- time --------------------------------------------------------------------------------

int32_t CSeq::GetNow()
{
    // While playing, the transport's tick is also stored in m_now, so the position last asked for
    // remains after the song stops.
    if (IsPlaying())
        m_now = GetSeqTransport().GetNowTick();
    return m_now;
}

// During playback the value lasts only until the next GetNow, which overwrites it with the
// transport's tick.
void CSeq::SetNow(int32_t ticks)
{
    m_now = ticks;
    m_searchbackNeeded = true;
}

void CSeq::Rewind()
{
    if (IsPlaying())
        return;
    m_searchbackNeeded = true;
    bool toLoopStart = m_loop.rewindOnStop || (m_loop.stopAtEnd && m_loop.loopContinuously);
    // Two rewinds in a row go back in two steps: with a loop start of 1920 the first stops at
    // 1920, and the second, already standing there, goes to 0.
    m_now = toLoopStart && m_now != m_loop.start ? m_loop.start : 0;
}

void CSeq::SetClock(int clock)
{
    if (!IsPlaying())
        m_clock = clock;
}

// Rescales stored ticks by the ratio of the new timebase to the old, so that music keeps its place
// in quarters: going from 480 to 120, tick 1920 becomes 480. The value is used as given, without
// ValidTimebase; zero, negative or unchanged values and calls during playback are ignored. The
// ticks are scaled before m_timebase changes, and the maps are recalculated after it.
void CSeq::SetTimebase(int timebase)
{
    int o = m_timebase, n = timebase;
    if (IsPlaying() || n == o || n <= 0)
        return;
    auto scale = [o, n](int32_t x) { return MulDivTrunc(x, n, o); };

    // Linked clips share their events: each storage is rescaled once.
    CSet<CStream*> handled;
    for (int t = 0; t < m_tracks.GetCount(); ++t) {
        CTrack* track = m_tracks.GetValueAt(t);
        track->SetTimePlus(scale(track->GetTimeOffset()));
        for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            int32_t s = clip->GetStartTime();
            if (!handled.Contains(clip)) {
                // Marks the clips that share this storage, this one included, so that the events
                // are not scaled again when the loop reaches a linked clip. The start time is
                // still scaled for each clip.
                const CSet<CStream*>& users = clip->GetImp()->GetUsers();
                for (int u = 0; u < users.GetCount(); ++u)
                    handled.Add(users.GetAt(u));
                for (int i = 0; i < clip->GetEventCount(); ++i) {
                    CEvent event;
                    clip->GetEvent(event, i);
                    // Only the distance from the clip's start is scaled here, and the start itself
                    // follows below. With 480 to 240, start 960 and event 1200, the distance 240
                    // becomes 120 and the event is set to 1080; moving the start to 480 then
                    // brings it to 600, half of 1200.
                    event.SetTime(static_cast<int64_t>(scale(event.GetTime() - s)) + s);
                    // Durations are rounded to the nearest tick: from 480 to 120, a duration of 3
                    // gives (360 + 240) / 480 = 1, where plain truncation would give 0.
                    if (event.GetType() == CEvent::Note || event.GetType() == CEvent::Hairpin)
                        event.SetDuration((static_cast<int64_t>(event.GetDuration()) * n + o / 2) / o);
                    clip->SetEvent(i, event);
                }
            }
            clip->SetStartTime(scale(s));
        }
    }
    // A borrowed map belongs to someone else, so its entries are not touched.
    if (!m_tempoBorrowed && m_tempoMap) {
        for (int i = 0; i < m_tempoMap->GetCount(); ++i) {
            TempoEntry entry = m_tempoMap->GetEntry(i);
            entry.tick = scale(entry.tick);
            m_tempoMap->SetEntry(i, entry, false);
        }
        // Changes that fall on one tick after shrinking: the later one is the tempo in force there.
        for (int i = m_tempoMap->GetCount() - 1; i > 0; --i)
            if (m_tempoMap->GetEntry(i).tick == m_tempoMap->GetEntry(i - 1).tick)
                m_tempoMap->RemoveEntry(i - 1);
        m_tempoMap->Recalc(0);
    }
    if (m_markers) {
        for (int i = 0; i < m_markers->GetCount(); ++i) {
            const CMarker& marker = m_markers->GetEntry(i);
            // Locked markers keep their stored time through the change, while the others move with
            // the music.
            if (marker.IsLocked())
                continue;
            CMarker scaled(marker);
            scaled.SetTime(scale(marker.GetTime()));
            m_markers->SetEntry(i, scaled, false);
        }
    }
    m_timebase = n;
    m_ticksPerClock = n / 24;
    // Needed again now that m_timebase has its new value, as the pass above ran with the old one.
    // For a borrowed map this is the only pass.
    if (m_tempoMap)
        m_tempoMap->Recalc(0);
    if (m_meterKeyMap)
        m_meterKeyMap->Recalc(0);
    // Locked markers stayed while the others moved, so the two kinds may have changed places.
    if (m_markers)
        m_markers->Sort();
}

int32_t CSeq::GetLastEventTime() const
{
    // Starting from 0 gives an empty song the time 0 and keeps the result from being negative.
    int32_t last = 0;
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        last = std::max(last, m_tracks.GetValueAt(i)->GetLastEventTime());
    return last;
}

// The latest end among the tracks and the video. The video's end is a reference time, so it counts
// only when there is a tempo map to turn it into ticks.
int32_t CSeq::GetEndTime() const
{
    int32_t end = 0;
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        end = std::max(end, m_tracks.GetValueAt(i)->GetEndTime());
    // The song lasts as long as its video does.
    ISeqVideoHost* video = ISeqVideoHost::Get();
    const int64_t videoEnd = video ? video->GetVideoEnd(m_audDocument.get()) : 0;
    if (videoEnd > 0 && m_tempoMap)
        end = std::max(end, m_tempoMap->RefTimeToTicks(videoEnd));
    return end;
}

int64_t CSeq::TicksToSamples(int64_t ticks) const
{
    int32_t t = static_cast<int32_t>(std::clamp<int64_t>(ticks, INT32_MIN, INT32_MAX));
    if (m_tempoMap)
        return m_tempoMap->TicksToSamples(t);
    // Without a map: the default tempo of 100 quarters per minute.
    return static_cast<int64_t>(t) * 60 * GetHostSampleRate() / (100 * m_timebase);
}

int32_t CSeq::SamplesToTicks(int64_t samples) const
{
    int32_t s = static_cast<int32_t>(std::clamp<int64_t>(samples, INT32_MIN, INT32_MAX));
    if (m_tempoMap)
        return m_tempoMap->SamplesToTicks(s);
    // The inverse of the fallback in TicksToSamples: 26460 samples give 480 ticks again. The
    // fraction is cut off, so a round trip can lose a tick.
    return static_cast<int32_t>(static_cast<int64_t>(s) * 100 * m_timebase / (60LL * GetHostSampleRate()));
}

// --- audio engine ------------------------------------------------------------------------

bool CSeq::HasAudio() const
{
    return m_bridge && m_bridge->HasAudio();
}

// Without an audio document the default rate is reported. A rate that the document does give is
// passed on as it is, unlike in GetHostSampleRate.
int CSeq::GetSampleRate() const
{
    return m_audDocument ? m_audDocument->GetSampleRate() : CAudDocument::DefaultSampleRate;
}

int CSeq::GetBitDepth() const
{
    return m_audDocument ? m_audDocument->GetBitDepth() : CAudDocument::DefaultBitDepth;
}

int CSeq::GetFxLoopCount() const
{
    return m_audDocument ? m_audDocument->GetFxLoopCount() : static_cast<int>(CAudFxLoop::DefaultCount);
}

bool CSeq::GetFxLoop(int index, void** loop, void** chain) const
{
    return m_bridge && m_bridge->GetFxLoop(index, loop, chain);
}

bool CSeq::GetFxMaster(int index, void** master, void** chain) const
{
    return m_bridge && m_bridge->GetFxMaster(index, master, chain);
}

// Audio ports are the negative port numbers. A port of 0 or more, or a missing audio document,
// gives -1; the port is not used to tell audio ports apart.
int CSeq::GetAudioCtrlValue(int port, int channel, int controller) const
{
    if (port >= 0 || !m_audDocument)
        return -1;
    return m_audDocument->GetCurrentCtrlValue(channel, controller);
}

// --- MIDI devices ------------------------------------------------------------------------

bool CSeq::CachePatches()
{
    // Collects, for each caching device, what the tracks on its port need, and asks it to load the
    // best fit. In `patches` the index is the patch and the bits are channels: patch 5 on channel
    // 2 sets patches[5] to 0x0004. `keys` does the same for drum keys, with bit 9 for the drum
    // channel. A device that fails makes the result false but does not stop the others.
    bool ok = true;
    // The patch-caching devices are those of the song's engine.
    ISeqTransport& devices = GetSeqTransport();
    for (int d = 0; d < devices.GetPatchCacheDeviceCount(); ++d) {
        IPatchCacheDevice* device = devices.GetPatchCacheDevice(d);
        if (!device)
            continue;
        int port = device->GetPort();
        uint16_t patches[128] = {};
        uint16_t keys[128] = {};
        // The query fills the arrays with what the device holds now, and the uncache call hands
        // the same arrays back to release it. They must then be cleared, or the old patches would
        // be requested again.
        device->CachePatches(0, patches, IPatchCacheDevice::CacheQuery);
        device->CachePatches(0, patches, IPatchCacheDevice::CacheUncache);
        device->CacheDrumPatches(0, keys, IPatchCacheDevice::CacheQuery);
        device->CacheDrumPatches(0, keys, IPatchCacheDevice::CacheUncache);
        std::fill(std::begin(patches), std::end(patches), 0);
        std::fill(std::begin(keys), std::end(keys), 0);

        const CMetronome& m = m_metronome;
        // Metronome notes are in no track, so their keys are added here, or the click could lack
        // its drum sounds.
        if (m.port == port && m.channel == 9 && m.useMidiNote) {
            keys[m.firstBeatKey & 0x7F] |= 1u << 9;
            keys[m.otherBeatsKey & 0x7F] |= 1u << 9;
        }
        int drumPatch = 0;
        for (int t = 0; t < m_tracks.GetCount(); ++t) {
            CTrack* track = m_tracks.GetValueAt(t);
            if (track->GetPort() != port)
                continue;
            int channel = track->GetChannel();
            // A track channel of -1 leaves the channel to the events, so the patch is requested
            // for all 16 channels.
            uint16_t channelBits = channel < 0 ? 0xFFFF : static_cast<uint16_t>(1u << (channel & 15));
            // On channel 9 the track's patch selects a drum set; it goes to the device through
            // drumPatch instead.
            if (track->GetPatch() >= 0 && channel != 9)
                patches[track->GetPatch() & 0x7F] |= channelBits;
            for (int c = 0; c < track->GetStreams().GetCount(); ++c) {
                CStream* clip = track->GetStreams().GetAt(c);
                for (int i = 0; i < clip->GetEventCount(); ++i) {
                    const CEvent* e = clip->GetEventPtr(i, nullptr);
                    if (e->GetType() == CEvent::Patch) {
                        patches[e->GetPatch() & 0x7F] |= channelBits;
                    } else if (e->GetType() == CEvent::Note &&
                               (channel == 9 || (channel == -1 && e->GetChannel() == 9))) {
                        keys[e->GetKey()] |= 1u << 9;
                        // A device gets a single drum patch, so the last drum note met decides. It
                        // is passed one higher, patch 24 as 25, which leaves 0 for a track without
                        // a patch.
                        drumPatch = track->GetPatch() >= 0 ? track->GetPatch() + 1 : 0;
                    }
                }
            }
        }
        if (!device->CachePatches(0, patches, IPatchCacheDevice::CacheBestFit))
            ok = false;
        if (!device->CacheDrumPatches(drumPatch, keys, IPatchCacheDevice::CacheBestFit))
            ok = false;
    }
    return ok;
}

bool CSeq::AnyPortCachesPatches() const
{
    return GetSeqTransport().GetPatchCacheDeviceCount() > 0;
}

// The callback runs in the middle of the walk over m_sysxBanks, so it must not add or remove
// banks.
void CSeq::SendAutoSysxBanks(const std::function<void(CSysxBank&)>& send)
{
    ISeqMidiHost& host = CSeqServices::MidiHost();
    for (int i = 0; i < m_sysxBanks.GetCount(); ++i) {
        CSysxBank* bank = m_sysxBanks.GetValueAt(i);
        if (bank && host.IsAutoSendBank(bank))
            send(*bank);
    }
}

// --- what the maps ask -------------------------------------------------------------------

int CSeq::GetHostSampleRate() const
{
    int rate = m_audDocument ? m_audDocument->GetSampleRate() : 0;
    // The rate is a divisor in SamplesToTicks, so zero or less is replaced by the default.
    return rate > 0 ? rate : CAudDocument::DefaultSampleRate;
}

// Gives a position only when the song plays on its internal clock; otherwise `now` is left as it
// was and the result is false.
bool CSeq::GetHostPlayingNow(int& now)
{
    if (m_clock != Internal || !IsPlaying())
        return false;
    now = GetNow();
    return true;
}

void CSeq::OnTempoMapChanged(CTempoMap& /*map*/)
{
    // The bridge is made before the song's own tempo map and released after it, so it is there to
    // receive that map's changes.
    if (m_bridge)
        m_bridge->OnTempoMapChanged();
}
