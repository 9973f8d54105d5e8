// The song window of a panel view: its title from the song and the panel ("*" while the panel is
// modified), the panel body as its state in window layouts and panel files, the tracks it shows,
// and its place, kept under "Panel View" and fitted to the panel after a load.
#pragma once

#include "views/base/AppView.h"
#include "views/base/ChildFrame.h"

#include <string>

class CPanel;
class CPanelView;

class CPanelViewFrame : public CChildFrame, public CAppView {
public:
    CPanelViewFrame(CTunemillDoc* doc, CPanelView* view);
    ~CPanelViewFrame() override;

    CPanelView* GetPanelView() const { return m_view; }
    CPanel* GetPanel() const;
    // "Panel" without a panel; else "song - name", "song - (Untitled)" for a customized panel
    // without a name, "song - Panel" otherwise.
    std::string GetTitle();
    void UpdateTitle();
    // The left and top of the normal place under "Panel View", unless maximised.
    void SavePlacement();
    // The frame sized around the panel's rectangle at the remembered origin.
    void FitToPanel();
    // The placement the panel body carried, applied to the frame.
    void ApplyPanelPlacement();

    // CAppView.
    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override;
    void GetFrameTitle(std::string& title) override;
    bool GetTracks(int flag, std::set<CTrack*>& tracks) override;
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    CPanelView* m_view;
};
