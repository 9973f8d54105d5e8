// The songs' link to their engine's audio transport (see EngineAudLink.h).
#include "engine/EngineAudLink.h"

#include "audio/AudTransport.h"

// Hands the live changes of audio tracks to the engine's transport, loading the pointer once per
// call and dropping the change when the engine is gone.
void CEngineAudLink::OnTrackScrubAudible(const CAudTrack* track, bool audible)
{
    if (CAudTransport* transport = GetTransport())
        transport->OnTrackScrubAudible(track, audible);
}

void CEngineAudLink::OnTrackController(CAudTrack* track, int channel, int controller, int value)
{
    if (CAudTransport* transport = GetTransport())
        transport->OnTrackController(track, channel, controller, value);
}

int CEngineAudLink::GetDeviceRate() const
{
    const CAudTransport* transport = GetTransport();
    // A rate of 0 means unknown, and MakeBridge then leaves the document's rate alone.
    return transport ? transport->GetDeviceRate() : 0;
}
