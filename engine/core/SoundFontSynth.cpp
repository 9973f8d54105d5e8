// The built-in SoundFont synthesizer (see SoundFontSynth.h).
#include "engine/core/SoundFontSynth.h"

#include "engine/core/FluidSynthLibrary.h"

#include <fluidsynth.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace {

// One queued message: its frame and length, then its bytes.
struct RecordHead {
    uint32_t frame;
    uint16_t size;
};
constexpr size_t RingBytes = 1 << 16;
// Longer messages (large system-exclusive dumps) mean nothing to this synthesizer.
constexpr size_t MaxMessage = 512;
// Below the smallest step of 24-bit audio: what FluidSynth's reverb leaves once every voice has
// ended (it never reaches zero by itself) counts as silence.
constexpr float SilentPeak = 1.0f / (1 << 24);

void Quiet(int, const char*, void*) {}

// FluidSynth's percussion channel, whose program changes choose from the drum bank.
constexpr int DrumChannel = 9;
constexpr int DrumBank = 128;

bool FileReadable(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::string CSoundFontSynth::DefaultSoundFontPath()
{
    for (const char* path : {"/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/default-GM.sf2"})
        if (FileReadable(path))
            return path;
    return {};
}

int CSoundFontSynth::DefaultPolyphony()
{
    int voices = 0;
    if (fluid_settings_t* settings = new_fluid_settings()) {
        fluid_settings_getint(settings, "synth.polyphony", &voices);
        delete_fluid_settings(settings);
    }
    return voices;
}

std::unique_ptr<CSoundFontSynth> CSoundFontSynth::Create(const std::string& clientName, uint32_t sampleRate,
                                                         const std::string& gmPath, std::string* why,
                                                         bool samplesOnDemand)
{
    // FluidSynth's informational chatter would only clutter the program's output.
    fluid_set_log_function(FLUID_INFO, Quiet, nullptr);
    fluid_set_log_function(FLUID_DBG, Quiet, nullptr);
    std::unique_ptr<CSoundFontSynth> self(new CSoundFontSynth);
    self->m_clientName = clientName;
    for (auto& font : self->m_fontOfBank)
        font.store(-1);
    self->m_settings = new_fluid_settings();
    if (!self->m_settings) {
        if (why)
            *why = FluidSynthLibraryLoaded() ? "FluidSynth settings could not be made"
                                             : "the FluidSynth library (libfluidsynth.so.3) could not be opened";
        return nullptr;
    }
    if (sampleRate > 0)
        fluid_settings_setnum(self->m_settings, "synth.sample-rate", sampleRate);
    fluid_settings_setstr(self->m_settings, "audio.driver", "jack");
    fluid_settings_setstr(self->m_settings, "audio.jack.id", clientName.c_str());
    fluid_settings_setint(self->m_settings, "audio.jack.autoconnect", 1);
    fluid_settings_setint(self->m_settings, "audio.jack.multi", 0);
    fluid_settings_getint(self->m_settings, "synth.polyphony", &self->m_polyphony);
    // Samples load with the presets a song chooses, not with the file: a General MIDI set is
    // some 150 MB, of which a song plays a few instruments.
    self->m_onDemand = samplesOnDemand && FluidSynthCanPinPresets() &&
                       fluid_settings_setint(self->m_settings, "synth.dynamic-sample-loading", 1) == FLUID_OK;
    self->m_synth = new_fluid_synth(self->m_settings);
    self->m_ring = jack_ringbuffer_create(RingBytes);
    if (!self->m_synth || !self->m_ring) {
        if (why)
            *why = "FluidSynth could not make a synthesizer";
        return nullptr;
    }
    jack_ringbuffer_mlock(self->m_ring);
    if (!self->StartAudio(why))
        return nullptr;
    self->m_worker = std::thread([s = self.get()] { s->Worker(); });
    if (gmPath.empty()) {
        self->m_defaultResult.store(loadNoFile);
        std::lock_guard lock(self->m_readyLock);
        self->m_ready.store(true, std::memory_order_release);
    } else {
        CSoundFontSynth* s = self.get();
        self->LoadBankAsync(0, gmPath, [s](int result) {
            s->m_defaultResult.store(result);
            std::lock_guard lock(s->m_readyLock);
            s->m_ready.store(true, std::memory_order_release);
            s->m_readyWake.notify_all();
        });
        // The channels' defaults are held from the start.
        self->PreloadPresets({}, false);
    }
    return self;
}

CSoundFontSynth::~CSoundFontSynth()
{
    {
        std::lock_guard lock(m_jobLock);
        m_stop = true;
    }
    m_jobWake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    if (m_driver)
        delete_fluid_audio_driver(m_driver);
    if (m_synth)
        delete_fluid_synth(m_synth);
    if (m_settings)
        delete_fluid_settings(m_settings);
    if (m_ring)
        jack_ringbuffer_free(m_ring);
}

bool CSoundFontSynth::StartAudio(std::string* why)
{
    // A busy server may refuse a new client's activation for a moment: a few tries.
    for (int i = 0; i < 5 && !(m_driver = new_fluid_audio_driver2(m_settings, &CSoundFontSynth::Render, this)); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!m_driver && why)
        *why = "FluidSynth's JACK audio driver did not start";
    return m_driver != nullptr;
}

void CSoundFontSynth::CloseAudio()
{
    if (m_driver)
        delete_fluid_audio_driver(m_driver);
    m_driver = nullptr;
}

bool CSoundFontSynth::ReconnectAudio(std::string* why)
{
    CloseAudio();
    return StartAudio(why);
}

bool CSoundFontSynth::WaitReady(int msec) const
{
    std::unique_lock lock(m_readyLock);
    return m_readyWake.wait_for(lock, std::chrono::milliseconds(msec), [this] { return IsReady(); });
}

int CSoundFontSynth::GetPolyphony() const { return m_polyphony; }

bool CSoundFontSynth::Post(uint32_t frame, const uint8_t* bytes, size_t size)
{
    if (size == 0 || size > MaxMessage || jack_ringbuffer_write_space(m_ring) < sizeof(RecordHead) + size) {
        m_dropped.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    RecordHead head{frame, static_cast<uint16_t>(size)};
    jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(&head), sizeof head);
    jack_ringbuffer_write(m_ring, reinterpret_cast<const char*>(bytes), size);
    return true;
}

void CSoundFontSynth::DropDue(uint32_t now)
{
    RecordHead head;
    // A message whose bytes the core is still writing stays: skipping it would pass the writer.
    while (jack_ringbuffer_peek(m_ring, reinterpret_cast<char*>(&head), sizeof head) == sizeof head &&
           static_cast<int32_t>(now - head.frame) > 0 && jack_ringbuffer_read_space(m_ring) >= sizeof head + head.size) {
        jack_ringbuffer_read_advance(m_ring, sizeof head + head.size);
        m_dropped.fetch_add(1, std::memory_order_relaxed);
    }
}

int CSoundFontSynth::Render(void* data, int len, int nfx, float* fx[], int nout, float* out[])
{
    auto* self = static_cast<CSoundFontSynth*>(data);
    for (int i = 0; i < nout; ++i)
        if (out[i])
            std::memset(out[i], 0, sizeof(float) * len);
    for (int i = 0; i < nfx; ++i)
        if (fx && fx[i])
            std::memset(fx[i], 0, sizeof(float) * len);
    if (nout < 2 || len <= 0)
        return 0;
    jack_client_t* clock = self->m_clock.load(std::memory_order_acquire);
    const uint32_t now = clock ? jack_last_frame_time(clock) : 0;
    std::unique_lock lock(self->m_loadLock, std::try_to_lock);
    if (!lock.owns_lock() && self->m_fileLoading.load()) {
        // A file's load holds the synthesizer: silence, and what fell due is gone.
        self->DropDue(now);
        return 0;
    }
    int pos = 0;
    bool rendered = false;
    auto render = [&](int upTo) {
        if (upTo <= pos)
            return;
        // Nothing sounds: the silence written above stands, and FluidSynth is spared the period.
        if (!self->m_quiet) {
            float* bufs[2] = {out[0] + pos, out[1] + pos};
            fluid_synth_process(self->m_synth, upTo - pos, 2, bufs, 2, bufs);
            rendered = true;
        }
        pos = upTo;
    };
    // Quiet from the first period with no voice whose output has died away, until a message
    // starts one.
    auto settle = [&] {
        if (!rendered || fluid_synth_get_active_voice_count(self->m_synth) > 0)
            return;
        float peak = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < len; ++i)
                peak = std::max(peak, std::fabs(out[c][i]));
        self->m_quiet = peak < SilentPeak;
    };
    if (!lock.owns_lock() || self->IsPreloading()) {
        // Presets are asked for or loading (FluidSynth's own lock is held while they read): what
        // sounds goes on, and the messages wait for them, since a program change may need them.
        render(len);
        settle();
        return 0;
    }
    // A message of the core's previous cycle plays one period later at its own frame; messages
    // of the cycle now running (the core may run before or after us) wait for the next call.
    RecordHead head;
    uint8_t bytes[MaxMessage];
    while (jack_ringbuffer_peek(self->m_ring, reinterpret_cast<char*>(&head), sizeof head) == sizeof head) {
        const int32_t age = static_cast<int32_t>(now - head.frame);
        if (age <= 0 || jack_ringbuffer_read_space(self->m_ring) < sizeof head + head.size)
            break;
        render(std::max(0, len - age));
        jack_ringbuffer_read_advance(self->m_ring, sizeof head);
        jack_ringbuffer_read(self->m_ring, reinterpret_cast<char*>(bytes), head.size);
        self->Apply(bytes, head.size);
        if (self->m_quiet && fluid_synth_get_active_voice_count(self->m_synth) > 0)
            self->m_quiet = false;
    }
    render(len);
    settle();
    return 0;
}

