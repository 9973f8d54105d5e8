// Bundles' audio (see CAudArchive::PreLoadBundle): each wave of the bundle's "WAVE" form copied
// into the store, every size read bounded by its chunk and the file's end; and a bundle written
// from a project image and the files it names.
#include "audio/AudArchive.h"

#include "audio/AudBytes.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudProgress.h"
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries a project's waves into and out of a single bundle file. For reading, PreLoadBundle walks
// the chunks, CopyWave turns each wave into a new store file, and the resulting path map is handed
// to the document, where BundleFileFor looks paths up until EndBundle empties it. The map is
// guarded by its lock, which is taken only after the slow copying is done. For writing,
// WriteBundle measures the files first, because the sizes stand ahead of the data, and then
// streams them into a temporary file.
constexpr uint32_t kMaxPath = 4096;

// The wave at [offset, offset + length) of the bundle as a new store file; null when it cannot be
// read (error unchanged) or written or cancelled (error set, *failed true). Progress is told in
// bytes of the bundle.
AudStoreFilePtr CopyWave(const std::string& bundle, int64_t offset, int64_t length, CAudProgressScope& progress,
                         bool* failed)
{
    // A wave that does not open leaves *failed false, which tells the caller to skip it and go on.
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
    // Room for one block of samples for every channel: a stereo wave takes 32768 doubles.
    std::vector<double> frames(static_cast<size_t>(kBlock * info.channels));
    int64_t done = 0;
    for (int64_t got; (got = reader.ReadFrames(frames.data(), kBlock)) > 0;) {
        done += got;
        // Frames are scaled to the wave's bytes in the bundle: with offset 1000, length 4000 and
        // 500 of 2000 frames done, 2000 is reported. The min keeps the figure inside this wave,
        // and the test for zero frames avoids a division by zero.
        if (!writer.Write(frames.data(), got) ||
            !progress.Report(offset + (info.frames > 0 ? length * std::min(done, info.frames) / info.frames : 0))) {
            *failed = true;
            return nullptr;
        }
    }
    AudStoreFilePtr file = writer.Commit();
    if (!file)
        *failed = true;
    return file;
}

} // namespace

// Returns a copy made under the lock, so the caller holds nothing that EndBundle could clear.
std::string BundleFileFor(const CAudDocument* doc, const std::string& path)
{
    if (!doc)
        return path;
    CAudDocument::SBundleFiles& bundle = doc->GetBundleFiles();
    std::lock_guard<std::mutex> hold(bundle.lock);
    auto f = bundle.files.find(path);
    return f == bundle.files.end() ? path : f->second;
}

