// The control surface (the Consolina) as the application sees it: the console library installs
// the link when it registers, the application makes the surface's configuration at start when
// the option "UsingPeavey" is on, opens its dialog and hands it the bank commands and the MIDI
// Ports dialog's changes. Without the link (or the option) there is no surface.
#pragma once

#include "QRVUtil/Installed.h"
#include "document/KeyBindings.h"

#include <functional>
#include <vector>

class QWidget;

class ISurfaceLink : public CInstalled<ISurfaceLink, void> {
public:
    virtual ~ISurfaceLink() = default;
    // Makes (or, with parent null, drops) the configuration; targets lists the operations its
    // assignable buttons may run.
    virtual void CreateSurface(QWidget* parent, std::function<std::vector<SBindingEntry>()> targets) = 0;
    virtual bool HasSurface() const = 0;
    // Shows the configuration's dialog.
    virtual void ShowDialog() = 0;
    // The bank and main-bus commands; false for others or without a surface.
    virtual bool RunBankCommand(int id) = 0;
    // The output ports changed.
    virtual void RefreshPorts() = 0;
    // The control the surface's master fader drives (541 left, 542 right), 0 for another.
    virtual int MasterFaderKind() const = 0;
};
