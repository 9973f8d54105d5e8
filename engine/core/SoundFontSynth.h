// The built-in SoundFont synthesizer: a FluidSynth instance that plays the MIDI the core's cycle
// sends it, one JACK period late and at each message's own frame, on an audio client of its own
// (FluidSynth's JACK driver, connected to the system's playback ports when there are any).
//
// Loading a SoundFont holds FluidSynth's lock for as long as it reads the file (seconds for the
// General MIDI set), so loads run on the synthesizer's own thread and the audio callback never
// waits for one: while a load runs, the callback plays silence and drops the messages that fall
// due, and every note is stopped once the load is done.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <jack/jack.h>
#include <jack/ringbuffer.h>

struct _fluid_hashtable_t;
struct _fluid_synth_t;
struct _fluid_audio_driver_t;

class CSoundFontSynth {
public:
    // Error codes of a bank load, as the banks' callers report them.
    enum ELoadResult : int {
        loadOk = 0,
        loadBadBank = 106,
        loadNoFile = 107,
        loadNoMemory = 203,
        loadFailed = -1,       // anything else: "Undefined SoundFont error."
    };
    static constexpr int MaxBank = 127;

    // The synthesizer's own General MIDI set (fluid-soundfont-gm), or "" when not installed.
    static std::string DefaultSoundFontPath();
    // The voices a synthesizer made now would have (FluidSynth's polyphony setting).
    static int DefaultPolyphony();

    // A synthesizer at the server's rate with its audio client named clientName, loading
    // gmPath (when not empty) as bank 0 on its own thread; null with the reason in *why when
    // FluidSynth or the client cannot be made.
    static std::unique_ptr<CSoundFontSynth> Create(const std::string& clientName, uint32_t sampleRate,
                                                   const std::string& gmPath, std::string* why);
    ~CSoundFontSynth();
    CSoundFontSynth(const CSoundFontSynth&) = delete;
    CSoundFontSynth& operator=(const CSoundFontSynth&) = delete;

    // The client whose cycles the messages' frames count (the core's): the audio callback reads
    // the frame its cycle began at through it.
    void SetFrameClock(jack_client_t* client) { m_clock.store(client, std::memory_order_release); }
    // Real-time, one producer: a MIDI message due at the server's frame (jack_last_frame_time's
    // count). False when the queue to the synthesizer is full.
    bool Post(uint32_t frame, const uint8_t* bytes, size_t size);

    // True once the General MIDI set's load has ended, well or not.
    bool IsReady() const { return m_ready.load(std::memory_order_acquire); }
    bool WaitReady(int msec) const;
    // The result of the General MIDI set's load (loadOk before it ended).
    int GetDefaultLoadResult() const { return m_defaultResult.load(); }
    int GetPolyphony() const;
    // The name the audio client asked for (the server may have added a suffix).
    const std::string& GetClientName() const { return m_clientName; }

    // Closes the audio client (one whose server went away); the loaded banks stay.
    void CloseAudio();
    // A new audio client on the server now running (after the old one went away); the loaded
    // banks stay.
    bool ReconnectAudio(std::string* why);

    // Loads path as bank 1..127 (its presets at bank offset n) on the synthesizer's thread and
    // waits for it; replaces what the bank held. The result is an ELoadResult.
    int LoadBank(int bank, const std::string& path);
    // The same without waiting: done runs on the synthesizer's thread with the result.
    void LoadBankAsync(int bank, const std::string& path, std::function<void(int)> done);
    void ClearBank(int bank);
    bool IsBankLoaded(int bank) const;
    // The name of the preset at (bank 0 of the bank's file, preset); "" when it has none.
    std::string PresetName(int bank, int preset) const;

    // Messages that fell due while a load held the synthesizer, or found the queue full.
    uint64_t GetDroppedCount() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    CSoundFontSynth() = default;
    static int Render(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    void Apply(const uint8_t* bytes, size_t size);
    bool StartAudio(std::string* why);
    void Worker();
    int LoadNow(int bank, const std::string& path);
    void DropDue(uint32_t now);

    struct Job {
        int bank;
        std::string path;
        std::function<void(int)> done;
    };

    _fluid_hashtable_t* m_settings = nullptr;
    _fluid_synth_t* m_synth = nullptr;
    _fluid_audio_driver_t* m_driver = nullptr;
    jack_ringbuffer_t* m_ring = nullptr;
    std::string m_clientName;
    std::atomic<jack_client_t*> m_clock{nullptr};
    int m_polyphony = 0;
    // The preset names of each bank's file (its bank 0), taken when it loads.
    mutable std::mutex m_namesLock;
    std::string m_names[MaxBank + 1][128];
    // Held by a load for its whole length; the audio callback only tries it.
    std::mutex m_loadLock;
    std::atomic<bool> m_ready{false};
    std::atomic<int> m_defaultResult{loadOk};
    std::atomic<uint64_t> m_dropped{0};
    // The FluidSynth font of each bank (-1 none), read by any thread.
    std::atomic<int> m_fontOfBank[MaxBank + 1];
    std::mutex m_jobLock;
    std::condition_variable m_jobWake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::thread m_worker;
    mutable std::mutex m_readyLock;
    mutable std::condition_variable m_readyWake;
};
