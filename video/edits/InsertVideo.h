// Insert Video after its dialog: the file becomes the song's video clip as one undo step "Insert
// Video" (replacing the clip there after the caller's question), and, when asked, its audio stream
// goes into the current track (and the next for stereo) in the same step. The questions and
// warnings are the caller's to show.
#pragma once

#include <cstdint>
#include <string>

class ISongDocument;

class IVideoInsertPrompts {
public:
    virtual ~IVideoInsertPrompts() = default;
    // "Replace currently loaded video clip?": true for OK.
    virtual bool AskReplace() = 0;
    virtual void Warn(const std::string& text) = 0;
};

enum EVideoInsert {
    videoInserted,           // also when only the audio import was dropped
    videoNotInserted,        // cancelled or failed; the song as it was
};

struct SVideoInsertOptions {
    std::string path;
    bool importAudio = true;
    bool transportRunning = false;  // the clock stays as it is while the transport runs
    int firstAudioPort = 0;         // the port tracks made for the audio get
};

EVideoInsert InsertVideoFile(ISongDocument* doc, const SVideoInsertOptions& options, IVideoInsertPrompts& prompts);
