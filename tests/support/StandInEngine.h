// A stand-in engine for song-model tests: the songs made while it lives are made under it, as the
// songs made under an open engine are, and ask its transport (a fake of the test) what the engine
// would answer; Bind reaches a song made before. When it goes, its songs reach no transport, as
// those of a closed engine do.
#pragma once

#include "song/Seq.h"
#include "song/SeqAudBridge.h"
#include "song/SeqServices.h"

#include <atomic>
#include <memory>
#include <new>

class StandInEngine {
public:
    explicit StandInEngine(ISeqTransport& transport) : m_link(std::make_shared<Link>(transport))
    {
        CSeqAudBridge::SetFactory([link = m_link](CSeq* song) { return new (std::nothrow) CSeqAudBridge(song, link); });
    }
    ~StandInEngine()
    {
        CSeqAudBridge::SetFactory(nullptr);
        m_link->transport.store(nullptr);
    }
    StandInEngine(const StandInEngine&) = delete;
    StandInEngine& operator=(const StandInEngine&) = delete;

    void Bind(CSeq* song) const { song->GetAudBridge()->SetEngineLink(m_link); }

private:
    struct Link : ISeqEngineLink {
        explicit Link(ISeqTransport& t) : transport(&t) {}
        ISeqTransport* GetSeqTransport() const override { return transport.load(); }
        std::atomic<ISeqTransport*> transport;
    };
    std::shared_ptr<Link> m_link;
};
