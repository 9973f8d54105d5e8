// The play list's window in the main window: the tool bar (Enable, Next Song, Repeat | Add Song,
// Remove Song, Delay | Display Full Path Names) over the view, the placement kept as "Layout"
// under "Play List view", and the document's commands (Save, Save As, Close).
#pragma once

#include "views/base/ChildFrame.h"
#include "views/base/CmdTarget.h"

#include <QToolBar>

class CPlayListView;
class QAction;
class QTimer;

class CPlayListViewFrame : public CChildFrame, public CCmdTarget {
public:
    enum { kToolBarId = 405, kHelpContext = 405 };

    explicit CPlayListViewFrame(CPlayListView* view);
    ~CPlayListViewFrame() override;

    CPlayListView* GetView() const { return m_view; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    // The tool bar's action of a command; null when it has none.
    QAction* GetAction(int id) const;
    // Enables and checks the buttons as their update handlers say.
    void UpdateToolBar();
    // The placement kept in the settings, applied once the frame is in the main window.
    void RestorePlacement();
    void OnUpdateFrameTitle();
    // The view is going: the frame stops asking it.
    void Detach();

    bool OnCmdMsg(int id, CCmdUI* ui) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CPlayListView* m_view;
    QToolBar* m_toolBar;
    QTimer* m_updateTimer;
};
