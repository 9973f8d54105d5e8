// The two output blocks shared with the sequencer core and how they are filled: while the core
// plays one, the next stretch of song time ("PumpDataMsec" of it) is rendered into the other.
// Seek blocks rebuild the play-stream list and rendering state; loop-restart blocks start again
// at the loop's from tick.
#pragma once

#include "platform/sys/CritSec.h"

#include <cstdint>

class CEngineThreads;
class CMidiRenderer;
class CPlayStreamList;
class ISeqCore;
struct CEnginePlayState;
struct SeqOutputBlock;
struct SeqPlayControl;

class COutputBlocks {
public:
    // Maps the play control block and both output blocks of the engine's core (once per core); the
    // blocks are filled for the engine's play song from its play-stream list by its renderer, each
    // with the stretch of time the engine's threads' "PumpDataMsec" gives.
    static bool Attach(ISeqCore& core, const CEnginePlayState& play, CMidiRenderer& renderer,
                       CPlayStreamList& streams, const CEngineThreads& threads);
    static bool IsAttached();
    static void Detach();
    static SeqPlayControl* GetControl();
    static SeqOutputBlock* GetBlockA();
    static SeqOutputBlock* GetBlockB();

    // The seek step of every clock source: block A filled from the tick as a seek block.
    static void SeekFill(int32_t tick);
    // Ready flags and selector cleared (stop).
    static void ResetBlocks();
    static void FillOutputBlock(SeqOutputBlock* block, int32_t from, bool seek, bool loopRestart);
    static void RenderOutputBlock(SeqOutputBlock* block);
    // The pump's refill; false when the control block's stop flag is set.
    static bool RefillOutputBlocks();
    // At a start from tick 0: the controllers at tick 0 of clips on audio-port tracks.
    static void SendControllersAtZero();

    static int32_t GetPlayTick();
    static void SetStopFlag(bool stop);
    // Guards the renderer's queues (and the recorder's change of record track).
    static CCritSec& RenderLock();
    // True when the play song's loop is active with a clock source that can loop.
    static bool IsLoopActive();
};
