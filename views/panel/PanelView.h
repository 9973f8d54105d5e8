// A panel shown as one more view of a song: the view owns the panel and its host services, shows
// a strip of buttons (snapshot, record widget movements, update widgets from tracks; then design
// mode, the eight insert buttons, snap to grid and the grid) above the panel window, passes the
// document's hints on to the panel, and in design mode takes Edit's commands for the panel.
#pragma once

#include "views/base/CmdTarget.h"
#include "views/base/View.h"
#include "platform/ui/Wnd.h"

#include <memory>
#include <vector>

class CChkBit;
class COurToolTipCtrl;
class CPanel;
class CPanelcraftHostApp;
class CPanelWnd;
class CSeq;

class CPanelView : public CView, public CCmdTarget, public ICommandTarget {
public:
    // The view's commands.
    enum {
        kCmdSnapshot = 33031,
        kCmdRecordMode = 33032,
        kCmdUpdateMode = 33033,
        kCmdSpare1 = 33034,
        kCmdSpare2 = 33035,
        kCmdSpare3 = 33036,
        kCmdSpare4 = 33037,
    };
    // The strip's controls; the insert buttons carry their factories' command ids.
    enum { kCtlSnapshot = 1, kCtlRecord = 2, kCtlUpdate = 3, kCtlDesign = 4, kCtlSnap = 5, kCtlGrid = 6 };
    // The view's settings: "RecordMode", "UpdateMode", "ViewOriginX", "ViewOriginY".
    static constexpr const char* kSettingsKey = "Panel View";
    static constexpr int kStrPanel = 17207;
    static constexpr int kStrUntitled = 16707;
    static constexpr int kStrCreateFailed = 17213;

    explicit CPanelView(CTunemillDoc* doc);
    ~CPanelView() override;

    // The creation steps: panel and host, panel window, default panel from the tracks of the
    // current command, the input observer, the strip. False (nothing of it kept) when a step
    // fails; the factory then drops the view and tells the user.
    bool Create();
    bool IsCreated() const { return m_created; }

    CPanel* GetPanel() const { return m_panel.get(); }
    CPanelWnd* GetPanelWnd() const { return m_window; }
    CPanelcraftHostApp* GetHost() const { return m_host.get(); }
    CSeq* GetSeq() const;
    int GetStripHeight() const { return m_stripHeight; }
    CChkBit* GetButton(int id) const;
    // The buttons' tips, by control id.
    QString GetButtonTip(int id) const;

    // A body was read into the panel: the buttons show its modes, the window its extent.
    void OnPanelLoaded();
    void SetDesignMode(bool on);
    void OnSnapshot();
    void OnRecordMode();
    void OnUpdateMode();

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool IsMinimized() const;
    void Repaint();
    void MakeStrip();
    void Layout();
    void RefreshStrip();
    // The view's strips and screen places into the program's trace, when it writes one.
    void TraceLater();
    // Design mode's Edit commands, as the panel window's own.
    int PanelEditCommand(int id) const;

    std::unique_ptr<CPanelcraftHostApp> m_host;
    std::unique_ptr<CPanel> m_panel;
    CPanelWnd* m_window = nullptr;
    std::unique_ptr<COurToolTipCtrl> m_tips;
    std::vector<CChkBit*> m_buttons;
    std::vector<std::pair<int, QString>> m_buttonTips;
    int m_buttonWidth = 28;
    int m_stripHeight = 28;
    int m_recordMode = 1;
    int m_updateMode = 1;
    bool m_created = false;
    bool m_observed = false;
};
