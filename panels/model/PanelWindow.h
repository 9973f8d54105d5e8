// What the panel model asks of the window that shows it. The model has no window of its own:
// without one every call below is skipped.
#pragma once

#include "panels/model/PanelRect.h"

#include <cstdint>
#include <functional>

class CPanelDC;
class CWidget;

class IPanelWindow {
public:
    virtual ~IPanelWindow() = default;
    // Rectangles are in panel coordinates; the window subtracts its scroll position.
    virtual void Invalidate(const SPanelRect& rect, bool erase) = 0;
    // The widget's value changed from old: repaint its value text and body now.
    virtual void RedrawValue(CWidget* widget, int32_t oldValue) = 0;
    virtual CWidget* GetCaptureWidget() = 0;
    virtual void SetCaptureWidget(CWidget* /*widget*/) {}
    virtual void ReleaseCapture() = 0;
    // Paints at once on the window's picture (a client drawing context with the scroll origin):
    // a control's value change or hover preview outside a full repaint.
    virtual void PaintNow(const std::function<void(CPanelDC&)>& /*paint*/) {}
    // Puts the mouse pointer at a point in panel coordinates.
    virtual void MoveCursor(int32_t /*x*/, int32_t /*y*/) {}
    // The widget keyboard steps and group clicks work on.
    virtual CWidget* GetCurrentWidget() = 0;
    virtual void ClearCurrentWidget() = 0;
    virtual void GetScrollPos(int* x, int* y) = 0;
    // The window's part of the panel record (the grid, the display's measures; bytes 56..83),
    // written and read with the panel body.
    virtual void FillPanelRecord(uint8_t* /*record*/) {}
    virtual void ApplyPanelRecord(const uint8_t* /*record*/) {}
    // The panel's extent changed (a load or a paste).
    virtual void RecomputeScrollRanges() {}
};
