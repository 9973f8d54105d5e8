// The two program-wide layout options, kept under the settings key "Window Layouts".
#pragma once

#include <string>

class CWindowLayoutOptions {
public:
    // "LoadFromSqpFiles": the views stored in a song are created when it opens.
    static bool LoadFromSqpFiles();
    // "OnLoadCloseOld": a layout file closes the song's closable views before it is applied.
    static bool OnLoadCloseOld();
    // Read at start-up (both default to on).
    static void Read();
    // Change the flag and store it at once.
    static void SetLoadFromSqpFiles(bool on);
    static void SetOnLoadCloseOld(bool on);
    // The panel file last opened (the panel host reads it); emptied when a layout is loaded
    // through the dialog or another file is opened.
    static const std::string& GetLastPanelFile();
    static void SetLastPanelFile(const std::string& path);
};
