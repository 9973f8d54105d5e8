// The placement of a frame inside the MDI area as the 44-byte record: the toolkit forgets a
// maximised or minimised child's normal geometry, so it is tracked here while the frame is normal.
#pragma once

#include "document/WindowPlacement.h"

class QMdiSubWindow;

// Starts tracking the frame's normal geometry and minimised position.
void TrackFramePlacement(QMdiSubWindow* frame);
SWindowPlacement GetFramePlacement(QMdiSubWindow* frame);
// Sets the normal rectangle and minimised position and shows the frame in the record's state.
void SetFramePlacement(QMdiSubWindow* frame, const SWindowPlacement& placement);
// Metrics of a frame in the current style: border width, caption height, minimised height.
int FrameBorderWidth(QMdiSubWindow* frame);
int FrameCaptionHeight(QMdiSubWindow* frame);
int MinimizedFrameHeight(QMdiSubWindow* frame);
