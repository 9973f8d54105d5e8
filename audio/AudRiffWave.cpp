// Wave files into and out of clips: ImportRiffWave writes the file's audio into the store (at the
// document's rate), ExportRiffWave writes a clip's audio out.
#include "audio/AudEvent.h"

#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudProgress.h"
#include "audio/AudResampler.h"
#include "audio/AudStore.h"
#include "audio/AudWaveFile.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int64_t kBlockFrames = 65536;

} // namespace

bool CAudEvent::ImportRiffWave(CAudDocument* doc, const char* path, CAudEvent* second, int64_t filePos,
                               int64_t length)
{
    AudSetLastError(AUD_ERR_NONE);
    CAudWaveReader reader;
    if (!path || !reader.Open(path, filePos, length)) {
        AudSetLastError(AUD_ERR_BAD_FILE);
        return false;
    }
    return ImportFrom(reader, doc, second);
}

bool CAudEvent::ImportRiffWave(CAudDocument* doc, const uint8_t* data, size_t size, CAudEvent* second)
{
    AudSetLastError(AUD_ERR_NONE);
    CAudWaveReader reader;
    if (!reader.OpenMemory(data, size)) {
        AudSetLastError(AUD_ERR_BAD_FILE);
        return false;
    }
    return ImportFrom(reader, doc, second);
}

namespace {

// The file's samples converted to the document's rate; the store file is made with the first
// frames (none for an empty file).
bool ImportConverted(CAudWaveReader& reader, int rate, CAudStore::CWriter& writer, bool& created)
{
    const SAudWaveInfo info = reader.GetInfo();
    const int channels = info.channels;
    std::vector<double> block(static_cast<size_t>(kBlockFrames * channels));
    std::vector<double> converted;
    CAudResampler resampler;
    const bool resample = rate != info.rate;
    if (resample && !resampler.Start(channels, info.rate, rate)) {
        AudSetLastError(AUD_ERR_BAD_FILE);
        return false;
    }
    CAudProgressScope progress(info.frames, IDS_AUD_IMPORTING);
    int64_t read = 0;
    for (bool last = false; !last;) {
        if (!progress.Report(read))
            return false;
        const int64_t got = reader.ReadFrames(block.data(), kBlockFrames);
        read += got;
        last = got < kBlockFrames;
        const double* frames = block.data();
        int64_t count = got;
        if (resample) {
            converted.clear();
            if (!resampler.Process(block.data(), got, last, converted)) {
                AudSetLastError(AUD_ERR_BAD_FILE);
                return false;
            }
            frames = converted.data();
            count = static_cast<int64_t>(converted.size()) / channels;
        }
        if (count == 0)
            continue;
        if (!created) {
            if (!writer.Create(channels, rate, info.format))
                return false;
            created = true;
        }
        if (!writer.Write(frames, count))
            return false;
    }
    return true;
}

// A file at the document's rate whose samples lie on disk as the store keeps them: its bytes go
// into the store file as they are, without a conversion to doubles and back (which cost more
// than reading and writing them).
bool ImportRaw(CAudWaveReader& reader, CAudStore::CWriter& writer, bool& created)
{
    const SAudWaveInfo info = reader.GetInfo();
    const int64_t frameBytes = int64_t(info.channels) * AudFormatBytes(info.format);
    // The conversion's blocks: the progress (and a cancel) comes as often.
    const int64_t blockFrames = kBlockFrames;
    std::vector<uint8_t> block(static_cast<size_t>(blockFrames * frameBytes));
    CAudProgressScope progress(info.frames, IDS_AUD_IMPORTING);
    int64_t read = 0;
    for (bool last = false; !last;) {
        if (!progress.Report(read))
            return false;
        const int64_t got = reader.ReadRawFrames(block.data(), blockFrames);
        read += got;
        last = got < blockFrames;
        if (got == 0)
            continue;
        if (!created) {
            if (!writer.Create(info.channels, info.rate, info.format))
                return false;
            created = true;
        }
        if (!writer.WriteRaw(block.data(), got))
            return false;
    }
    return true;
}

} // namespace

