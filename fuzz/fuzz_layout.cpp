// libFuzzer target: the window-layout reader on arbitrary bytes, from a file and from a song,
// with kinds that accept any size, one fixed size, or are not created. What loads must write
// back and load again to the same views and states.
#include "document/TunemillDoc.h"
#include "document/WindowLayout.h"
#include "platform/sys/File.h"
#include "tests/support/FakeLayoutHost.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const GUID kAny = {0x01020304, 0x0506, 0x0708, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kFixed = {0x11121314, 0x1516, 0x1718, {1, 2, 3, 4, 5, 6, 7, 8}};
const GUID kNever = {0x21222324, 0x2526, 0x2728, {1, 2, 3, 4, 5, 6, 7, 8}};

struct SKinds {
    CFakeLayoutHost host;
    CFakeLayoutFactory any{kAny}, fixed{kFixed}, never{kNever};
    SKinds()
    {
        fixed.fixedSize = 44;
        never.refuseCreate = true;
        host.factories = {&any, &fixed, &never};
    }
    std::vector<CFakeLayoutView*> Live()
    {
        std::vector<CFakeLayoutView*> live;
        for (CFakeLayoutFactory* f : {&any, &fixed, &never})
            for (auto& v : f->made)
                if (!v->destroyed)
                    live.push_back(v.get());
        return live;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CTunemillDoc* doc = new CTunemillDoc(16);
    for (bool fromFile : {true, false}) {
        SKinds kinds;
        CMemFile file(std::vector<uint8_t>(data, data + size));
        const bool ok = LoadLayout(doc, file, fromFile);
        std::vector<CFakeLayoutView*> live = kinds.Live();
        if (!ok)
            continue;
        kinds.host.stack = live;
        CMemFile written;
        if (!WriteLayout(doc, written))
            std::abort();
        SKinds again;
        CMemFile back(written.Detach());
        if (!LoadLayout(doc, back, fromFile))
            std::abort();
        // Views that stored nothing are not written; every other comes back with its state.
        std::vector<CFakeLayoutView*> stored;
        for (CFakeLayoutView* v : live)
            if (!v->state.empty())
                stored.push_back(v);
        std::vector<CFakeLayoutView*> reloaded = again.Live();
        if (reloaded.size() != stored.size())
            std::abort();
        for (size_t i = 0; i < stored.size(); ++i)
            if (reloaded[i]->state != stored[i]->state)
                std::abort();
    }
    return 0;
}
