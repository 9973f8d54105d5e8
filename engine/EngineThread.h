// The engine's two worker threads: the play thread pumps the current clock source when the core
// wants output; the input thread drains the core's input queue to the input observers (and to
// the recorder and live effects through the input sink). Both are created suspended at engine
// open and end at engine close.
#pragma once

#include "platform/sys/CritSec.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CSysEvent;
class ISeqCore;
struct SeqMidiInQueue;

// What the input thread hands on besides the observers; installed by the engine.
class IEngineInputSink {
public:
    virtual ~IEngineInputSink() = default;
    virtual void OnLoopPass(int32_t /*tick*/) {}
    virtual void OnSysxReady(int32_t /*tick*/) {}
    // Before the observers see the message (the recorder's turn).
    virtual void OnShortMsg(int32_t /*tick*/, uint32_t /*message*/) {}
    virtual void OnInputDrained(int32_t /*earliestTick*/) {}
    virtual void OnInputPulse() {}
};

class CEngineThread {
public:
    virtual ~CEngineThread();

    // Creates the thread suspended at idle priority; the running priority comes from the setting.
    bool Create(int prioritySetting);
    void Resume();
    void Suspend();
    // Ends the thread: stop flag, resume, signal, wait at most 3000 ms. A thread that does not end
    // is left running with the state it uses (never freed under it); false then, and the owner
    // must keep this object alive too.
    bool Stop();
    void Wake();
    bool Exists() const;
    bool IsSuspended() const;

protected:
    explicit CEngineThread(CSysEvent& wake) : m_wake(wake) {}
    // One pass: wait for work and do it (under Lock()). False ends the thread.
    virtual void RunPass() = 0;
    virtual int RunningPriority(int setting) const = 0;
    CCritSec& Lock();
    bool StopRequested() const;
    bool SuspendedFlag() const;
    CSysEvent& m_wake;

private:
    struct State;
    std::shared_ptr<State> m_state;
    int m_runningPriority = 0;
};

class CPlayThread : public CEngineThread {
public:
    explicit CPlayThread(CSysEvent& playData) : CEngineThread(playData) {}
    // The clock source's pump while playing; false reports a failed pump.
    void SetPump(std::function<bool()> pump);
    bool TakePumpFailed() { return m_pumpFailed.exchange(false); }

protected:
    void RunPass() override;
    int RunningPriority(int setting) const override;

private:
    std::function<bool()> m_pump;
    CCritSec m_pumpLock;
    std::atomic<bool> m_pumpFailed{false};
};

class CInputThread : public CEngineThread {
public:
    CInputThread(CSysEvent& input, SeqMidiInQueue* queue) : CEngineThread(input), m_queue(queue) {}
    // Drains the queue now (the thread's pass, callable by tests and the transport).
    void Drain();

protected:
    void RunPass() override;
    int RunningPriority(int setting) const override;

private:
    SeqMidiInQueue* m_queue;
    uint32_t m_nextPulse = 0;
};

// Engine-wide thread control (created at engine open, ended at engine close): the threads wait on
// the engine's events, the input thread drains its core's input queue, and the priorities and
// "PumpDataMsec" come from its settings file.
bool StartEngineThreads(CSysEvent& playData, CSysEvent& input, ISeqCore& core, const char* iniPath);
// False when a thread would not end; what it uses must then be kept alive.
bool StopEngineThreads();
CPlayThread* GetPlayThread();
CInputThread* GetInputThread();
void SetPumpDataMsec(int msec);
int GetPumpDataMsec();
void SetEngineInputSink(IEngineInputSink* sink);
void AddInputPulseClient();
void RemoveInputPulseClient();
inline int GetInputPulsePeriod() { return 500; }
int GetLoopPassCount();
