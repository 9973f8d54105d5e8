// What the song model asks of the video engine, which sits above it and is installed by whoever
// links it (the program, the video tests): the project file's video chunk and how long the video
// lasts. Without one, the chunk's bytes are kept with the song and written back unchanged, so a
// tool that loads and saves a project never loses its video.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAudDocument;

class ISeqVideoHost {
public:
    virtual ~ISeqVideoHost() = default;
    // The clips of the chunk (after its leading word) into the document's video track: 0, 1 when
    // files were missing, negative on failure (0x80004005 for malformed bytes).
    virtual int32_t LoadVideoClips(const CAudDocument* doc, const uint8_t* data, size_t size) = 0;
    // The track's clips as the chunk holds them (after its leading word), appended to out.
    virtual void SaveVideoClips(const CAudDocument* doc, std::vector<uint8_t>& out) = 0;
    // Where the document's video ends, in 100 ns units (0 without video).
    virtual int64_t GetVideoEnd(const CAudDocument* doc) = 0;
    // Nothing is asked when a song goes: whatever the video engine keeps for it, the audio
    // document holds and frees (CAudDocument::CVideoExtension), with or without a host then.

    static ISeqVideoHost* Get();
    static void Install(ISeqVideoHost* host);
};
