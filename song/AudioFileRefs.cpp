/*
 * Works out which audio store files are still needed, and lists or deletes the others.
 * ListProjectAudioFiles walks a project file's chunks up to the audio archive and collects the
 * paths named there; ReadAudioFileRefs does this for a path and turns file exceptions into a
 * status. FindUnusedAudioFiles gathers those names from the projects below the scan roots, adds
 * the caller's own, and compares them with the audio folder's store files. ListSongAudioFiles
 * collects the names from a song in memory instead. DeleteUnusedAudioFile checks a path again
 * before it removes anything.
 */
#include "song/AudioFileRefs.h"

#include "audio/AudArchive.h"
#include "audio/AudEvent.h"
#include "audio/AudPeaks.h"
#include "audio/AudStore.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFileChunks.h"
#include "song/SeqFileIo.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The tail must be given in lower case, as only the end of s is lowered before the comparison.
bool EndsWithNoCase(const std::string& s, const char* tail)
{
    const size_t n = std::strlen(tail);
    return s.size() >= n && Lower(s.substr(s.size() - n)) == tail;
}

} // namespace

int ListProjectAudioFiles(CFile& file, std::vector<std::string>& names, bool)
{
    int status = sfsSuccess;
    char signature[sizeof kNativeSignature];
    // The tests run in file order and stop at the first mismatch: the signature, the byte 0x1A,
    // then the version word below.
    if (file.Read(signature, sizeof signature) != sizeof signature ||
        std::memcmp(signature, kNativeSignature, sizeof signature) != 0 || ReadByte(file, status) != 0x1A)
        return sfsBadFormat;
    const int version = ReadWord(file, status);
    if (status != sfsSuccess)
        return sfsBadFormat;
    if (version == kNativeVersionOld)
        return sfsSuccess; // its waves are inside the file
    if (version != kNativeVersion)
        return sfsBadFormat;
    uint8_t id = 0;
    while (ReadChunkId(file, id) && id != chunkEnd) {
        if (id != chunkAudioArchive) {
            if (!SkipChunk(file, status))
                return status;
            continue;
        }
        const uint32_t length = ReadDword(file, status);
        // The length comes from the file and sizes the buffer below, so it is checked against what
        // is left first; a damaged value could otherwise ask for almost 4 GB.
        if (status != sfsSuccess || file.GetPosition() + length > file.GetLength())
            return sfsReadError;
        std::vector<uint8_t> body(length);
        if (!ReadBytes(file, body.data(), length, status))
            return status;
        std::vector<std::string> paths;
        // Another engine's archive names nothing of ours.
        if (CAudArchive::GetFileRefs(body.data(), body.size(), paths))
            for (const std::string& p : paths)
                names.push_back(Lower(p));
        // The first archive chunk settles the answer; chunks after it are not read.
        return sfsSuccess;
    }
    // Reached when no archive chunk turned up: such a project names no audio, which is a success
    // and not an error.
    return sfsSuccess;
}

int ReadAudioFileRefs(const std::string& path, std::vector<std::string>& names)
{
    CFile file;
    if (!file.Open(path, CFile::modeRead))
        return sfsCannotOpen;
    // A read that throws becomes a status, so a scan over many projects can note this one and go
    // on.
    try {
        return ListProjectAudioFiles(file, names);
    } catch (const CFileException&) {
        return sfsReadError;
    }
}

void ListSongAudioFiles(CSeq& song, std::vector<std::string>& names, bool asNamed)
{
    CDict<int, CTrack*>& tracks = song.GetTracks();
    for (int t = 0; t < tracks.GetCount(); ++t) {
        CWArray<CStream*>& clips = tracks.GetValueAt(t)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                const CAudEvent* a = clip->GetEventPtr(i, nullptr)->GetAudEvent();
                if (!a || !a->GetMaterial())
                    continue;
                // One event can play several segments from different files. A file is added once
                // per use, so names may hold duplicates.
                for (const SAudSegment& s : a->GetMaterial()->GetSegments())
                    if (s.file)
                        names.push_back(asNamed ? s.file->GetPath() : Lower(s.file->GetPath()));
            }
        }
    }
}

