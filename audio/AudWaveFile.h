// Wave files on disk through libsndfile: reading one (also one embedded inside another file, read
// only within its bounds) and writing one, with samples as doubles of full scale 1.0.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Sample formats the engine keeps: whole-number bits, or the negative bits of a floating format.
enum EAudSampleFormat { audFmtPcm8 = 8, audFmtPcm16 = 16, audFmtPcm24 = 24, audFmtPcm32 = 32,
                        audFmtFloat = -32, audFmtDouble = -64 };

bool AudIsValidFormat(int format);
// The number of bytes one sample of the format takes on disk.
int AudFormatBytes(int format);

struct SAudWaveInfo {
    int channels = 0;
    int rate = 0;
    int format = 0;
    int64_t frames = 0;
};

class CAudWaveReader {
public:
    CAudWaveReader();
    ~CAudWaveReader();
    CAudWaveReader(const CAudWaveReader&) = delete;
    CAudWaveReader& operator=(const CAudWaveReader&) = delete;

    // Opens the wave that starts at offset in the file and takes at most length bytes (0: up to
    // the file's end). False when the file cannot be opened or holds no wave the engine reads.
    bool Open(const std::string& path, int64_t offset = 0, int64_t length = 0);
    // The same over bytes in memory, which must outlive the reader (the fuzz target reads these).
    bool OpenMemory(const uint8_t* data, size_t size);
    const SAudWaveInfo& GetInfo() const { return m_info; }
    // Frames from the current position, interleaved; the number read (fewer at the end or on error).
    int64_t ReadFrames(double* out, int64_t frames);
    // Whether the samples lie on disk as the store writes them in the file's format (little-endian,
    // unsigned 8-bit): then ReadRawFrames gives bytes a writer of that format takes as they are.
    bool HasRawLayout() const;
    // Frames as bytes (channels x AudFormatBytes(format) each); the number read.
    int64_t ReadRawFrames(void* out, int64_t frames);
    bool Seek(int64_t frame);
    void Close();

    struct Imp;

private:
    int64_t ReadDecoded(double* out, int64_t frames);

    std::unique_ptr<Imp> m_imp;
    SAudWaveInfo m_info;
};

class CAudWaveWriter {
public:
    CAudWaveWriter() = default;
    ~CAudWaveWriter();
    CAudWaveWriter(const CAudWaveWriter&) = delete;
    CAudWaveWriter& operator=(const CAudWaveWriter&) = delete;

    // Creates (truncating) a RIFF wave file; more than two channels and whole numbers wider than
    // 16 bits are written as extensible (WAVE_FORMAT_EXTENSIBLE), as sox writes them. Floating
    // mono and stereo are WAVE_FORMAT_IEEE_FLOAT with the 18-byte format chunk (cbSize 0) and a
    // fact chunk, which libsndfile would write without its cbSize.
    bool Create(const std::string& path, int channels, int rate, int format);
    // Whole-number formats round to their nearest step and clip at full scale; floating ones keep
    // what they are given.
    bool WriteFrames(const double* in, int64_t frames);
    // Frames as bytes in the file's own layout (a reader's HasRawLayout), written as they are.
    bool WriteRawFrames(const void* in, int64_t frames);
    // Writes the header's sizes and syncs the file, header and samples, to the disk. False when
    // any write, the sync or the close failed (the disk is full, most likely).
    bool Close();
    // Whether Close syncs the file (the default), the disk started on its bytes every 8 MB as
    // they are written so that the sync waits only for the last of them. The store's files are
    // synced later instead, when a project first names them.
    void SetSyncOnClose(bool sync) { m_sync = sync; }
    int64_t GetFramesWritten() const { return m_written; }

private:
    void* m_file = nullptr; // SNDFILE, on m_fd
    int m_fd = -1;
    bool m_own = false;     // a floating file written here instead of by libsndfile
    bool m_sync = true;
    uint64_t m_dataBytes = 0;
    uint64_t m_behind = 0;  // the samples' bytes the disk was asked to start on
    int m_channels = 0;
    int m_format = 0;
    int m_rate = 0;
    bool m_failed = false;
    int64_t m_written = 0;
    std::vector<unsigned char> m_scratch; // the samples as the file's bytes
};
