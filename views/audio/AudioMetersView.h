// The "Audio Meters" view: a plain view of a song with nothing of its own to show, one per song;
// opening it again activates the one that is open.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/AppView.h"
#include "views/base/View.h"

class CAudioMetersView : public CView, public CAppView {
public:
    explicit CAudioMetersView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CAudioMetersView() override;

    // The open view of a document; null when none.
    static CAudioMetersView* FindFor(const CTunemillDoc* doc);

    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override { return ID_VIEW_AUDIO_METERS; }
    void GetFrameTitle(std::string& title) override;
};
