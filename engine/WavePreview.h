// A wave file played as it is on the first audio output, for the user to hear before importing
// or deleting it: the open dialog's and Clean Audio Disk's Play. A thread of its own reads the
// file (converted to the device's rate) into a ring; the core's cycle adds the ring to the
// output, so a preview is heard only while a device runs and is silent without one. The engine
// owns one beside its audio transport; the application reaches it through its play transport.
//
// Threads: Play, Stop and IsPlaying on the user-interface thread; MixInto on the core's cycle.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

class CAudTransport;
class CAudWaveReader;

class CWavePreview {
public:
    // The file plays at the device rate of this transport.
    explicit CWavePreview(const CAudTransport& transport);
    // Stops any preview and joins its reader: a thread left joinable ends the process.
    ~CWavePreview();
    CWavePreview(const CWavePreview&) = delete;
    CWavePreview& operator=(const CWavePreview&) = delete;

    // Stops any preview and starts this file; false when it is no wave the engine reads.
    bool Play(const std::string& path);
    void Stop();
    // True from Play until the file has played out or Stop; without a device it plays out at once.
    bool IsPlaying() const;

    // The core's cycle: adds the preview's next frames to the first output's two buffers.
    // Real time: never allocates, locks or waits.
    void MixInto(float* const* outs, int outCount, unsigned nframes);

private:
    struct SPlay;
    static void Feed(SPlay* p, std::unique_ptr<CAudWaveReader> reader, int deviceRate);

    const CAudTransport& m_transport;
    // The preview the cycle reads; exchanged only while no cycle can hold it (see Stop).
    std::atomic<SPlay*> m_live{nullptr};
    std::atomic<int> m_inCycle{0};
    std::unique_ptr<SPlay> m_play;
    // A preview that played out keeps its finished thread until the next Play or Stop.
    std::thread m_reader;
};
