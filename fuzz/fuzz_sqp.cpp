// libFuzzer target: the native project file loader on arbitrary bytes. Whatever it accepts must
// save in both versions and load again without an error, and a file of the current version that
// we wrote must read and write back to the same bytes.
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool Usable(int status) { return status == sfsSuccess || IsSongFileWarning(status); }

// Loads the bytes and saves the song as the kind; aborts when the save fails.
std::vector<uint8_t> LoadAndSave(const std::vector<uint8_t>& bytes, int kind, int& status)
{
    CSeq* song = CSeq::Create();
    if (!song)
        std::abort();
    CMemFile in(bytes);
    status = LoadSong(song, in, nullptr);
    std::vector<uint8_t> out;
    if (Usable(status)) {
        song->SetFileKind(kind);
        CMemFile file;
        if (SaveSong(song, file) != sfsSuccess)
            std::abort();
        out = file.Detach();
    }
    CSeq::Destroy(song);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        CSysxBankHost::InstallIfNone();
        return true;
    }();
    (void)started;

    std::vector<uint8_t> input(data, data + size);
    int status = 0;
    std::vector<uint8_t> older = LoadAndSave(input, CSeq::OldProjectFile, status);
    if (!Usable(status))
        return 0;
    LoadAndSave(older, CSeq::OldProjectFile, status);
    if (!Usable(status))
        std::abort();

    std::vector<uint8_t> first = LoadAndSave(input, CSeq::ProjectFile, status);
    std::vector<uint8_t> second = LoadAndSave(first, CSeq::ProjectFile, status);
    if (!Usable(status) || second != first)
        std::abort();
    return 0;
}
