// Sending system-exclusive banks as Send All does (the percent box, the status line) to a client
// on a private JACK dummy server that counts what arrives: bytes a second against the engine's
// pacing settings (packet size, milliseconds between packets, whether the pause follows only
// whole messages). Arguments: packet bytes, delay in ms, delay after F7, banks of 64 KB.
#include "JackBenchServer.h"
#include "engine/Engine.h"
#include "engine/SysxTransfer.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/SysxBank.h"
#include "song/SysxBankHost.h"
#include "views/base/SysxSend.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kBankBytes = 64 * 1024;

// Counts the bytes that reach its input.
struct ByteSink {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    std::atomic<uint64_t> bytes{0};

    bool Open()
    {
        jack_status_t st;
        client = jack_client_open("hdsysxbenchsink", JackNoStartServer, &st);
        if (!client)
            return false;
        port = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
        jack_set_process_callback(client, [](jack_nframes_t n, void* arg) {
            auto* self = static_cast<ByteSink*>(arg);
            void* buf = jack_port_get_buffer(self->port, n);
            const uint32_t count = jack_midi_get_event_count(buf);
            uint64_t got = 0;
            for (uint32_t i = 0; i < count; ++i) {
                jack_midi_event_t e;
                if (jack_midi_event_get(&e, buf, i) == 0)
                    got += e.size;
            }
            self->bytes.fetch_add(got, std::memory_order_relaxed);
            return 0;
        }, this);
        return port && jack_activate(client) == 0;
    }
    ~ByteSink()
    {
        if (client) {
            jack_deactivate(client);
            jack_client_close(client);
        }
    }
};

void BM_SendAllSysxBanks(benchmark::State& state)
{
    const int packet = static_cast<int>(state.range(0));
    const int delay = static_cast<int>(state.range(1));
    const bool afterF7 = state.range(2) != 0;
    const int banks = static_cast<int>(state.range(3));
    benchjack::PrivateServer server;
    if (!server.Start()) {
        SkipRun(state, "jackd could not be started");
        return;
    }
    if (!getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    CUiApp::Ensure();
    CSysxBankHost::InstallIfNone();
    ByteSink sink;
    if (!sink.Open()) {
        SkipRun(state, "the sink client could not be opened");
        return;
    }
    char tmpl[] = "/tmp/hdsysxbenchXXXXXX";
    const std::string home = mkdtemp(tmpl);
    setenv("HEARTHDESK_HOME", home.c_str(), 1);
    std::ofstream(home + "/RODOVI.INI") << "[Options]\nSendLocalOff=0\n[MIDI Output Devices]\n0="
                                        << jack_port_name(sink.port) << "\n";
    WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    CEngine engine;
    engine.Open("");
    CSysxTransfer::SetSettings(engine.GetMidiPorts(), packet, delay, afterF7);
    CSeq* song = CSeq::Create();
    std::vector<uint8_t> dump(kBankBytes, 0x11);
    dump.front() = 0xF0;
    dump.back() = 0xF7;
    for (int i = 0; i < banks; ++i) {
        CSysxBank* bank = CSysxBank::Create(song, i);
        if (!bank || !bank->AppendData(dump.data(), kBankBytes)) {
            SkipRun(state, "out of memory");
            return;
        }
    }
    const uint64_t total = uint64_t(banks) * kBankBytes;
    uint64_t sent = 0;
    for (auto _ : state) {
        const uint64_t from = sink.bytes.load();
        SendAllSysxBanks(song);
        // Until the last packet has left the engine's queue and reached the sink.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (sink.bytes.load() - from < total && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        sent += sink.bytes.load() - from;
        if (sink.bytes.load() - from < total) {
            state.SkipWithError("not every byte arrived (the engine refused a packet)");
            break;
        }
    }
    state.counters["bytes_per_second"] = benchmark::Counter(double(sent), benchmark::Counter::kIsRate);
    state.counters["banks"] = banks;
    CSysxTransfer::SetSettings(engine.GetMidiPorts(), 1024, 60, true);
    CSeq::Destroy(song);
    engine.Close();
}
// The defaults (1024-byte packets, 60 ms apart), then faster pacings over all 256 banks.
BENCHMARK(BM_SendAllSysxBanks)
    ->Args({1024, 60, 1, 2})
    ->Args({1024, 1, 1, 256})
    ->Args({4096, 0, 0, 256})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
