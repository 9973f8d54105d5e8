// The ruler at the top of a frame's time column: markers, loop and punch marks in the upper row,
// measure numbers, the selected time range and the Now line in the lower one. It owns the
// column's zoom and left time (every pane converts ticks to pixels through it) and the frame's
// snap grid; the mouse moves Now, selects time ranges and drags markers, loop and punch points.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/CmdTarget.h"
#include "platform/ui/Wnd.h"
#include "ui/SplitterWnd.h"
#include "views/timeline/SnapGrid.h"
#include "views/timeline/TimeZoom.h"

#include <QCursor>
#include <QFont>
#include <QHash>
#include <QRect>
#include <array>
#include <functional>
#include <vector>

class CMarker;
class CSeq;
class CSplitterWnd;
class CTunemillDoc;
class CView;

class CTimeRulerView : public CWnd, public IScrollPane, public CCmdTarget {
public:
    enum {
        kZoomFaderId = ID_HZOOM_CONTROL,
        kContextMenuId = 402, kZoomButtonCode = 2,
    };
    enum EDragMode { dragNone, dragTimeRange, dragMarkerPressed, dragMarker, dragLoopPressed, dragLoop,
                     dragPunchPressed, dragPunch };
    // A labelled measure of the time row: its number and the pixels its box spans.
    struct SMeasureLabel {
        int measure;
        int32_t start;
        int x;
        int right;
        int step;  // measures per label
    };

    explicit CTimeRulerView(QWidget* parent = nullptr);
    ~CTimeRulerView() override;

    // The first update: takes the document's song (timebase, Now) and owns the snap grid to it.
    void OnInitialUpdate(CTunemillDoc* doc);
    // A hint of the document.
    void OnUpdate(CView* sender, int hint, intptr_t arg);
    CTunemillDoc* GetDocument() const { return m_doc; }

    int32_t TicksToPixels(int32_t ticks) const { return m_zoom.TicksToPixels(ticks); }
    int32_t PixelsToTicks(int32_t pixels) const { return m_zoom.PixelsToTicks(pixels); }
    void ZoomToRange(int32_t from, int32_t to);
    void CenterOnTime(int32_t t);
    void SetZoom(int zoom);
    void PushZoomHistory() { m_zoom.PushZoomHistory(); }
    void PopZoomHistory();
    // After every zoom change: the zoom fader, the other panes of the column, the scroll bar.
    void SyncPanes();
    void UpdateScrollBar();

    int32_t GetLeftTime() const { return m_zoom.GetLeft(); }
    int32_t GetShownNow() const { return m_zoom.GetShownNow(); }
    int GetTickUnit() const { return m_zoom.GetUnit(); }
    int GetZoom() const { return m_zoom.GetZoom(); }
    int GetMaxZoom() const { return m_zoom.GetMaxZoom(); }
    void SetMaxZoom(int maximum) { m_zoom.SetMaxZoom(maximum); }
    void SetScrollStep(int step) { m_zoom.SetScrollStep(step); }
    // The zoom and left time as the frame restores them from its saved state (no history).
    void RestoreZoom(int zoom, int32_t left);
    const CTimeZoom& GetTimeZoom() const { return m_zoom; }
    CSnapGrid& GetSnapGrid() { return m_snap; }
    int GetSnapMoveMode() const { return m_snapMoveMode; }
    void SetSnapMoveMode(int mode) { m_snapMoveMode = mode; }
    EDragMode GetDragMode() const { return m_dragMode; }

    // Height of one row (the upper marker row, the lower time row); the ruler is two rows high.
    static int RowHeight();
    // The measures the time row labels up to the time at the right edge.
    std::vector<SMeasureLabel> LayoutMeasureLabels(int32_t rightTime) const;

    // IScrollPane: horizontal code in the low byte.
    bool OnScroll(unsigned code, int pos, bool doScroll) override;
    // CCmdTarget: Snap to Grid and the two zoom commands.
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // The tracks the frame's view shows; a time selection made here selects the one track alone.
    void SetTrackSource(std::function<bool(std::vector<int>&)> source) { m_trackSource = std::move(source); }
    // The marker dialog: edits a new or existing marker; false on Cancel. Without one a new
    // marker keeps its empty name and the context menu edits nothing.
    static void SetMarkerDialog(std::function<bool(CSeq* song, CMarker& marker, QWidget* parent)> dialog);
    // Whether Scroll Lock is on (the Now line then does not scroll the view).
    static void SetScrollLockQuery(std::function<bool()> query);
    // What that query answers now; off without one.
    static bool IsScrollLocked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void OnSize(int cx, int cy) override;
    // Losing the focus in a gesture ends it as the system's cancel mode would.
    void OnKillFocus() override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // The width of a run of that many zeros (at most 7), and of a measure's number, in the interface
    // font, each measured once: the ruler paints the play line's strip many times a second.
    int ZerosWidth(int count) const;
    int NumberWidth(int measure) const;
    void CheckMeasuredFont() const;
    void OnDraw(CDC& dc, const QRect& clip);
    void OnCancelMode();
    CSeq* GetSong() const;
    CSplitterWnd* GetSplitter(int* row, int* col) const;
    int XOf(int32_t t) const { return TicksToPixels(t - GetLeftTime()); }
    int32_t TimeAt(int x) const { return PixelsToTicks(x) + GetLeftTime(); }
    bool LoopOn() const;
    int HitMarker(QPoint pt) const;
    int HitLoopEnd(QPoint pt) const;
    int HitPunchEnd(QPoint pt) const;
    void UpdateDragCursor(bool ctrlDown);
    void SelectSingleViewTrack();
    void NotifySelectionChanged();
    void SelectRegion(int32_t e);
    void AddMarkerAt(int32_t t);
    void MoveMarkerTo(int32_t t);
    void SetLoopEnd(int32_t t);
    void SetPunchEnd(int32_t t);
    // Auto-scroll while dragging outside (waiting for the mouse's repeat); false when the ruler
    // was destroyed meanwhile, and nothing of it may be touched.
    bool AutoScroll(int x);
    int DragLineX(int x) const;
    void InvalidateColumn(int x);
    void InvalidateTimeRowSpan(int x1, int x2);
    void InvalidateBand();
    void OnZoomIn();
    void OnZoomOut();
    void OnSnapToGrid();

    CSnapGrid m_snap;
    int m_snapMoveMode = 1;
    mutable QFont m_zerosFont;  // the font m_zerosWidth was measured in, once there is one
    mutable bool m_zerosMeasured = false;
    mutable std::array<int, 8> m_zerosWidth{};
    mutable QHash<int, int> m_numberWidths;
    CTimeZoom m_zoom;
    CTunemillDoc* m_doc = nullptr;
    EDragMode m_dragMode = dragNone;
    bool m_captured = false;
    int m_bandAnchor = 0, m_bandEdge = 0;  // the time-range band's anchor and moving edge
    int m_lastDragX = -1, m_pressX = 0;
    bool m_dragLineShown = false;
    int m_grabbedMarker = -1;
    int m_grabbedEnd = 0;
    bool m_autoScrollWaiting = false;
    QCursor m_cursorTabletop, m_cursorMarkerDrag, m_cursorMarkerCopy, m_cursorMarkerMove;
    std::function<bool(std::vector<int>&)> m_trackSource;
};
