// The program-wide state of the one KSP run there can be at a time.
#pragma once

#include "ksp/KspValue.h"

#include <string>
#include <unordered_map>
#include <vector>

class CKspEvalStack;
class CStream;
class CKspHeap;
class CKspSymbolTable;
class CTunemillDoc;

struct SKspRunState {
    bool running = false;
    // Set while a program text is being evaluated: only then do argument errors raise.
    bool raising = false;
    CKspHeap* heap = nullptr;
    CKspSymbolTable* table = nullptr;
    CKspEvalStack* stack = nullptr;
    KspValue nil;
    std::string detail;  // of the last raised error
    // The folder of the program file being run, where include reads relative names ("" for a
    // program given as text: the KSP folder's current path).
    std::string folder;
    // The forEachEvent walk: set while its body runs, with the current clip's track number.
    bool insideBody = false;
    int bodyTrack = -1;
    CStream* bodyClip = nullptr;
    int bodyIndex = 0;  // the current event's place in its clip's storage
    bool deleted = false;
    // KspInsertedClips: for a clip of the walk, the scratch clip holding what the body inserted
    // into it; merged when the walk ends, so the walk never visits them.
    std::unordered_map<CStream*, CStream*> insertedClips;
    // The events the body deleted, by their place in the clip's storage (ascending); taken out
    // in one pass when the walk ends, so that deleting many events costs one move of the rest.
    std::unordered_map<CStream*, std::vector<int>> deletedEvents;
};

SKspRunState& KspState();
