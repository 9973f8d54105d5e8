// The window every song opens in: a 2x2 splitter with the column header and the time ruler above,
// the track grid and the clips pane below, and small zoom, snap and lasso buttons in the scroll
// bars' gutters. The frame owns the row height (the vertical zoom) and its history.
#pragma once

#include "platform/ui/Wnd.h"
#include "views/timeline/TimelineFrame.h"
#include "views/track/TrackViewState.h"

#include <memory>
#include <utility>
#include <vector>

class CClipsView;
class CTrackPropsHeaderView;
class CTrackView;
class CZoomFader;

class CTrackViewFrame : public CTimelineFrame, public ICommandTarget, public CSplitterWndEx::IDoubleClickHook {
public:
    static constexpr int kMinZoom = 1;
    static constexpr int kMaxZoom = 32;
    static constexpr int kGutter = CTimelineGutter::kSize;

    // grid: the view the factory made for the lower left pane; one is made when none is given.
    explicit CTrackViewFrame(CTunemillDoc* doc, CTrackView* grid = nullptr);
    // Stores the view state under "View Data" first.
    ~CTrackViewFrame() override;

    CTrackView* GetTrackView() const;
    CTrackPropsHeaderView* GetHeader() const;
    QWidget* GetClipsView() const;
    CClipsView* GetClipsPane() const;
    CZoomFader* GetVerticalZoomControl() const;
    CZoomFader* GetHorizontalZoomControl() const;
    QWidget* GetButton(int id) const;

    int GetVerticalZoom() const { return m_verticalZoom; }
    int GetRememberedGridWidth() const { return m_rememberedGridWidth; }
    const std::vector<std::pair<int, int>>& GetVerticalZoomHistory() const { return m_history; }
    void SetVerticalZoom(int factor);
    void PushVerticalZoom();
    bool PopVerticalZoom();
    void ZoomToRows(int first, int last, bool repaint);
    void OnZoomInVertical(bool shift) override;
    void OnZoomOutVertical(bool shift) override;
    void OnVerticalZoomControl() override;
    bool CanZoomInVertical() const { return m_verticalZoom < kMaxZoom; }
    bool CanZoomOutVertical() const { return m_verticalZoom > kMinZoom; }

    // The ruler's share of the state.
    int GetHorizontalZoom() const;
    bool IsSnapEnabled() const;
    int GetSnapMoveMode() const;
    int GetSnapGridLength() const;
    void OnSnapProperties();

    // The view state record (68 bytes) and its reading; old: a 60-byte record of the older kind.
    TrackViewState MakeState() const;
    std::vector<uint8_t> SaveState() const;
    bool LoadState(const uint8_t* data, size_t size, bool old);
    void ApplyState(TrackViewState state);

    // CAppView
    CAppViewFactory* GetFactory() override;
    // The grid; the base's search of the children would take any widget for a view.
    CView* GetView() override;
    bool ClosesWithDocument() override { return false; }
    int GetViewCommandId() override { return 0; }
    void GetFrameTitle(std::string& title) override;
    bool HandlesEditKind(int kind) override { return kind == 2; }
    bool GetTracks(int flag, std::set<CTrack*>& tracks) override;
    bool GetTrackNumbers(CTunemillDoc* doc, std::set<int>& numbers) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
    // CCmdTarget: menu commands and their update; snap and horizontal zoom go to the ruler first.
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // ICommandTarget: the gutter buttons and zoom controls.
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    // IDoubleClickHook
    void OnSplitterDblClk(int hit) override;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    bool OnCreateClient(CTrackView* grid);
    void OnPaneHint(CView* sender, int hint, intptr_t arg);
    void ConnectScrollBars();
    void ShowRows(int firstRow, bool rebuild);
    void UpdateZoomButtons();

    int m_verticalZoom = 2;
    int m_rememberedGridWidth = 0;
    std::vector<std::pair<int, int>> m_history;  // (factor, first visible track)
    bool m_lassoMode = false;
};
