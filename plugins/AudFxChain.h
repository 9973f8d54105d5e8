// A chain of LV2 effects that plays in the mixer (a track's insert, an aux bus, an output): the
// effects bin edits it as an IFxChain on the user-interface thread, and the process thread runs
// it through IAudInsert on stereo blocks.
//
// Every edit builds a new list of the effects and swaps it in with one atomic exchange; the old
// list and the effects it alone held are freed on the user-interface thread once no cycle reads
// them. Instances are made, loaded with a state and freed there too. Parameter changes go to the
// process thread through a lock-free queue and are heard from its next block. A plug-in with one
// input and one output runs as a pair of instances, one for each side.
#pragma once

#include "audio/AudInsert.h"
#include "plugins/FxChain.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SPlugInParam;

class CAudFxChain final : public IFxChain, public IAudInsert {
public:
    // The effects a chain holds at most; one more is refused with the engine's error for it
    // (result E_ACCESSDENIED, "Allowed number of audio effects exceeded").
    static constexpr int MaxEffects = 8;

    // Effects are made at the rate (the device's, or the document's without one).
    explicit CAudFxChain(double sampleRate);
    ~CAudFxChain() override;
    CAudFxChain(const CAudFxChain&) = delete;
    CAudFxChain& operator=(const CAudFxChain&) = delete;

    double GetSampleRate() const { return m_rate; }

    // IFxChain. Insert makes only plug-ins discovery found (by the record's class id); a
    // failure sets the engine's last error (ReportAudioEngineError shows it).
    int GetKind() const override { return 0; }
    int GetCount() const override;
    bool Insert(int index, const FxInfo& info) override;
    bool Remove(int index) override;
    bool GetInfo(int index, FxInfo& info) const override;
    bool Move(int from, IFxChain& target, int to) override;
    void RemoveAll() override;

    // An effect's parameters, as the property views and the project file see them.
    int GetParamCount(int index) const;
    const SPlugInParam* GetParamInfo(int index, int param) const;
    float GetParam(int index, int param) const;
    // Clamped to the parameter's range; heard from the process thread's next block.
    bool SetParam(int index, int param, float value);
    // The plug-in's state with its control values (LV2 state as Turtle text).
    bool SaveState(int index, std::vector<uint8_t>& out) const;
    // Fresh instances loaded with the state replace the effect's; false leaves it as it was.
    bool LoadState(int index, const uint8_t* bytes, size_t size);
    // An effect a project names whose plug-in is not here: it plays nothing, and keeps its record
    // and state as they were read, for SaveState and GetInfo to give back at the next save.
    bool InsertUnavailable(int index, const FxInfo& info, std::vector<uint8_t> state);
    bool IsAvailable(int index) const;
    // The effect's identity for the program's run: it stays with the effect when it moves to
    // another chain or loads a state, and is never given to another effect (0 for a bad index).
    uint64_t GetEffect(int index) const override;

    // The frames the chain's output lags its input by, as its effects last reported while
    // playing (0 before they have run).
    int64_t GetLatency() const;

    // IAudInsert: the process thread's.
    void Process(float* left, float* right, uint32_t frames) override;

    struct Effect;
    struct Live;

private:
    // False, with the engine's error, when no effect can go before index.
    bool CanInsert(int index) const;
    // Puts the effect before index and swaps the new list in; false leaves the chain as it was.
    bool Place(int index, std::unique_ptr<Effect> e);
    // The process thread's list made from m_effects; false (the list as it was) without memory.
    bool Publish();
    // Exchanges the process thread's list; the old one, returned, is no longer read.
    Live* Swap(Live* live);
    void Post(Effect& effect, int param);
    void DrainParams(Live& live);

    double m_rate;
    std::vector<std::unique_ptr<Effect>> m_effects;  // the user-interface thread's, chain order
    std::atomic<Live*> m_live{nullptr};              // what the process thread runs
    std::atomic<bool> m_inProcess{false};
    uint32_t m_nextId = 1;

    // The parameter queue: one writer (the user-interface thread), one reader (the process thread).
    struct Change {
        uint32_t effect;
        int32_t param;
    };
    static constexpr uint32_t kQueueSize = 256;
    Change m_queue[kQueueSize]{};
    std::atomic<uint32_t> m_queueHead{0}, m_queueTail{0};
};
