// Saving recorded takes (see TakeSaver.h).
#include "TakeSaver.h"

#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SmfWriter.h"
#include "song/SongFileMessage.h"
#include "song/SongFileStatus.h"
#include "song/Stream.h"
#include "song/SysxBank.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <cctype>
#include <memory>

namespace {
// Lets unique_ptr release the song through CSeq::Destroy, so every early return in SaveTakes frees
// the partly built copy.
struct SongDeleter {
    void operator()(CSeq* song) const { CSeq::Destroy(song); }
};

bool Fail(std::string* why, const std::string& text)
{
    if (why)
        *why = text;
    return false;
}
}  // namespace

// Builds a separate song and saves that, leaving the recorded song as it is. The order matters:
// properties, tempo map and banks come first, then the takes, and the file is written only once
// all of them have been copied.
bool SaveTakes(const CSeq& song, const std::vector<CStream*>& takes, const std::string& path, std::string* why)
{
    std::unique_ptr<CSeq, SongDeleter> out(CSeq::Create());
    if (!out)
        return Fail(why, "out of memory");
    song.CopyPropsTo(out.get());
    const CTempoMap* from = song.GetTempoMap();
    CTempoMap* to = out->GetTempoMap();
    if (from && to && from->GetCount() > 0) {
        // The first entry goes in through ResetTo, so the loop starts at 1. With no source entries
        // the new song keeps the tempo map it was created with.
        to->ResetTo(from->GetEntry(0));
        for (int i = 1; i < from->GetCount(); ++i)
            if (!to->InsertEntry(from->GetEntry(i)))
                return Fail(why, "out of memory");
    }
    const auto& banks = song.GetSysxBanks();
    for (int i = 0; i < banks.GetCount(); ++i)
        if (CSysxBank* bank = banks.GetValueAt(i); bank && !bank->CopyTo(out.get()))
            return Fail(why, "out of memory");
    for (CStream* take : takes) {
        CTrack* source = take ? take->GetTrack() : nullptr;
        if (!source)
            continue;
        // Takes from the same source track share one track: takes from tracks 3, 3 and 5 give
        // tracks 3 and 5, with two clips on 3. Properties are copied only when the track is first
        // created.
        CTrack* track = out->GetTrack(source->GetNumber());
        if (!track) {
            track = CTrack::Create(out.get(), source->GetNumber());
            if (!track)
                return Fail(why, "out of memory");
            source->CopyProperties(track);
        }
        if (!CStream::Clone(take, track, CStream::CloneCopy))
            return Fail(why, "out of memory");
    }
    size_t dot = path.find_last_of('.');
    std::string ext = dot == std::string::npos ? "" : path.substr(dot + 1);
    // Lower-casing makes "Take.MID" count as a MIDI file. The cast to unsigned char is needed
    // because tolower is undefined for negative values other than EOF.
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "mid" || ext == "midi" || ext == "smf") {
        std::vector<uint8_t> bytes;
        int status = sfsSuccess;
        WriteSmfBytes(out.get(), 1, false, bytes, status);
        // Warnings do not stop a MIDI export. The bytes are complete in memory before the path is
        // touched, so a failed conversion leaves an existing file alone.
        if (status != sfsSuccess && !IsSongFileWarning(status))
            return Fail(why, SongFileStatusText(status));
        if (!WriteWholeFileSafely(path, bytes.data(), bytes.size()))
            return Fail(why, "cannot write " + path);
        return true;
    }
    int status = SaveSongToPath(out.get(), path);
    if (status != sfsSuccess)
        return Fail(why, SongFileStatusText(status));
    return true;
}
