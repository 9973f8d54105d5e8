// An LV2 plug-in run offline over the audio of engine tracks: in place (each clip's range
// rewritten), into a pair of output tracks per source track, or into a pair of send tracks. The
// audio runs through the plug-in in float blocks; a one-input plug-in runs once per channel, a
// plug-in with two inputs takes both channels at once. The plug-in's reported latency is taken
// out, so the output lines up with its input; nothing is written past a clip's end. The output is
// written to the store as it comes, so a long clip is never held in memory.
#pragma once

#include "QRVUtil/Dict.h"
#include "audio/AudStoreFile.h"

#include <cstdint>
#include <map>
#include <vector>

class CAudEvent;
class CAudTrack;
class CLv2Effect;

// How the processed audio comes back (the Mixing tab's choice).
enum EAMFilterMixMode { mixInPlaceMono = 0, mixInPlaceStereo = 1, mixSendSubmix = 2 };

class CAudAMFilter {
public:
    using TrackDict = CDict<int, CAudTrack*>;

    CAudAMFilter(int sampleRate, CLv2Effect* filter) : m_rate(sampleRate), m_filter(filter) {}
    ~CAudAMFilter();

    // [from, thru) of the song's samples over the source tracks' clips.
    // Mode 0: each clip's audio in the range is replaced by the plug-in's output.
    // Mode 1: for the k-th source track in number order, the destination entries 2k and 2k + 1 in
    // key order get, for each of its clips in order, a new one-channel clip of the right and of the
    // left output over the clip's part of the range.
    // Mode 2: the first destination entry gets the left output of every source clip, the second the
    // right, each a new clip at the clip's part of the range.
    // False with the engine's last error set, the sources unchanged; the new clips of a failed call
    // are freed.
    bool Apply(TrackDict& sources, TrackDict& destinations, int64_t from, int64_t thru, EAMFilterMixMode mode);

    // The clips Apply made (owned by the destination tracks' holder once taken).
    std::vector<CAudEvent*> TakeMadeEvents();
    // The source clip a made clip came from; null for another clip.
    CAudEvent* GetSourceOf(const CAudEvent* made) const;

private:
    bool ApplyToTracks(TrackDict& sources, TrackDict& destinations, int64_t from, int64_t thru, EAMFilterMixMode mode);
    // One source clip's range through the plug-in, written block by block as new store files of
    // the format and end - first frames: one of the clip's channels (stereoOut false), else a
    // one-channel file for the left and one for the right.
    bool Run(const CAudEvent& event, int64_t first, int64_t end, bool stereoOut, int format,
             std::vector<AudStoreFilePtr>& files);
    // A new clip of a whole store file.
    CAudEvent* MakeEvent(AudStoreFilePtr file, int channels, int64_t frames);

    int m_rate;
    CLv2Effect* m_filter;
    std::vector<CAudEvent*> m_made;
    std::map<const CAudEvent*, CAudEvent*> m_sourceOf;
};
