// Rewriting every clip of a song through the engine's compactor: Compact Audio Data and Change
// Audio Format without their boxes. A cancel or a failure aborts, so the song's clips and its
// audio document stay exactly as they were; the depth changes only with a finished rewrite.
#pragma once

class CAudDataCompactor;
class CSeq;

// The percent-done box's part: told before each track; false when the user cancelled.
class IAudioRewriteProgress {
public:
    virtual ~IAudioRewriteProgress() = default;
    virtual bool Report(int done, int total) = 0;
};

// Writes every audio event's clip of every track; false on a failure (the engine's last error
// says which) or a cancel (cancelled set), after which the compactor is aborted.
bool WriteAllAudio(CSeq& song, CAudDataCompactor& compactor, IAudioRewriteProgress* progress, bool* cancelled);
// Compact Audio Data: true when done or cancelled (cancelled tells which).
bool CompactAudioData(CSeq& song, IAudioRewriteProgress* progress, bool* cancelled);
// Change Audio Format to 16 or 24 bits: the clips converted (dithered when lowered, if asked),
// then the song's depth set; on a failure or a cancel neither changes.
bool ChangeAudioFormat(CSeq& song, int bits, bool dither, IAudioRewriteProgress* progress, bool* cancelled);
