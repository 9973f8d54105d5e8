// The large song of the file benchmarks.
#include "BigSong.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

void AppendVarLen(std::vector<uint8_t>& out, uint32_t v)
{
    // Five bytes are enough for any 32-bit value, at 7 bits a byte.
    uint8_t buf[5];
    int n = 0;
    buf[n++] = v & 0x7F;
    // The groups come out lowest first but are stored highest first, so they wait in buf and are
    // copied backwards. Each byte but the last carries the 0x80 bit: 240 gives 0x70, then 0x81,
    // and is written 0x81 0x70.
    while (v >>= 7)
        buf[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (n > 0)
        out.push_back(buf[--n]);
}

void AppendChunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& body)
{
    file.insert(file.end(), id, id + 4);
    const uint32_t n = static_cast<uint32_t>(body.size());
    // The length goes highest byte first, whatever the machine's byte order.
    for (int shift = 24; shift >= 0; shift -= 8)
        file.push_back(static_cast<uint8_t>(n >> shift));
    file.insert(file.end(), body.begin(), body.end());
}

namespace {

struct ScratchFolder {
    std::string path;
    ScratchFolder()
    {
        char tmpl[] = "/tmp/hd-bench-XXXXXX";
        if (const char* made = mkdtemp(tmpl))
            path = made;
    }
    ~ScratchFolder()
    {
        // With an error code, a failed removal doesn't throw out of the destructor.
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};

} // namespace

// A conductor chunk, then per track a name, a program change and notes with overlapping
// note-offs and controllers, in running status.
const std::vector<uint8_t>& BigSongSmf()
{
    static const std::vector<uint8_t> file = [] {
        std::vector<uint8_t> f;
        // Format 1, 17 chunks with the conductor's, and 0x01E0 = 480 ticks a quarter note.
        AppendChunk(f, "MThd", {0, 1, 0, kBigSongTracks + 1, 0x01, 0xE0});
        auto chunk = [&](const std::vector<uint8_t>& body) { AppendChunk(f, "MTrk", body); };
        // The tempo bytes 0x07A120 are 500 000 microseconds a quarter note, which is 120 bpm.
        chunk({0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x58, 4, 4, 2, 24, 8, 0, 0xFF, 0x2F, 0});
        for (int t = 0; t < kBigSongTracks; ++t) {
            std::vector<uint8_t> b = {0, 0xFF, 0x03, 1, static_cast<uint8_t>('A' + t), 0,
                                      static_cast<uint8_t>(0xC0 | t), static_cast<uint8_t>(t)};
            const int notes = kBigSongNotes / kBigSongTracks;
            const int controllers = kBigSongControllers / kBigSongTracks;
            // Each step: a note-on, then the note-off of the note two steps back.
            for (int i = 0; i < notes; ++i) {
                AppendVarLen(b, i == 0 ? 0 : 120);
                // The status is written at every step because a controller may have replaced the
                // running status since the last note.
                b.push_back(static_cast<uint8_t>(0x90 | t));
                b.push_back(static_cast<uint8_t>(36 + i % 48));
                b.push_back(static_cast<uint8_t>(40 + i % 80));
                // A note-on of velocity 0 ends the note, so the 0x90 status still holds. Pitches
                // repeat only after 48 steps, so this can't end a newer note of the same pitch.
                if (i >= 2) {
                    AppendVarLen(b, 0);
                    b.push_back(static_cast<uint8_t>(36 + (i - 2) % 48));
                    b.push_back(0);
                }
                // 12500 notes and 1562 controllers a track give 12500 / 1562 = 8, a controller at
                // every eighth step.
                if (i % (notes / controllers) == 0) {
                    AppendVarLen(b, 10);
                    b.push_back(static_cast<uint8_t>(0xB0 | t));
                    b.push_back(1);
                    b.push_back(static_cast<uint8_t>(i % 128));
                }
            }
            // The loop leaves the last two notes sounding. The first note-off brings its own 0x80
            // status and the second runs on it.
            AppendVarLen(b, 240);
            b.insert(b.end(), {static_cast<uint8_t>(0x80 | t), static_cast<uint8_t>(36 + (notes - 2) % 48), 0});
            b.insert(b.end(), {0, static_cast<uint8_t>(36 + (notes - 1) % 48), 0});
            b.insert(b.end(), {0, 0xFF, 0x2F, 0});
            chunk(b);
        }
        return f;
    }();
    return file;
}

std::string BenchFilePath(const char* name)
{
    static const ScratchFolder folder;
    return folder.path + "/" + name;
}

void UseBenchHome()
{
    // The static's initializer makes the setenv call happen once, however often this is called.
    static const bool set = setenv("HEARTHDESK_HOME", BenchFilePath("home").c_str(), 1) == 0;
    (void)set;
}

std::string WriteBenchFile(const char* name, const std::vector<uint8_t>& bytes)
{
    const std::string path = BenchFilePath(name);
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    return path;
}
