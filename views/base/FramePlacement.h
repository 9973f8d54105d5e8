// The placement of a frame inside the MDI area as the 44-byte record: the toolkit forgets a
// maximised or minimised child's normal geometry, so it is tracked here while the frame is shown
// normal. A frame never shown normal (opened maximised) has its opening rectangle instead.
#pragma once

#include "document/WindowPlacement.h"

class QMdiSubWindow;

// Starts tracking the frame's normal geometry and minimised position; called before the frame is
// added to the area, so that the size it gave itself is known.
void TrackFramePlacement(QMdiSubWindow* frame);
// A new frame that sized itself after the area placed it may stick out of the area: it is moved
// inside, and shrunk to the area where it is larger. Maximised and minimised frames are left be.
void KeepFrameInsideArea(QMdiSubWindow* frame);
SWindowPlacement GetFramePlacement(QMdiSubWindow* frame);
// Sets the normal rectangle and minimised position and shows the frame in the record's state; a
// frame shown maximised comes back to that rectangle when it is restored.
void SetFramePlacement(QMdiSubWindow* frame, const SWindowPlacement& placement);
// Shows the frame maximised over its normal rectangle as GetFramePlacement gives it.
void ShowFrameMaximized(QMdiSubWindow* frame);
// Metrics of a frame in the current style: border width, caption height, minimised height.
int FrameBorderWidth(QMdiSubWindow* frame);
int FrameCaptionHeight(QMdiSubWindow* frame);
int MinimizedFrameHeight(QMdiSubWindow* frame);
