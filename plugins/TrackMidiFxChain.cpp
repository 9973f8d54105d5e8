/*
 * Carries out the IFxChain operations on whatever chain the song holds for the track number at
 * that moment. Each call goes through Find, so no chain pointer outlives the call. Effects are
 * identified by the address of their plug-in object with the top bit set, which lets FindEffect
 * locate one after it has moved to another track.
 */
#include "plugins/TrackMidiFxChain.h"

#include "engine/MidiFxChain.h"
#include "plugins/MidiFxChainLink.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <cstring>

CMidiFxChain* CTrackMidiFxChain::Find(bool create) const
{
    void* chain = nullptr;
    if (!m_song || m_track < 0 || !m_song->GetMidiFxInsert(m_track, nullptr, &chain, create))
        return nullptr;
    return static_cast<CMidiFxChain*>(chain);
}

int CTrackMidiFxChain::GetCount() const
{
    CMidiFxChain* chain = Find(false);
    return chain ? chain->GetCount() : 0;
}

// Inserting makes the chain if needed; asking, removing and clearing use Find(false), so they
// leave a track without one as it is.
bool CTrackMidiFxChain::Insert(int index, const FxInfo& info)
{
    CMidiFxChain* chain = Find(true);
    return chain && CMidiFxChainLink(*chain).Insert(index, info);
}

bool CTrackMidiFxChain::Remove(int index)
{
    CMidiFxChain* chain = Find(false);
    return chain && chain->RemovePlugIn(index);
}

bool CTrackMidiFxChain::GetInfo(int index, FxInfo& info) const
{
    CMidiFxChain* chain = Find(false);
    if (!chain) {
        // Zeroed, so the caller reads no leftover record after a failure.
        std::memset(&info, 0, sizeof info);
        return false;
    }
    return CMidiFxChainLink(*chain).GetInfo(index, info);
}

bool CTrackMidiFxChain::Move(int from, IFxChain& target, int to)
{
    CMidiFxChain* source = Find(false);
    CMidiFxChain* into = nullptr;
    if (auto* track = dynamic_cast<CTrackMidiFxChain*>(&target))
        into = track == this ? source : track->Find(true);
    else if (auto* link = dynamic_cast<CMidiFxChainLink*>(&target))
        into = &link->GetChain();
    return source && into && source->MovePlugIn(from, *into, to);
}

void CTrackMidiFxChain::RemoveAll()
{
    if (CMidiFxChain* chain = Find(false))
        chain->RemoveAll();
}

uint64_t CTrackMidiFxChain::GetEffect(int index) const
{
    CMidiFxChain* chain = Find(false);
    // GetPlugIn hands out a reference, which must be released once the address has been taken.
    IMfxEventFilter* filter = chain ? chain->GetPlugIn(index) : nullptr;
    if (!filter)
        return 0;
    const uint64_t effect = EffectOf(filter);
    filter->Release();
    return effect;
}

uint64_t CTrackMidiFxChain::EffectOf(const IMfxEventFilter* filter)
{
    // An object at 0x1000 gives 0x8000000000001000; null gives 0, which means no effect.
    return filter ? static_cast<uint64_t>(reinterpret_cast<uintptr_t>(filter)) | kMidiEffectBit : 0;
}

bool CTrackMidiFxChain::FindEffect(CSeq* song, uint64_t effect, int& track, int& index)
{
    if (!song || !IsMidiEffect(effect))
        return false;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int k = 0; k < tracks.GetCount(); ++k) {
        CMidiFxChain* chain = CTrackMidiFxChain(song, tracks.GetKeyAt(k)).Find(false);
        for (int i = 0; chain && i < chain->GetCount(); ++i) {
            IMfxEventFilter* filter = chain->GetPlugIn(i);
            // Compared before the release, while the reference still keeps the object alive. On
            // failure track and index stay untouched.
            const bool found = filter && EffectOf(filter) == effect;
            if (filter)
                filter->Release();
            if (found) {
                track = tracks.GetKeyAt(k);
                index = i;
                return true;
            }
        }
    }
    return false;
}
