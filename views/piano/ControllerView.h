// The controller pane, the piano roll's bottom row right of its label pane: one kind of value of
// the track against time (note velocities, the pitch wheel, channel aftertouch, one controller,
// RPN or NRPN on one channel), each event a thin bar from the zero line (the wheel's centre) to its
// value, over beat, measure and value lines. It shares the time column's zoom and left time with
// the note pane through the ruler, keeps its own value scale, fills the frame's kind, number and
// channel boxes, and hands its mouse to its current value tool.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"
#include "views/piano/ControllerEdits.h"
#include "views/timeline/MouseAutoRepeat.h"
#include "views/timeline/TimePane.h"
#include "views/timeline/TimeZoom.h"
#include "ui/SplitterWnd.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class CControllerLabelView;
class CNameList;
class CPianoRollViewFrame;
class CSeq;
class CStream;
class CTimeRulerView;
class CTrack;
class CTrkEvtSelection;
class CTunemillDoc;
class CValueTool;
class QComboBox;
class QPainter;

class CControllerView : public CView, public CCmdTarget, public IScrollPane, public ITimePane {
public:
    enum { ID_CONTROLLER_KIND = 1652, ID_CONTROLLER_NUMBER = 1653, ID_CHANNEL = 1654 };
    static constexpr int kStrKindNames[6] = {17193, 16729, 16728, 16726, 16991, 16992};
    static constexpr int kStrChannel = 17194;

    explicit CControllerView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CControllerView() override;

    void SetFrame(CPianoRollViewFrame* frame) { m_frame = frame; }
    CPianoRollViewFrame* GetFrame() const { return m_frame; }
    void SetRuler(CTimeRulerView* ruler) { m_ruler = ruler; }
    void SetLabelPane(CControllerLabelView* label) { m_label = label; }
    CControllerLabelView* GetLabelPane() const { return m_label; }
    CSeq* GetSong() const;
    CTrkEvtSelection* GetSelection() const;

    CTrack* GetTrack() const { return m_track; }
    void SetTrack(CTrack* track);

    // What is shown.
    const SControllerKind& GetKind() const { return m_kind; }
    int GetKindNumber() const { return m_kind.kind; }
    int GetNumber() const { return m_kind.number; }
    int GetChannel() const { return m_kind.channel; }
    // The kind; the number goes to 0, the scale and the top value follow, the label pane too.
    void SetKind(int kind);
    void SetNumber(int number);
    void SetChannel(int channel);
    // Shows one controller of the track (the automation editor's way in).
    void ShowController(CTrack* track, int number, int channel);
    int GetMaxValue() const { return m_kind.MaxValue(); }
    int GetValuesPerPixel() const { return m_kind.ValuesPerPixel(); }
    int GetTopValue() const { return m_top; }
    void SetTopValue(int top);
    bool GetValue(const CEvent& event, int& value) const { return m_kind.GetValue(event, value); }

    // Geometry: the height of a value, the zero line, the wheel's centre, the lowest value shown.
    int ValueY(int value) const;
    int ZeroLine() const;
    int CentreLine() const;
    int LowestVisibleValue() const;
    // The value at a height, as the tools read it (clamped to 0..maximum).
    int ValueAtY(int y) const;
    int32_t TicksToPixels(int32_t ticks) const;
    int32_t PixelsToTicks(int32_t pixels) const;
    int XOfTime(int32_t t) const;
    int32_t TimeAtX(int x) const;
    int32_t GetLeftTime() const { return m_left; }
    int32_t GetNowTime() const { return m_now; }
    int32_t RightTime() const { return TimeAtX(width()); }
    int GetTicksPerQuarter() const { return m_tpq; }
    // Bottom of what the draw and line tools draw: min(maximum / values per pixel, height).
    int BottomHeight() const;

    // The event's bar (hitTest false) or the part of it a click hits: the row of its value end,
    // as drawn. Empty for events that do not belong.
    QRect GetEventRect(CStream* clip, int index, bool hitTest) const;
    void InvalidateEvent(CStream* clip, int index);
    struct SHit {
        CStream* clip = nullptr;
        int index = -1;
        int32_t time = 0;
    };
    SHit HitTest(int x, int y) const;
    void ShowPosition(int32_t time, int value);
    // The line tool's (and the draw tool's Shift mode's) edit from start to end.
    void ApplyLine(QPoint start, QPoint end);
    // The draw tool's freehand edit: heights + 1 per column (0 undrawn) from left to right.
    void ApplyColumns(const std::vector<int>& columns, int left, int right);
    // The erase tool's edit over the columns left..right.
    void EraseColumns(int left, int right);

    // The tool.
    CValueTool* GetTool() const { return m_tool.get(); }
    int GetToolNumber() const;
    void SelectTool(int number);
    bool HasCapture() const { return m_captured; }
    void SetCapture(bool on) { m_captured = on; }
    // Rubber bands and lines the tools draw, painted inverted over the pane (kind 0 none).
    struct SFeedback {
        enum EKind { kNone, kBand, kLine, kFill };
        EKind kind = kNone;
        QRect rect;       // band or filled rectangle
        QPoint a, b;      // line
        QColor color;     // fill
    };
    void SetFeedback(const SFeedback& feedback);
    // Filled strips the draw and erase tools leave until the release repaints the pane.
    void AddStroke(const QRect& r, const QColor& color);
    void ClearStrokes();
    bool ScrollBy(int hCode, int vCode);
    // While the button is held after an auto-scroll: the move again at the pointer's place.
    void RepeatMouseMove();

    // The frame's combo boxes filled from what is shown.
    void FillCombos();
    void OnKindChosen(int index);
    void OnNumberChosen(int index);
    // Enter or the list closing: the box's text as a name of the list or a number.
    void ApplyNumberText();
    void RestoreNumberText();
    void OnChannelChosen(int index);
    // The number box's name list (the instrument of the track's port and channel), null for none.
    CNameList* GetNameList() const;

    // The frame's record.
    void GetSavedState(int32_t& scale, int32_t& kind, int32_t& number, int32_t& channel) const;
    void ApplySavedState(int32_t track, int32_t kind, int32_t number, int32_t channel, bool useCurrentTrack);

    void OnDraw(QPainter& p, const QRect& clip);

    // CView
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // IScrollPane: horizontal code in the low byte, vertical in the high byte (0xFF none).
    bool OnScroll(unsigned code, int pos, bool doScroll) override;
    void SetTimeOrigin(int32_t leftTime, int32_t shownNow) override;
    void UpdateScrollBar();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    QComboBox* Combo(int id) const;
    void Warn(EControllerEdit result);
    void RepaintBoth();
    void FocusFrame();
    // The column x's height from the line's start to its end.
    static int LineY(QPoint start, QPoint end, int x);

    CPianoRollViewFrame* m_frame = nullptr;
    CTimeRulerView* m_ruler = nullptr;
    CControllerLabelView* m_label = nullptr;
    CTimeZoom m_ownZoom;
    CTrack* m_track = nullptr;
    int32_t m_now = 0;
    int32_t m_left = 0;
    SControllerKind m_kind;
    int m_tpq = 120;
    int m_top = 127;
    std::unique_ptr<CValueTool> m_tool;
    bool m_captured = false;
    CMouseAutoRepeat m_autoRepeat;
    SFeedback m_feedback;
    std::vector<std::pair<QRect, QColor>> m_strokes;
    bool m_filling = false;
};
