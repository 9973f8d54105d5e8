// One effect chain as the effects bin edits it, whatever holds it: a MIDI track's chain of MIDI
// effects (CMidiFxChainLink) and, once the audio engine hosts them, the chains of audio tracks,
// buses and outputs. Indexes are chain order; every call is made on the user-interface thread.
#pragma once

#include "plugins/AudFxFactory.h"

#include <cstdint>

class IFxChain {
public:
    virtual ~IFxChain() = default;
    // 0 audio effects, 1 MIDI effects: an effect only moves between chains of one kind.
    virtual int GetKind() const = 0;
    virtual int GetCount() const = 0;
    // A new effect of the record's class before index (GetCount() appends); false when it cannot
    // be made or the chain refuses it.
    virtual bool Insert(int index, const FxInfo& info) = 0;
    virtual bool Remove(int index) = 0;
    virtual bool GetInfo(int index, FxInfo& info) const = 0;
    // The effect at from goes to target before the effect that had index to (in the same chain as
    // well); false leaves both chains as they were.
    virtual bool Move(int from, IFxChain& target, int to) = 0;
    virtual void RemoveAll() = 0;
    // The effect at index as its property view knows it: an identity that follows the effect
    // wherever it moves; 0 when the effect has no view or index is bad.
    virtual uint64_t GetEffect(int /*index*/) const { return 0; }
};
