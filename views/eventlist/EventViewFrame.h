// The event list's frame: the tool bar of kind filters and event commands, the strip of column
// titles (scrolling with the view's first column), the single-letter accelerators, and the
// answers to the view registry (title, tracks, the 48 + 4n byte state).
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppView.h"
#include "views/base/ChildFrame.h"
#include "views/base/CmdTarget.h"

#include <utility>
#include <vector>

class CEventView;
class QAction;
class QToolBar;
class QWidget;

class CEventViewFrame : public CChildFrame, public CAppView, public CCmdTarget {
public:
    static constexpr int kViewCommand = ID_VIEW_EVENT_LIST;
    // The accelerators: a plain letter and its command.
    static const std::pair<char, int> kAccelerators[21];

    explicit CEventViewFrame(CTunemillDoc* doc, CEventView* view = nullptr);
    ~CEventViewFrame() override;

    CEventView* GetEventView() const { return m_view; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    QWidget* GetHeaderStrip() const { return m_header; }
    QAction* GetToolAction(int id) const;
    void UpdateToolButtons();
    // A plain letter of the table runs its command; true when it was one.
    bool TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers);

    CTunemillDoc* GetDocument() const { return CChildFrame::GetDocument(); }

    // CAppView
    CAppViewFactory* GetFactory() override;
    CView* GetView() override;
    int GetViewCommandId() override { return kViewCommand; }
    void GetFrameTitle(std::string& title) override;
    bool HandlesEditKind(int kind) override { return kind == 0; }
    bool GetTracks(int flag, std::set<CTrack*>& tracks) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool keepTracks) override;
    // CCmdTarget
    bool OnCmdMsg(int id, CCmdUI* ui) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateToolBar(QWidget* host);

    CEventView* m_view = nullptr;
    QToolBar* m_toolBar = nullptr;
    QWidget* m_header = nullptr;
    std::vector<std::pair<int, QAction*>> m_actions;
};
