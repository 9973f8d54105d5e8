// Bundles' audio (see CAudArchive::PreLoadBundle): each wave of the bundle's "WAVE" form copied
// into the store, every size read bounded by its chunk and the file's end.
#include "audio/AudArchive.h"

#include "audio/AudEngine.h"
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"

#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <vector>

#include <unistd.h>

namespace {

std::mutex g_lock;
// Per document being opened: the bundle's paths and the store files that hold their audio.
std::map<const CAudDocument*, std::map<std::string, std::string>> g_bundles;

constexpr uint32_t kMaxPath = 4096;

uint32_t Dword(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The wave at [offset, offset + length) of the bundle as a new store file; null when it cannot be
// read (error unchanged) or written (error set, *failed true).
AudStoreFilePtr CopyWave(const std::string& bundle, int64_t offset, int64_t length, bool* failed)
{
    CAudWaveReader reader;
    if (length <= 0 || !reader.Open(bundle, offset, length))
        return nullptr;
    const SAudWaveInfo info = reader.GetInfo();
    CAudStore::CWriter writer;
    if (!writer.Create(info.channels, info.rate, info.format)) {
        *failed = true;
        return nullptr;
    }
    constexpr int64_t kBlock = 16384;
    std::vector<double> frames(static_cast<size_t>(kBlock * info.channels));
    for (int64_t got; (got = reader.ReadFrames(frames.data(), kBlock)) > 0;)
        if (!writer.Write(frames.data(), got)) {
            *failed = true;
            return nullptr;
        }
    AudStoreFilePtr file = writer.Commit();
    if (!file)
        *failed = true;
    return file;
}

} // namespace

std::string BundleFileFor(const CAudDocument* doc, const std::string& path)
{
    if (!doc)
        return path;
    std::lock_guard<std::mutex> hold(g_lock);
    auto d = g_bundles.find(doc);
    if (d == g_bundles.end())
        return path;
    auto f = d->second.find(path);
    return f == d->second.end() ? path : f->second;
}

bool CAudArchive::PreLoadBundle(const CAudDocument* doc, const char* path)
{
    AudSetLastError(AUD_ERR_NONE);
    std::ifstream in(path ? path : "", std::ios::binary | std::ios::ate);
    if (!doc || !path || !in) {
        AudSetLastError(AUD_ERR_BAD_FILE);
        return false;
    }
    const int64_t fileSize = in.tellg();
    uint8_t head[12];
    in.seekg(0);
    if (fileSize < 12 || !in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0) {
        AudSetLastError(AUD_ERR_BAD_FILE);
        return false;
    }
    const int64_t formEnd = std::min<int64_t>(fileSize, 8 + int64_t(Dword(head + 4)));
    std::map<std::string, std::string> files;
    for (int64_t pos = 12; pos + 8 <= formEnd;) {
        uint8_t chunk[8];
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(chunk), 8))
            break;
        const int64_t size = Dword(chunk + 4), data = pos + 8;
        if (data + size > formEnd) {
            AudSetLastError(AUD_ERR_BAD_FILE);
            return false;
        }
        uint8_t word[4];
        if (std::memcmp(chunk, "hdbf", 4) == 0 && size >= 4 && in.read(reinterpret_cast<char*>(word), 4)) {
            const uint32_t length = Dword(word);
            std::string name(length <= kMaxPath && length <= size - 4 ? length : 0, '\0');
            if (!name.empty() && in.read(name.data(), length) && name.find('\0') == std::string::npos) {
                bool failed = false;
                AudStoreFilePtr file = CopyWave(path, data + 4 + length, size - 4 - length, &failed);
                if (failed) {
                    // The store could not take it (disk full): what was copied goes again.
                    for (const auto& f : files)
                        unlink(f.second.c_str());
                    return false;
                }
                if (file)
                    files[name] = file->GetPath();
            }
        }
        pos = data + size + (size & 1);
    }
    std::lock_guard<std::mutex> hold(g_lock);
    g_bundles[doc] = std::move(files);
    return true;
}

void CAudArchive::EndBundle(const CAudDocument* doc)
{
    std::lock_guard<std::mutex> hold(g_lock);
    g_bundles.erase(doc);
}
