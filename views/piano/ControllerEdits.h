// What the controller pane shows (one kind of value: velocities, the wheel, channel aftertouch,
// one controller, RPN or NRPN, on one channel) and the three edits its value tools make on the
// song, each one undo step: new velocities of existing notes, a new series of values replacing
// the old ones of a time range, and erasing a time range. They need no window.
#pragma once

#include "song/Event.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class CSelection;
class CStream;
class CTrack;
class CView;

struct SControllerKind {
    enum EKind { kVelocity = 0, kWheel = 1, kChanAft = 2, kControl = 3, kRpn = 4, kNrpn = 5 };
    int kind = kVelocity;
    int number = 0;   // controller, RPN or NRPN number
    int channel = 0;  // 0..15, for every kind but velocity

    bool IsWide() const { return kind == kWheel || kind == kRpn || kind == kNrpn; }
    int MaxValue() const { return IsWide() ? 16383 : 127; }
    int ValuesPerPixel() const { return IsWide() ? 128 : 1; }
    // Whether the event belongs to the pane, with its value.
    bool GetValue(const CEvent& event, int& value) const;
    // A new event of the kind at the time with the value (clamped to 0..maximum); not for velocity.
    CEvent MakeEvent(int32_t time, int value) const;
};

// The value at the top edge after a vertical scroll code (SB_LINEUP ... SB_BOTTOM; pos for the
// thumb's codes) of a pane page values high: the top stays between page + 1 (or the maximum, when
// the page holds the whole range) and the maximum. Other codes keep top.
int ScrollTopValue(unsigned code, int pos, int top, int maxValue, int page);

// The undo steps' names.
constexpr int kStrDrawVelocities = 17195;
constexpr int kStrDrawControllers = 17196;
constexpr int kStrEraseControllers = 17197;

enum class EControllerEdit { kDone, kNothing, kOutOfMemory, kBeyondClip };

// Deletes from the clip, in one pass over its events from t1 to t2 (inclusive), those that belongs
// accepts; answers how many went.
int DeleteEventsInRange(CStream* clip, int32_t t1, int32_t t2, const std::function<bool(const CEvent&)>& belongs);

// Every note of the track from t1 to t2 gets the velocity velocityAt answers for its time (a
// negative answer leaves the note alone), held to 1..127: a velocity of 0 would be a note-off in
// a MIDI file. One step "Draw Velocities"; kNothing when no note changed.
EControllerEdit DrawVelocities(CTrack* track, int32_t t1, int32_t t2, const std::function<int(int32_t)>& velocityAt,
                               CView* sender);

// The kind's events from t1 to t2 make way for the series (time, value), ascending in time, put
// into the track's clip nearest t1 (a new clip when it has none). One step "Draw Controllers";
// the song is unchanged unless kDone.
EControllerEdit DrawControllers(CTrack* track, CSelection* selection, const SControllerKind& kind, int32_t t1,
                                int32_t t2, const std::vector<std::pair<int32_t, int>>& series);

// The kind's events from t1 to t2 are deleted from every clip of the track. One step "Erase
// Controllers", pushed even when nothing matched.
EControllerEdit EraseControllers(CTrack* track, CSelection* selection, const SControllerKind& kind, int32_t t1,
                                 int32_t t2);
