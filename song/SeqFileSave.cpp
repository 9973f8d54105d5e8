// Song saving: the native writers of both versions and the save that never loses the old file.
#include "song/SeqFile.h"

#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFileChunks.h"
#include "song/SeqFileIo.h"
#include "song/SmfWriter.h"
#include "song/Stream.h"
#include "song/Track.h"

namespace {

// Both native versions share this header; only the version word at its end differs between them.
void WriteHeader(CFile& file, int version)
{
    WriteBytes(file, kNativeSignature, sizeof kNativeSignature);
    WriteByte(file, 0x1A);
    WriteWord(file, static_cast<uint16_t>(version));
}

// Each writing step after the head runs only while the writer's status is still good, so the first
// failure stops the work and is the status handed back. The end mark goes out last, and only when
// everything before it succeeded.
void WriteNativeSong(CFile& file, CSeq& song, int& status)
{
    NativeWriter w{file, song};
    WriteHeader(file, kNativeVersion);
    WriteSongChunksHead(w);
    if (w.Ok())
        WriteAudioArchiveChunk(w);
    if (w.Ok())
        WriteSongChunksMaps(w);
    CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int i = 0; i < tracks.GetCount() && w.Ok(); ++i)
        WriteTrackChunks(w, *tracks.GetValueAt(i));
    w.storageIds.clear();
    if (w.Ok())
        WriteSysxBankChunks(w);
    if (w.Ok())
        WriteTailChunks(w);
    if (w.Ok())
        WriteByte(file, chunkEnd);
    status = w.status;
}

void WriteNativeSongV2(CFile& file, CSeq& song, int& status)
{
    // Every track's clips are merged into one scratch clip before they are written.
    CSeq* scratch = CSeq::Create();
    CTrack* scratchTrack = scratch ? CTrack::Create(scratch, 1) : nullptr;
    CStream* scratchClip = scratchTrack ? CStream::Create(scratchTrack, 1, true) : nullptr;
    // A null from any of the three steps leaves this pointer null, so one test covers them all.
    // The guard below does not exist yet, hence the explicit destroy.
    if (!scratchClip) {
        CSeq::Destroy(scratch);
        status = sfsOutOfMemory;
        return;
    }
    // Destroys the scratch song on every way out, also when a CFileException passes through.
    struct Guard {
        CSeq* song;
        ~Guard() { CSeq::Destroy(song); }
    } guard{scratch};

    NativeWriter w{file, song};
    // Must be set before the first chunk, since shared writers look at it: WriteSongChunksMaps
    // picks its list of chunks by it, and WriteEcho folds the port into 0 to 15.
    w.older = true;
    WriteHeader(file, kNativeVersionOld);
    WriteSongChunksHead(w);
    if (w.Ok())
        WriteSongChunksMaps(w);
    CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int i = 0; i < tracks.GetCount() && w.Ok(); ++i)
        WriteTrackChunksOld(w, *tracks.GetValueAt(i), *scratchClip);
    if (w.Ok())
        WriteSysxBankChunks(w);
    if (w.Ok())
        WriteByte(file, chunkEnd);
    status = w.status;
}

} // namespace

int SaveSong(CSeq* song, CFile& file)
{
    if (!song)
        return sfsOutOfMemory;
    int status = sfsSuccess;
    switch (song->GetFileKind()) {
    case CSeq::ProjectFile:
        WriteNativeSong(file, *song, status);
        break;
    case CSeq::OldProjectFile:
        WriteNativeSongV2(file, *song, status);
        break;
    case CSeq::Smf0:
        WriteSmf0(file, song, status);
        break;
    case CSeq::Smf1:
        WriteSmf1(file, song, status);
        break;
    case CSeq::Riff0:
        WriteRmid(file, song, 0, status);
        break;
    case CSeq::Riff1:
        WriteRmid(file, song, 1, status);
        break;
    default:
        status = sfsBadFormat;
        break;
    }
    return status;
}

int SaveSongToPath(CSeq* song, const std::string& path)
{
    CSafeSaveFile file;
    if (!file.Open(path))
        return sfsWriteError;
    int status;
    // A failed write can also arrive as an exception; as a status it takes the same way through
    // Abort as a returned error.
    try {
        status = SaveSong(song, file);
    } catch (const CFileException&) {
        status = sfsWriteError;
    }
    if (status != sfsSuccess) {
        file.Abort();
        return status;
    }
    // The save counts as done only once Commit succeeds.
    return file.Commit() ? sfsSuccess : sfsWriteError;
}
