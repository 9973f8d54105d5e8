// The engine's two worker threads: the play thread pumps the current clock source when the core
// wants output; the input thread drains the core's input queue to the input observers (and to
// the recorder and live effects through the input sink). Both are created suspended at engine
// open and end at engine close.
#pragma once

#include "engine/MidiInputMonitor.h"
#include "platform/sys/CritSec.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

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

// What the threads share with their owner: settings and counters the threads read on every pass.
// A thread that would not end keeps it alive after its owner has gone. All atomic: the owner
// writes on the user-interface thread, the threads read.
// How far ahead of Now the play thread fills the output blocks unless the settings say otherwise.
inline constexpr int kDefaultPumpDataMsec = 500;

struct SEngineThreadShared {
    std::atomic<int> pumpDataMsec{kDefaultPumpDataMsec};
    std::atomic<int> pulseClients{0};
    std::atomic<int> loopPasses{0};
    std::atomic<IEngineInputSink*> sink{nullptr};
    // The observers of the input the input thread drains.
    CMidiInputMonitor inputMonitor;
};

// Threads: started, stopped and woken by the owner on the user-interface thread; the pass runs
// on the thread under Lock(), which callers that do the pass's work by hand take too.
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
    // What a profiler shows for the thread.
    virtual const char* ThreadName() const = 0;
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
    explicit CPlayThread(CSysEvent& playData, std::shared_ptr<SEngineThreadShared> shared = std::make_shared<SEngineThreadShared>())
        : CEngineThread(playData), m_shared(std::move(shared)) {}
    // The clock source's pump while playing; false reports a failed pump.
    void SetPump(std::function<bool()> pump);
    bool TakePumpFailed() { return m_pumpFailed.exchange(false); }

protected:
    void RunPass() override;
    int RunningPriority(int setting) const override;
    const char* ThreadName() const override { return "renderer"; }

private:
    std::shared_ptr<SEngineThreadShared> m_shared;
    // Set by the owner while the thread may be running a pass with it.
    CCritSec m_pumpLock;
    std::function<bool()> m_pump GUARDED_BY(m_pumpLock);
    std::atomic<bool> m_pumpFailed{false};
};

class CInputThread : public CEngineThread {
public:
    CInputThread(CSysEvent& input, SeqMidiInQueue* queue,
                 std::shared_ptr<SEngineThreadShared> shared = std::make_shared<SEngineThreadShared>())
        : CEngineThread(input), m_queue(queue), m_shared(std::move(shared)) {}
    // Drains the queue now (the thread's pass, callable by tests and the transport).
    void Drain();
    // Loop passes the queue reported so far.
    int GetLoopPassCount() const { return m_shared->loopPasses.load(); }

protected:
    void RunPass() override;
    int RunningPriority(int setting) const override;
    const char* ThreadName() const override { return "midi input"; }

private:
    SeqMidiInQueue* m_queue;
    std::shared_ptr<SEngineThreadShared> m_shared;
    uint32_t m_nextPulse = 0;  // the thread's own
};

// The engine's threads, a member of the engine: started at engine open, ended at engine close. The
// threads wait on the engine's events, the input thread drains its core's input queue, and the
// priorities and "PumpDataMsec" come from its settings file.
class CEngineThreads {
public:
    CEngineThreads();
    ~CEngineThreads();
    CEngineThreads(const CEngineThreads&) = delete;
    CEngineThreads& operator=(const CEngineThreads&) = delete;

    bool Start(CSysEvent& playData, CSysEvent& input, ISeqCore& core, const char* iniPath);
    // False when a thread would not end; it is then kept, with what it uses, never freed.
    bool Stop();
    CPlayThread* GetPlayThread() const { return m_play.get(); }
    CInputThread* GetInputThread() const { return m_input.get(); }
    // At least 20; written to the settings file.
    void SetPumpDataMsec(int msec);
    int GetPumpDataMsec() const { return m_shared->pumpDataMsec.load(); }
    void SetInputSink(IEngineInputSink* sink) { m_shared->sink.store(sink); }
    // While any client wants them, the input thread calls the sink's OnInputPulse every period.
    void AddInputPulseClient();
    void RemoveInputPulseClient() { m_shared->pulseClients.fetch_sub(1); }
    int GetInputPulseClientCount() const { return m_shared->pulseClients.load(); }
    int GetLoopPassCount() const { return m_shared->loopPasses.load(); }
    // The input's observers; whoever holds it keeps it alive, as a thread that would not end does.
    std::shared_ptr<CMidiInputMonitor> GetInputMonitor() const
    {
        return std::shared_ptr<CMidiInputMonitor>(m_shared, &m_shared->inputMonitor);
    }

private:
    std::shared_ptr<SEngineThreadShared> m_shared;
    std::string m_iniPath;
    std::unique_ptr<CPlayThread> m_play;
    std::unique_ptr<CInputThread> m_input;
};

inline int GetInputPulsePeriod() { return 500; }
