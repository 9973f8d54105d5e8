// The factory of the "Audio Meters" view, registered under its document command
// (ID_VIEW_AUDIO_METERS, which no menu carries): one view per song, activated when used again.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CAudioMetersViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid;
    static constexpr int kCommand = ID_VIEW_AUDIO_METERS;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    CView* CreateViewObject(CTunemillDoc* doc) override;
    CAppView* CreateView(CTunemillDoc* doc) override;
    bool HasViewFor(CTunemillDoc* doc) override;
};

CAudioMetersViewFactory* GetAudioMetersViewFactory();
void RegisterAudioMetersViewFactory();
