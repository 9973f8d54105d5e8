// CStaffTimeRulerWnd: the strip above the notation of a staff view. It shows the markers, the
// loop and punch marks, the measure numbers and beat ticks of the measures the view laid out (at
// the notation's own uneven spacing: every x comes from the view's layout) and the selected time
// range. A click sets Now, a drag selects a time range over the shown tracks, Shift or Ctrl moves
// the nearer end of the selection; in the marker row markers are added (Ctrl), moved, copied
// (Ctrl), edited and deleted, the loop and punch ends dragged, and a click selects the region
// between markers. Menu 402 is its context menu.
#pragma once

#include "views/timeline/MouseAutoRepeat.h"

#include <QWidget>

#include <cstdint>
#include <vector>

class CSeq;
class CStaffView;

class CStaffTimeRulerWnd : public QWidget {
public:
    enum { kControlId = 59649 };
    // Drag modes: a marker, the loop or punch pressed (not moved yet) or dragged.
    enum EDragMode { DragNone, DragMarkerPressed, DragMarker, DragLoopPressed, DragLoop, DragPunchPressed, DragPunch };
    // A measure of the measure row: its number (0: none drawn), its left and right x and its beat
    // ticks, in client coordinates.
    struct SMeasureMark {
        int number = 0;
        int left = 0, right = 0;
        std::vector<int> beats;
    };

    explicit CStaffTimeRulerWnd(QWidget* parent = nullptr);

    void SetView(CStaffView* view) { m_view = view; }
    CStaffView* GetView() const { return m_view; }
    // The marker row, the measure row and the selection strip, with the borders.
    static int GetHeight();
    static int MarkerRowBottom();

    // What lies under a point of the marker row: a marker's index (-1 none); the loop's or
    // punch's end (1 start, 2 end, 0 none).
    int HitMarker(QPoint pt) const;
    int HitLoopEnd(QPoint pt) const;
    int HitPunchEnd(QPoint pt) const;
    // The measures the measure row shows.
    std::vector<SMeasureMark> MeasureMarks() const;

    EDragMode GetDragMode() const { return m_dragMode; }
    bool IsSelecting() const { return m_selecting; }
    bool IsCaptured() const;
    // Ends the gesture in progress as a release with the flags (the view's Esc, a tool change).
    void EndGesture(unsigned flags);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    CSeq* GetSong() const;
    // The view's x of a time (just outside the notation for times not laid out), and the time
    // at an x (snapped when the view snaps and asked to).
    int XOf(int32_t t) const;
    int32_t TimeAt(int x, bool snap) const;
    int UsableRight() const;
    void Release(unsigned flags, QPoint pt);
    void OnCancelMode();
    // Scrolls the view a beat when x lies outside; x comes back clamped. True when it scrolled.
    bool AutoScroll(int& x);
    void SelectRange(int32_t from, int32_t thru, bool shownTracks);
    void SelectRegion(int32_t e);
    void ExtendSelection(int32_t t);
    void ShowDragLine(int x);
    void SetDragCursor(bool ctrl);

    CStaffView* m_view = nullptr;
    int32_t m_anchorTime = 0, m_currentTime = 0;
    bool m_selecting = false;
    bool m_timeDrag = false;
    int m_pressX = 0;
    int m_grabbedEnd = 0;
    int m_grabbedMarker = -1;
    int m_dragX = 0;
    EDragMode m_dragMode = DragNone;
    CMouseAutoRepeat m_repeat;
};
