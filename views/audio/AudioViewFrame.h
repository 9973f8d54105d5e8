// The audio view's frame: the view's own tool bar (tools, time display, snapping, track picking,
// envelopes) with the view's status text beside its buttons, its single-letter accelerators
// (plain and with Shift, tried before the view's keys wherever the focus is), the title, the
// tracks it shows, and the view's record in window layouts and the settings.
#pragma once

#include "resources/CommandIds.h"
#include "views/timeline/TimelineFrame.h"

#include <QString>

class CAudioView;
class QLabel;

class CAudioViewFrame : public CTimelineFrame {
public:
    static constexpr int kStrAudio = 17226, kStrOneTrack = 17232, kStrTracks = 17234;
    // The largest record read: the fixed part and a track number for every possible track.
    static constexpr uint32_t kMaxRecord = 84 + 4 * 65536;

    CAudioViewFrame(CTunemillDoc* doc, CAudioView* view);
    ~CAudioViewFrame() override;

    CAudioView* GetAudioView() const { return m_view; }
    void ShowStatusText(const QString& text);
    QString GetStatusText() const;
    void UpdateToolButtons() override;
    // A, B, C, H, L, M, N, S, T plain or with Shift; true when the key was one.
    bool TranslateAccelerator(int key, Qt::KeyboardModifiers mods);

    // CAppView
    CAppViewFactory* GetFactory() override;
    CView* GetView() override;
    int GetViewCommandId() override { return ID_VIEW_AUDIO; }
    void GetFrameTitle(std::string& title) override;
    bool GetTracks(int flag, std::set<CTrack*>& tracks) override;
    bool GetTrackNumbers(CTunemillDoc* doc, std::set<int>& numbers) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
    // CCmdTarget: the tool bar's commands go to the view first.
    bool OnCmdMsg(int id, CCmdUI* ui) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateToolBar();

    CAudioView* m_view;
    QLabel* m_status = nullptr;
};
