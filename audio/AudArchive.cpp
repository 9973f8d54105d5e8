// Layout of the archive chunk: "HDA1", dword file count, then per file dword path length, the
// path, dword channels, dword rate, signed dword sample format, qword frames. A record part:
// dword channels, dword rate, dword segment count, then per segment dword file index (all ones
// for silence), signed dword channel (-1 all), qword first frame, qword frame count; then, for a
// clip with a name, dword name length and the name. A clip without audio has zero channels, rate
// and segments; a clip with neither audio nor name has an empty part.
#include "audio/AudArchive.h"

#include "audio/AudEvent.h"
#include "audio/AudStore.h"

#include <cstring>

namespace {

// Turns the segment lists of clips into bytes that name store files by index, and back. For
// saving, AddToChunk numbers the files in the order they are first met, SaveChunk writes that
// list, and Write looks the numbers up again. For loading, ReadChunk has to fill the list before
// Read can resolve an index. m_files holds the order and m_index the number of each file by its
// pointer, so the two change together.
constexpr char kMagic[4] = {'H', 'D', 'A', '1'};
constexpr uint32_t kSilence = 0xFFFFFFFF;
constexpr uint32_t kMaxChannels = 64;

// Appends numbers low byte first whatever the host's byte order: 258 becomes 02 01 00 00.
class Out {
public:
    void Dword(uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(v >> (8 * i))); }
    void Qword(int64_t v)
    {
        Dword(static_cast<uint32_t>(static_cast<uint64_t>(v)));
        Dword(static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32));
    }
    void Bytes(const void* p, size_t n) { bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n); }
    std::vector<uint8_t> bytes;
};

// A cursor over bytes it does not own, so the caller's buffer must outlive it. A failed Qword may
// already have consumed its low half, so callers give up at the first failure.
class In {
public:
    // Null data counts as empty, whatever size comes with it.
    In(const uint8_t* d, size_t n) : data(d), left(d ? n : 0) {}
    bool Dword(uint32_t& v)
    {
        if (left < 4)
            return false;
        v = uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24;
        data += 4;
        left -= 4;
        return true;
    }
    bool Qword(int64_t& v)
    {
        uint32_t lo, hi;
        if (!Dword(lo) || !Dword(hi))
            return false;
        v = static_cast<int64_t>(uint64_t(hi) << 32 | lo);
        return true;
    }
    bool Text(uint32_t n, std::string& s)
    {
        // Comparing with what is left before assigning keeps a huge length from allocating memory.
        if (n > left)
            return false;
        s.assign(reinterpret_cast<const char*>(data), n);
        data += n;
        left -= n;
        return true;
    }
    const uint8_t* data;
    size_t left;
};

struct FileEntry {
    std::string path;
    SAudWaveInfo info;
};

// Parses and checks the whole chunk for both ReadChunk and GetFileRefs. After false, entries may
// be partly filled; both callers then drop it.
bool ReadEntries(const uint8_t* data, size_t size, std::vector<FileEntry>& entries)
{
    In in(data, size);
    std::string magic;
    uint32_t count = 0;
    if (!in.Text(4, magic) || std::memcmp(magic.data(), kMagic, 4) != 0 || !in.Dword(count))
        return false;
    // Each entry takes at least 24 bytes, so a count beyond the bytes is refused before it costs memory.
    if (count > in.left / 24)
        return false;
    // The 24 bytes are four dwords and a qword without the path, so 240 bytes left admit at most
    // 10 entries.
    entries.resize(count);
    for (FileEntry& e : entries) {
        uint32_t length = 0, channels = 0, rate = 0, format = 0;
        if (!in.Dword(length) || length == 0 || !in.Text(length, e.path) || !in.Dword(channels) || !in.Dword(rate) ||
            !in.Dword(format) || !in.Qword(e.info.frames))
            return false;
        e.info.channels = static_cast<int>(channels);
        e.info.rate = static_cast<int>(rate);
        e.info.format = static_cast<int32_t>(format);
        // The tests use the unsigned values, so a channel count or rate too large for int is
        // refused here rather than passing as negative. A NUL inside a path would cut it short
        // wherever it is used as a C string.
        if (channels == 0 || channels > kMaxChannels || rate == 0 || rate > 1000000 || !AudIsValidFormat(e.info.format) ||
            e.info.frames < 0 || e.path.find('\0') != std::string::npos)
            return false;
    }
    // Bytes left over after the last entry make the chunk malformed.
    return in.left == 0;
}

} // namespace

// AudBundle.cpp: the store file a bundle being opened into doc holds for a path (else the path).
std::string BundleFileFor(const CAudDocument* doc, const std::string& path);

void CAudArchive::AddToChunk(const CAudEvent* event)
{
    if (!event || !event->GetMaterial())
        return;
    // emplace refuses a file that already has a number, so clips using files A, B, A give A the
    // number 0 and B the number 1.
    for (const SAudSegment& s : event->GetMaterial()->GetSegments())
        if (s.file && m_index.emplace(s.file.get(), static_cast<uint32_t>(m_files.size())).second)
            m_files.push_back(s.file);
}

// The field order must match ReadEntries. Without files the result is still 8 bytes, the magic and
// a zero count.
std::vector<uint8_t> CAudArchive::SaveChunk() const
{
    Out out;
    out.Bytes(kMagic, 4);
    out.Dword(static_cast<uint32_t>(m_files.size()));
    for (const AudStoreFilePtr& f : m_files) {
        out.Dword(static_cast<uint32_t>(f->GetPath().size()));
        out.Bytes(f->GetPath().data(), f->GetPath().size());
        out.Dword(static_cast<uint32_t>(f->GetInfo().channels));
        out.Dword(static_cast<uint32_t>(f->GetInfo().rate));
        out.Dword(static_cast<uint32_t>(f->GetInfo().format));
        out.Qword(f->GetInfo().frames);
    }
    return out.bytes;
}

