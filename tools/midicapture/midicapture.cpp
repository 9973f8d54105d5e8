// midicapture NAME [OUTFILE]: a JACK client "NAME" with one MIDI input port "capture"; every
// message that reaches it is written as one line "FRAME BYTE BYTE ..." (the frame the server
// stamped it with, the bytes in hexadecimal) to OUTFILE or standard output, until SIGINT or
// SIGTERM. The process cycle only queues; the main thread writes.
#include <jack/jack.h>
#include <jack/midiport.h>
#include <jack/ringbuffer.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Records incoming MIDI through a ring buffer between two threads. OnProcess, on JACK's thread,
// turns each event into a fixed-size Message and queues it; main polls every 20 ms and prints what
// has gathered. The ring and port must exist before the client is activated, since the callback
// uses both.
struct Message {
    uint64_t frame;
    uint32_t size;
    uint8_t bytes[12];
};

jack_port_t* g_port = nullptr;
jack_ringbuffer_t* g_ring = nullptr;
std::atomic<bool> g_stop{false};
std::atomic<uint64_t> g_lost{0};

int OnProcess(jack_nframes_t n, void* arg)
{
    auto* client = static_cast<jack_client_t*>(arg);
    void* buffer = jack_port_get_buffer(g_port, n);
    // Event times count from the start of the cycle, so this start is added to place them on the
    // server's clock.
    const uint64_t start = jack_last_frame_time(client);
    const uint32_t count = jack_midi_get_event_count(buffer);
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t e;
        if (jack_midi_event_get(&e, buffer, i) != 0)
            continue;
        Message m{start + e.time, uint32_t(e.size), {}};
        // Keeps at most 12 bytes while size holds the full length: of a 20-byte message the first
        // 12 are stored, and drain limits its loop to match.
        std::memcpy(m.bytes, e.buffer, e.size < sizeof m.bytes ? e.size : sizeof m.bytes);
        // Whole messages or nothing, so the reader stays aligned. When the ring is full the
        // message is counted as lost, because waiting here would stall the audio cycle.
        if (jack_ringbuffer_write_space(g_ring) >= sizeof m)
            jack_ringbuffer_write(g_ring, reinterpret_cast<const char*>(&m), sizeof m);
        else
            g_lost.fetch_add(1);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: midicapture NAME [OUTFILE]\n");
        return 2;
    }
    FILE* out = argc > 2 ? std::fopen(argv[2], "w") : stdout;
    if (!out)
        return 1;
    // The handlers just set a flag; closing down happens in main.
    std::signal(SIGINT, [](int) { g_stop.store(true); });
    std::signal(SIGTERM, [](int) { g_stop.store(true); });
    jack_status_t status;
    jack_client_t* client = jack_client_open(argv[1], JackNoStartServer, &status);
    if (!client) {
        std::fprintf(stderr, "midicapture: no JACK server\n");
        return 1;
    }
    g_ring = jack_ringbuffer_create(sizeof(Message) * 65536);
    g_port = jack_port_register(client, "capture", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(client, OnProcess, client);
    jack_on_shutdown(client, [](void*) { g_stop.store(true); }, nullptr);
    if (!g_port || jack_activate(client) != 0)
        return 1;
    std::fprintf(stderr, "midicapture: %s:capture ready\n", jack_get_client_name(client));
    auto drain = [&] {
        Message m;
        while (jack_ringbuffer_read_space(g_ring) >= sizeof m) {
            jack_ringbuffer_read(g_ring, reinterpret_cast<char*>(&m), sizeof m);
            std::fprintf(out, "%llu", static_cast<unsigned long long>(m.frame));
            for (uint32_t i = 0; i < m.size && i < sizeof m.bytes; ++i)
                std::fprintf(out, " %02x", m.bytes[i]);
            std::fputc('\n', out);
        }
        std::fflush(out);
    };
    while (!g_stop.load()) {
        drain();
        usleep(20000);
    }
    // Once the callback has stopped, nothing more can be queued, so the last drain empties the
    // ring and the lost count is final.
    jack_deactivate(client);
    drain();
    if (g_lost.load())
        std::fprintf(out, "lost %llu\n", static_cast<unsigned long long>(g_lost.load()));
    jack_client_close(client);
    if (out != stdout)
        std::fclose(out);
    return 0;
}
