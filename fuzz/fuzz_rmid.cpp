// RIFF MIDI reader: any bytes load without harm, and whatever loads is written back as a RIFF
// MIDI file that our reader accepts again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "song/Seq.h"
#include "song/SmfReader.h"
#include "song/SmfWriter.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CSysxBankHost::InstallIfNone();
    CSeq* song = CSeq::Create();
    if (!song)
        return 0;
    int status = sfsSuccess;
    ReadRmidBytes(data, size, song, status);
    if (status == sfsSuccess) {
        std::vector<uint8_t> out;
        int written = sfsSuccess;
        WriteSmfBytes(song, song->GetFileKind() == CSeq::Riff0 ? 0 : 1, true, out, written);
        if (written != sfsSuccess)
            std::abort();
        CSeq* again = CSeq::Create();
        int reread = sfsSuccess;
        ReadRmidBytes(out.data(), out.size(), again, reread);
        if (reread != sfsSuccess)
            std::abort();
        CSeq::Destroy(again);
    }
    CSeq::Destroy(song);
    return 0;
}
