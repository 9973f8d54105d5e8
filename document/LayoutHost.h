// What the window-layout streams ask of the views: the views of a document in their stacking
// order, the view kinds by identifier, and each view's state. The application's view base
// implements them; headless tools and tests install their own host.
#pragma once

#include "QRVUtil/Installed.h"
#include "document/Guid.h"

#include <cstdint>
#include <vector>

class CFile;
class CTunemillDoc;
class ILayoutViewFactory;

class ILayoutView {
public:
    virtual ~ILayoutView() = default;
    virtual ILayoutViewFactory* GetLayoutFactory() = 0;
    // Writes the view's state at the file's position; nothing written is allowed.
    virtual bool SaveState(CFile& file) = 0;
    // Reads a state of exactly size bytes (the file holds no more than that).
    virtual bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) = 0;
    // A view whose state could not be read is taken down with its frame.
    virtual void DestroyFrame() = 0;
    // 1 restore and activate, 2 minimise and activate, 3 maximise, any other activate.
    virtual void ShowFrameState(int state) = 0;
};

class ILayoutViewFactory {
public:
    virtual ~ILayoutViewFactory() = default;
    virtual void GetGuid(GUID& guid) = 0;
    virtual bool IsGuid(const GUID& guid, uint32_t size) = 0;
    // Mode 0 a song's layout with its views wanted, 1 a song's layout without, 2 a layout file.
    virtual bool ShouldCreate(int mode) = 0;
    virtual ILayoutView* CreateLayoutView(CTunemillDoc* doc) = 0;
};

// The default, until the application installs its own, has no views and no factories.
class ILayoutHost : public CInstalled<ILayoutHost> {
public:
    virtual ~ILayoutHost() = default;
    // The document's views from the bottom of the stacking order to the top.
    virtual std::vector<ILayoutView*> GetDocumentViews(CTunemillDoc* /*doc*/) { return {}; }
    // The registered view kinds in ascending key order.
    virtual std::vector<ILayoutViewFactory*> GetFactories() { return {}; }
};
