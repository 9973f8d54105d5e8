// The factory hook through which the audio engine bridge replaces the do-nothing base, and the
// song's link to its engine.
#include "song/SeqAudBridge.h"

#include "platform/sys/CritSec.h"
#include "song/SeqServices.h"

#include <new>
#include <utility>

namespace {
// Read by whichever thread makes a song.
CMutex g_factoryLock;
// Empty until SetFactory is called; Create then falls back to the base bridge.
CSeqAudBridge::Factory g_factory GUARDED_BY(g_factoryLock);
}

CSeqAudBridge* CSeqAudBridge::Create(CSeq* song)
{
    // Copied under the lock and called after it is released, so a slow factory does not hold up
    // other threads and a SetFactory meanwhile cannot replace the one being run.
    Factory factory;
    {
        CMutexLock lock(g_factoryLock);
        factory = g_factory;
    }
    if (factory)
        return factory(song);
    return new (std::nothrow) CSeqAudBridge(song);
}

void CSeqAudBridge::SetFactory(Factory factory)
{
    CMutexLock lock(g_factoryLock);
    g_factory = std::move(factory);
}

CSeqAudBridge::CSeqAudBridge(CSeq* song, std::shared_ptr<ISeqEngineLink> engine)
    : m_song(song), m_engine(std::move(engine)), m_engineNow(m_engine.get())
{
}

CSeqAudBridge::~CSeqAudBridge() = default;

void CSeqAudBridge::SetEngineLink(std::shared_ptr<ISeqEngineLink> link)
{
    if (link == m_engine)
        return;
    // Published while m_engine still holds the old link, so m_engineNow never names a link that
    // m_engine has already let go.
    m_engineNow.store(link.get());
    m_engine = std::move(link);
}

ISeqTransport* CSeqAudBridge::GetSeqTransport() const
{
    ISeqEngineLink* engine = m_engineNow.load();
    return engine ? engine->GetSeqTransport() : nullptr;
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
    // Holds nest: with two, the first to end takes the count from 2 to 1 and returns, and the last
    // reaches 0 and refills once, however many changes came.
    if (!m_bridge || --m_bridge->m_refillHolds > 0 || !m_bridge->m_refillPending)
        return;
    // Cleared first, so a hold that ends inside ReplaceAudioTracks does not refill again.
    m_bridge->m_refillPending = false;
    m_bridge->ReplaceAudioTracks();
}
