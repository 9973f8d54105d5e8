// The factory of the lyrics view, registered under View > Lyrics (ID_VIEW_LYRICS); every press opens
// another lyrics view.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppViewFactory.h"

class CLyricsViewFactory : public CAppViewFactory {
public:
    static const GUID kGuid; // {14646782-F781-11CF-B2A5-00AA0061EA5D}, 52-byte states
    static constexpr int kCommand = ID_VIEW_LYRICS;

    void GetGuid(GUID& guid) override { guid = kGuid; }
    // Null when the document has no track for the view.
    CView* CreateViewObject(CTunemillDoc* doc) override;
    int GetIconId() override { return 412; }
    QIcon GetFrameIcon() override;
};

CLyricsViewFactory* GetLyricsViewFactory();
// Enters it in the factory registry (once; later calls change nothing).
void RegisterLyricsViewFactory();
