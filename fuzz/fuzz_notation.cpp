// Staff notation of any MIDI file: whatever loads is laid out row by row, with the settings
// taken from the input's first bytes, and every row keeps the layout's rules.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "notation/StaffAssignment.h"
#include "notation/StaffDoc.h"
#include "notation/StaffLayout.h"
#include "notation/StaffLayoutCheck.h"
#include "song/Seq.h"
#include "song/SmfReader.h"
#include "song/SongFileStatus.h"
#include "song/SysxBankHost.h"
#include "song/Track.h"

// Takes two setting bytes and a MIDI file image, loads the song, and steps a staff layout of at
// most 24 tracks through its measures. Each pass rebuilds the layout, has CheckStaffLayout test
// it, then rebuilds it for the first track alone. A rebuild result of -2 or a reported broken rule
// aborts, which is how a failure reaches the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    CSysxBankHost::InstallIfNone();
    CSeq* song = CSeq::Create();
    if (!song)
        return 0;
    int status = sfsSuccess;
    ReadSmfBytes(data + 2, size - 2, song, status);
    if (status == sfsSuccess || IsSongFileWarning(status)) {
        CStaffDoc settings(song);
        settings.SetResolution(data[0] & 3);
        settings.fill = (data[0] >> 2) & 1;
        settings.trim = (data[0] >> 3) & 1;
        settings.chanSeparateVoices = (data[0] >> 4) & 1;
        // The count stays within 1 to 32: a byte of 37 gives 1 + 5 = 6.
        SetPreScanCount(1 + data[1] % 32);
        std::vector<int> tracks;
        const CDict<int, CTrack*>& all = song->GetTracks();
        for (int t = 0; t < all.GetCount() && tracks.size() < 24; ++t)
            tracks.push_back(all.GetKeyAt(t));
        CStaffLayout layout(song, &settings);
        if (layout.SetStaffTracks(tracks)) {
            // The top three bits give 0 to 7, so widths run from 600 to 2000.
            int width = 600 + 200 * (data[0] >> 5);
            for (int first = 1, rows = 0; first <= 64 && rows < 8; ++rows) {
                if (layout.RebuildLayout(-1, first, width) == -2)
                    std::abort();
                std::string broken = CheckStaffLayout(layout);
                if (!broken.empty()) {
                    std::fprintf(stderr, "measure %d: %s\n", first, broken.c_str());
                    std::abort();
                }
                if (!tracks.empty() && layout.RebuildLayout(tracks[0], first, width) == -2)
                    std::abort();
                // Moving on by at least 1 keeps a last slot of 0 from laying out the same measure
                // again.
                first += std::max(layout.GetLastSlot(), 1);
            }
        }
        SetPreScanCount(16);
    }
    CSeq::Destroy(song);
    return 0;
}
