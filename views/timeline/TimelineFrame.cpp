#include "views/timeline/TimelineFrame.h"

#include "views/base/ChildFrame.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "ui/SplitterWnd.h"
#include "views/timeline/TimeRulerView.h"
#include "views/timeline/TimelineGutter.h"

#include <QAbstractSlider>

int TimelineScrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return 6;
    case QAbstractSlider::SliderToMaximum: return 7;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_NONE;
    }
}

void BeginTimelineFrameTitle(const CTunemillDoc* doc, std::string& title)
{
    AppendModifiedMark(doc, title);
    title += " - ";
}

void RunTimelineSnapDialog(CTimeRulerView& ruler)
{
    int moveMode = ruler.GetSnapMoveMode();
    if (ruler.GetSnapGrid().RunDialog(-1, -1, &moveMode))
        ruler.SetSnapMoveMode(moveMode);
    ruler.GetSnapGrid().Enable(true);
    ruler.update();
}

void ApplyHorizontalZoomControl(const CTimelineGutter& gutter, CTimeRulerView* ruler)
{
    if (!ruler)
        return;
    const int zoom = static_cast<int>(gutter.HorizontalZoomPos());
    if (zoom != ruler->GetZoom())
        ruler->SetZoom(zoom);
}

bool WriteViewStateRecord(CFile& file, const std::vector<uint8_t>& bytes)
{
    try {
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } catch (const CFileException&) {
        return false;
    }
    return true;
}

bool ReadViewStateRecord(CFile& file, const GUID& guid, uint32_t size, const SViewStateKinds& kinds,
                         std::vector<uint8_t>& bytes, bool& old)
{
    old = guid == kinds.oldGuid;
    if (!old && guid != kinds.guid)
        return false;
    const uint32_t expected = old ? kinds.oldSize : kinds.size;
    if (size != expected)
        return false;
    bytes.assign(expected, 0);
    try {
        return file.Read(bytes.data(), expected) == expected;
    } catch (const CFileException&) {
        return false;
    }
}