void CSoundFontSynth::Apply(const uint8_t* b, size_t size)
{
    const int status = b[0] & 0xF0;
    const int ch = b[0] & 0x0F;
    auto d1 = [&] { return size > 1 ? b[1] & 0x7F : 0; };
    auto d2 = [&] { return size > 2 ? b[2] & 0x7F : 0; };
    switch (status) {
    case 0x80: fluid_synth_noteoff(m_synth, ch, d1()); break;
    case 0x90:
        if (d2() == 0)
            fluid_synth_noteoff(m_synth, ch, d1());
        else
            fluid_synth_noteon(m_synth, ch, d1(), d2());
        break;
    case 0xA0: fluid_synth_key_pressure(m_synth, ch, d1(), d2()); break;
    case 0xB0: fluid_synth_cc(m_synth, ch, d1(), d2()); break;
    case 0xC0: fluid_synth_program_change(m_synth, ch, d1()); break;
    case 0xD0: fluid_synth_channel_pressure(m_synth, ch, d1()); break;
    case 0xE0: fluid_synth_pitch_bend(m_synth, ch, d1() | (d2() << 7)); break;
    case 0xF0:
        if (b[0] == 0xF0 && size > 2 && b[size - 1] == 0xF7)
            fluid_synth_sysex(m_synth, reinterpret_cast<const char*>(b + 1), static_cast<int>(size - 2),
                              nullptr, nullptr, nullptr, 0);
        else if (b[0] == 0xFF)
            fluid_synth_system_reset(m_synth);
        break;
    default: break;
    }
}

