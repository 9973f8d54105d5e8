// A private `jackd -d dummy` for the tests of the real device path, and a second JACK client
// that captures what the program sends and plays input into it at known frames.
#pragma once

#include <jack/jack.h>
#include <jack/midiport.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace jacktest {

// Starts the server on first use (once per test process) and stops it at exit. False, with the
// reason in *why, when jackd is not installed or does not come up.
bool EnsureServer(std::string* why);
// A further private server of that name (the dummy backend at Rate and Period), for tests that
// stop a server under the program; its process id, or -1 with the reason in *why. Synchronous
// unless asked otherwise: an asynchronous server (as a user's usually is) passes by the cycles a
// late client made it miss, and its frames jump over them. The server's output goes to the file
// log when one is named (it tells of the clients it found late), else nowhere.
int StartServer(const std::string& name, std::string* why, bool synchronous = true, const std::string& log = "");
// Stops it: terminate, or kill9 for a server that dies at once.
void StopServer(int pid, bool kill9);
// Client names carry the process id: servers of parallel test processes must not share names.
std::string UniqueName(const std::string& base);
constexpr uint32_t Rate = 48000;
constexpr uint32_t Period = 256;

// Two peers keep the graph free of loops: one whose source feeds the program, one that captures.
class PeerClient {
public:
    struct Event {
        int64_t frame;
        // When this client's cycle took it (jack_get_time, microseconds): a loaded machine's
        // dummy server loses frames at every overrun, so spans of real time are measured in
        // these, not in frames.
        int64_t usecs = 0;
        uint8_t bytes[8];
        uint32_t size;
        std::vector<uint8_t> longBytes;
        uint32_t wholeSize = 0;           // a captured message's length (only 8 bytes are kept)   // a scheduled message of more than 8 bytes
    };

    explicit PeerClient(const std::string& name);
    ~PeerClient();
    bool IsOpen() const { return m_client != nullptr; }
    std::string CaptureName() const;   // our input port: a device the program can send to
    std::string SourceName() const;    // our output port: a device the program can listen to

    // Events written to the capture port so far (safe to read while running).
    std::vector<Event> Captured() const;
    size_t CapturedCount() const { return m_capCount.load(std::memory_order_acquire); }
    // Sends bytes out of the source port at an absolute frame (must lie in the future).
    bool Schedule(int64_t frame, const std::vector<uint8_t>& bytes);
    int64_t FrameNow() const;
    // The frame after the last cycle this client has run: what it scheduled before it has gone
    // out. A loaded machine runs the cycles later than FrameNow's clock says.
    int64_t FrameDone() const { return m_frameDone.load(std::memory_order_acquire); }
    bool WaitCaptured(size_t count, int msec) const;
    int Xruns() const { return m_xruns.load(); }
    // Connections of the capture port in the graph the server runs now.
    int CaptureConnections() const { return m_capture ? jack_port_connected(m_capture) : 0; }

    // Audio ports: captures record every frame from the first cycle after they open (room for
    // frames of them each); a source plays its signal from an absolute frame, silence elsewhere.
    bool OpenAudio(int captures, int sources, size_t frames);
    std::string AudioCaptureName(int i) const;
    std::string AudioSourceName(int i) const;
    int64_t AudioCaptureStart() const { return m_audioFrom.load(std::memory_order_acquire); }
    // What a capture port got so far, from AudioCaptureStart on.
    std::vector<float> AudioCaptured(int i) const;
    // Set before the frame comes; the signal is kept until the client closes.
    void SetAudioSource(int i, int64_t frame, std::vector<float> samples);

private:
    static int OnProcess(jack_nframes_t n, void* arg);

    jack_client_t* m_client = nullptr;
    jack_port_t* m_capture = nullptr;
    jack_port_t* m_source = nullptr;
    std::vector<Event> m_cap;
    std::atomic<size_t> m_capCount{0};
    std::atomic<int> m_xruns{0};
    std::atomic<int64_t> m_frameDone{0};
    std::vector<Event> m_out;
    std::atomic<size_t> m_outWrite{0};
    size_t m_outRead = 0;

    struct AudioSource {
        int64_t frame;
        std::vector<float> samples;
    };
    std::vector<jack_port_t*> m_audioCap, m_audioSrc;
    std::vector<std::vector<float>> m_audioCapBuf;
    std::atomic<int> m_audioReady{0};
    std::atomic<int64_t> m_audioFrom{-1};
    std::atomic<int64_t> m_audioCount{0};
    std::vector<std::atomic<AudioSource*>> m_sources = std::vector<std::atomic<AudioSource*>>(16);
    std::vector<std::unique_ptr<AudioSource>> m_sourceOwned;
};

}  // namespace jacktest

#define REQUIRE_JACK()                                     \
    do {                                                   \
        std::string why_;                                  \
        if (!jacktest::EnsureServer(&why_))                \
            GTEST_SKIP() << why_;                          \
    } while (0)
