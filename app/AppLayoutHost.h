// The window layouts on the main window: the layout host over the MDI area and the registered
// view kinds, and the ways a layout reaches a song (after open, from a file, by name).
#pragma once

#include <string>

class CTunemillDoc;

// Installs the views of the main window as the layout streams' host.
void InstallAppLayoutHost();
// After a song opened: its closable views go, and its stored layout is applied without
// leaving the song modified.
void RestoreLayoutAfterOpen(CTunemillDoc* doc);
// Applies a layout or panel file; unless keepViews, the song's closable views close first when
// "OnLoadCloseOld" is on.
bool ApplyLayoutFile(CTunemillDoc* doc, const std::string& path, bool keepViews);
// The layout of that name in the layout folder's current folder; names with "/" or ".." are
// refused.
bool ApplyLayoutByName(CTunemillDoc* doc, const std::string& name);
// The layout folder's current folder.
std::string GetLayoutFolder();
