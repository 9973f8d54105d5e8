// What the frames of the time-based views do alike: the scroll bars' actions as the panes'
// scroll codes, the beginning of the frame title, the snap dialog run from the frame, and the
// view-state record a frame writes into and reads back from a window-layout stream.
#pragma once

#include "document/Guid.h"

#include <cstdint>
#include <string>
#include <vector>

class CFile;
class CTimeRulerView;
class CTimelineGutter;
class CTunemillDoc;

// A scroll bar's action (QAbstractSlider::SliderAction) as the scroll code the panes take.
int TimelineScrollCode(int action);

// "*" while the document is modified, then " - ".
void BeginTimelineFrameTitle(const CTunemillDoc* doc, std::string& title);

// Runs the snap dialog on the ruler's grid and move mode; snapping is on afterwards, whichever
// way the dialog ended.
void RunTimelineSnapDialog(CTimeRulerView& ruler);

// The gutter's horizontal fader moved: the ruler takes its zoom.
void ApplyHorizontalZoomControl(const CTimelineGutter& gutter, CTimeRulerView* ruler);

// A frame's state record: false when the stream refused it.
bool WriteViewStateRecord(CFile& file, const std::vector<uint8_t>& bytes);

// The two kinds of record a view's factory knows: the current one and the older one.
struct SViewStateKinds {
    GUID guid;
    uint32_t size;
    GUID oldGuid;
    uint32_t oldSize;
};
// Reads a record of size bytes stored under guid: false for a kind the view does not know, a size
// that is not the kind's, or a short or failed read. old tells which kind it was.
bool ReadViewStateRecord(CFile& file, const GUID& guid, uint32_t size, const SViewStateKinds& kinds,
                         std::vector<uint8_t>& bytes, bool& old);
