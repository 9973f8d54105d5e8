// The bases of the destructive audio commands. The command's duplicate-and-swap gives it scratch
// copies of the selected clips; the engine rewrites the copies' audio into new store audio, so
// the clips in the song (and their audio) stay untouched in the swapper, and Undo and Redo only
// swap clips, never running the engine again.
#pragma once

#include "editing/Command.h"
#include "editing/SelectionCallbacks.h"

#include <cstdint>

class CAudTrack;
class CStream;

// Gives a clip of a command's song storage of its own, so that each of its audio events owns its
// engine clip: a clip without events is sorted, otherwise its first event is written back.
void SeparateClipStorage(CStream* clip);

// Takes the selection's sample range, the song's tempo map and sample rate; runs at once.
class CCmdAudBase : public CCommand {
public:
    bool Execute(CSelection* selection) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection*) override { return false; }

    int64_t GetFromSample() const { return m_fromSample; }
    int64_t GetThruSample() const { return m_thruSample; }

protected:
    int64_t m_fromSample = 0;
    int64_t m_thruSample = 0;
    int m_sampleRate = 0;
};

// Gathers the selected audio events of the copies, at their start samples, into a track of the
// engine and hands it to the class's effect; nothing gathered is success without an engine call,
// and without an undo step.
class CCmdAud : public CCmdAudBase, public IForEachEvent, public IForEachStream {
public:
    bool Apply(CSelection* working) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;

protected:
    // The effect on the gathered track over [from, thru); false after the error was reported.
    virtual bool ApplyToTrack(CSelection* working) = 0;
    // The track during one Apply only.
    CAudTrack* m_track = nullptr;
};
