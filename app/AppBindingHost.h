// What a key binding needs of the running program: the command probe, the main window's posted
// commands, the active dialog's buttons, the user folders, window layouts and panels applied to
// the active song, and the KSP runner (which reports "not available" until the script library
// installs it).
#pragma once

#include "document/KeyBindings.h"

#include <functional>
#include <string>

class CTunemillDoc;

class CAppBindingHost : public IBindingHost {
public:
    bool CanRunCommand(int id) override;
    void PostCommand(int id) override;
    bool PressDialogButton(int id) override;
    bool RunKspFile(const std::string& path) override;
    bool OpenLayoutFile(const std::string& path) override;
    bool OpenPanelFile(const std::string& path) override;
    std::string ConfiguredFolder(const char* valueName) override;
    void Beep() override;
};

// Runs a KSP program file on the active project; false when it did not run.
using BindingFileOpener = std::function<bool(CTunemillDoc* doc, const std::string& path)>;
void SetKspFileRunner(BindingFileOpener runner);
