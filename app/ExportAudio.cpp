#include "app/ExportAudio.h"

#include "app/FileExportAudioDlg.h"
#include "app/RealAudioEncoder.h"
#include "app/RealAudioExport.h"
#include "app/TunemillApp.h"
#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudEngine.h"
#include "audio/AudEvent.h"
#include "audio/AudProgress.h"
#include "audio/AudWaveFile.h"
#include "document/TunemillDoc.h"
#include "engine/Engine.h"
#include "song/Seq.h"

#include <QGuiApplication>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int IDS_MIXDOWN_ERROR = 17106;  // "Error creating audio mixdown file."
constexpr int IDS_DISK_FULL = 16884;      // "Unable to write output file.  The audio disk may be full."
constexpr int64_t kBlockFrames = 65536;

struct SWaitCursor {
    SWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~SWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
};

// The mix's two sides into a stereo file at path (which must not be the target itself).
bool WriteSides(const CAudEvent& left, const CAudEvent& right, int rate, int format, const std::string& path)
{
    CAudWaveWriter writer;
    errno = 0;
    if (!writer.Create(path, 2, rate, format)) {
        AudSetLastError(errno == ENOSPC || errno == EDQUOT ? AUD_ERR_DISK_FULL : AUD_ERR_WRITE);
        return false;
    }
    const int64_t frames = std::min(left.GetDuration(), right.GetDuration());
    CAudProgressScope progress(frames, IDS_AUD_EXPORTING);
    std::vector<double> l, r, both;
    bool ok = true;
    for (int64_t first = 0; ok && first < frames; first += kBlockFrames) {
        if (!progress.Report(first)) {
            writer.Close();
            AudSetLastError(AUD_ERR_CANCELLED);
            return false;
        }
        const int64_t n = std::min(kBlockFrames, frames - first);
        l.resize(size_t(n));
        r.resize(size_t(n));
        both.resize(size_t(n) * 2);
        ok = left.GetWaveData(first, n, l.data()) && right.GetWaveData(first, n, r.data());
        for (size_t i = 0; ok && i < size_t(n); ++i) {
            both[2 * i] = l[i];
            both[2 * i + 1] = r[i];
        }
        ok = ok && writer.WriteFrames(both.data(), n);
    }
    if (!writer.Close() || !ok) {
        AudSetLastError(AUD_ERR_DISK_FULL);
        return false;
    }
    return true;
}

} // namespace

namespace {
// The engine's channels, which mix the song's audio (null without an engine).
CAudChannels* EngineChannels()
{
    CTunemillApp* app = CTunemillApp::Get();
    CEngine* engine = app ? app->GetEngine() : nullptr;
    return engine ? &engine->GetAudioChannels() : nullptr;
}
} // namespace

bool CanExportAudio(const CSeq* song, bool playing)
{
    const CAudChannels* channels = EngineChannels();
    return song && !playing && song->HasAudio() && channels &&
           (channels->IsMixdownSupported() || channels->IsOfflineMixdownSupported());
}

bool WriteSongAudio(CSeq* song, const std::string& path)
{
    AudSetLastError(AUD_ERR_NONE);
    CAudDocument* doc = song ? song->GetAudDocument() : nullptr;
    CAudChannels* channels = EngineChannels();
    if (!doc || path.empty() || !channels) {
        AudSetLastError(AUD_ERR_WRITE);
        return false;
    }
    // Every output summed into one capture (output -1), rendered by the offline mixdown from
    // the song's start to the end of its audio, whatever the song's Now and loop.
    CAudEvent* sides[2] = {nullptr, nullptr};
    bool ok = channels->EnableOfflineMixdown(-1, true) && channels->DoOfflineMixdown(doc) &&
              channels->GetOfflineMixdownEvents(-1, &sides[0], &sides[1]) && sides[0] && sides[1];
    channels->EnableOfflineMixdown(-1, false);
    if (ok) {
        // The song's own sample format: a 16-bit song exports 16-bit samples.
        const int format = AudIsValidFormat(doc->GetBitDepth()) ? doc->GetBitDepth() : int(audFmtPcm16);
        std::string temp = path + ".XXXXXX";
        errno = 0;
        const int fd = mkstemp(temp.data());
        if (fd < 0) {
            AudSetLastError(errno == ENOSPC || errno == EDQUOT ? AUD_ERR_DISK_FULL : AUD_ERR_WRITE);
            ok = false;
        } else {
            fchmod(fd, 0644); // as a wave file made by any other program
            close(fd);
            ok = WriteSides(*sides[0], *sides[1], doc->GetSampleRate(), format, temp) &&
                 std::rename(temp.c_str(), path.c_str()) == 0;
            if (!ok) {
                if (AudGetLastError() == AUD_ERR_NONE)
                    AudSetLastError(AUD_ERR_WRITE);
                unlink(temp.c_str());
            }
        }
    } else if (AudGetLastError() == AUD_ERR_NONE) {
        AudSetLastError(AUD_ERR_BAD_FILE);
    }
    // The sides were only read: their store files go with them, whatever became of the export.
    for (CAudEvent* side : sides)
        CAudEvent::DestroyWithStoreFiles(side);
    return ok;
}

namespace {

// A failed export's warning; a cancelled one says nothing.
void WarnExportFailed()
{
    const int error = AudGetLastError();
    if (error == AUD_ERR_CANCELLED)
        return;
    const int id = error == AUD_ERR_DISK_FULL || error == AUD_ERR_WRITE ? IDS_DISK_FULL : IDS_MIXDOWN_ERROR;
    if (CTunemillApp* app = CTunemillApp::Get())
        app->WarningMessage(id);
}

} // namespace

void RunExportAudio(CTunemillDoc& doc, QWidget* parent)
{
    CSeq* song = doc.GetSong();
    if (!song)
        return;
    CFileExportAudioDlg dialog(parent);
    const std::string path = dialog.ExecForPath().toStdString();
    if (path.empty())
        return;
    if (IsRealMediaPath(path)) {
        CTunemillApp* app = CTunemillApp::Get();
        const std::string encoder = app ? app->GetIniString(kRealAudioEncoderSetting, "") : std::string();
        ExportRealAudio(parent, path, encoder, [song](const std::string& wave) {
            SWaitCursor wait;
            if (WriteSongAudio(song, wave))
                return true;
            WarnExportFailed();
            return false;
        });
        return;
    }
    bool ok;
    {
        SWaitCursor wait;
        ok = WriteSongAudio(song, path);
    }
    if (!ok)
        WarnExportFailed();
}