bool CAudArchive::PreLoadBundle(const CAudDocument* doc, const char* path)
{
    AudSetLastError(AUD_ERR_NONE);
    // Opened at its end so that tellg gives the file size.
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
    // The size field does not count the first 8 bytes: a field of 100 ends the form at 108, or at
    // the file's end if that comes sooner. The project chunk behind the form is therefore not
    // walked.
    const int64_t formEnd = std::min<int64_t>(fileSize, 8 + int64_t(AudGetDword(head + 4)));
    CAudProgressScope progress(formEnd, IDS_AUD_READING_BUNDLE);
    std::map<std::string, std::string> files;
    for (int64_t pos = 12; pos + 8 <= formEnd;) {
        uint8_t chunk[8];
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(chunk), 8))
            break;
        // Held in 64 bits, so adding a 32-bit size to a position cannot wrap.
        const int64_t size = AudGetDword(chunk + 4), data = pos + 8;
        if (data + size > formEnd) {
            AudSetLastError(AUD_ERR_BAD_FILE);
            return false;
        }
        uint8_t word[4];
        if (std::memcmp(chunk, "hdbf", 4) == 0 && size >= 4 && in.read(reinterpret_cast<char*>(word), 4)) {
            const uint32_t length = AudGetDword(word);
            // A length that is over the limit or larger than the chunk gives an empty name, and
            // the chunk is passed over. The test for size >= 4 above keeps size - 4 from going
            // negative.
            std::string name(length <= kMaxPath && length <= size - 4 ? length : 0, '\0');
            if (!name.empty() && in.read(name.data(), length) && name.find('\0') == std::string::npos) {
                bool failed = false;
                // The wave starts behind the length and the path: for data at 100, size 5000 and a
                // path of 20 bytes, it is at 124 and 4976 long.
                AudStoreFilePtr file = CopyWave(path, data + 4 + length, size - 4 - length, progress, &failed);
                if (failed) {
                    // The store could not take it (disk full), or the user cancelled: what was
                    // copied goes again.
                    for (const auto& f : files)
                        unlink(f.second.c_str());
                    return false;
                }
                if (file)
                    files[name] = file->GetPath();
            }
        }
        // Chunks start at even offsets: one at 100 with 7 bytes of data is followed by the next at
        // 116.
        pos = data + size + (size & 1);
    }
    CAudDocument::SBundleFiles& bundle = doc->GetBundleFiles();
    std::lock_guard<std::mutex> hold(bundle.lock);
    // Replaces the whole map at once, so BundleFileFor never sees a half-read bundle.
    bundle.files = std::move(files);
    return true;
}

// Only the map is emptied; the store files copied from the bundle stay.
void CAudArchive::EndBundle(const CAudDocument* doc)
{
    if (!doc)
        return;
    CAudDocument::SBundleFiles& bundle = doc->GetBundleFiles();
    std::lock_guard<std::mutex> hold(bundle.lock);
    bundle.files.clear();
}

