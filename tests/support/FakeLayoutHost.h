// A layout host without windows: views that keep their state as bytes and kinds that make them,
// for the layout streams' headless tests and their fuzz target.
#pragma once

#include "document/LayoutHost.h"
#include "platform/sys/File.h"

#include <algorithm>
#include <memory>
#include <vector>

// Lets layout code save, create and restore views with no window behind them. A factory makes
// views and owns them, a view keeps its state as plain bytes, and the host reports which views and
// factories exist. Creating a view does not put it in the host's stack: the test fills the stack
// and the factory list itself.
class CFakeLayoutFactory;

class CFakeLayoutView : public ILayoutView {
public:
    explicit CFakeLayoutView(CFakeLayoutFactory* factory, CTunemillDoc* doc) : factory(factory), doc(doc) {}

    ILayoutViewFactory* GetLayoutFactory() override;
    bool SaveState(CFile& file) override
    {
        // Fails before anything is written, so the file gets no partial state.
        if (failSave)
            return false;
        if (!state.empty())
            file.Write(state.data(), uint32_t(state.size()));
        return true;
    }
    bool LoadState(CFile& file, const GUID&, uint32_t size, bool fromFile) override;
    // Only marks the view. The object stays in its factory's list, so a test can still inspect it,
    // while the host stops listing it.
    void DestroyFrame() override { destroyed = true; }
    void ShowFrameState(int s) override { shown = s; }

    CFakeLayoutFactory* factory;
    CTunemillDoc* doc;
    std::vector<uint8_t> state;
    bool failSave = false;
    bool loadedFromFile = false;
    bool destroyed = false;
    int shown = -1;
};

class CFakeLayoutFactory : public ILayoutViewFactory {
public:
    explicit CFakeLayoutFactory(const GUID& guid) : guid(guid) {}

    void GetGuid(GUID& out) override { out = guid; }
    bool IsGuid(const GUID& g, uint32_t) override { return g == guid || (hasOld && g == oldGuid); }
    // Mode 1 is the one mode refused, unless createAlways is set.
    bool ShouldCreate(int mode) override { return createAlways || mode != 1; }
    ILayoutView* CreateLayoutView(CTunemillDoc* doc) override
    {
        if (refuseCreate)
            return nullptr;
        // The list owns the view and the caller gets a plain pointer, which stays valid as the
        // list grows because only the unique pointers move.
        made.push_back(std::make_unique<CFakeLayoutView>(this, doc));
        return made.back().get();
    }

    GUID guid;
    GUID oldGuid{};
    bool hasOld = false;
    bool createAlways = false;
    bool refuseCreate = false;
    // A view of this kind refuses states of another size (0: any size).
    uint32_t fixedSize = 0;
    std::vector<std::unique_ptr<CFakeLayoutView>> made;
};

// Defined here because converting the factory pointer to its base needs the complete factory
// class.
inline ILayoutViewFactory* CFakeLayoutView::GetLayoutFactory() { return factory; }

inline bool CFakeLayoutView::LoadState(CFile& file, const GUID&, uint32_t size, bool fromFile)
{
    // Checked before the state is touched, so a refused size leaves the old bytes in place.
    if (factory->fixedSize && size != factory->fixedSize)
        return false;
    state.resize(size);
    loadedFromFile = fromFile;
    // A short read returns false, but the state has already been resized: with size 8 and 5 bytes
    // left, it still ends up 8 long.
    return file.Read(state.data(), size) == size;
}

class CFakeLayoutHost : public ILayoutHost {
public:
    // The destructor installs null rather than an earlier host, so the lifetimes of two hosts must
    // not overlap.
    CFakeLayoutHost() { ILayoutHost::Install(this); }
    ~CFakeLayoutHost() override { ILayoutHost::Install(nullptr); }

    std::vector<ILayoutView*> GetDocumentViews(CTunemillDoc* doc) override
    {
        std::vector<ILayoutView*> out;
        for (CFakeLayoutView* v : stack)
            if (v->doc == doc && !v->destroyed)
                out.push_back(v);
        return out;
    }
    std::vector<ILayoutViewFactory*> GetFactories() override { return factories; }

    // Views in their stacking order, bottom first.
    std::vector<CFakeLayoutView*> stack;
    std::vector<ILayoutViewFactory*> factories;
};