std::vector<std::string> AudioScanRoots()
{
    std::vector<std::string> roots;
    if (const char* home = std::getenv("HOME"); home && *home)
        roots.push_back(home);
    // Local disks only: network, memory and kernel file systems are left out.
    static const std::set<std::string> kLocal = {"ext2", "ext3", "ext4", "xfs", "btrfs", "f2fs", "vfat", "exfat",
                                                 "ntfs", "ntfs3", "fuseblk", "jfs", "reiserfs", "zfs"};
    std::ifstream mounts("/proc/self/mounts");
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point, type;
        // The first three fields of a mount line are the device, the mount point and the file
        // system type. Blanks inside a mount point are escaped, so splitting at white space is
        // correct.
        fields >> device >> point >> type;
        if (!kLocal.count(type))
            continue;
        // Mount points write blanks and the like as octal escapes.
        std::string decoded;
        for (size_t i = 0; i < point.size(); ++i) {
            if (point[i] == '\\' && i + 3 < point.size() && std::isdigit(static_cast<unsigned char>(point[i + 1]))) {
                // In "/mnt/my\040disk" the digits 040 are octal for 32, a blank, which gives
                // "/mnt/my disk"; i then steps over the three digits.
                decoded += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
                i += 3;
            } else {
                decoded += point[i];
            }
        }
        // Drops a mount point that equals the home folder or an earlier entry. Only identical
        // paths match: a home folder below a mounted "/" stays listed beside it.
        if (std::find(roots.begin(), roots.end(), decoded) == roots.end())
            roots.push_back(decoded);
    }
    return roots;
}

SAudioDiskScan FindUnusedAudioFiles(const std::vector<std::string>& roots, int first, const std::string& folder,
                                    const std::vector<std::string>& alsoUsed)
{
    namespace fs = std::filesystem;
    SAudioDiskScan scan;
    std::vector<std::string> used = alsoUsed;
    for (std::string& u : used)
        u = Lower(u);
    // A negative first counts as 0; without the max it would turn into a huge unsigned index and
    // skip all roots.
    for (size_t r = std::max(first, 0); r < roots.size(); ++r) {
        std::error_code ec;
        fs::recursive_directory_iterator it(roots[r], fs::directory_options::skip_permission_denied, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const std::string path = it->path().string();
            if (!EndsWithNoCase(path, ".sqp") && !EndsWithNoCase(path, ".tpl"))
                continue;
            std::error_code fileEc;
            // An empty file names no audio and is passed over; reading it would fail and, as an
            // unreadable project, empty the result of the whole scan. When the size cannot be
            // found, file_size gives a nonzero value, so the file still goes on to be read.
            if (!it->is_regular_file(fileEc) || fs::file_size(it->path(), fileEc) == 0)
                continue;
            ++scan.projects;
            // Names are appended to used as the walk goes on. Any status but success counts as
            // unreadable, also for a file that has the suffix but is no project.
            if (ReadAudioFileRefs(path, used) != sfsSuccess)
                scan.unreadable.push_back(path);
        }
    }
    if (!scan.unreadable.empty())
        return scan;
    // Projects may name a store file through another spelling of the folder: compare real paths too.
    std::set<std::string> known(used.begin(), used.end());
    for (const std::string& u : used) {
        std::error_code ec;
        const fs::path real = fs::weakly_canonical(u, ec);
        if (!ec)
            known.insert(Lower(real.string()));
    }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        uint32_t id = 0;
        std::error_code fileEc;
        // Only names that CAudStore recognises as its own are considered, so other files lying in
        // the folder are not listed.
        if (!entry.is_regular_file(fileEc) || !CAudStore::ParseFileName(entry.path().filename().string(), id))
            continue;
        const std::string path = entry.path().string();
        const std::string real = Lower(fs::weakly_canonical(entry.path(), fileEc).string());
        // A file is listed only when neither its path as spelled nor its resolved path is known.
        if (!known.count(Lower(path)) && !known.count(real))
            scan.unused.push_back(path);
    }
    // Directory iteration has no defined order, so sorting gives the same list each time.
    std::sort(scan.unused.begin(), scan.unused.end());
    return scan;
}

bool DeleteUnusedAudioFile(const std::string& folder, const std::string& path)
{
    namespace fs = std::filesystem;
    uint32_t id = 0;
    std::error_code ec;
    const fs::path p(path);
    if (!CAudStore::ParseFileName(p.filename().string(), id))
        return false;
    // Both folders are resolved before comparing, so links or ".." parts in either spelling do not
    // matter.
    if (fs::weakly_canonical(p.parent_path(), ec) != fs::weakly_canonical(folder, ec) || ec)
        return false;
    // remove returns false without an error for a file that does not exist, so one already gone
    // gives false as well.
    if (!fs::remove(p, ec) || ec)
        return false;
    // Its peak levels go with it.
    fs::remove(CAudPeaks::PeakPath(path), ec);
    // The result of removing the peak file is not looked at: the audio file is gone by now, and
    // that decides the answer.
    return true;
}
