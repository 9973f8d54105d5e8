// The factory hook through which the audio engine bridge replaces the do-nothing base.
#include "song/SeqAudBridge.h"

#include <atomic>
#include <new>

namespace {
std::atomic<CSeqAudBridge::Factory> g_factory{nullptr};
}

CSeqAudBridge* CSeqAudBridge::Create(CSeq* song)
{
    if (Factory factory = g_factory.load())
        return factory(song);
    return new (std::nothrow) CSeqAudBridge(song);
}

void CSeqAudBridge::SetFactory(Factory factory)
{
    g_factory.store(factory);
}

void CSeqAudBridge::OnTempoMapChanged()
{
    if (m_refillHolds > 0)
        m_refillPending = true;
    else
        ReplaceAudioTracks();
}

CSeqAudBridge::CRefillHold::CRefillHold(CSeqAudBridge* bridge) : m_bridge(bridge)
{
    if (m_bridge)
        ++m_bridge->m_refillHolds;
}

CSeqAudBridge::CRefillHold::~CRefillHold()
{
    if (!m_bridge || --m_bridge->m_refillHolds > 0 || !m_bridge->m_refillPending)
        return;
    m_bridge->m_refillPending = false;
    m_bridge->ReplaceAudioTracks();
}
