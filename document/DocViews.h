// What the document asks of its views; the application's view list implements it. The document
// itself knows no window.
#pragma once

#include <cstdint>
#include <vector>

class CView;

class IDocViews {
public:
    virtual ~IDocViews() = default;
    // OnUpdate of every view but sender.
    virtual void UpdateAllViews(CView* sender, int hint, intptr_t arg) = 0;
    // The modified flag changed (the frame's title shows "*").
    virtual void OnModifiedChanged(bool /*modified*/) {}
    // The tracks the active view shows; false with no active view or the track view active.
    virtual bool GetActiveViewTracks(std::vector<int>& /*tracks*/) { return false; }
    // Whether the active view is the document's track view.
    virtual bool IsTrackViewActive() { return false; }
};
