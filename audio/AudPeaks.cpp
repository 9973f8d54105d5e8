// Peak levels of the store's files (see AudPeaks.h). Peak file layout: "HDPK", dword version 1,
// dword block frames, dword views, dword channels, dword rate, signed dword sample format, qword
// frames, qword bytes and qword modification time (nanoseconds) of the store file, then per block
// and view the lowest and highest value as signed dwords; all little-endian.
#include "audio/AudPeaks.h"

#include "audio/AudBytes.h"
#include "audio/AudStore.h"
#include "platform/sys/SysThread.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kMagic[4] = {'H', 'D', 'P', 'K'};
constexpr size_t kHeader = 4 + 4 * 6 + 8 * 3;

struct Entry {
    std::weak_ptr<const CAudStoreFile> file;
    AudPeakLevelsPtr levels;
    bool queued = false;
};

// Wider than any wave libsndfile writes: a larger count named by a project is no file of ours.
constexpr int kMaxChannels = 1024;
// Views whose extremes a block build keeps on the stack.
constexpr int kMaxViews = 64;

// The mean, then each channel when there are several; 0 for a count no wave has.
int ViewsOf(const SAudWaveInfo& info)
{
    if (info.channels <= 0 || info.channels > kMaxChannels)
        return 0;
    return info.channels > 1 ? info.channels + 1 : 1;
}

// The builder: one thread that takes queued files in turn; it ends with the process.
class CBuilder {
public:
    ~CBuilder()
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            stop = true;
        }
        wake.notify_all();
        if (thread.joinable())
            thread.join();
    }

    AudPeakLevelsPtr Get(const AudStoreFilePtr& file)
    {
        std::lock_guard<std::mutex> hold(lock);
        const std::string key = Key(*file);
        auto found = entries.find(key);
        if (found != entries.end() && (found->second.levels || found->second.queued))
            return found->second.levels;
        // Levels of files no clip points to any more are let go, so the table does not grow without end.
        for (auto i = entries.begin(); i != entries.end();)
            i = !i->second.queued && i->second.file.expired() ? entries.erase(i) : std::next(i);
        Entry& e = entries[key];
        e.file = file;
        e.queued = true;
        queue.push_back(file);
        if (!thread.joinable())
            thread = std::thread([this] { Run(); });
        wake.notify_all();
        return nullptr;
    }

    bool IsReady(const CAudStoreFile& file)
    {
        std::lock_guard<std::mutex> hold(lock);
        auto it = entries.find(Key(file));
        return it != entries.end() && it->second.levels;
    }

    bool WaitIdle(int timeoutMsec)
    {
        std::unique_lock<std::mutex> hold(lock);
        return idle.wait_for(hold, std::chrono::milliseconds(timeoutMsec), [this] { return queue.empty() && !busy; });
    }

    void Forget()
    {
        std::unique_lock<std::mutex> hold(lock);
        idle.wait(hold, [this] { return queue.empty() && !busy; });
        entries.clear();
    }

