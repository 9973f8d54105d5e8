// Page chain of the name-text store.
#include "instruments/NameTextArena.h"

#include <cstdlib>
#include <cstring>

namespace {

struct Page {
    Page* previous;
};

// The header is pointer-sized here; the rest of each page holds texts.
constexpr size_t kArenaHeader = sizeof(Page);

Page* g_current = nullptr;   // the page that serves small requests
Page* g_chain = nullptr;     // every page, newest first
size_t g_used = 0;           // bytes used in g_current, header included
size_t g_users = 0;
size_t g_pages = 0;

Page* TakePage(size_t bytes)
{
    void* mem = std::malloc(bytes);
    if (!mem)
        return nullptr;
    Page* page = static_cast<Page*>(mem);
    page->previous = g_chain;
    g_chain = page;
    ++g_pages;
    return page;
}

void FreeAll()
{
    while (g_chain) {
        Page* previous = g_chain->previous;
        std::free(g_chain);
        g_chain = previous;
    }
    g_current = nullptr;
    g_used = 0;
    g_pages = 0;
}

} // namespace

void CNameTextArena::AddUser() { ++g_users; }

void CNameTextArena::ReleaseUser()
{
    if (g_users && --g_users == 0)
        FreeAll();
}

char* CNameTextArena::Store(const char* text, size_t len)
{
    size_t need = len + 1;
    char* out = nullptr;
    if (need > PageSize - kArenaHeader - 4) {
        // Long texts get a page of their own; the current page keeps serving the short ones.
        if (need > static_cast<size_t>(-1) - kArenaHeader)
            return nullptr;
        Page* page = TakePage(kArenaHeader + need);
        if (!page)
            return nullptr;
        out = reinterpret_cast<char*>(page) + kArenaHeader;
    } else {
        if (!g_current || g_used + need >= PageSize - 4) {
            Page* page = TakePage(PageSize);
            if (!page)
                return nullptr;
            g_current = page;
            g_used = kArenaHeader;
        }
        out = reinterpret_cast<char*>(g_current) + g_used;
        g_used += need;
    }
    std::memcpy(out, text, len);
    out[len] = 0;
    return out;
}

size_t CNameTextArena::GetPageCount() { return g_pages; }
