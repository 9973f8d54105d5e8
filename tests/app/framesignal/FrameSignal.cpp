// A JACK client that plays the frame signal (tests/support/FrameSignal.h) on its port "out", each
// cycle from the frame the server's clock gives it, and notes every cycle: the frame it played
// from, the server's frame when it had written the cycle (another means the server began the next
// cycle meanwhile) and the time (the monotonic clock, as the end-to-end scripts stamp the server's
// log). Told to end (SIGTERM, SIGINT), it writes into FOLDER:
//   cycles.txt  one line a cycle: "<frame> <frame when written> <seconds>"
//   signal.f32  the signal as 32-bit floats from the first cycle's frame to the last one's end
// Usage: hd_framesignal CLIENT FOLDER
#include "support/FrameSignal.h"

#include <jack/jack.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

struct Cycle {
    uint32_t frame;
    uint32_t frameAfter;
    double seconds;
};

jack_client_t* g_client = nullptr;
jack_port_t* g_port = nullptr;
std::vector<Cycle> g_cycles;            // made before the client runs: the cycle never allocates
std::atomic<size_t> g_count{0};
std::atomic<uint32_t> g_period{0};
volatile std::sig_atomic_t g_quit = 0;

int OnProcess(jack_nframes_t n, void*)
{
    const uint32_t frame = jack_last_frame_time(g_client);
    auto* out = static_cast<float*>(jack_port_get_buffer(g_port, n));
    for (jack_nframes_t i = 0; i < n; ++i)
        out[i] = hd::test::FrameSignalAt(static_cast<int64_t>(frame) + i);
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const size_t c = g_count.load(std::memory_order_relaxed);
    if (c < g_cycles.size()) {
        g_cycles[c] = {frame, jack_last_frame_time(g_client), static_cast<double>(now.tv_sec) + now.tv_nsec * 1e-9};
        g_count.store(c + 1, std::memory_order_release);
    }
    g_period.store(n, std::memory_order_relaxed);
    return 0;
}

void OnSignal(int) { g_quit = 1; }

bool WriteOut(const std::string& folder)
{
    const size_t n = g_count.load(std::memory_order_acquire);
    FILE* cycles = std::fopen((folder + "/cycles.txt").c_str(), "w");
    if (!cycles)
        return false;
    uint32_t first = n ? g_cycles[0].frame : 0, last = first;
    for (size_t i = 0; i < n; ++i) {
        const Cycle& c = g_cycles[i];
        std::fprintf(cycles, "%u %u %.6f\n", c.frame, c.frameAfter, c.seconds);
        first = std::min(first, c.frame);
        last = std::max(last, c.frame);
    }
    bool ok = std::fclose(cycles) == 0;
    FILE* signal = std::fopen((folder + "/signal.f32").c_str(), "wb");
    if (!signal)
        return false;
    const int64_t end = n ? static_cast<int64_t>(last) + g_period.load() : first;
    std::vector<float> block;
    for (int64_t f = first; f < end; f += 65536) {
        block.clear();
        for (int64_t g = f; g < std::min<int64_t>(end, f + 65536); ++g)
            block.push_back(hd::test::FrameSignalAt(g));
        ok = std::fwrite(block.data(), sizeof(float), block.size(), signal) == block.size() && ok;
    }
    return std::fclose(signal) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: hd_framesignal CLIENT FOLDER\n");
        return 2;
    }
    g_cycles.resize(size_t(1) << 20);  // an hour and a half of 256-frame cycles
    jack_status_t status;
    g_client = jack_client_open(argv[1], JackNoStartServer, &status);
    if (!g_client) {
        std::fprintf(stderr, "hd_framesignal: no JACK server\n");
        return 1;
    }
    g_port = jack_port_register(g_client, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGINT, OnSignal);
    if (!g_port || jack_set_process_callback(g_client, OnProcess, nullptr) != 0 || jack_activate(g_client) != 0) {
        std::fprintf(stderr, "hd_framesignal: the client could not start\n");
        jack_client_close(g_client);
        return 1;
    }
    while (!g_quit)
        usleep(20000);
    jack_deactivate(g_client);
    const bool written = WriteOut(argv[2]);
    jack_client_close(g_client);
    return written ? 0 : 1;
}
