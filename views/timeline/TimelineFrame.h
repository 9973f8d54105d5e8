// What the frames of the time-based views do alike: the frame base (CTimelineFrame: the tool bar
// and its buttons, the gutter controls and their commands, the read-out and ruler panes of a
// splitter, the single-letter accelerators), the scroll bars' actions as the panes' scroll codes,
// the beginning of the frame title, the snap dialog run from the frame, and the view-state record
// a frame writes into and reads back from a window-layout stream.
#pragma once

#include "document/Guid.h"
#include "ui/SplitterWndEx.h"
#include "views/base/AppView.h"
#include "views/base/ChildFrame.h"
#include "views/base/CmdTarget.h"
#include "views/timeline/TimelineGutter.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CEmptyPaneView;
class CFile;
class CTimeRulerView;
class CTunemillDoc;
class QAction;
class QIcon;
class QScrollBar;
class QToolBar;
class QVBoxLayout;

// A scroll bar's action (QAbstractSlider::SliderAction) as the scroll code the panes take.
int TimelineScrollCode(int action);

// The bar's actions reach scroll as the panes' scroll codes with the slider's position; actions
// without a code never do.
void ConnectTimelineScrollBar(QScrollBar* bar, std::function<void(int code, int pos)> scroll);

// The button's tool tip from the command table (the prompt's second line), and its status tip (the
// first line) where asked.
void SetCommandTips(QAction* action, int id, bool statusTip = false);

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

// The frame of a time-based view. It owns the tool bar above the view (buttons with our own faces,
// tips from the command table, a click running the command), the gutter controls beside a
// splitter's scroll bars with the commands they send, and, for a frame whose splitter has the
// read-out at the top left and the time ruler beside it, those two panes. Each frame lays out its
// own panes and keeps what differs: its tools, vertical zoom and state record.
class CTimelineFrame : public CChildFrame,
                       public CAppView,
                       public CCmdTarget,
                       public CSplitterWndEx::IRecalcLayoutHook {
public:
    CTunemillDoc* GetDocument() const { return CChildFrame::GetDocument(); }
    QToolBar* GetToolBar() const { return m_toolBar; }
    CTimelineGutter* GetGutter() const { return m_gutter.get(); }
    CSplitterWndEx* GetSplitter() const { return m_splitter; }
    // The splitter's top-left pane and the ruler beside it; null for a frame without them.
    CEmptyPaneView* GetReadoutPane() const;
    CTimeRulerView* GetTimeRuler() const;
    // The read-out's lines (the time and the value under the pointer).
    void SetReadoutText(const QString& text);
    QString GetReadoutText() const;
    QAction* GetToolAction(int id) const;
    // The buttons' pressed and enabled state from the view's.
    virtual void UpdateToolButtons() {}

    // IRecalcLayoutHook: the gutter's controls follow the scroll bars.
    void OnRecalcLayout(CSplitterWndEx* splitter) override;
    int GetHorzScrollHeight() override { return CTimelineGutter::kSize; }
    int GetVertScrollWidth() override { return CTimelineGutter::kSize; }

protected:
    explicit CTimelineFrame(CTunemillDoc* doc);
    ~CTimelineFrame() override;

    // The frame's widget with the tool bar at its top; the frame adds what goes below and hands
    // the layout's widget to setWidget.
    QVBoxLayout* CreateToolBarHost();
    // A button: tips from the command table; a click runs OnToolButton.
    QAction* AddToolButton(int id, const QIcon& face, bool checkable, bool statusTip = false);
    // Groups of buttons with a separator between them; 0 fills a group's place.
    void AddToolButtonGroups(std::initializer_list<std::initializer_list<int>> groups,
                             const std::function<QIcon(int)>& face, const std::function<bool(int)>& checkable);
    // A button clicked: its command runs, then the buttons show the view's state.
    virtual void OnToolButton(int id);

    // A plain key (or with Shift where shifted) of the table runs its command; Ctrl, Alt and Meta
    // never do. True when the key was one.
    bool RunAccelerator(int key, Qt::KeyboardModifiers mods, std::initializer_list<std::pair<int, int>> table,
                        bool shifted = true);

    // The read-out (two lines) and the time ruler in row 0 of the splitter, which is as high as
    // the higher of them and at least two lines of lineHeight; returns the ruler.
    CTimeRulerView* CreateReadoutAndRuler(int lineHeight);
    // The splitter laid out; the read-out column's horizontal bar has nothing to scroll.
    void RecalcSplitterLayout();
    CTimelineGutter& CreateGutter(CSplitterWndEx* splitter, CTimelineGutter::SOptions options);
    // The horizontal fader shows the ruler's zoom.
    void ShowHorizontalZoom(const CTimeRulerView* ruler);
    // A snap or horizontal zoom command on the time ruler; the fader follows a zoom run.
    bool OnRulerCommand(int id, CCmdUI* ui);
    // What the gutter sends (ICommandTarget of the frames that have one): the zoom buttons and
    // faders and the lasso button. False for any other id.
    bool OnGutterCommand(int id, int code);
    virtual void OnZoomInVertical(bool /*shift*/) {}
    virtual void OnZoomOutVertical(bool /*shift*/) {}
    virtual void OnVerticalZoomControl() {}
    // The lasso button released (its press and a double-click's lock change nothing).
    virtual void OnLassoClicked() {}

    // The frame shown normal where the record had it minimised or maximised.
    void RestoreNormalPlacement(SWindowPlacement placement);

    QToolBar* m_toolBar = nullptr;
    std::vector<std::pair<int, QAction*>> m_actions;
    CSplitterWndEx* m_splitter = nullptr;
    std::unique_ptr<CTimelineGutter> m_gutter;
};
