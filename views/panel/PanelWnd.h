// The window a panel is shown and worked in, inside the panel view: a scrolling area with a size
// grip over the panel's picture. In use mode the mouse and keys play the widgets; in design mode
// (the panel's flag, read at every event) widgets are selected, dragged, copied, sized, nudged,
// inserted and edited from a context menu, every change one step of the window's own undo history.
// Selection frames and drag outlines are state painted last with an inverting composition; a
// change repaints only the old and new rectangles.
#pragma once

#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelUndoHistory.h"
#include "panels/ui/PanelCanvas.h"

#include <QAbstractScrollArea>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class CPanelUndoAction;
class CWCluster;
class CWidgetCtlFactory;
class QMenu;

class CPanelWnd : public QAbstractScrollArea, public CPanelCanvas {
public:
    // Scroll codes, as the scroll bars' actions give them.
    enum EScrollCode {
        kSbLineUp = 0,
        kSbLineDown = 1,
        kSbPageUp = 2,
        kSbPageDown = 3,
        kSbThumbPosition = 4,
        kSbThumbTrack = 5,
        kSbTop = 6,
        kSbBottom = 7,
    };
    // Design hit flags.
    enum EHit { kHitLeft = 1, kHitTop = 2, kHitRight = 4, kHitBottom = 8, kHitInside = 16 };
    static constexpr int kInnerMargin = 5;
    static constexpr int kEdgeMargin = 10;
    static constexpr int kDragThreshold = 3;
    // Context menu and design edit commands.
    enum ECommand {
        kCmdProperties = 10000,
        kCmdGroup = 10001,
        kCmdRadioGroup = 10002,
        kCmdBringToTop = 10003,
        kCmdSendToBottom = 10004,
        kCmdForeBitmap = 10005,
        kCmdBackBitmap = 10006,
        kCmdForeColor = 10007,
        kCmdBackColor = 10008,
        kCmdDelete = 10010,
        kCmdCut = 10011,
        kCmdCopy = 10012,
        kCmdPaste = 10013,
        kCmdUndo = 10014,
        kCmdRedo = 10015,
        kCmdHistory = 10016,
    };

    explicit CPanelWnd(CPanel* panel, QWidget* parent = nullptr);
    ~CPanelWnd() override;

    CPanelUndoHistory& GetUndoHistory() { return m_history; }
    // A completed action becomes one step.
    bool PushUndo(std::unique_ptr<CPanelUndoAction> action);
    void GetDragOffsets(int32_t* dx, int32_t* dy, int32_t* dw, int32_t* dh) const;
    int GetHitFlags() const { return m_hitFlags; }
    // The pointer's look over the panel: a Qt shape, or the move or copy picture.
    enum ECursor { kCursorShape = 0, kCursorMove = 1, kCursorCopy = 2 };
    ECursor GetCursorKind() const { return m_cursorKind; }
    Qt::CursorShape GetCursorShape() const { return m_cursorShape; }

    // Snapping of design drags and insertions.
    void SetSnap(bool on) { m_snap = on; }
    bool IsSnap() const { return m_snap; }
    // A value not positive counts as 1.
    void SetSnapGrid(int x, int y);
    void GetSnapGrid(int* x, int* y) const;
    void SnapPoint(int32_t& x, int32_t& y) const;

    // The widget type a design press inserts next (-1 none); the insertion clears it.
    void SetPendingType(int type);
    int GetPendingType() const { return m_pendingType; }
    // Inserts a widget of the pending type into parent at (x, y); a size of -1 takes the
    // factory's. The new widget, or null.
    CWidget* InsertPending(CWCluster* parent, int32_t x, int32_t y, int32_t width, int32_t height);

    // Design hit flags of a panel point on the widget (0 off it).
    int DesignHitTest(CWidget* widget, int32_t x, int32_t y) const;
    static Qt::CursorShape HitCursorShape(int flags);

    // Scroll ranges from the panel rectangle; the codes as the bars give them.
    void UpdateScrollBars();
    void ScrollVert(int code, int thumb);
    void ScrollHorz(int code, int thumb);
    int GetScrollRangeX() const;
    int GetScrollRangeY() const;
    // What a new size brings: the scroll ranges and the widgets at the song's Now.
    void CatchUpWithNow();

