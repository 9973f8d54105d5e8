// What the rulers do to a song's markers, loop and punch points, shared by the time ruler of the
// time-based views and the staff view's ruler: markers added, moved and edited as undo steps
// (the marker dialog through CTimeRulerView::SetMarkerDialog), a loop or punch end dropped, the
// region a click between markers stands for, and the ruler's context menu (menu 402).
#pragma once

#include <cstdint>

class CSeq;
class QPoint;
class QWidget;

// Whether either of the song's loop switches is on.
bool IsRulerLoopOn(const CSeq* song);

// Each asks the transport of the song's document (RulerTransport: its running state and the punch
// switch and range, which every song shares).

// A new marker at t: a copy of marker copyOf (any other index: an empty one). While the transport
// plays it takes the next automatic name at once, otherwise the marker dialog edits it and
// Cancel adds nothing. One undo step.
void AddRulerMarker(CSeq* song, int copyOf, int32_t t, QWidget* parent);
// Marker index moved to t, one undo step.
void MoveRulerMarker(CSeq* song, int index, int32_t t);
// The marker dialog on a copy of marker index; OK commits it as one undo step.
void EditRulerMarker(CSeq* song, int index, QWidget* parent);

// A loop end dropped at t (1 the start, 2 the end; a loop of no length decides by the side of
// t): the start moves the end along when it passes it; the end is stored as t - 1 when after the
// start. The views hear hint 0.
void SetRulerLoopEnd(CSeq* song, int grabbedEnd, int32_t t);
// The same for punch-in (1) and punch-out (2), which is stored as t itself.
void SetRulerPunchEnd(CSeq* song, int grabbedEnd, int32_t t);

// The range a click at time e in the marker row stands for: from the marker at or before e to
// the next (or the song's end), narrowed to the loop or the punch range holding e strictly
// inside. 1: between markers; 2: no markers, narrowed to the loop or punch; 0: nothing (beep).
int RulerRegionAt(CSeq* song, int32_t e, int32_t& from, int32_t& thru);

// The ruler's context menu at a screen point: its commands go to the ruler's ancestors that take
// commands, then to the main frame and the application.
void ShowRulerMenu(QWidget* ruler, const QPoint& screen);