bool CAudEvent::ImportFrom(CAudWaveReader& reader, CAudDocument* doc, CAudEvent* second)
{
    const SAudWaveInfo info = reader.GetInfo();
    // A song that neither a device nor audio has given a rate keeps the file's samples as they
    // are, at the file's rate, which becomes the song's.
    const int rate = doc && doc->IsSampleRateSet() ? doc->GetSampleRate() : info.rate;
    const int channels = info.channels;
    // An uncommitted writer removes its file, so a cancel leaves nothing in the store.
    CAudStore::CWriter writer;
    bool created = false;
    const bool imported = rate == info.rate && reader.HasRawLayout() ? ImportRaw(reader, writer, created)
                                                                     : ImportConverted(reader, rate, writer, created);
    if (!imported)
        return false;
    AudMaterialPtr left, right;
    if (created) {
        AudStoreFilePtr file = writer.Commit();
        if (!file)
            return false;
        const int64_t frames = file->GetFrames();
        if (second && channels == 2) {
            left = std::make_shared<const CAudMaterial>(1, rate, std::vector<SAudSegment>{{file, 0, 0, frames}});
            right = std::make_shared<const CAudMaterial>(1, rate, std::vector<SAudSegment>{{file, 1, 0, frames}});
        } else {
            left = std::make_shared<const CAudMaterial>(channels, rate, std::vector<SAudSegment>{{file, -1, 0, frames}});
        }
    }
    SetMaterial(std::move(left));
    if (second && second != this)
        second->SetMaterial(std::move(right));
    if (doc && !doc->IsSampleRateSet())
        doc->SetSampleRate(rate);
    return true;
}

bool CAudEvent::ExportRiffWave(int sampleRate, const char* path) const
{
    AudSetLastError(AUD_ERR_NONE);
    if (!path || sampleRate <= 0) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    const int channels = GetChannels();
    const int format = m_audio && m_audio->GetFormat() ? m_audio->GetFormat() : (m_wave ? audFmtPcm32 : audFmtPcm16);
    const int rate = GetSampleRate() ? GetSampleRate() : sampleRate;
    // Written beside the target and renamed over it only when complete: a failed or cancelled
    // export leaves a file that was there as it was.
    std::string temp = std::string(path) + ".XXXXXX";
    errno = 0;
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        AudSetLastError(errno == ENOSPC || errno == EDQUOT ? AUD_ERR_DISK_FULL : AUD_ERR_WRITE);
        return false;
    }
    fchmod(fd, 0644); // as a wave file made by any other program
    close(fd);
    CAudWaveWriter writer;
    errno = 0;
    if (!writer.Create(temp, channels, sampleRate, format)) {
        AudSetLastError(errno == ENOSPC || errno == EDQUOT ? AUD_ERR_DISK_FULL : AUD_ERR_WRITE);
        unlink(temp.c_str());
        return false;
    }
    CAudResampler resampler;
    const bool resample = rate != sampleRate;
    bool ok = !resample || resampler.Start(channels, rate, sampleRate);
    bool cancelled = false;
    CAudProgressScope progress(m_duration, IDS_AUD_EXPORTING);
    std::vector<double> block, converted;
    for (int64_t first = 0; ok && (first < m_duration || (resample && first == m_duration));) {
        if (!progress.Report(first)) {
            cancelled = true;
            break;
        }
        const int64_t count = std::min(kBlockFrames, m_duration - first);
        block.resize(static_cast<size_t>(count * channels));
        // A missing store file exports as silence, as it plays.
        GetWaveData(first, count, block.data());
        first += count;
        const bool last = first >= m_duration;
        if (resample) {
            converted.clear();
            ok = resampler.Process(block.data(), count, last, converted) &&
                 writer.WriteFrames(converted.data(), static_cast<int64_t>(converted.size()) / channels);
            if (last)
                break;
        } else {
            ok = writer.WriteFrames(block.data(), count);
        }
    }
    const bool closed = writer.Close();
    if (cancelled || !closed || !ok || std::rename(temp.c_str(), path) != 0) {
        if (!cancelled)
            AudSetLastError(AUD_ERR_DISK_FULL);
        unlink(temp.c_str());
        return false;
    }
    return true;
}
