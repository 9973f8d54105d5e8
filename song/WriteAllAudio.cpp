/*
 * Hands every audio event of a song to a compactor, track by track and clip by clip, and closes
 * the compactor after the last one. Compacting and changing the format share that walk and differ
 * in how they create the compactor; if creating fails, nothing is written. A cancel or a failed
 * write aborts instead of closing.
 */
#include "song/WriteAllAudio.h"

#include "audio/AudDataCompactor.h"
#include "audio/AudDocument.h"
#include "audio/AudEvent.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

bool WriteAllAudio(CSeq& song, CAudDataCompactor& compactor, IAudioRewriteProgress* progress, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    CDict<int, CTrack*>& tracks = song.GetTracks();
    const int total = tracks.GetCount();
    for (int t = 0; t < total; ++t) {
        // Asked before the track is touched, so a cancel at t = 0 writes nothing.
        if (progress && !progress->Report(t, total)) {
            compactor.Abort();
            if (cancelled)
                *cancelled = true;
            return false;
        }
        CWArray<CStream*>& clips = tracks.GetValueAt(t)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                CAudEvent* audio = clip->GetEventPtr(i, nullptr)->GetAudEvent();
                if (audio && !compactor.Write(audio)) {
                    compactor.Abort();
                    return false;
                }
            }
        }
    }
    if (progress)
        progress->Report(total, 0);
    return compactor.Close();
}

bool CompactAudioData(CSeq& song, IAudioRewriteProgress* progress, bool* cancelled)
{
    CAudDataCompactor compactor;
    // The result depends on this flag even when the caller passes no cancelled pointer.
    bool stopped = false;
    const bool ok = compactor.CreateFile(0) && WriteAllAudio(song, compactor, progress, &stopped);
    if (cancelled)
        *cancelled = stopped;
    // A cancel counts as success; false is left for real failures.
    return ok || stopped;
}

bool ChangeAudioFormat(CSeq& song, int bits, bool dither, IAudioRewriteProgress* progress, bool* cancelled)
{
    CAudDataCompactor compactor;
    bool stopped = false;
    const bool ok = compactor.CreateForBitDepth(bits, dither) && WriteAllAudio(song, compactor, progress, &stopped);
    if (cancelled)
        *cancelled = stopped;
    // The depth follows the audio: only a finished rewrite changes it.
    if (ok)
        if (CAudDocument* doc = song.GetAudDocument())
            doc->SetBitDepth(bits);
    return ok || stopped;
}
