// The factory of the audio view, registered under View > Audio (ID_VIEW_AUDIO): any number of
// audio views per song; layouts saved under the older identifier are read too.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CAudioViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;     // {AFA04700-F97D-11D1-811D-00600817C3C9}
    static const GUID kOldGuid;  // {388C04E0-5458-11D0-9D8D-00AA00A351BE}
    static constexpr int kCommand = ID_VIEW_AUDIO;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    bool IsGuid(const GUID& guid, uint32_t size) override;
    CView* CreateViewObject(CTunemillDoc* doc) override;
    QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view) override;
    int GetIconId() override { return 409; }
    QIcon GetFrameIcon() override;
    // A start's first audio view takes the defaults, not the time format a view chose before.
    bool OnAppInit() override;
};

CAudioViewFactory* GetAudioViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterAudioViewFactory();
