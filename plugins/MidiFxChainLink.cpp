/*
 * Passes the calls of the general chain interface on to a MIDI effect chain held by reference,
 * which must outlive the link.
 */
#include "plugins/MidiFxChainLink.h"

#include "engine/MidiFxChain.h"

#include <cstring>

int CMidiFxChainLink::GetCount() const
{
    return m_chain.GetCount();
}

bool CMidiFxChainLink::Insert(int index, const FxInfo& info)
{
    return m_chain.InsertPlugIn(index, info.clsid);
}

bool CMidiFxChainLink::Remove(int index)
{
    return m_chain.RemovePlugIn(index);
}

bool CMidiFxChainLink::GetInfo(int index, FxInfo& info) const
{
    // Cleared first, so a failed lookup hands back an all-zero record along with false.
    std::memset(&info, 0, sizeof info);
    CMidiFxChain::Info own;
    if (!m_chain.GetPlugInInfo(index, own))
        return false;
    info.clsid = own.clsid;
    std::memcpy(info.name, own.name, sizeof info.name);
    info.name[sizeof info.name - 1] = 0;
    // What the MIDI chain reports in the record's two fields.
    info.audioInputs = 1;
    info.audioOutputs = 1;
    return true;
}

bool CMidiFxChainLink::Move(int from, IFxChain& target, int to)
{
    // A chain of another kind fails the cast, and nothing is moved.
    auto* other = dynamic_cast<CMidiFxChainLink*>(&target);
    return other && m_chain.MovePlugIn(from, other->m_chain, to);
}

void CMidiFxChainLink::RemoveAll()
{
    m_chain.RemoveAll();
}
