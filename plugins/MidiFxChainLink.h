// A MIDI track's chain of MIDI effects seen as an IFxChain. The link does not own the chain,
// which lives with the track's insert.
#pragma once

#include "plugins/FxChain.h"

class CMidiFxChain;

class CMidiFxChainLink final : public IFxChain {
public:
    explicit CMidiFxChainLink(CMidiFxChain& chain) : m_chain(chain) {}
    int GetKind() const override { return 1; }
    int GetCount() const override;
    bool Insert(int index, const FxInfo& info) override;
    bool Remove(int index) override;
    bool GetInfo(int index, FxInfo& info) const override;
    bool Move(int from, IFxChain& target, int to) override;
    void RemoveAll() override;
    CMidiFxChain& GetChain() const { return m_chain; }

private:
    CMidiFxChain& m_chain;
};
