// What every song view is besides its widget: the shell finds a view's frame and kind through it,
// stores and reads its state (in window layouts and in the settings under "View Data"), asks it
// for the tracks it shows, and closes the views of a document. A view class derives from its
// widget base first (CView, or the frame for views that are frames) and from CAppView second.
#pragma once

#include "document/LayoutHost.h"
#include "document/WindowPlacement.h"

#include <set>
#include <string>

class CAppViewFactory;
class CChildFrame;
class CFile;
class CTrack;
class CTunemillDoc;
class CView;
class QMdiSubWindow;
class QWidget;

class CAppView : public ILayoutView {
public:
    CAppView();
    ~CAppView() override;
    CAppView(const CAppView&) = delete;
    CAppView& operator=(const CAppView&) = delete;

    // Every live view, ordered by address.
    static const std::set<CAppView*>& GetAllViews();

    virtual CAppViewFactory* GetFactory() = 0;
    // The MDI child frame: the object itself when it is one, else the nearest such ancestor.
    virtual QMdiSubWindow* GetChildFrame();
    // The object itself when it is a CView, else the first CView inside the frame.
    virtual CView* GetView();
    // CloseDocumentViews closes only views that answer true.
    virtual bool ClosesWithDocument() { return true; }
    // False keeps the view's frame open when the user closes it.
    virtual bool CanCloseFrame() { return true; }
    // The view's menu command (0 for a view without one).
    virtual int GetViewCommandId() = 0;
    // Completes the caption that the frame starts with the document's title.
    virtual void GetFrameTitle(std::string& title) = 0;
    // 0 events, 1 notes, 2 clips.
    virtual bool HandlesEditKind(int /*kind*/) { return false; }
    // True: the program's accelerators are not tried while the view has the keys.
    virtual bool TakesOwnKeys() { return false; }
    virtual bool GetTracks(int /*flag*/, std::set<CTrack*>& /*tracks*/) { return false; }
    // The numbers of GetTracks(1), or of the document's track view when that yields none.
    virtual bool GetTrackNumbers(CTunemillDoc* doc, std::set<int>& numbers);
    virtual bool IsStoredAlone(int /*flag*/) { return false; }
    // State convention: the frame's 44-byte placement first, then the view's own data.
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
    // Copies the view's state into the song before a save.
    virtual void StoreInSong() {}
    // The state under "View Data", named by the kind's identifier text.
    virtual void SaveStateToRegistry();
    virtual void LoadStateFromRegistry();

    // The document of the view (of its CView, else of its frame); named apart from
    // CView::GetDocument so that a view deriving from both calls either without ambiguity.
    CTunemillDoc* GetViewDocument();
    // The frame's placement as stored: normal rectangle, minimised position, show state, in the
    // coordinates of the MDI area.
    bool GetPlacement(SWindowPlacement& placement);
    // Applies a stored placement, kept reachable inside the MDI area and cascaded off another
    // view of the same kind at the same place.
    void RestorePlacement(const SWindowPlacement& placement);
    // 1 restore and activate, 2 minimise then activate, 3 restore then maximise, else activate.
    void ShowFrameState(int state) override;
    // Takes the frame down without asking anything.
    void DestroyFrame() override;

    ILayoutViewFactory* GetLayoutFactory() override;

protected:
    // The two halves of the state convention for views that add their own data.
    bool WritePlacement(CFile& file);
    bool ReadPlacement(CFile& file, uint32_t size, SWindowPlacement& placement);
};
