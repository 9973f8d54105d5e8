// libFuzzer target: the native project file loader on arbitrary bytes; whatever it accepts is saved
// and must load again without an error.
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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = [] {
        CSysxBankHost::InstallIfNone();
        return true;
    }();
    (void)started;

    CSeq* song = CSeq::Create();
    if (!song)
        return 0;
    CMemFile in(std::vector<uint8_t>(data, data + size));
    int status = LoadSong(song, in, nullptr);
    if (Usable(status)) {
        for (int kind : {int(CSeq::ProjectFile), int(CSeq::OldProjectFile)}) {
            song->SetFileKind(kind);
            CMemFile out;
            if (SaveSong(song, out) != sfsSuccess)
                std::abort();
            CSeq* again = CSeq::Create();
            CMemFile back(out.Detach());
            if (!Usable(LoadSong(again, back, nullptr)))
                std::abort();
            CSeq::Destroy(again);
        }
    }
    CSeq::Destroy(song);
    return 0;
}
