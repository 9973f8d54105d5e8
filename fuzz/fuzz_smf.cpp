// Standard MIDI File reader: any bytes load without harm, and whatever loads is written back as a
// file that our reader accepts again.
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
    ReadSmfBytes(data, size, song, status);
    if (status == sfsSuccess) {
        for (int format : {0, 1}) {
            std::vector<uint8_t> out;
            int written = sfsSuccess;
            WriteSmfBytes(song, format, false, out, written);
            if (written != sfsSuccess)
                std::abort();
            CSeq* again = CSeq::Create();
            int reread = sfsSuccess;
            ReadSmfBytes(out.data(), out.size(), again, reread);
            if (reread != sfsSuccess)
                std::abort();
            CSeq::Destroy(again);
        }
    }
    CSeq::Destroy(song);
    return 0;
}
