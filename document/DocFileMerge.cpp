/*
 * Carries song data between files and the single clipboard song that CClipboardSong::Get returns.
 * Merging loads a file into it and empties it when the load fails, so a later paste cannot use a
 * half-read or stale song; extracting saves it in a format chosen by the extension. Both report
 * their own failures through DocWarning, so callers need only test the bool.
 */
#include "document/DocFileMerge.h"

#include "document/DocReports.h"
#include "document/EnsureExtension.h"
#include "document/TunemillDoc.h"
#include "editing/ClipboardSong.h"
#include "platform/sys/File.h"
#include "settings/UserPath.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"

bool MergeFileIntoClipboard(CTunemillDoc& doc, const std::string& name)
{
    const std::string path = EnsureExtension(name, ".sqp", false);
    // The folder is remembered before the file is opened, so a failed merge can move it too.
    CUserPath songs(0, "SqpFolder");
    if (songs.SetPath(path))
        songs.Save();
    CClipboardSong& clipboard = CClipboardSong::Get();
    CFile file;
    if (!file.Open(path, CFile::modeRead)) {
        clipboard.Clear();
        DocWarning(SongReadErrorText(path, sfsCannotOpen));
        return false;
    }
    if (!clipboard.LoadFromFile(file, doc.GetSong())) {
        clipboard.Clear();
        DocWarning(SongReadErrorText(path, sfsBadFormat));
        return false;
    }
    return true;
}

bool ExtractClipboardToFile(const std::string& path)
{
    CClipboardSong& clipboard = CClipboardSong::Get();
    CSeq* song = clipboard.HasData() ? clipboard.GetSong() : nullptr;
    if (!song) {
        DocWarning("Cannot write file '" + path + "': the clipboard is empty");
        return false;
    }
    int kind;
    if (HasExtension(path, ".sqp"))
        kind = CSeq::ProjectFile;
    else if (HasExtension(path, ".mid"))
        kind = CSeq::Smf1;
    else if (HasExtension(path, ".rmi"))
        kind = CSeq::Riff1;
    else {
        DocWarning("Cannot write file '" + path + "': the name ends in none of .sqp, .mid and .rmi");
        return false;
    }
    // The clipboard song stays in use after the extract, so the kind set for this write is put
    // back whether the save succeeds, fails or throws.
    const int oldKind = song->GetFileKind();
    song->SetFileKind(kind);
    int status = sfsWriteError;
    try {
        status = SaveSongToPath(song, path);
    } catch (...) {
        status = sfsWriteError;
    }
    song->SetFileKind(oldKind);
    if (status != sfsSuccess) {
        DocWarning(SongWriteErrorText(path, status));
        return false;
    }
    return true;
}
