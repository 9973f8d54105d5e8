// The plain song-window frame of the small one-per-song views: when it goes, its view keeps its
// state in the settings first (the view itself goes after its frame, too late to read it).
#pragma once

#include "views/base/AppView.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"

class CAuxChildFrame : public CChildFrame {
public:
    CAuxChildFrame(CTunemillDoc* doc, QWidget* view) : CChildFrame(doc, view) {}
    ~CAuxChildFrame() override
    {
        if (CAppView* view = FindAppView(this))
            view->SaveStateToRegistry();
    }
};
