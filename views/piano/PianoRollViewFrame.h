// The piano roll's frame: a tool bar (the five note tools, the controller row's three combo
// boxes, Snap to Grid, Pick Track) over a splitter of three rows and two columns: the info pane
// and the time ruler, the keyboard and the note pane, the controller row (its label pane and the
// controller pane, which the combo boxes and the tool commands reach). The frame owns the
// vertical zoom of the key rows with its history, the lasso mode, the gutter controls, the
// routing of commands to the panes, its title and the 100-byte view state.
#pragma once

#include "resources/CommandIds.h"
#include "platform/ui/Wnd.h"
#include "views/piano/PianoRollState.h"
#include "views/timeline/TimelineFrame.h"

#include <QCursor>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

class CControllerView;
class CPianoRollLabelView;
class CPianoRollView;
class CTrack;
class QComboBox;

class CPianoRollViewFrame : public CTimelineFrame, public ICommandTarget {
public:
    enum {
        ID_CONTROLLER_KIND = 1652, ID_CONTROLLER_NUMBER = 1653, ID_CHANNEL = 1654,
        kViewCommand = ID_VIEW_PIANO_ROLL,
    };
    static constexpr int kGutter = CTimelineGutter::kSize;
    // The controller row's height at most, once the frame edits automation.
    static constexpr int kAutomationRowHeight = 128;
    static constexpr int kStrControllers = 17239, kStrPianoRoll = 17240, kStrTrackTitle = 17232;

    // notes: the note pane the factory made; one is made when none is given.
    explicit CPianoRollViewFrame(CTunemillDoc* doc, CPianoRollView* notes = nullptr);
    // Stores the view state under "View Data" first (not in automation mode).
    ~CPianoRollViewFrame() override;

    CPianoRollLabelView* GetLabelPane() const;
    CPianoRollView* GetNotePane() const;
    QWidget* GetControllerLabelPane() const;
    QWidget* GetControllerPane() const;
    CControllerView* GetControllerView() const;
    QComboBox* GetCombo(int id) const;

    // The vertical zoom: one of 2, 3, 4, 6, 8, 12; a key row is 2 x line height / zoom high.
    int GetVerticalZoom() const { return m_verticalZoom; }
    void SetVerticalZoom(int zoom);
    void PushVerticalZoom();
    bool PopVerticalZoom();
    const std::vector<std::pair<int, int>>& GetVerticalZoomHistory() const { return m_history; }
    void ZoomToKeys(int topKey, int lowestVisible, int highKey, int lowKey);
    void CenterOnKey(int key);
    void OnZoomInVertical(bool shift) override;
    void OnZoomOutVertical(bool shift) override;
    // The fader moved: its position quantised to an allowed zoom.
    void OnVerticalZoomControl() override;
    // Both panes' top key, and the scroll bar.
    void SetTopKey(int key);

    void SetTrack(CTrack* track);
    int GetCurrentTool() const;
    void SelectTool(int number);
    bool IsLassoMode() const;
    void OnLasso();
    // Ends a lasso begun by the button (unless its double-click lock holds it) or by the key Z.
    void EndLasso();
    bool IsAutomationMode() const { return m_automation; }
    bool EditAutomation(int trackNumber, int controller, int channel);

    // The view state.
    SPianoRollState MakeState();
    void ApplyState(const SPianoRollState& state, bool forNewView);

    // CAppView
    CAppViewFactory* GetFactory() override;
    CView* GetView() override;
    int GetViewCommandId() override { return kViewCommand; }
    void GetFrameTitle(std::string& title) override;
    bool HandlesEditKind(int kind) override { return kind == 1; }
    bool GetTracks(int flag, std::set<CTrack*>& tracks) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool forNewView) override;
    // CCmdTarget
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // ICommandTarget: the gutter buttons and faders.
    bool OnCommand(int id, int code, QWidget*) override { return OnGutterCommand(id, code); }

    // The frame's accelerators (B D E L N S T, also with Shift); true when the key was one.
    bool TranslateAccelerator(int key, Qt::KeyboardModifiers mods);
    // The first update of the panes, once the note pane knows its track.
    void InitialUpdatePanes();

    void UpdateToolButtons() override;

protected:
    void focusInEvent(QFocusEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    // A click only runs the command; the tool commands update the buttons themselves.
    void OnToolButton(int id) override { OnCmdMsg(id, nullptr); }
    void OnLassoClicked() override { OnLasso(); }

private:
    bool OnCreateClient(CPianoRollView* notes);
    void CreateToolBar();
    void ConnectScrollBars();
    void UpdateZoomButtons();
    void RepaintKeyPanes();
    int HalfRows(int zoom) const;
    // Where the note pane lies on the screen, into the trace once the layout has settled.
    void TraceGeometryLater();

    QComboBox* m_combos[3] = {nullptr, nullptr, nullptr};
    int m_verticalZoom = 2;
    bool m_automation = false;
    int m_rememberedTool = 6;
    std::vector<std::pair<int, int>> m_history;  // (top key, vertical zoom)
    bool m_initialised = false;
};