namespace {

// Writes all of [data, data + size) to fd; false (errno set) on any failure.
bool WriteAllBytes(int fd, const void* data, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, hence the loop over the rest.
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// id needs at least four characters. The size covers the data alone, without these 8 bytes or the
// pad byte.
bool WriteChunkHead(int fd, const char* id, uint32_t size)
{
    std::vector<uint8_t> head(id, id + 4);
    AudPutDword(head, size);
    return WriteAllBytes(fd, head.data(), head.size());
}

struct BundleWave {
    std::string path;
    // Measured in the first pass and announced in the chunk head, so exactly this many bytes must
    // be copied later.
    int64_t bytes = 0;
};

} // namespace

bool CAudArchive::WriteBundle(const char* path, const std::vector<std::string>& files, const uint8_t* project,
                              size_t projectSize)
{
    AudSetLastError(AUD_ERR_NONE);
    if (!path || !*path || (projectSize && !project) || projectSize > UINT32_MAX) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    // Each file once; one that cannot be read is left out, as its clips already miss their audio.
    std::vector<BundleWave> waves;
    std::set<std::string> seen;
    // Starts at 4 for the word "WAVE", which the RIFF size includes.
    uint64_t formBytes = 4;
    for (const std::string& f : files) {
        struct stat st{};
        if (f.empty() || f.size() > kMaxPath || !seen.insert(f).second || ::stat(f.c_str(), &st) != 0 ||
            !S_ISREG(st.st_mode) || access(f.c_str(), R_OK) != 0)
            continue;
        waves.push_back({f, st.st_size});
        // A path of 10 bytes and a file of 1001 make a body of 1015, which adds 8 + 1015 + 1 =
        // 1024 to the form.
        const uint64_t body = 4 + f.size() + uint64_t(st.st_size);
        formBytes += 8 + body + (body & 1);
    }
    // A RIFF form counts its bytes in 32 bits.
    if (formBytes > UINT32_MAX - 8) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    // Written beside the target and renamed into place only when complete.
    std::string temp = std::string(path) + ".XXXXXX";
    // The temporary file sits in the target's directory because rename cannot cross file systems.
    // mkstemp writes the final name into temp.
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        AudSetLastError(errno == ENOSPC || errno == EDQUOT ? AUD_ERR_DISK_FULL : AUD_ERR_WRITE);
        return false;
    }
    // mkstemp creates the file for its owner alone; this lets others read the finished bundle.
    fchmod(fd, 0644);
    // Closes and removes the temporary file on every return from here on, until keep is set.
    struct Cleanup {
        int fd;
        std::string temp;
        bool keep = false;
        ~Cleanup()
        {
            if (fd >= 0)
                ::close(fd);
            if (!keep)
                unlink(temp.c_str());
        }
    } cleanup{fd, temp};
    // An error of 0 means the code is to be taken from errno.
    auto fail = [](int error) {
        AudSetLastError(error ? error : (errno == ENOSPC || errno == EDQUOT ? AUD_ERR_DISK_FULL : AUD_ERR_WRITE));
        return false;
    };
    const int64_t total = static_cast<int64_t>(formBytes + 8 + 8 + projectSize);
    CAudProgressScope progress(total, IDS_AUD_WRITING_BUNDLE);
    int64_t written = 0;
    errno = 0;
    if (!WriteChunkHead(fd, "RIFF", static_cast<uint32_t>(formBytes)) || !WriteAllBytes(fd, "WAVE", 4))
        return fail(0);
    written += 12;
    std::vector<uint8_t> block(1 << 20);
    for (const BundleWave& w : waves) {
        const uint64_t body = 4 + w.path.size() + uint64_t(w.bytes);
        std::vector<uint8_t> name;
        AudPutDword(name, static_cast<uint32_t>(w.path.size()));
        name.insert(name.end(), w.path.begin(), w.path.end());
        if (!WriteChunkHead(fd, "hdbf", static_cast<uint32_t>(body)) || !WriteAllBytes(fd, name.data(), name.size()))
            return fail(0);
        written += 8 + static_cast<int64_t>(name.size());
        const int in = ::open(w.path.c_str(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return fail(AUD_ERR_MISSING_AUDIO);
        int64_t left = w.bytes;
        while (left > 0) {
            // A cancel returns without fail, which would replace the last error with a write
            // error.
            if (!progress.Report(written)) {
                ::close(in);
                return false;
            }
            // Reads no more than the announced size, so a file that has grown cannot overrun its
            // chunk.
            const ssize_t n = ::read(in, block.data(), static_cast<size_t>(std::min<int64_t>(left, int64_t(block.size()))));
            if (n < 0 && errno == EINTR)
                continue;
            // A store file never changes; one that shrank while it was copied fails the bundle.
            if (n <= 0 || !WriteAllBytes(fd, block.data(), static_cast<size_t>(n))) {
                const int error = n <= 0 ? AUD_ERR_MISSING_AUDIO : 0;
                ::close(in);
                return fail(error);
            }
            left -= n;
            written += n;
        }
        ::close(in);
        if ((body & 1) && !WriteAllBytes(fd, "", 1))
            return fail(0);
    }
    // Written behind the RIFF form and not counted in its size, which is where PreLoadBundle
    // stops.
    if (!WriteChunkHead(fd, "sqp4", static_cast<uint32_t>(projectSize)) ||
        (projectSize && !WriteAllBytes(fd, project, projectSize)) || ((projectSize & 1) && !WriteAllBytes(fd, "", 1)))
        return fail(0);
    // The last point at which a cancel leaves the target untouched.
    if (!progress.Report(total))
        return false;
    // Synced before the rename, so a crash cannot leave the target's name on data that never
    // reached the disk.
    if (::fsync(fd) != 0)
        return fail(0);
    const int closeResult = ::close(fd);
    // Cleared even when close failed, so that Cleanup does not close the descriptor a second time.
    cleanup.fd = -1;
    if (closeResult != 0 || std::rename(temp.c_str(), path) != 0)
        return fail(0);
    cleanup.keep = true;
    return true;
}
