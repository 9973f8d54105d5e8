// The project file's effect chunks for the effect chains a document keeps (CAudFxChains): the aux
// buses' and track inserts' chains (chunk 51) and the outputs' (chunk 56), each effect as its
// 152-byte record, its state's size and its state. Effects are made only from plug-ins discovery
// found, never from anything a file names; one whose plug-in is missing stays in its chain with
// its record and state and is written back as it was read. The loops' records pass through a
// table of retired classes and their replacements.
#pragma once

#include "engine/MfxInterfaces.h"

class CAudFxArchive {
public:
    // The song files read and write the effect chunks through this (ISeqAudFxHost).
    static void Install();

    struct SRetired {
        MfxGuid retired;
        MfxGuid replacement;
        bool replaced;  // false: dropped
    };
    // The six retired classes the loops' records may name.
    static const SRetired* GetRetiredTable();
    static constexpr int RetiredCount = 6;
};
