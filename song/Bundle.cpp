/*
 * Stores a project and its audio together in one RIFF file and reads them back. Loading first
 * takes in the audio with PreLoadBundle, then ReadBundleProject finds the project image behind the
 * WAVE form, and LoadSong reads that image from memory. Saving runs the other way: SaveSong writes
 * the image to memory, ListSongAudioFiles collects the audio paths, and WriteBundle puts both into
 * the file.
 */
#include "song/Bundle.h"

#include "audio/AudArchive.h"
#include "audio/AudBytes.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/AudioFileRefs.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <cstring>
#include <fstream>

bool ReadBundleProject(const std::string& path, std::vector<uint8_t>& image)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const int64_t fileSize = in.tellg();
    uint8_t head[12];
    in.seekg(0);
    if (fileSize < 12 || !in.read(reinterpret_cast<char*>(head), 12) || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    // Past the whole form (with its pad byte), then the top-level chunks that follow it.
    const int64_t riff = AudGetDword(head + 4);
    // RIFF pads odd sizes to even: a form of size 100 puts the next chunk at 108, one of size 101
    // at 110. Positions are 64-bit, so adding a 32-bit size cannot overflow.
    for (int64_t pos = 8 + riff + (riff & 1); pos + 8 <= fileSize;) {
        uint8_t chunk[8];
        in.seekg(pos);
        if (!in.read(reinterpret_cast<char*>(chunk), 8))
            return false;
        const int64_t size = AudGetDword(chunk + 4);
        if (pos + 8 + size > fileSize)
            return false;
        if (std::memcmp(chunk, "sqp4", 4) == 0) {
            image.resize(static_cast<size_t>(size));
            return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(image.data()), size));
        }
        pos += 8 + size + (size & 1);
    }
    return false;
}

bool LoadBundle(CSeq* song, const std::string& path, int* status)
{
    if (!song || !CAudArchive::PreLoadBundle(song->GetAudDocument(), path.c_str()))
        return false;
    // The bundle's files stand in for the project's paths only while its image loads.
    struct End {
        // Declared only after PreLoadBundle succeeded, so EndBundle runs for a bundle that was
        // begun, on each return below and on an exception too.
        const CAudDocument* doc;
        ~End() { CAudArchive::EndBundle(doc); }
    } end{song->GetAudDocument()};
    std::vector<uint8_t> image;
    if (!ReadBundleProject(path, image))
        return false;
    CMemFile file(std::move(image));
    int result = sfsReadError;
    try {
        result = LoadSong(song, file, nullptr);
    } catch (...) {
        result = sfsReadError;
    }
    if (status)
        *status = result;
    return result == sfsSuccess;
}

int SaveBundle(CSeq* song, const std::string& path)
{
    if (!song || path.empty())
        return sfsWriteError;
    const int kind = song->GetFileKind();
    song->SetFileKind(CSeq::ProjectFile);
    CMemFile image;
    int status = sfsWriteError;
    try {
        status = SaveSong(song, image);
    } catch (...) {
        status = sfsWriteError;
    }
    // Placed after the catch, so the song gets its remembered kind back even when saving threw.
    song->SetFileKind(kind);
    if (status != sfsSuccess)
        return status;
    std::vector<std::string> files;
    // The paths are wanted as the project image names them, not lower-cased.
    ListSongAudioFiles(*song, files, true);
    return CAudArchive::WriteBundle(path.c_str(), files, image.Data().data(), image.Data().size()) ? sfsSuccess
                                                                                                     : sfsWriteError;
}
