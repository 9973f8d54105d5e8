// Results of loading and saving song files; callers see plain integers, these name them.
#pragma once

enum ESongFileStatus : int {
    sfsOutOfMemory = 0,
    sfsAudioEngine = 1,       // audio engine failure; also a bank number out of range
    sfsBadFormat = 2,         // not a kind of file we read, or a native file of another version
    sfsCannotOpen = 3,
    sfsReadError = 4,         // short file, failed seek, malformed chunk
    sfsWriteError = 5,
    sfsMissingAudio = 6,      // warnings from here on, except 9 and 12
    sfsLoopsCut = 7,
    sfsEffectsCleared = 8,
    sfsAudioEngine16 = 9,
    sfsMonoEffectsReplaced = 10,
    sfsMissingVideo = 11,
    sfsSuccess = 12,
};

// True for the statuses after which the loaded song is complete apart from what they name.
inline bool IsSongFileWarning(int status)
{
    return status == sfsMissingAudio || status == sfsLoopsCut || status == sfsEffectsCleared ||
           status == sfsMonoEffectsReplaced || status == sfsMissingVideo;
}