void CSoundFontSynth::Worker()
{
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_jobLock);
            m_jobWake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        if (job.task) {
            job.task();
            continue;
        }
        if (job.preload) {
            PreloadNow(job.uses, job.replace);
            std::lock_guard lock(m_readyLock);
            m_preloads.fetch_sub(1, std::memory_order_acq_rel);
            m_readyWake.notify_all();
            continue;
        }
        int result = LoadNow(job.bank, job.path);
        if (job.done)
            job.done(result);
    }
}

void CSoundFontSynth::LoadBankAsync(int bank, const std::string& path, std::function<void(int)> done)
{
    {
        std::lock_guard lock(m_jobLock);
        Job job;
        job.bank = bank;
        job.path = path;
        job.done = std::move(done);
        m_jobs.push_back(std::move(job));
    }
    m_jobWake.notify_one();
}

int CSoundFontSynth::LoadBank(int bank, const std::string& path)
{
    std::mutex doneLock;
    std::condition_variable doneWake;
    bool finished = false;
    int result = loadFailed;
    LoadBankAsync(bank, path, [&](int r) {
        std::lock_guard lock(doneLock);
        result = r;
        finished = true;
        doneWake.notify_all();
    });
    std::unique_lock lock(doneLock);
    doneWake.wait(lock, [&] { return finished; });
    return result;
}

