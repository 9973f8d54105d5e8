// One static factory per kind of view, registered under the view's menu command: it knows the
// kind's identifier, makes the view's widget and frame, and hears the program's start and exit.
// The registry is sorted by key; start-up, exit and layout loading ask the factories in
// ascending key order.
#pragma once

#include "document/LayoutHost.h"
#include "QRVUtil/Dict.h"

#include <QIcon>

class CAppView;
class CTunemillDoc;
class CView;
class QMdiSubWindow;
class QWidget;

class CAppViewFactory : public ILayoutViewFactory {
public:
    // The track view's key: it has no menu command.
    static constexpr int kTrackViewKey = 2147483646;

    CAppViewFactory() = default;
    ~CAppViewFactory() override = default;
    CAppViewFactory(const CAppViewFactory&) = delete;
    CAppViewFactory& operator=(const CAppViewFactory&) = delete;

    void GetGuid(GUID& guid) override = 0;
    // The view class: a new view widget for the document (no parent yet).
    virtual CView* CreateViewObject(CTunemillDoc* doc) = 0;
    // The frame class: a CChildFrame around the view by default.
    virtual QMdiSubWindow* CreateFrameObject(CTunemillDoc* doc, QWidget* view);
    // Resource id of the frame's small icon; 0 none.
    virtual int GetIconId() { return 0; }
    // The picture of that icon (our own drawing); a null icon keeps the program's.
    virtual QIcon GetFrameIcon() { return QIcon(); }
    virtual int GetHelpId() { return 0; }
    // The kind's identifier; kinds whose state changed also accept their older identifier.
    bool IsGuid(const GUID& guid, uint32_t size) override;
    // True for modes 0 and 2.
    bool ShouldCreate(int mode) override { return mode != 1; }
    // A frame and view for the document in the main window, shown and initially updated; the
    // view's CAppView, or none. Kinds that exist once per document activate or toggle theirs.
    virtual CAppView* CreateView(CTunemillDoc* doc);
    virtual bool HasViewFor(CTunemillDoc* /*doc*/) { return false; }
    virtual bool OnAppInit() { return true; }
    virtual bool OnAppInitDone() { return true; }
    virtual bool OnAppExit() { return true; }

    ILayoutView* CreateLayoutView(CTunemillDoc* doc) override;

    // The registry. Register answers false when the key is taken; a registered factory stays
    // its owner's.
    static bool Register(int key, CAppViewFactory* factory);
    static void Unregister(int key);
    static CAppViewFactory* Find(int key);
    static const CDict<int, CAppViewFactory*>& GetRegistry();

    // Start-up: OnAppInit of each factory; the first false ends the start.
    static bool InitAll();
    // After start-up: the layout options, then OnAppInitDone of each.
    static bool AfterInitAll();
    // Exit: the closable views without a document are closed, then OnAppExit of each.
    static bool ExitAll();
};
