// The built-in SoundFont synthesizer: a FluidSynth instance that plays the MIDI the core's cycle
// sends it, one JACK period late and at each message's own frame, on an audio client of its own
// (FluidSynth's JACK driver, connected to the system's playback ports when there are any).
//
// Loading a SoundFont holds FluidSynth's lock for as long as it reads the file, so loads run on the
// synthesizer's own thread and the audio callback never waits for one: while a load runs, the
// callback plays silence and drops the messages that fall due, and every note is stopped once the
// load is done.
//
// A file loads its presets' descriptions only; a preset's samples load when a song is going to
// choose it (PreloadPresets, on the synthesizer's thread) and stay until another song no longer
// does. Loaded on the audio thread, by the program change itself, they would cost it a disk read.
// While presets load, what sounds goes on and the messages wait for them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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
    // FluidSynth or the client cannot be made. Samples load with the presets chosen unless
    // samplesOnDemand is false (whole files, for comparisons).
    static std::unique_ptr<CSoundFontSynth> Create(const std::string& clientName, uint32_t sampleRate,
                                                   const std::string& gmPath, std::string* why,
                                                   bool samplesOnDemand = true);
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

    // A program a song chooses: its channel, the bank its controller 0 selected there, the program.
    struct PresetUse {
        int channel = 0;
        int bank = 0;
        int program = 0;
    };
    // Loads the samples of the presets these choose (as a program change on that channel would
    // find them) on the synthesizer's thread, and keeps them loaded. With replace, presets loaded
    // for earlier calls that these do not name are let go; the channels' defaults always stay.
    void PreloadPresets(std::vector<PresetUse> uses, bool replace);
    // True from a PreloadPresets call until its presets are loaded: the start of playback waits.
    // A message about to be sent outside a song's playback (a patch chosen, a hardware state):
    // a program change loads its preset first, and the messages wait for it.
    void AboutToSend(uint32_t message);
    bool IsPreloading() const { return m_preloads.load(std::memory_order_acquire) > 0; }
    bool WaitPreloaded(int msec) const;
    // Whether the preset a program change on the channel would choose has its samples held loaded
    // (always true when whole files load). Asked on the synthesizer's thread, which alone touches
    // the fonts, and waited for.
    bool IsPresetHeld(const PresetUse& use);
    // How many presets are held loaded.
    int GetHeldPresetCount() const;
    // Whether files load only their presets' descriptions (FluidSynth 2.2 on).
    bool LoadsSamplesOnDemand() const { return m_onDemand; }

    // Messages that fell due while a load held the synthesizer, or found the queue full.
    uint64_t GetDroppedCount() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    CSoundFontSynth() = default;
    static int Render(void* data, int len, int nfx, float* fx[], int nout, float* out[]);
    void Apply(const uint8_t* bytes, size_t size);
    bool StartAudio(std::string* why);
    void Worker();
    int LoadNow(int bank, const std::string& path);
    void PreloadNow(const std::vector<PresetUse>& uses, bool replace);
    void DropDue(uint32_t now);

    // A preset as FluidSynth pins it: font id, bank (with the font's offset), program.
    using PresetKey = std::tuple<int, int, int>;
    bool FindPreset(int bank, int program, PresetKey* key) const;
    bool Resolve(const PresetUse& use, PresetKey* key) const;

    struct Job {
        int bank = 0;
        std::string path;
        std::function<void(int)> done;
        std::function<void()> task;  // runs on the synthesizer's thread, instead of a load
        bool preload = false;
        bool replace = false;
        std::vector<PresetUse> uses;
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
    bool m_onDemand = false;
    // Set while a file loads or unloads (the callback then plays silence); a preload holds
    // m_loadLock without it (the callback then renders but applies no message).
    std::atomic<bool> m_fileLoading{false};
    std::atomic<int> m_preloads{0};
    // The audio callback's own: no voice sounds and the output has died away, so periods are
    // silence without FluidSynth rendering them.
    bool m_quiet = false;
    // The bank controller 0 last chose on each channel in what AboutToSend saw.
    std::atomic<int> m_sentBank[16] = {};
    // The presets held loaded; written on the synthesizer's thread.
    mutable std::mutex m_heldLock;
    std::set<PresetKey> m_held;
    // The FluidSynth font of each bank (-1 none), read by any thread.
    std::atomic<int> m_fontOfBank[MaxBank + 1];
    // The jobs queued for the synthesizer's thread and its stop flag; any thread queues.
    std::mutex m_jobLock;
    std::condition_variable m_jobWake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::thread m_worker;
    // Taken around the ready flag's and the preload count's changes, so that a waiter never
    // misses the wake-up that follows them.
    mutable std::mutex m_readyLock;
    mutable std::condition_variable m_readyWake;
};
