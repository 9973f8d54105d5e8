// The effect chains of an audio document: one per track (by number), per aux bus and per stereo
// output, kept with the document (its effect extension) and made at first use. Installed as the
// mixer's insert source, they are what plays.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

class CAudDocument;
class CAudFxChain;
class IAudInsertSource;

// Where an effect sits: the kind of chain (a track's insert, an aux bus, an output), the track,
// bus or output number, and the effect's index in that chain.
struct SFxPlace {
    enum EKind { Track = 0, Loop = 1, Master = 2 };
    int kind = Track;
    int location = 0;
    int index = 0;
    CAudFxChain* chain = nullptr;
};

class CAudFxChains {
public:
    // Made when missing; null for a number out of range (aux buses 0..15, outputs 0..31).
    static CAudFxChain* GetTrackChain(CAudDocument& doc, int track);
    static CAudFxChain* GetLoopChain(CAudDocument& doc, int loop);
    static CAudFxChain* GetMasterChain(CAudDocument& doc, int output);
    // Null when the document has none for it (nothing made yet).
    static CAudFxChain* FindTrackChain(const CAudDocument& doc, int track);
    static CAudFxChain* FindLoopChain(const CAudDocument& doc, int loop);
    static CAudFxChain* FindMasterChain(const CAudDocument& doc, int output);
    // Every track's chain made so far, by ascending track number.
    static std::vector<std::pair<int, CAudFxChain*>> GetTrackChains(const CAudDocument& doc);

    // Where the effect (CAudFxChain::GetEffect) sits among the document's chains; false when
    // none holds it.
    static bool FindEffect(const CAudDocument& doc, uint64_t effect, SFxPlace& place);

    // Where a transport's mixer takes every track's, bus's and output's chain from, installed on
    // the engine's audio transport (SetInsertSource).
    static IAudInsertSource& InsertSource();
};
