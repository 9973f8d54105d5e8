/*
 * Stretches a copy of a clip's event and writes it back only after the engine succeeds.
 * StretchAudioEventTo adds a read-back for commands that go on working with the event, and
 * CAudioStretchBatch holds a progress guard for as long as it lives.
 */
#include "editing/StretchAudioEvent.h"

#include "audio/AudEvent.h"
#include "editing/AudEngineError.h"
#include "editing/AudProgressSinks.h"
#include "editing/FindAudioEvents.h"
#include "song/Event.h"
#include "song/Stream.h"

#include <new>

int StretchAudioEventHook(CStream* clip, int index, CSelection*, double timeRatio, double semitones)
{
    // The copy's engine clip is a clone: the stretch gives it new audio and leaves the shared one.
    CEvent event;
    if (!clip || !clip->GetEvent(event, index))
        return 0;
    CAudEvent* audio = event.GetType() == CEvent::Audio ? event.GetAudEvent() : nullptr;
    if (!audio)
        return 1;
    if (!audio->Stretch(timeRatio, semitones)) {
        ReportAudioEngineError();
        return 0;
    }
    return clip->SetEvent(index, event) ? 1 : 0;
}

bool StretchAudioEventTo(CStream* clip, int index, CSelection* selection, double timeRatio, CEvent& event)
{
    // Saved first because GetEvent overwrites event with the clip's version, whose start may
    // differ.
    const int32_t time = event.GetTime();
    if (!StretchAudioEventHook(clip, index, selection, timeRatio, 0.0) || !clip->GetEvent(event, index))
        return false;
    event.SetTime(time);
    return true;
}

CAudioStretchBatch::CAudioStretchBatch(CSelection* selection, bool stretching)
{
    int count = 0;
    if (!stretching || !FindAudioEvents(selection, &count) || count == 0)
        return;
    // If this allocation fails the pointer stays null, and the command runs without the progress
    // guard.
    m_progress = new (std::nothrow) CNestedProgressGuard(count);
}

CAudioStretchBatch::~CAudioStretchBatch() { delete m_progress; }
