// The transform commands' stretch of one audio event in time and pitch (Length, Transpose, Fit to
// Time, Quantize and Groove Quantize with their audio options on), on the audio engine's offline
// stretch; and the bracket around a command's walk that shows its progress over the events.
#pragma once

class CEvent;
class CSelection;
class CStream;

// Stretches event index of the clip by timeRatio (new length / old) and shifts it by semitones,
// into new audio of the store: whatever shares the old audio (other clips, undo copies) keeps it.
// Answers 1 to go on, also for an event that is not audio; 0 after a failure of the engine,
// reported once, with the event unchanged.
int StretchAudioEventHook(CStream* clip, int index, CSelection* selection, double timeRatio, double semitones);
// The same in time only, then the stretched event read back into event with event's own start
// kept (the start a command has already moved it to); false after a failure.
bool StretchAudioEventTo(CStream* clip, int index, CSelection* selection, double timeRatio, CEvent& event);

// A command's stretches as one batch: the nested progress sink over the selection's audio events;
// nothing when the command stretches nothing. A stretch that fails stops the command's walk, so
// the walk's answer says whether every stretch succeeded.
class CAudioStretchBatch {
public:
    CAudioStretchBatch(CSelection* selection, bool stretching);
    ~CAudioStretchBatch();
    CAudioStretchBatch(const CAudioStretchBatch&) = delete;
    CAudioStretchBatch& operator=(const CAudioStretchBatch&) = delete;

private:
    class CNestedProgressGuard* m_progress = nullptr;
};
