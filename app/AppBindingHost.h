// What a key binding needs of the running program: the command probe, the main window's posted
// commands, the active dialog's buttons, the user folders, and the openers of layout, panel and
// KSP files (each reports "not available" until its part of the program is installed).
#pragma once

#include "app/doc/KeyBindings.h"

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

// Opens a file for the active project; false when it did not open. The window-layout code
// installs the layout opener (which closes the project's views first when the layout options
// ask for it), the panel and script libraries theirs.
using BindingFileOpener = std::function<bool(CTunemillDoc* doc, const std::string& path)>;
void SetLayoutFileOpener(BindingFileOpener opener);
void SetPanelFileOpener(BindingFileOpener opener);
void SetKspFileRunner(BindingFileOpener runner);
