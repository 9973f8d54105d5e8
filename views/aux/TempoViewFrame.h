// The tempo view's frame, one per document: a tool bar (the four tempo tools, Snap to Grid,
// Stretch Audio, Tempo List, Insert, Delete and Tempo Properties) over an outer splitter whose
// left column holds the graph block (readout and ruler over scale and graph, with the zoom and
// lasso controls in its scroll-bar gutters) and whose right column the tempo list, hidden at
// width 0 until Tempo List shows it. It routes commands to the panes, keeps the list's width when
// resized, and stores a 60-byte view state.
#pragma once

#include "resources/CommandIds.h"
#include "ui/SplitterWndEx.h"
#include "views/base/AppView.h"
#include "views/base/ChildFrame.h"
#include "views/base/CmdTarget.h"
#include "platform/ui/Wnd.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CEmptyPaneView;
class CSplitterWnd;
class CTempoLabelView;
class CTempoListView;
class CTempoView;
class CTimeRulerView;
class CTimelineGutter;
class QAction;
class QToolBar;

class CTempoViewFrame : public CChildFrame,
                        public CAppView,
                        public CCmdTarget,
                        public ICommandTarget,
                        public CSplitterWndEx::IRecalcLayoutHook {
public:
    enum {
        kViewCommand = ID_VIEW_TEMPO,
    };
    static constexpr int kStrTempo = 17227;
    static constexpr int kMaxHorzZoom = 1000;

    explicit CTempoViewFrame(CTunemillDoc* doc, CTempoView* graph = nullptr);
    ~CTempoViewFrame() override;

    // The open tempo frame of a document, or null.
    static CTempoViewFrame* FindFor(const CTunemillDoc* doc);

    CSplitterWnd* GetOuterSplitter() const { return m_outer; }
    CSplitterWndEx* GetSplitter() const { return m_splitter; }
    CEmptyPaneView* GetReadoutPane() const;
    CTimeRulerView* GetTimeRuler() const;
    CTempoLabelView* GetLabelPane() const;
    CTempoView* GetGraph() const;
    CTempoListView* GetListPane() const;
    QToolBar* GetToolBar() const { return m_toolBar; }
    CTimelineGutter* GetGutter() const { return m_gutter.get(); }

    void SetReadout(const QString& text);
    QString GetReadout() const;
    void SetVerticalZoomPos(int zoom, bool notify);
    void SetLassoCheck(bool on);
    // After a lasso zoom: lasso mode ends unless the lasso button's double-click or the Z key
    // holds it.
    void EndLassoAfterZoom();
    void UpdateToolButtons();

    bool IsListShown() const;
    void ToggleList();

    CTunemillDoc* GetDocument() const { return CChildFrame::GetDocument(); }
    std::vector<uint8_t> MakeState();

    // CAppView
    CAppViewFactory* GetFactory() override;
    CView* GetView() override;
    int GetViewCommandId() override { return kViewCommand; }
    void GetFrameTitle(std::string& title) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool forNewView) override;
    // CCmdTarget
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // ICommandTarget: the gutter's buttons and faders, and what the graph posts.
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    // IRecalcLayoutHook
    void OnRecalcLayout(CSplitterWndEx* splitter) override;
    int GetHorzScrollHeight() override;
    int GetVertScrollWidth() override;

    // The frame's accelerators (A D E L N S, also with Shift); true when the key was one.
    bool TranslateAccelerator(int key, Qt::KeyboardModifiers mods);
    void InitialUpdatePanes();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    bool OnCreateClient(CTempoView* graph);
    void CreateToolBar(QWidget* host);
    void ConnectScrollBars();
    // Where the tool bar's buttons and the list lie, into the program's trace, once laid out.
    void TraceGeometryLater();

    QToolBar* m_toolBar = nullptr;
    std::vector<std::pair<int, QAction*>> m_actions;
    CSplitterWnd* m_outer = nullptr;
    CSplitterWndEx* m_splitter = nullptr;
    std::unique_ptr<CTimelineGutter> m_gutter;
    int m_listWidth = 0;
    bool m_initialised = false;
};
