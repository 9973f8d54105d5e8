// The envelope editor of Fade/Envelope and Crossfade: a line through points over the selection
// (x 0..10000) and their levels (y 0..10000). A click on the line adds a point there and drags it;
// a point is dragged up and down and between its neighbours, and one dropped on a neighbour is
// removed; the first and last points stay at the ends. In crossfade mode the mirrored line (the
// fade in) is drawn too.
#pragma once

#include "editing/FadeEnvelope.h"
#include "platform/ui/Wnd.h"

#include <vector>

class CEnvelopeCtl : public CWnd {
public:
    explicit CEnvelopeCtl(bool crossfade);

    // Takes the place and size of the parent's item with that id (which goes) and shows itself
    // there; false, and nothing made, when the points are not in ascending x.
    bool CreateInPlaceOf(QWidget* parent, int id);
    void SetPoints(std::vector<SEnvPoint> points) { m_points = std::move(points); }
    const std::vector<SEnvPoint>& GetPoints() const { return m_points; }
    // The engine's stock shape of that type as the points.
    void LoadStockFade(int type);

    // A point's pixel and a pixel's point (truncated), over the drawing area.
    QPoint PixelOf(const SEnvPoint& p) const;
    SEnvPoint ValueAt(QPoint pixel) const;
    bool IsDragging() const { return m_drag >= 0; }

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;

private:
    // The segment the mouse is on (-1 none) and the point within reach of it (-1: a new one).
    int HitTest(QPoint pt, int* point) const;
    void EndDrag();
    CRect DrawingRect() const;

    std::vector<SEnvPoint> m_points;
    bool m_crossfade;
    int m_segment = -1; // under the mouse
    int m_drag = -1;    // the point being dragged
};
