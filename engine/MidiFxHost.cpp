// The engine's MIDI host (see MidiFxHost.h).
#include "engine/MidiFxHost.h"

#include "engine/MidiFxInsert.h"

CMidiFxInsert* CMidiFxHost::CreateMidiFxInsert(CSeq* song, int /*trackNumber*/)
{
    try {
        return new CMidiFxInsert(song);
    } catch (...) {
        return nullptr;
    }
}

void CMidiFxHost::DeleteMidiFxInsert(CMidiFxInsert* insert) { delete insert; }

void* CMidiFxHost::GetMidiFxChain(CMidiFxInsert* insert) { return insert ? &insert->GetChain() : nullptr; }

void CMidiFxHost::Install()
{
    static CMidiFxHost host;
    CSeqServices::SetMidiHost(&host);
}
