// Reading and writing wave files through libsndfile's virtual input, bounded by the wave's bytes.
#include "audio/AudWaveFile.h"

#include "audio/AudSampleCodec.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool AudIsValidFormat(int format)
{
    switch (format) {
    case audFmtPcm8: case audFmtPcm16: case audFmtPcm24: case audFmtPcm32: case audFmtFloat: case audFmtDouble:
        return true;
    default:
        return false;
    }
}

int AudFormatBytes(int format)
{
    return AudIsValidFormat(format) ? std::abs(format) / 8 : 0;
}

namespace {

// Frames converted at a time between the file's bytes and doubles: one read or write of the file
// each, instead of libsndfile's pieces of 8 KB.
constexpr int64_t kCodecFrames = 65536;

// How much a writer leaves to the page cache before it has the disk start writing it.
constexpr uint64_t kWriteBehindBytes = 8 << 20;

// The whole-number formats' full scale; 0 for floating formats.
double FullScale(int format)
{
    return format > 0 ? std::ldexp(1.0, format - 1) : 0.0;
}

int FormatOfSubtype(int subtype)
{
    switch (subtype) {
    case SF_FORMAT_PCM_U8: case SF_FORMAT_PCM_S8: return audFmtPcm8;
    case SF_FORMAT_PCM_16: return audFmtPcm16;
    case SF_FORMAT_PCM_24: return audFmtPcm24;
    case SF_FORMAT_PCM_32: return audFmtPcm32;
    case SF_FORMAT_FLOAT: return audFmtFloat;
    case SF_FORMAT_DOUBLE: return audFmtDouble;
    default: return 0;
    }
}

int SubtypeOfFormat(int format)
{
    switch (format) {
    case audFmtPcm8: return SF_FORMAT_PCM_U8;
    case audFmtPcm16: return SF_FORMAT_PCM_16;
    case audFmtPcm24: return SF_FORMAT_PCM_24;
    case audFmtPcm32: return SF_FORMAT_PCM_32;
    case audFmtFloat: return SF_FORMAT_FLOAT;
    case audFmtDouble: return SF_FORMAT_DOUBLE;
    default: return 0;
    }
}

// A floating mono or stereo file: RIFF, WAVE, 'fmt ' (18 bytes), 'fact' (4), then 'data'.
constexpr size_t kFloatHeaderBytes = 12 + 8 + 18 + 8 + 4 + 8;
// What the RIFF chunk's 32-bit size leaves for the samples.
constexpr uint64_t kMaxFloatDataBytes = 0xFFFFFFFFull - (kFloatHeaderBytes - 8);

void PutLittleEndian(unsigned char* at, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

std::array<unsigned char, kFloatHeaderBytes> FloatHeader(int channels, int rate, int format, uint64_t dataBytes)
{
    constexpr uint16_t kIeeeFloat = 3; // WAVE_FORMAT_IEEE_FLOAT
    const uint64_t block = uint64_t(channels) * AudFormatBytes(format);
    std::array<unsigned char, kFloatHeaderBytes> h{};
    unsigned char* p = h.data();
    std::memcpy(p, "RIFF", 4);
    PutLittleEndian(p + 4, kFloatHeaderBytes - 8 + dataBytes, 4);
    std::memcpy(p + 8, "WAVEfmt ", 8);
    PutLittleEndian(p + 16, 18, 4);
    PutLittleEndian(p + 20, kIeeeFloat, 2);
    PutLittleEndian(p + 22, uint64_t(channels), 2);
    PutLittleEndian(p + 24, uint64_t(rate), 4);
    PutLittleEndian(p + 28, uint64_t(rate) * block, 4);
    PutLittleEndian(p + 32, block, 2);
    PutLittleEndian(p + 34, uint64_t(AudFormatBytes(format)) * 8, 2);
    PutLittleEndian(p + 36, 0, 2); // cbSize: no extension follows
    std::memcpy(p + 38, "fact", 4);
    PutLittleEndian(p + 42, 4, 4);
    PutLittleEndian(p + 46, dataBytes / block, 4);
    std::memcpy(p + 50, "data", 4);
    PutLittleEndian(p + 54, dataBytes, 4);
    return h;
}

bool WriteAllAt(int fd, const unsigned char* in, size_t bytes, off_t at)
{
    while (bytes > 0) {
        const ssize_t n = pwrite(fd, in, bytes, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        in += n;
        bytes -= size_t(n);
        at += n;
    }
    return true;
}

} // namespace

// The bytes libsndfile sees: a window [0, size) over a file descriptor or a memory block.
struct CAudWaveReader::Imp {
    int fd = -1;
    const uint8_t* memory = nullptr;
    int64_t base = 0;
    int64_t size = 0;
    int64_t pos = 0;
    SNDFILE* file = nullptr;
    double scale = 1.0; // multiplies what libsndfile gives to make full scale 1.0
    bool raw = false;   // the samples lie on disk as the store writes them
    std::vector<unsigned char> bytes; // the raw samples on their way to doubles

    ~Imp()
    {
        if (file)
            sf_close(file);
        if (fd >= 0)
            close(fd);
    }

    static Imp& Of(void* user) { return *static_cast<Imp*>(user); }
    static sf_count_t Length(void* user) { return Of(user).size; }
    static sf_count_t SeekTo(sf_count_t offset, int whence, void* user)
    {
        Imp& io = Of(user);
        int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? io.pos + offset : io.size + offset;
        if (to < 0)
            return -1;
        io.pos = to;
        return to;
    }
    static sf_count_t Read(void* out, sf_count_t count, void* user)
    {
        Imp& io = Of(user);
        if (count <= 0 || io.pos >= io.size)
            return 0;
        const int64_t n = std::min<int64_t>(count, io.size - io.pos);
        if (io.memory) {
            std::memcpy(out, io.memory + io.pos, static_cast<size_t>(n));
            io.pos += n;
            return n;
        }
        int64_t done = 0;
        while (done < n) {
            ssize_t got = pread(io.fd, static_cast<char*>(out) + done, static_cast<size_t>(n - done), io.base + io.pos + done);
            if (got <= 0)
                break;
            done += got;
        }
        io.pos += done;
        return done;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return Of(user).pos; }

    bool Start(SAudWaveInfo& info);
};

CAudWaveReader::CAudWaveReader() = default;
CAudWaveReader::~CAudWaveReader() = default;

void CAudWaveReader::Close()
{
    m_imp.reset();
    m_info = {};
}

bool CAudWaveReader::Open(const std::string& path, int64_t offset, int64_t length)
{
    Close();
    auto imp = std::make_unique<Imp>();
    // Not blocking: a project may name a pipe or a device, which is refused below as no regular file.
    imp->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (imp->fd < 0 || fstat(imp->fd, &st) != 0 || !S_ISREG(st.st_mode) || offset < 0 || length < 0 ||
        offset > st.st_size)
        return false;
    imp->base = offset;
    imp->size = st.st_size - offset;
    if (length > 0)
        imp->size = std::min<int64_t>(imp->size, length);
    if (!imp->Start(m_info))
        return false;
    m_imp = std::move(imp);
    return true;
}

bool CAudWaveReader::OpenMemory(const uint8_t* data, size_t size)
{
    Close();
    auto imp = std::make_unique<Imp>();
    imp->memory = data;
    imp->size = static_cast<int64_t>(size);
    if (!data || !imp->Start(m_info))
        return false;
    m_imp = std::move(imp);
    return true;
}

bool CAudWaveReader::Imp::Start(SAudWaveInfo& info)
{
    Imp& imp = *this;
    // libsndfile takes the table without const but only copies it.
    static const SF_VIRTUAL_IO kIo = {Imp::Length, Imp::SeekTo, Imp::Read, Imp::Write, Imp::Tell};
    SF_INFO sf {};
    imp.file = sf_open_virtual(const_cast<SF_VIRTUAL_IO*>(&kIo), SFM_READ, &sf, &imp);
    if (!imp.file)
        return false;
    const int major = sf.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX && major != SF_FORMAT_RF64)
        return false;
    if (sf.channels <= 0 || sf.channels > 64 || sf.samplerate <= 0 || sf.frames < 0)
        return false;
    int format = FormatOfSubtype(sf.format & SF_FORMAT_SUBMASK);
    if (format > 0) {
        // Whole numbers come unscaled and are scaled here, so that every step reads back exactly.
        sf_command(imp.file, SFC_SET_NORM_DOUBLE, nullptr, SF_FALSE);
        imp.scale = 1.0 / FullScale(format);
    } else if (format == 0) {
        // Compressed kinds (a-law, mu-law, ADPCM) are kept as 16-bit.
        format = audFmtPcm16;
    }
    // The store writes little-endian files of the subtype its format names.
    imp.raw = std::endian::native == std::endian::little && (sf.format & SF_FORMAT_SUBMASK) == SubtypeOfFormat(format) &&
              sf_command(imp.file, SFC_RAW_DATA_NEEDS_ENDSWAP, nullptr, 0) == SF_FALSE;
    info.channels = sf.channels;
    info.rate = sf.samplerate;
    info.format = format;
    info.frames = sf.frames;
    if (FormatOfSubtype(sf.format & SF_FORMAT_SUBMASK) != 0)
        info.frames = std::min<int64_t>(info.frames, imp.size / (int64_t(sf.channels) * AudFormatBytes(format)));
    return true;
}

int64_t CAudWaveReader::ReadFrames(double* out, int64_t frames)
{
    if (!m_imp || frames <= 0)
        return 0;
    if (m_imp->raw)
        return ReadDecoded(out, frames);
    // A header may claim more frames than the bytes hold; the bytes decide.
    const sf_count_t got = sf_readf_double(m_imp->file, out, frames);
    if (got <= 0)
        return 0;
    if (m_imp->scale != 1.0)
        for (int64_t i = 0, n = got * m_info.channels; i < n; ++i)
            out[i] *= m_imp->scale;
    return got;
}

int64_t CAudWaveReader::ReadDecoded(double* out, int64_t frames)
{
    const int channels = m_info.channels;
    const int64_t frameBytes = int64_t(channels) * AudFormatBytes(m_info.format);
    int64_t done = 0;
    while (done < frames) {
        const int64_t n = std::min(kCodecFrames, frames - done);
        m_imp->bytes.resize(static_cast<size_t>(n * frameBytes));
        const sf_count_t bytes = sf_read_raw(m_imp->file, m_imp->bytes.data(), n * frameBytes);
        const int64_t got = bytes > 0 ? bytes / frameBytes : 0;
        AudDecodeSamples(m_info.format, m_imp->bytes.data(), out + done * channels, got * channels);
        done += got;
        if (got < n)
            break;
    }
    return done;
}

bool CAudWaveReader::HasRawLayout() const
{
    return m_imp && m_imp->raw;
}

int64_t CAudWaveReader::ReadRawFrames(void* out, int64_t frames)
{
    if (!HasRawLayout() || frames <= 0)
        return 0;
    const int64_t frameBytes = int64_t(m_info.channels) * AudFormatBytes(m_info.format);
    // Never past the frames the bytes hold (a header may claim more).
    const sf_count_t bytes = sf_read_raw(m_imp->file, out, frames * frameBytes);
    return bytes > 0 ? bytes / frameBytes : 0;
}

bool CAudWaveReader::Seek(int64_t frame)
{
    return m_imp && sf_seek(m_imp->file, frame, SEEK_SET) == frame;
}

CAudWaveWriter::~CAudWaveWriter()
{
    if (m_file)
        sf_close(static_cast<SNDFILE*>(m_file));
    if (m_fd >= 0)
        close(m_fd);
}

bool CAudWaveWriter::Create(const std::string& path, int channels, int rate, int format)
{
    if (m_fd >= 0 || channels <= 0 || channels > 64 || rate <= 0 || !AudIsValidFormat(format))
        return false;
    m_channels = channels;
    m_format = format;
    m_rate = rate;
    m_failed = false;
    m_written = 0;
    m_dataBytes = 0;
    m_behind = 0;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    if (format < 0 && channels <= 2) {
        const auto header = FloatHeader(channels, rate, format, 0);
        if (!WriteAllAt(fd, header.data(), header.size(), 0)) {
            close(fd);
            return false;
        }
        m_fd = fd;
        m_own = true;
        return true;
    }
    SF_INFO sf {};
    sf.channels = channels;
    sf.samplerate = rate;
    // Whole numbers wider than 16 bits and more than two channels need the extensible header
    // (their valid bits and speaker layout); other readers take plain files of the rest.
    const bool extensible = channels > 2 || format > audFmtPcm16;
    sf.format = (extensible ? SF_FORMAT_WAVEX : SF_FORMAT_WAV) | SubtypeOfFormat(format);
    // On our descriptor, which libsndfile leaves open: its close writes the final header, and
    // only then is the file synced.
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &sf, SF_FALSE);
    if (!file) {
        close(fd);
        return false;
    }
    // The samples reach libsndfile as bytes, so the peak chunk of a floating file would hold
    // zeros for its peaks: none is written.
    sf_command(file, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    m_file = file;
    m_fd = fd;
    m_own = false;
    return true;
}

bool CAudWaveWriter::WriteFrames(const double* in, int64_t frames)
{
    if (m_fd < 0 || m_failed)
        return false;
    if (frames <= 0)
        return true;
    // Converted here and written as bytes: libsndfile would write its own conversion in pieces of 8 KB.
    const int64_t frameBytes = int64_t(m_channels) * AudFormatBytes(m_format);
    for (int64_t done = 0; done < frames;) {
        const int64_t n = std::min(kCodecFrames, frames - done);
        m_scratch.resize(static_cast<size_t>(n * frameBytes));
        AudEncodeSamples(m_format, in + done * m_channels, m_scratch.data(), n * m_channels);
        if (!WriteRawFrames(m_scratch.data(), n))
            return false;
        done += n;
    }
    return true;
}

bool CAudWaveWriter::WriteRawFrames(const void* in, int64_t frames)
{
    if (m_fd < 0 || m_failed)
        return false;
    if (frames <= 0)
        return true;
    const sf_count_t bytes = frames * m_channels * AudFormatBytes(m_format);
    if (m_own) {
        // Past what the header's sizes can say the file would be unreadable: refused instead.
        if (m_dataBytes + uint64_t(bytes) > kMaxFloatDataBytes ||
            !WriteAllAt(m_fd, static_cast<const unsigned char*>(in), size_t(bytes), off_t(kFloatHeaderBytes + m_dataBytes))) {
            m_failed = true;
            return false;
        }
    } else if (sf_write_raw(static_cast<SNDFILE*>(m_file), in, bytes) != bytes) {
        m_failed = true;
        return false;
    }
    m_dataBytes += uint64_t(bytes);
    m_written += frames;
    // The disk starts on what is written while the rest is made, so that the sync at the close
    // waits only for the last of it.
    if (m_sync && m_dataBytes - m_behind >= kWriteBehindBytes) {
        sync_file_range(m_fd, off_t(m_behind), 0, SYNC_FILE_RANGE_WRITE);
        m_behind = m_dataBytes;
    }
    return true;
}

bool CAudWaveWriter::Close()
{
    if (m_fd < 0)
        return false;
    const int fd = m_fd;
    m_fd = -1;
    bool ok = !m_failed;
    if (m_own) {
        // The sizes, now known, into the header.
        const auto header = FloatHeader(m_channels, m_rate, m_format, m_dataBytes);
        ok = ok && WriteAllAt(fd, header.data(), header.size(), 0);
    } else {
        SNDFILE* file = static_cast<SNDFILE*>(m_file);
        m_file = nullptr;
        ok = ok && sf_error(file) == SF_ERR_NO_ERROR;
        ok = sf_close(file) == 0 && ok;
    }
    // The header written last is synced with the samples: the file is whole on the disk.
    ok = ok && (!m_sync || fsync(fd) == 0);
    return close(fd) == 0 && ok;
}
