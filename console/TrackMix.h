// What a track strip's mix controls do to the track: volume and pan are the track's stored values
// while the song stands at time 0, and live controller messages otherwise; chorus and reverb are
// always live. And the strip's part of a snapshot: its values written as controller events at a
// time, through the snapshot's working copies.
#pragma once

#include <cstdint>

#include "QRVUtil/Set.h"

class CConsoleControl;
class CDuperSwapper;
class CStream;
class CTrack;
class CTunemillDoc;
class CView;

// Controller numbers of the mix controls.
enum EMixController { kMixVolume = 7, kMixPan = 10, kMixReverb = 91, kMixChorus = 93 };

// Volume (7) or pan (10): stored with hint 9 when the song stands at 0 (and sent when it is the
// play song), else sent at once; through the document's transport, which tells whether it plays.
// Answers whether it was stored.
bool ApplyVolumeOrPan(CTunemillDoc* document, CView* sender, CTrack* track, int controller, float value);
// A controller sent at once through the track's port and channel, by the transport of the
// track's document.
void SendTrackController(CTrack* track, int controller, float value);

// Deletes the controller events of that number and channel lying exactly at the time; true when
// one went.
bool RemoveControllerAt(CStream* clip, int32_t time, int number, int channel);
// The clip's working copy in the swapper, made once and separated from its links.
CStream* CopyFirstClip(CDuperSwapper* swapper, CStream* clip);

// The clip a bus strip's snapshot writes into: from each copy of the automation track's clips in
// the set that starts by the time, the controllers (number, channel) lying at the time are
// removed; a copy left empty is dropped from the swapper, destroyed and leaves the set; the first
// copy that keeps events is the target, else a new clip on a copy of the track (added to the
// set). Null when none can be made.
struct SControllerAt {
    int number;
    int channel;
};
CStream* BusSnapshotTarget(CDuperSwapper* swapper, CSet<CStream*>* copies, int track, int32_t time,
                           const SControllerAt* controllers, int count);

struct SMixControls {
    CConsoleControl* volume = nullptr;
    CConsoleControl* pan = nullptr;
    CConsoleControl* chorus = nullptr;
    CConsoleControl* reverb = nullptr;
};
// The MIDI strip's snapshot at the time (the track's settings at time 0 are the caller's): the
// values replace those at the time in the first clip that starts by then, or go into a new clip.
// False when no working copy or clip could be made.
bool SnapshotMixControls(CDuperSwapper* swapper, CTrack* track, int32_t time, const SMixControls& controls);