private:
    static std::string Key(const CAudStoreFile& file)
    {
        const SAudWaveInfo& i = file.GetInfo();
        return file.GetPath() + '\n' + std::to_string(i.channels) + ':' + std::to_string(i.rate) + ':' +
               std::to_string(i.format) + ':' + std::to_string(i.frames);
    }

    void Run()
    {
        SetCurrentThreadName("peaks");
        std::unique_lock<std::mutex> hold(lock);
        while (!stop) {
            if (queue.empty()) {
                idle.notify_all();
                wake.wait(hold);
                continue;
            }
            AudStoreFilePtr file = std::move(queue.front());
            queue.pop_front();
            busy = true;
            hold.unlock();
            AudPeakLevelsPtr levels;
            try {
                levels = Load(*file);
            } catch (...) {
                // Out of memory: no levels, drawn as silence until the levels are forgotten.
            }
            hold.lock();
            Entry& e = entries[Key(*file)];
            e.file = file;
            e.levels = levels ? std::move(levels) : std::make_shared<const SAudPeakLevels>();
            e.queued = false;
            busy = false;
        }
    }

    // The peak file when it holds this file's levels, else built (and kept beside a file of the store).
    static AudPeakLevelsPtr Load(const CAudStoreFile& file)
    {
        auto out = std::make_shared<SAudPeakLevels>();
        // Unreadable (missing, changed, shorter than the clips say): silence, as the clip plays it.
        if (!file.IsReadable() || file.GetChannels() > kMaxChannels)
            return out;
        const std::string peak = CAudPeaks::PeakPath(file.GetPath());
        SAudPeakStamp stamp;
        const bool stamped = CAudPeaks::GetStamp(file.GetPath(), stamp);
        std::error_code ec;
        // Only a file of the size these levels take is read: anything else is built again.
        const uint64_t size = CAudPeaks::FileSize(file.GetInfo());
        if (stamped && size != 0 && std::filesystem::file_size(peak, ec) == size && !ec) {
            std::vector<uint8_t> bytes(static_cast<size_t>(size));
            std::ifstream in(peak, std::ios::binary);
            if (in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size)) &&
                CAudPeaks::Decode(bytes.data(), bytes.size(), file.GetInfo(), stamp, *out))
                return out;
        }
        if (!CAudPeaks::Build(file, *out)) {
            // A read failed half way: silence, as the clip plays it; built again in a later run.
            out->levels.clear();
            return out;
        }
        // Only the audio folder is ours to write in; files a project names elsewhere are only read.
        if (stamped && CAudStore::IsInFolder(file.GetPath()))
            Save(peak, CAudPeaks::Encode(*out, file.GetInfo(), stamp));
        return out;
    }

    // Written under a temporary name and renamed into place, so no reader sees half a file.
    static void Save(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::string temp = path + ".XXXXXX";
        const int fd = mkstemp(temp.data());
        if (fd < 0)
            return;
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        const bool ok = close(fd) == 0 && done == bytes.size();
        if (!ok || std::rename(temp.c_str(), path.c_str()) != 0)
            unlink(temp.c_str());
    }

    std::mutex lock;
    std::condition_variable wake, idle;
    std::deque<AudStoreFilePtr> queue;
    std::map<std::string, Entry> entries;
    std::thread thread;
    bool busy = false;
    bool stop = false;
};

CBuilder& Builder()
{
    static CBuilder builder;
    return builder;
}

} // namespace

AudPeakLevelsPtr CAudPeaks::Get(const AudStoreFilePtr& file) { return file ? Builder().Get(file) : nullptr; }
bool CAudPeaks::IsReady(const CAudStoreFile& file) { return Builder().IsReady(file); }
bool CAudPeaks::WaitIdle(int timeoutMsec) { return Builder().WaitIdle(timeoutMsec); }
void CAudPeaks::Forget() { Builder().Forget(); }

std::string CAudPeaks::PeakPath(const std::string& storePath)
{
    const size_t dot = storePath.find_last_of("./");
    const bool ext = dot != std::string::npos && storePath[dot] == '.';
    return (ext ? storePath.substr(0, dot) : storePath) + ".peak";
}

