#include "document/DocFile.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/DocReports.h"
#include "document/EnsureExtension.h"
#include "document/FileStats.h"
#include "document/SeqFileException.h"
#include "document/TunemillDoc.h"
#include "settings/RegKey.h"
#include "song/Seq.h"
#include "audio/AudEngine.h"
#include "song/Bundle.h"
#include "song/SeqFile.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"

#include <cstdio>
#include <ctime>
#include <strings.h>
#include <sys/stat.h>

namespace {

// The load's warnings: the song is kept, the user is told.
void ReportLoadWarning(int status)
{
    if (IsSongFileWarning(status))
        DocWarning(CSeqFileException(status).GetErrorMessage());
}

// Loads path into a new song; throws CSeqFileException for a status that fails the load. A file
// that is no song file may be a bundle: its audio goes into the store and its project is loaded,
// and the document then holds unsaved changes (bundled is set).
CSeq* LoadSongFile(const std::string& path, bool* bundled = nullptr)
{
    CSeq* song = CSeq::Create();
    if (!song)
        throw CSeqFileException(sfsOutOfMemory);
    int status = sfsCannotOpen;
    std::string detail;
    try {
        status = LoadSongFromPath(song, path, &detail);
    } catch (...) {
        status = sfsReadError;
    }
    if (status == sfsBadFormat) {
        CSeq::Destroy(song);
        song = CSeq::Create();
        if (!song)
            throw CSeqFileException(sfsOutOfMemory);
        int bundleStatus = sfsBadFormat;
        const bool loaded = LoadBundle(song, path, &bundleStatus);
        // The song of a bundle with warnings (missing audio) is kept as a song file's would be.
        if (loaded || IsSongFileWarning(bundleStatus)) {
            if (bundled)
                *bundled = true;
            status = bundleStatus;
        } else if (AudGetLastError() == AUD_ERR_DISK_FULL) {
            status = sfsWriteError; // the audio disk is full
        }
    }
    if (status != sfsSuccess && !IsSongFileWarning(status)) {
        CSeq::Destroy(song);
        throw CSeqFileException(status, detail);
    }
    ReportLoadWarning(status);
    return song;
}

} // namespace

void NewSongDefaults(CSeq& song)
{
    if (!*song.GetText(CSeq::Author)) {
        CRegKey key;
        song.SetText(CSeq::Author, key.GetStringEx("User Name", "").c_str());
    }
    if (!*song.GetText(CSeq::Copyright) && *song.GetText(CSeq::Author)) {
        int year = 1998;
        std::time_t now = std::time(nullptr);
        std::tm local{};
        if (localtime_r(&now, &local))
            year = local.tm_year + 1900;
        char text[256];
        std::snprintf(text, sizeof text, GetResString(GetResourceModule(), 16711), year);
        std::string copyright = std::string(text) + song.GetText(CSeq::Author);
        song.SetText(CSeq::Copyright, copyright.c_str());
    }
}

bool OnNewDocument(CTunemillDoc& doc)
{
    if (!doc.DeleteContents())
        return false;
    NewSongDefaults(*doc.GetSong());
    doc.SetModifiedFlag(false);
    doc.Transport().OnAudioProjectChanged(doc.GetPathName().c_str());
    return true;
}

bool OnOpenDocument(CTunemillDoc& doc, const std::string& path)
{
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0) {
        // A project or bundle is never written empty: such a file lost its song (a save cut
        // short elsewhere), and an untitled song under its name would hide that.
        if (HasExtension(path, ".sqp") || HasExtension(path, ".bun")) {
            DocWarning(SongReadErrorText(path, sfsReadError));
            return false;
        }
        if (!OnNewDocument(doc))
            return false;
        doc.SetPathName(path);
        return true;
    }
    CSeq* song = nullptr;
    bool bundled = false;
    try {
        song = LoadSongFile(path, &bundled);
    } catch (const CSeqFileException& e) {
        DocWarning(SongReadErrorText(path, e.GetStatus(), e.GetDetail()));
        return false;
    }
    doc.ReplaceSong(song);
    doc.SetPathName(path);
    // A bundle's project is not saved anywhere yet as it now stands (its audio is in the store).
    doc.SetModifiedFlag(bundled);
    UpdateFileStats(doc, false);
    doc.SetRecordingCount(0);
    return true;
}

int FileKindForPath(const CSeq& song, const std::string& path)
{
    const int kind = song.GetFileKind();
    if (HasExtension(path, ".mid") || HasExtension(path, ".mff"))
        return kind == CSeq::Smf0 || kind == CSeq::Smf1 ? kind : CSeq::Smf1;
    if (HasExtension(path, ".rmi"))
        return kind == CSeq::Riff0 || kind == CSeq::Riff1 ? kind : CSeq::Riff1;
    if (HasExtension(path, ".sqp") || HasExtension(path, ".tpl"))
        return CSeq::ProjectFile;
    return kind;
}

bool OnSaveDocument(CTunemillDoc& doc, const std::string& path)
{
    CSeq* song = doc.GetSong();
    if (!song || path.empty())
        return false;
    UpdateFileStats(doc, true);
    const int oldKind = song->GetFileKind();
    // A bundle carries a native project image beside the audio.
    const bool bundle = HasExtension(path, ".bun");
    song->SetFileKind(bundle ? int(CSeq::ProjectFile) : FileKindForPath(*song, path));
    int result = sfsWriteError;
    try {
        result = bundle ? SaveBundle(song, path) : SaveSongToPath(song, path);
    } catch (...) {
        result = sfsWriteError;
    }
    if (result != sfsSuccess) {
        song->SetFileKind(oldKind);
        // A bundle cancelled in its progress box says nothing.
        if (!bundle || AudGetLastError() != AUD_ERR_CANCELLED)
            DocWarning(SongWriteErrorText(path, result));
        return false;
    }
    doc.SetPathName(path);
    doc.SetModifiedFlag(false);
    return true;
}

bool LoadTemplate(CTunemillDoc& doc, const std::string& path)
{
    struct stat st{};
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (::stat(path.c_str(), &st) != 0 && strcasecmp(name.c_str(), GetResString(GetResourceModule(), 16717)) == 0)
        return OnNewDocument(doc);
    if (!OnOpenDocument(doc, path))
        return false;
    NewSongDefaults(*doc.GetSong());
    doc.SetPathName(std::string());
    return true;
}
