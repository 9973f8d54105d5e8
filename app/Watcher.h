// Files handed to an outside editor are watched until the edit is over; the main window asks the
// watchers whenever the program becomes active again (the user is likely back from the editor).
#pragma once

class CWatcher {
public:
    virtual ~CWatcher() = default;
    // True while the watch goes on.
    virtual bool Poll() = 0;
};

// The answers that hold for the rest of one PollWatchers pass: "Yes to All", "No to All".
struct SWatchPass {
    bool yesToAll = false;
    bool noToAll = false;
};
SWatchPass& GetWatchPass();

// The program-wide list: new watchers go to the front; the list owns them.
void AddWatcher(CWatcher* watcher);
int GetWatcherCount();
// Asks every watcher and deletes the ones that no longer watch. A call made while one runs (a
// watcher that opens a message box, say) returns at once.
void PollWatchers();
// Deletes every watcher (at exit).
void DeleteWatchers();
