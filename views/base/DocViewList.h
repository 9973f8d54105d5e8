// The views and frames of one document: hints go to every view, the modified flag to every
// frame's caption. A document's list lives while it has a view or a frame.
#pragma once

#include "document/DocViews.h"

#include <vector>

class CChildFrame;
class CTunemillDoc;
class CView;

class CDocViewList : public IDocViews {
public:
    static void AddView(CTunemillDoc* doc, CView* view);
    static void RemoveView(CTunemillDoc* doc, CView* view);
    // The document is going: every view still listed forgets it (a frame may hold several).
    static void ForgetViews(CTunemillDoc* doc);
    static void AddFrame(CTunemillDoc* doc, CChildFrame* frame);
    static void RemoveFrame(CTunemillDoc* doc, CChildFrame* frame);
    // The document's frames in the order they were made.
    static std::vector<CChildFrame*> GetFrames(CTunemillDoc* doc);

    void UpdateAllViews(CView* sender, int hint, intptr_t arg) override;
    void OnModifiedChanged(bool modified) override;
    bool GetActiveViewTracks(std::vector<int>& tracks) override;
    bool IsTrackViewActive() override;

private:
    explicit CDocViewList(CTunemillDoc* doc) : m_doc(doc) {}
    static CDocViewList* Find(CTunemillDoc* doc, bool make);
    void DropIfEmpty();

    CTunemillDoc* m_doc;
    std::vector<CView*> m_views;
    std::vector<CChildFrame*> m_frames;
};
