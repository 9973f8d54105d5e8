// The MIDI-effect insert a song keeps for each MIDI track: the owner of the track's chain.
#pragma once

#include "engine/MidiFxChain.h"

class CSeq;

class CMidiFxInsert {
public:
    explicit CMidiFxInsert(CSeq* song) : m_chain(song) {}
    CMidiFxChain& GetChain() { return m_chain; }

private:
    CMidiFxChain m_chain;
};