    // Design commands (context menu and the view's Edit commands); false when refused.
    bool DesignCommand(int id);
    bool IsDesignCommandEnabled(int id) const;
    // Builds the context menu for a panel point, as it is shown there.
    std::unique_ptr<QMenu> MakeContextMenu();
    // Shows it at a panel point and runs the chosen entry.
    void ShowContextMenu(int32_t x, int32_t y);
    // Tests see the menu before it runs; answering an id runs that entry instead of showing it.
    std::function<int(QMenu&)> onContextMenu;

    // Whether the selection frames and drag outlines are shown (design mode only).
    bool IsFrameShown(CWidget* widget) const;
    const std::vector<CWidget*>& GetOutlined() const { return m_outlined; }

    // IPanelWindow.
    void SetCaptureWidget(CWidget* widget) override;
    void ReleaseCapture() override;
    void MoveCursor(int32_t x, int32_t y) override;
    void FillPanelRecord(uint8_t* record) override;
    void ApplyPanelRecord(const uint8_t* record) override;
    void RecomputeScrollRanges() override { UpdateScrollBars(); }

    // Use mode.
    void UseLButtonDown(int32_t x, int32_t y, unsigned keys, bool doubleClick);
    void UseMouseMove(int32_t x, int32_t y, unsigned keys);
    void UseLButtonUp(int32_t x, int32_t y, unsigned keys);
    void UseCancelMode();
    void UseRButtonUp(int32_t x, int32_t y, unsigned buttonsHeld);
    // A character typed (its first one); false when nothing took it.
    bool UseChar(int character);

    // Design mode.
    void DesignLButtonDown(int32_t x, int32_t y, unsigned keys, bool doubleClick);
    void DesignMouseMove(int32_t x, int32_t y, unsigned keys);
    void DesignLButtonUp(int32_t x, int32_t y, unsigned keys);
    void DesignCancelMode();
    void DesignRButtonDown(int32_t x, int32_t y, unsigned keys);
    void DesignRButtonUp(int32_t x, int32_t y, unsigned buttonsHeld);
    // An arrow nudge by (dx, dy) as the current hit flags say.
    void Nudge(int dx, int dy);
    // Ctrl went down or up while a drag moves.
    void DesignControlKey(bool down);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void scrollContentsBy(int, int) override {}
    bool viewportEvent(QEvent* event) override;

private:
    bool IsDesign() const;
    QPoint PanelPoint(const QPointF& client) const;
    void SetHitCursor(int flags);
    void SetCursorKind(ECursor kind, Qt::CursorShape shape = Qt::ArrowCursor);
    // The overlay: repaints the union of what it covered before and covers now.
    QRect OverlayRect() const;
    void OverlayChanged(const QRect& before);
    void ShowAllFrames();
    void HideAllFrames();
    void SetOutlines(std::vector<CWidget*> widgets);
    void ApplyScroll(int x, int y);
    int ScrollOne(Qt::Orientation orientation, int code, int thumb);
    void ApplyCalibration(CWidget* target);
    void EndPress();
    void Scroll(Qt::Orientation orientation, int code, int thumb);
    void PaintOverlay(QPainter& painter);
    bool StartRecording();
    void StopRecording();
    // A widget's value after a use-mode event, into the program's trace when it changed.
    void TraceValue(CWidget* widget, int32_t before);
    // Pushes action after the change; a null one (no memory) leaves the change without a step.
    void Finish(std::unique_ptr<CPanelUndoAction> action);

    CPanelUndoHistory m_history;
    int m_hitFlags = 0;
    ECursor m_cursorKind = kCursorShape;
    Qt::CursorShape m_cursorShape = Qt::ArrowCursor;
    int m_pendingType = -1;
    CWidgetCtlFactory* m_pendingFactory = nullptr;
    int32_t m_pressX = -1, m_pressY = -1;
    int32_t m_dx = 0, m_dy = 0, m_dw = 0, m_dh = 0;
    bool m_snap = false;
    int m_gridX = 5, m_gridY = 5;
    bool m_dragging = false;
    // 0 none, 1 pressed, 2 dragging.
    int m_pressState = 0;
    bool m_wasSelected = false;
    // Use-mode range calibration.
    bool m_calibrating = false;
    int32_t m_savedLow = 0, m_savedHigh = 0;
    bool m_recording = false;
    // Selected widgets whose frames a press or drag hides, and the outlined ones.
    std::set<CWidget*> m_hiddenFrames;
    bool m_allFramesHidden = false;
    std::vector<CWidget*> m_outlined;
    bool m_inScrollUpdate = false;
};