int32_t CAudPeaks::ToPicture(double value)
{
    const double v = std::nearbyint(value * 2147483648.0);
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

bool CAudPeaks::Build(const CAudStoreFile& file, SAudPeakLevels& out)
{
    const int channels = file.GetChannels();
    // Readable means the file holds at least the frames it is said to: only then is their room taken.
    if (channels <= 0 || !file.IsReadable())
        return false;
    out.views = channels > 1 ? channels + 1 : 1;
    out.frames = file.GetFrames();
    out.levels.assign(static_cast<size_t>(out.GetBlocks() * out.views * 2), 0);
    constexpr int64_t kRead = 256 * SAudPeakLevels::BlockFrames;
    std::vector<double> frames;
    for (int64_t first = 0; first < out.frames; first += kRead) {
        const int64_t n = std::min(kRead, out.frames - first);
        frames.resize(static_cast<size_t>(n * channels));
        if (!file.Read(first, n, frames.data()))
            return false;
        for (int64_t b = 0; b < n; b += SAudPeakLevels::BlockFrames) {
            int32_t* at = out.levels.data() + 2 * ((first + b) / SAudPeakLevels::BlockFrames * out.views);
            // The extremes are found before rounding: the rounding keeps the order, so they are the
            // same, and a block rounds two values a view instead of every sample.
            double low[kMaxViews], high[kMaxViews];
            const int views = std::min(out.views, kMaxViews);
            std::fill(low, low + views, std::numeric_limits<double>::infinity());
            std::fill(high, high + views, -std::numeric_limits<double>::infinity());
            const int64_t end = std::min(n, b + SAudPeakLevels::BlockFrames);
            for (int64_t f = b; f < end; ++f) {
                const double* frame = frames.data() + f * channels;
                // The mean as the clips' pictures take it: summed in channel order, then divided.
                double sum = 0;
                for (int c = 0; c < channels; ++c)
                    sum += frame[c];
                const double mean = sum / channels;
                low[0] = std::min(low[0], mean);
                high[0] = std::max(high[0], mean);
                for (int c = 0; channels > 1 && c + 1 < views; ++c) {
                    low[c + 1] = std::min(low[c + 1], frame[c]);
                    high[c + 1] = std::max(high[c + 1], frame[c]);
                }
            }
            for (int v = 0; v < views; ++v) {
                // A block of nothing but NaNs has no extremes: it is drawn as silence.
                const bool none = !(low[v] <= high[v]);
                at[2 * v] = none ? 0 : ToPicture(low[v]);
                at[2 * v + 1] = none ? 0 : ToPicture(high[v]);
            }
            // Wider files than the stack holds take the rest a sample at a time.
            for (int v = views; v < out.views; ++v) {
                at[2 * v] = INT32_MAX;
                at[2 * v + 1] = INT32_MIN;
                for (int64_t f = b; f < end; ++f) {
                    const int32_t x = ToPicture(frames[static_cast<size_t>(f * channels + v - 1)]);
                    at[2 * v] = std::min(at[2 * v], x);
                    at[2 * v + 1] = std::max(at[2 * v + 1], x);
                }
            }
        }
    }
    return true;
}

bool CAudPeaks::GetStamp(const std::string& path, SAudPeakStamp& out)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    out.bytes = static_cast<uint64_t>(st.st_size);
    out.mtimeNsec = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

uint64_t CAudPeaks::FileSize(const SAudWaveInfo& info)
{
    if (info.channels <= 0 || info.channels > kMaxChannels || info.frames < 0 || info.frames > (int64_t(1) << 48))
        return 0;
    const uint64_t blocks = (uint64_t(info.frames) + SAudPeakLevels::BlockFrames - 1) / SAudPeakLevels::BlockFrames;
    return kHeader + blocks * uint64_t(ViewsOf(info)) * 8;
}

std::vector<uint8_t> CAudPeaks::Encode(const SAudPeakLevels& levels, const SAudWaveInfo& info,
                                       const SAudPeakStamp& stamp)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    out.reserve(kHeader + levels.levels.size() * 4);
    AudPutDword(out, 1);
    AudPutDword(out, SAudPeakLevels::BlockFrames);
    AudPutDword(out, static_cast<uint32_t>(levels.views));
    AudPutDword(out, static_cast<uint32_t>(info.channels));
    AudPutDword(out, static_cast<uint32_t>(info.rate));
    AudPutDword(out, static_cast<uint32_t>(info.format));
    AudPutQword(out, static_cast<uint64_t>(levels.frames));
    AudPutQword(out, stamp.bytes);
    AudPutQword(out, static_cast<uint64_t>(stamp.mtimeNsec));
    for (int32_t v : levels.levels)
        AudPutDword(out, static_cast<uint32_t>(v));
    return out;
}

bool CAudPeaks::Decode(const uint8_t* data, size_t size, const SAudWaveInfo& info, const SAudPeakStamp& stamp,
                       SAudPeakLevels& out)
{
    if (!data || size < kHeader || std::memcmp(data, kMagic, 4) != 0)
        return false;
    const uint32_t version = AudGetDword(data + 4), block = AudGetDword(data + 8), views = AudGetDword(data + 12);
    const int64_t frames = static_cast<int64_t>(AudGetQword(data + 28));
    const SAudPeakStamp got{AudGetQword(data + 36), static_cast<int64_t>(AudGetQword(data + 44))};
    if (version != 1 || block != SAudPeakLevels::BlockFrames || AudGetDword(data + 16) != uint32_t(info.channels) ||
        AudGetDword(data + 20) != uint32_t(info.rate) || static_cast<int32_t>(AudGetDword(data + 24)) != info.format ||
        frames != info.frames || views == 0 || views != uint32_t(ViewsOf(info)) || !(got == stamp))
        return false;
    // The size must be exactly what the header promises, checked before anything is allocated.
    if (FileSize(info) != size)
        return false;
    out.views = static_cast<int>(views);
    out.frames = frames;
    out.levels.resize((size - kHeader) / 4);
    for (size_t i = 0; i < out.levels.size(); ++i)
        out.levels[i] = static_cast<int32_t>(AudGetDword(data + kHeader + 4 * i));
    for (size_t i = 0; i < out.levels.size(); i += 2)
        if (out.levels[i] > out.levels[i + 1])
            return false;
    return true;
}