bool CAudArchive::MakeFilesDurable() const
{
    // Stops at the first failure, so a later sync cannot overwrite its errno.
    for (const AudStoreFilePtr& f : m_files)
        if (!f->MakeDurable())
            return false;
    return true;
}

// A part is 12 bytes, 24 more per segment, then the name: two segments and the name "Kick" give 12
// + 48 + 4 + 4 = 68 bytes.
std::vector<uint8_t> CAudArchive::Write(const CAudEvent* event) const
{
    Out out;
    if (!event)
        return out.bytes;
    const AudMaterialPtr& m = event->GetMaterial();
    const std::string& name = event->GetDescription();
    if (!m && name.empty())
        return out.bytes;
    out.Dword(m ? static_cast<uint32_t>(m->GetChannels()) : 0);
    out.Dword(m ? static_cast<uint32_t>(m->GetRate()) : 0);
    out.Dword(m ? static_cast<uint32_t>(m->GetSegments().size()) : 0);
    static const std::vector<SAudSegment> none;
    for (const SAudSegment& s : m ? m->GetSegments() : none) {
        uint32_t index = kSilence;
        if (s.file) {
            auto it = m_index.find(s.file.get());
            index = it == m_index.end() ? kSilence : it->second;
        }
        out.Dword(index);
        out.Dword(static_cast<uint32_t>(s.channel));
        out.Qword(s.start);
        out.Qword(s.count);
    }
    if (!name.empty()) {
        out.Dword(static_cast<uint32_t>(name.size()));
        out.Bytes(name.data(), name.size());
    }
    return out.bytes;
}

bool CAudArchive::ReadChunk(const uint8_t* data, size_t size, const CAudDocument* doc)
{
    std::vector<FileEntry> entries;
    // Cleared before parsing, so a refused chunk leaves an empty archive and not the previous
    // list.
    m_files.clear();
    m_index.clear();
    m_missing = 0;
    if (!ReadEntries(data, size, entries))
        return false;
    for (const FileEntry& e : entries) {
        AudStoreFilePtr file = CAudStore::Open(BundleFileFor(doc, e.path), e.info);
        if (!file->IsReadable())
            ++m_missing;
        // Unreadable files keep their place too: records refer to files by position, and leaving
        // one out would shift every later index.
        m_index.emplace(file.get(), static_cast<uint32_t>(m_files.size()));
        m_files.push_back(std::move(file));
    }
    return true;
}

// Everything is parsed into locals and reaches the clip only at the end, which is what leaves it
// unchanged on failure.
bool CAudArchive::Read(const uint8_t* data, size_t size, CAudEvent* event) const
{
    if (!event)
        return false;
    if (size == 0) {
        event->SetMaterial(nullptr);
        return true;
    }
    In in(data, size);
    uint32_t channels = 0, rate = 0, count = 0;
    if (!in.Dword(channels) || !in.Dword(rate) || !in.Dword(count) || channels > kMaxChannels || rate > 1000000 ||
        count > in.left / 24)
        return false;
    // No channels: a clip without audio of the store, which keeps its length.
    if (channels == 0 && (rate != 0 || count != 0))
        return false;
    std::vector<SAudSegment> segments(count);
    int64_t total = 0;
    for (SAudSegment& s : segments) {
        uint32_t index = 0, channel = 0;
        if (!in.Dword(index) || !in.Dword(channel) || !in.Qword(s.start) || !in.Qword(s.count))
            return false;
        s.channel = static_cast<int32_t>(channel);
        // The total never passes INT64_MAX / 4, so neither the subtraction here nor the sum below
        // can overflow.
        if (s.count <= 0 || s.start < 0 || s.count > INT64_MAX / 4 - total)
            return false;
        total += s.count;
        if (index == kSilence) {
            s.start = 0;
            s.channel = -1;
            continue;
        }
        if (index >= m_files.size())
            return false;
        s.file = m_files[index];
        // The fit is tested by subtraction because start + count could overflow. In a file of 1000
        // frames, start 900 with count 100 fits and 101 does not.
        const SAudWaveInfo& info = s.file->GetInfo();
        // Every segment must lie inside its file and give the clip's channels.
        const bool fits = s.start <= info.frames && s.count <= info.frames - s.start;
        // Channel -1 takes the file's channels as they are, so the counts must agree. A single
        // channel can only feed a mono clip: from a stereo file, 0 and 1 pass and 2 is refused.
        const bool shape = s.channel == -1 ? uint32_t(info.channels) == channels
                                           : channels == 1 && s.channel >= 0 && s.channel < info.channels;
        if (!fits || !shape || info.rate != static_cast<int>(rate))
            return false;
    }
    std::string name;
    // Whatever follows the segments must be exactly one name that is not empty.
    if (in.left != 0) {
        uint32_t length = 0;
        if (!in.Dword(length) || length == 0 || !in.Text(length, name) || in.left != 0)
            return false;
    }
    if (channels != 0)
        event->SetMaterial(std::make_shared<const CAudMaterial>(static_cast<int>(channels), static_cast<int>(rate),
                                                                std::move(segments)));
    event->SetDescription(std::move(name));
    return true;
}

// Gives the paths as stored, with no bundle file put in their place; paths is left alone when the
// parse fails.
bool CAudArchive::GetFileRefs(const uint8_t* data, size_t size, std::vector<std::string>& paths)
{
    std::vector<FileEntry> entries;
    if (!ReadEntries(data, size, entries))
        return false;
    paths.clear();
    for (const FileEntry& e : entries)
        paths.push_back(e.path);
    return true;
}
