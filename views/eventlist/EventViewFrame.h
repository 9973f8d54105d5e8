// The event list's frame: the tool bar of kind filters and event commands, the strip of column
// titles (scrolling with the view's first column), the single-letter accelerators, and the
// answers to the view registry (title, tracks, the 48 + 4n byte state).
#pragma once

#include "resources/CommandIds.h"
#include "views/timeline/TimelineFrame.h"

#include <utility>

class CEventView;
class QWidget;

class CEventViewFrame : public CTimelineFrame {
public:
    static constexpr int kViewCommand = ID_VIEW_EVENT_LIST;
    // The accelerators: a plain letter and its command.
    static const std::pair<char, int> kAccelerators[21];

    explicit CEventViewFrame(CTunemillDoc* doc, CEventView* view = nullptr);
    ~CEventViewFrame() override;

    CEventView* GetEventView() const { return m_view; }
    QWidget* GetHeaderStrip() const { return m_header; }
    void UpdateToolButtons() override;
    // A plain letter of the table runs its command; true when it was one.
    bool TranslateAccelerator(int key, Qt::KeyboardModifiers modifiers);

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
    // A click runs the command, and the keys go back to the list.
    void OnToolButton(int id) override;

private:
    void CreateToolBar();

    CEventView* m_view = nullptr;
    QWidget* m_header = nullptr;
};
