// The program-wide state of the one KSP run there can be at a time.
#pragma once

#include "ksp/KspValue.h"

#include <string>

class CKspEvalStack;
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
    // The forEachEvent walk: set while its body runs, with the current clip's track number.
    bool insideBody = false;
    int bodyTrack = -1;
};

SKspRunState& KspState();