void CSoundFontSynth::ClearBank(int bank)
{
    LoadBank(bank, std::string());
}

bool CSoundFontSynth::IsBankLoaded(int bank) const
{
    return bank >= 0 && bank <= MaxBank && m_fontOfBank[bank].load() >= 0;
}

std::string CSoundFontSynth::PresetName(int bank, int preset) const
{
    if (bank < 0 || bank > MaxBank || preset < 0 || preset > 127)
        return {};
    std::lock_guard lock(m_namesLock);
    return m_names[bank][preset];
}

int CSoundFontSynth::LoadNow(int bank, const std::string& path)
{
    // An empty path only clears the bank.
    if (bank < 0 || bank > MaxBank)
        return loadBadBank;
    if (!path.empty() && !FileReadable(path))
        return loadNoFile;
    // Raised before the lock is taken: a callback that finds the lock held then knows it is a file.
    m_fileLoading.store(true);
    struct Lowered {
        std::atomic<bool>& flag;
        ~Lowered() { flag.store(false); }
    } lowered{m_fileLoading};
    std::lock_guard lock(m_loadLock);
    const int old = m_fontOfBank[bank].exchange(-1);
    {
        std::lock_guard names(m_namesLock);
        for (auto& name : m_names[bank])
            name.clear();
    }
    if (old >= 0) {
        fluid_synth_sfunload(m_synth, old, 1);
        // Its presets went with it.
        std::lock_guard held(m_heldLock);
        for (auto it = m_held.begin(); it != m_held.end();)
            it = std::get<0>(*it) == old ? m_held.erase(it) : std::next(it);
    }
    if (path.empty())
        return loadOk;
    errno = 0;
    const int id = fluid_synth_sfload(m_synth, path.c_str(), 1);
    if (id == FLUID_FAILED)
        return errno == ENOMEM ? loadNoMemory : loadFailed;
    if (bank > 0)
        fluid_synth_set_bank_offset(m_synth, id, bank);
    // Messages dropped while the file loaded may have left notes without their ends.
    fluid_synth_all_notes_off(m_synth, -1);
    if (fluid_sfont_t* font = fluid_synth_get_sfont_by_id(m_synth, id)) {
        std::lock_guard names(m_namesLock);
        for (int p = 0; p < 128; ++p)
            if (fluid_preset_t* preset = fluid_sfont_get_preset(font, 0, p))
                if (const char* name = fluid_preset_get_name(preset))
                    m_names[bank][p] = name;
    }
    m_fontOfBank[bank].store(id);
    return loadOk;
}

void CSoundFontSynth::PreloadPresets(std::vector<PresetUse> uses, bool replace)
{
    if (!m_onDemand)
        return;
    m_preloads.fetch_add(1, std::memory_order_acq_rel);
    {
        std::lock_guard lock(m_jobLock);
        Job job;
        job.preload = true;
        job.replace = replace;
        job.uses = std::move(uses);
        m_jobs.push_back(std::move(job));
    }
    m_jobWake.notify_one();
}

void CSoundFontSynth::AboutToSend(uint32_t message)
{
    const int channel = static_cast<int>(message & 0x0F);
    const int data1 = static_cast<int>(message >> 8 & 0x7F);
    switch (message & 0xF0) {
    case 0xB0:
        if (data1 == 0)
            m_sentBank[channel].store(static_cast<int>(message >> 16 & 0x7F));
        break;
    case 0xC0:
        PreloadPresets({PresetUse{channel, m_sentBank[channel].load(), data1}}, false);
        break;
    default: break;
    }
}

