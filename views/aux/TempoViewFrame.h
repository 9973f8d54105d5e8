// The tempo view's frame, one per document: a tool bar (the four tempo tools, Snap to Grid,
// Stretch Audio, Tempo List, Insert, Delete and Tempo Properties) over an outer splitter whose
// left column holds the graph block (readout and ruler over scale and graph, with the zoom and
// lasso controls in its scroll-bar gutters) and whose right column the tempo list, hidden at
// width 0 until Tempo List shows it. It routes commands to the panes, keeps the list's width when
// resized, and stores a 60-byte view state.
#pragma once

#include "resources/CommandIds.h"
#include "platform/ui/Wnd.h"
#include "views/timeline/TimelineFrame.h"

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

class CSplitterWnd;
class CTempoLabelView;
class CTempoListView;
class CTempoView;

class CTempoViewFrame : public CTimelineFrame, public ICommandTarget {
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
    CTempoLabelView* GetLabelPane() const;
    CTempoView* GetGraph() const;
    CTempoListView* GetListPane() const;

    void SetVerticalZoomPos(int zoom, bool notify);
    void SetLassoCheck(bool on);
    // After a lasso zoom: lasso mode ends unless the lasso button's double-click or the Z key
    // holds it.
    void EndLassoAfterZoom();
    void UpdateToolButtons() override;

    bool IsListShown() const;
    void ToggleList();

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
    bool OnCommand(int id, int code, QWidget*) override { return OnGutterCommand(id, code); }

    // The frame's accelerators (A D E L N S, also with Shift); true when the key was one.
    bool TranslateAccelerator(int key, Qt::KeyboardModifiers mods);
    void InitialUpdatePanes();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

    void OnZoomInVertical(bool shift) override;
    void OnZoomOutVertical(bool shift) override;
    void OnVerticalZoomControl() override;
    void OnLassoClicked() override { OnCmdMsg(ID_LASSO, nullptr); }

private:
    bool OnCreateClient(CTempoView* graph);
    void CreateToolBar();
    void ConnectScrollBars();
    // Where the tool bar's buttons and the list lie, into the program's trace, once laid out.
    void TraceGeometryLater();

    CSplitterWnd* m_outer = nullptr;
    int m_listWidth = 0;
    bool m_initialised = false;
};
