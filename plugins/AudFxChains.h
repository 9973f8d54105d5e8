// The effect chains of an audio document: one per track (by number), per aux bus and per stereo
// output, kept with the document (its effect extension) and made at first use. Installed as the
// mixer's insert source, they are what plays.
#pragma once

#include <utility>
#include <vector>

class CAudDocument;
class CAudFxChain;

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

    // The mixer takes every track's, bus's and output's chain from here (AudSetInsertSource).
    static void InstallInsertSource();
};