bool CSoundFontSynth::WaitPreloaded(int msec) const
{
    std::unique_lock lock(m_readyLock);
    return m_readyWake.wait_for(lock, std::chrono::milliseconds(msec), [this] { return !IsPreloading(); });
}

bool CSoundFontSynth::FindPreset(int bank, int program, PresetKey* key) const
{
    // FluidSynth's own search: the font loaded last first, each at its bank offset.
    const int count = fluid_synth_sfcount(m_synth);
    for (int i = 0; i < count; ++i) {
        fluid_sfont_t* font = fluid_synth_get_sfont(m_synth, static_cast<unsigned>(i));
        if (!font)
            continue;
        const int id = fluid_sfont_get_id(font);
        const int inFont = bank - fluid_synth_get_bank_offset(m_synth, id);
        if (inFont >= 0 && fluid_sfont_get_preset(font, inFont, program)) {
            *key = {id, bank, program};
            return true;
        }
    }
    return false;
}

bool CSoundFontSynth::Resolve(const PresetUse& use, PresetKey* key) const
{
    // As FluidSynth's program change finds it: the percussion channel takes the drum bank whatever
    // controller 0 said; a missing drum kit falls back to the standard one, a missing melodic
    // preset to bank 0's of that program, then to bank 0's first.
    const int program = use.program & 127;
    if (use.channel == DrumChannel)
        return FindPreset(DrumBank, program, key) || FindPreset(DrumBank, 0, key);
    return FindPreset(use.bank & 127, program, key) || FindPreset(0, program, key) || FindPreset(0, 0, key);
}

bool CSoundFontSynth::IsPresetHeld(const PresetUse& use)
{
    if (!m_onDemand)
        return true;
    std::mutex doneLock;
    std::condition_variable doneWake;
    bool finished = false, held = false;
    Job job;
    job.task = [&] {
        PresetKey key;
        const bool found = Resolve(use, &key);
        std::lock_guard lock(doneLock);
        if (found) {
            std::lock_guard h(m_heldLock);
            held = m_held.count(key) > 0;
        }
        finished = true;
        doneWake.notify_all();
    };
    {
        std::lock_guard lock(m_jobLock);
        m_jobs.push_back(std::move(job));
    }
    m_jobWake.notify_one();
    std::unique_lock lock(doneLock);
    doneWake.wait(lock, [&] { return finished; });
    return held;
}

int CSoundFontSynth::GetHeldPresetCount() const
{
    std::lock_guard lock(m_heldLock);
    return static_cast<int>(m_held.size());
}

void CSoundFontSynth::PreloadNow(const std::vector<PresetUse>& uses, bool replace)
{
    std::set<PresetKey> want;
    PresetKey key;
    // The channels' defaults stay held: every channel rests on one, and the last channel to
    // leave an unheld preset would free its samples on the audio thread.
    for (const PresetUse& use : {PresetUse{0, 0, 0}, PresetUse{DrumChannel, 0, 0}})
        if (Resolve(use, &key))
            want.insert(key);
    for (const PresetUse& use : uses)
        if (use.channel >= 0 && use.channel < 16 && Resolve(use, &key))
            want.insert(key);
    std::set<PresetKey> held;
    {
        std::lock_guard lock(m_heldLock);
        held = m_held;
    }
    std::vector<PresetKey> add, drop;
    for (const PresetKey& k : want)
        if (!held.count(k))
            add.push_back(k);
    if (replace)
        for (const PresetKey& k : held)
            if (!want.count(k))
                drop.push_back(k);
    if (add.empty() && drop.empty())
        return;
    // The callback applies no message meanwhile: FluidSynth's lock is held while samples read.
    std::lock_guard lock(m_loadLock);
    for (const PresetKey& k : add) {
        if (fluid_synth_pin_preset(m_synth, std::get<0>(k), std::get<1>(k), std::get<2>(k)) != FLUID_OK)
            continue;
        std::lock_guard h(m_heldLock);
        m_held.insert(k);
    }
    for (const PresetKey& k : drop) {
        fluid_synth_unpin_preset(m_synth, std::get<0>(k), std::get<1>(k), std::get<2>(k));
        std::lock_guard h(m_heldLock);
        m_held.erase(k);
    }
}
