/*
 * Connects the song model to the video tracks by forwarding its load, save and end-time calls to
 * the track that CVideoPlayer has for the audio document.
 */
#include "video/edits/VideoSongHost.h"

#include "song/SeqVideoHost.h"
#include "video/VideoPlayer.h"
#include "video/VideoResult.h"

namespace {

class CVideoSongHost : public ISeqVideoHost {
public:
    int32_t LoadVideoClips(const CAudDocument* doc, const uint8_t* data, size_t size) override
    {
        CVideoTrack* track = CVideoPlayer::GetVideoTrack(doc);
        if (!track)
            return vidOutOfMemory;
        const int32_t result = track->LoadClips(data, size, true);
        // The player is told after a failed load too, but the caller gets the result of the load.
        CVideoPlayer::OnModifyTrack(doc);
        return result;
    }
    void SaveVideoClips(const CAudDocument* doc, std::vector<uint8_t>& out) override
    {
        if (const CVideoTrack* track = CVideoPlayer::FindVideoTrack(doc))
            track->SaveClips(out);
        else
            out.insert(out.end(), 4, 0);
    }
    int64_t GetVideoEnd(const CAudDocument* doc) override
    {
        const CVideoTrack* track = CVideoPlayer::FindVideoTrack(doc);
        return track ? track->GetEndTime() : 0;
    }
};

}  // namespace

void InstallVideoSongHost()
{
    // Install is given a pointer, so the host is static and lives until the program ends.
    static CVideoSongHost host;
    ISeqVideoHost::Install(&host);
}
