// The staff view's frame: a main window inside the song window with two tool bars (the zoom fader,
// the snap field and the display-resolution box; the note-duration field and the cursor read-out),
// the place of the staff time ruler over the view, and the view with its two scroll bars. It is
// the view's CAppView: caption, tracks and the view state go through it.
#pragma once

#include "props/PropDur.h"
#include "resources/CommandIds.h"
#include "views/base/AppView.h"
#include "views/base/ChildFrame.h"
#include "platform/ui/Wnd.h"

#include <memory>
#include <utility>
#include <vector>

class CDurationEdit;
class CResolutionComboBox;
class CStaffTimeRulerWnd;
class CStaffView;
class CZoomFader;
class QAction;
class QIcon;
class QLabel;
class QLineEdit;
class QMainWindow;
class QToolBar;

class CStaffViewFrame : public CChildFrame, public CAppView, public ICommandTarget {
public:
    enum { ID_SNAP_FIELD = 1646, ID_RESOLUTION = 1647, ID_DURATION = 1648, ID_NOTE_INFO = 1649, };
    static constexpr int kStrStaff = 16583, kStrTrackTitle = 17232, kStrMultipleTracks = 17234;

    CStaffViewFrame(CTunemillDoc* doc, CStaffView* view);
    // The view state goes to the settings first.
    ~CStaffViewFrame() override;

    CStaffView* GetStaffView() const { return m_view; }
    QMainWindow* GetMainWindow() const { return m_main; }
    QToolBar* GetToolBar(int index) const { return index == 0 ? m_bar1 : m_bar2; }
    CZoomFader* GetZoomFader() const { return m_zoom; }
    CResolutionComboBox* GetResolutionBox() const { return m_resolution; }
    QLineEdit* GetDurationField() const;
    QLabel* GetSnapField() const { return m_snap; }
    QLabel* GetNoteInfoField() const { return m_noteInfo; }
    CStaffTimeRulerWnd* GetRuler() const { return m_ruler; }
    // True when the palette bar sits on a row of its own.
    bool IsPaletteWrapped() const;

    void SetSnapText(const QString& text);
    void SetNoteInfoText(const QString& text);
    void SetDurationValue(int ticks);
    void SetZoomPosition(int pointSize);
    void ShowResolution(int index);
    // A resolution chosen in the box: stored in the song's settings, every staff view told.
    void OnResolutionSelected(int index);
    void RecalcLayout();
    void UpdateRuler();
    // The buttons of the palette and of the first bar: enabled and pressed as their commands'
    // update handlers say.
    void UpdatePaletteButtons();
    QAction* GetButton(int id) const;
    // A button's picture (16 by 15), our own drawing.
    static QIcon ButtonFace(int id);

    // CAppView
    CAppViewFactory* GetFactory() override;
    CView* GetView() override;
    int GetViewCommandId() override { return ID_VIEW_STAFF; }
    void GetFrameTitle(std::string& title) override;
    bool GetTracks(int flag, std::set<CTrack*>& tracks) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool placementOnly) override;
    // ICommandTarget: the zoom fader.
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    void CreateToolBars();
    void AddButton(QToolBar* bar, int id);
    void WrapPaletteBar();
    void OnDurationLeft(bool commit);

    CStaffView* m_view;
    QMainWindow* m_main = nullptr;
    QToolBar* m_bar1 = nullptr;
    QToolBar* m_bar2 = nullptr;
    CZoomFader* m_zoom = nullptr;
    QLabel* m_snap = nullptr;
    CResolutionComboBox* m_resolution = nullptr;
    CPropDur m_duration{120};
    std::unique_ptr<CDurationEdit> m_durationEdit;
    QLabel* m_noteInfo = nullptr;
    CStaffTimeRulerWnd* m_ruler = nullptr;
    bool m_wrapped = false;
    std::vector<std::pair<int, QAction*>> m_buttons;
};
