// The tempo graph: time runs right on the frame's ruler, tempo runs up (CTempoGraph), and the
// song's tempo map is drawn as a step line over a grid of tempo, beat and measure lines, with the
// selected time range inverted and the Now line. It scrolls, zooms its tempo axis, answers its
// keys and hands the mouse to its current grid tool. What a tool drags (bands, rubber lines,
// drawn bars) is state painted last, inverted, repainting only the places it covers.
#pragma once

#include "ui/SplitterWnd.h"
#include "views/aux/TempoGraph.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"
#include "views/timeline/TimePane.h"

#include <QColor>
#include <QLine>
#include <QRect>
#include <cstdint>
#include <memory>
#include <vector>

class CGridTool;
class CSeq;
class CTempoMap;
class CTempoViewFrame;
class CTimeRulerView;
class QPainter;

class CTempoView : public CView, public CCmdTarget, public IScrollPane, public ITimePane {
public:
    enum EToolType { kToolSelect = 5, kToolDraw = 6, kToolErase = 7, kToolLine = 8 };
    // Below this tempo the graph is grey: no tempo is drawn or inserted there.
    static constexpr int kGreyBelow = 800;

    // The tool's drag feedback.
    struct SFeedback {
        enum EKind { kNone, kBand, kLine, kBars };
        EKind kind = kNone;
        QRect band;                // band corners (not normalised): press point to far corner
        int lassoDirection = -1;   // -1 outside lasso mode
        QLine line;
        std::vector<QRect> bars;   // filled, in the bar colour
        QColor color;
    };

    explicit CTempoView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CTempoView() override;

    void SetFrame(CTempoViewFrame* frame) { m_frame = frame; }
    CTempoViewFrame* GetFrame() const { return m_frame; }
    void SetRuler(CTimeRulerView* ruler) { m_ruler = ruler; }
    CTimeRulerView* GetRuler() const { return m_ruler; }
    CSeq* GetSong() const;
    CTempoMap* GetTempoMap() const;

    // Coordinates.
    CTempoGraph& Graph() { return m_graph; }
    const CTempoGraph& Graph() const { return m_graph; }
    int32_t GetLeftTime() const;
    int32_t PixelsToTicks(int32_t pixels) const;
    int32_t TicksToPixels(int32_t ticks) const;
    int XOfTime(int32_t t) const { return TicksToPixels(t - GetLeftTime()); }
    int32_t TimeAtX(int x) const;
    int GetTimebase() const { return m_timebase; }
    int32_t GetNowTime() const { return m_now; }

    // Tempo axis: each repaints the graph and the scale and sets the scroll bar.
    bool SetVerticalZoom(int zoom);
    void CenterOnTempo(int tempo);
    bool ZoomToTempoRange(int top, int bottom, int bandTop, int bandBottom);
    bool PopZoomHistory();
    void OnZoomIn(bool shift);
    void OnZoomOut(bool shift);
    void UpdateVScrollBar();
    // The scale follows the top tempo; both repaint.
    void TempoAxisChanged();
    void MoveNowLine(int32_t t);

    // Tools.
    CGridTool* GetTool() const { return m_tool.get(); }
    int GetToolType() const;
    void SelectToolType(int type);
    bool IsLassoMode() const { return m_lassoMode; }
    void SetLasso(bool on);
    bool IsLassoByKey() const { return m_lassoByKey; }
    int GetLassoDirection() const { return m_lassoDirection; }
    void SetLassoDirection(int d) { m_lassoDirection = d; }
    bool IsButtonDown() const { return m_buttonDown; }
    bool HasCapture() const { return m_captured; }
    void SetCapture(bool on) { m_captured = on; }
    bool GetStretchAudio() const { return m_stretchAudio; }
    void SetStretchAudio(bool on) { m_stretchAudio = on; }
    void SetFeedback(const SFeedback& feedback);
    // One more drawn bar of a stroke; repaints only the bar.
    void AddFeedbackBar(const QRect& bar, const QColor& color);
    const SFeedback& GetFeedback() const { return m_feedback; }
    // The band's time range while the select tool drags; from > thru for none.
    void SetBandRange(int32_t from, int32_t thru)
    {
        m_bandFrom = from;
        m_bandThru = thru;
        update();
    }

    // The readout pane's text for the pointer; false when the pair shown last is the same.
    bool ShowPointerReadout(int x, int y);
    // The splitter's scroll of the graph (horizontal code low byte, vertical high; 0xFF none).
    bool OnScroll(unsigned code, int pos, bool doScroll) override;
    // Whole picture of an area, as the paint event draws it.
    void OnDraw(QPainter& p, const QRect& clip);
    // The x where each step of the line is drawn, for tests: (tick, x, y) of the changes seen.
    struct SStep {
        int tick, tempo, x, y;
    };
    std::vector<SStep> VisibleSteps() const;

    // CView
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // CCmdTarget: tools, vertical zoom, lasso, stretch audio.
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // ITimePane
    void SetTimeOrigin(int32_t leftTime, int32_t shownNow) override;

    // The pointer as the last mouse event left it (tools read it for the lasso's click).
    bool HandleKey(int key, bool shift, bool down);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void DrawGrid(QPainter& p, const QRect& clip, int32_t left, int32_t right);
    void DrawSteps(QPainter& p, int32_t left, int32_t right);
    void PaintFeedback(QPainter& p);
    QRegion FeedbackArea(const SFeedback& f) const;
    void PostToFrame(int id, int code);

    CTempoViewFrame* m_frame = nullptr;
    CTimeRulerView* m_ruler = nullptr;
    std::unique_ptr<CGridTool> m_tool;
    int32_t m_left = 0;
    int32_t m_now = 0;
    int m_timebase = 120;
    CTempoGraph m_graph;
    SFeedback m_feedback;
    int32_t m_bandFrom = 1, m_bandThru = 0;
    int m_savedTool = kToolSelect;
    bool m_lassoMode = false;
    bool m_buttonDown = false;
    bool m_lassoByKey = false;
    int m_lassoDirection = 0;
    bool m_stretchAudio = false;
    bool m_captured = false;
};
