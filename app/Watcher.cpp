/*
 * Keeps the program's watchers in one list, which owns them, and polls them in passes. Each pass
 * starts with fresh shared answers, and a watcher whose Poll returns false is taken out and
 * deleted.
 */
#include "app/Watcher.h"

#include <cstddef>
#include <vector>

namespace {

std::vector<CWatcher*> g_watchers;
bool g_polling = false;
SWatchPass g_pass;

} // namespace

SWatchPass& GetWatchPass()
{
    return g_pass;
}

void AddWatcher(CWatcher* watcher)
{
    if (watcher)
        g_watchers.insert(g_watchers.begin(), watcher);
}

int GetWatcherCount()
{
    return static_cast<int>(g_watchers.size());
}

void PollWatchers()
{
    if (g_polling)
        return;
    g_polling = true;
    g_pass = SWatchPass();
    // By index: a watcher may add another while it is asked.
    for (std::size_t i = 0; i < g_watchers.size();) {
        CWatcher* watcher = g_watchers[i];
        if (watcher->Poll()) {
            ++i;
            continue;
        }
        // Looked up again by pointer, since a watcher added at the front during Poll has moved
        // this one away from index i.
        for (std::size_t k = 0; k < g_watchers.size(); ++k)
            if (g_watchers[k] == watcher) {
                g_watchers.erase(g_watchers.begin() + static_cast<std::ptrdiff_t>(k));
                break;
            }
        delete watcher;
    }
    g_polling = false;
}

void DeleteWatchers()
{
    std::vector<CWatcher*> watchers;
    watchers.swap(g_watchers);
    for (CWatcher* watcher : watchers)
        delete watcher;
}
