// The picture of a panel as its window shows it, and the window's use-mode mouse: the window
// side of the model's IPanelWindow without the window itself. The panel view's window and the
// test host keep one and show its picture; it paints the widget tree (every cluster before its
// children, the bottom child first), repaints value changes at once, holds the mouse capture and
// routes presses, moves and releases as use mode does: to the capture widget, else the widget
// under the point; an inactive one beeps at a press.
#pragma once

#include "panels/model/PanelWindow.h"

#include <functional>

#include <QImage>
#include <QRect>

class CPanel;
class CPanelDC;
class CWidget;

class CPanelCanvas : public IPanelWindow {
public:
    // Shows the panel (and becomes its window) until destroyed.
    explicit CPanelCanvas(CPanel* panel);
    ~CPanelCanvas() override;
    CPanelCanvas(const CPanelCanvas&) = delete;
    CPanelCanvas& operator=(const CPanelCanvas&) = delete;

    CPanel* GetPanel() const { return m_panel; }
    // The client area's size; the picture is painted again.
    void Resize(int width, int height);
    void SetScroll(int x, int y);
    const QImage& Image() const { return m_image; }
    // Paints the part of the client area (client coordinates); null rectangle: all of it.
    void Paint(const QRect& client = QRect());

    // Use-mode mouse input at panel coordinates, with the kMk key flags.
    void MousePress(int32_t x, int32_t y, unsigned keys, bool doubleClick = false);
    void MouseMove(int32_t x, int32_t y, unsigned keys);
    void MouseRelease(int32_t x, int32_t y, unsigned keys);
    void CancelMode();

    // Told of every change to the picture (client coordinates) and of every pointer move a
    // control asks for (panel coordinates).
    std::function<void(const QRect&)> onChanged;
    std::function<void(int32_t, int32_t)> onCursorMoved;

    // IPanelWindow.
    void Invalidate(const SPanelRect& rect, bool erase) override;
    void RedrawValue(CWidget* widget, int32_t oldValue) override;
    CWidget* GetCaptureWidget() override { return m_capture; }
    void SetCaptureWidget(CWidget* widget) override { m_capture = widget; }
    void ReleaseCapture() override { m_capture = nullptr; }
    CWidget* GetCurrentWidget() override { return m_current; }
    void SetCurrentWidget(CWidget* widget) { m_current = widget; }
    void ClearCurrentWidget() override { m_current = nullptr; }
    void GetScrollPos(int* x, int* y) override;
    void PaintNow(const std::function<void(CPanelDC&)>& paint) override;
    void MoveCursor(int32_t x, int32_t y) override;

protected:
    CWidget* Target(int32_t x, int32_t y) const;

    CPanel* m_panel;
    QImage m_image;
    int m_scrollX = 0;
    int m_scrollY = 0;
    CWidget* m_capture = nullptr;
    CWidget* m_current = nullptr;
};

// Draws the widget and everything inside it that meets clip (panel coordinates; null: all).
void PaintWidgetTree(CPanelDC& dc, CWidget* widget, const SPanelRect* clip);
