#include "plugins/TrackMidiFxChain.h"

#include "engine/MidiFxChain.h"
#include "plugins/MidiFxChainLink.h"
#include "song/Seq.h"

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
