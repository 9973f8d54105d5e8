// The console's tool bar is the application's (its buttons route through the application's
// commands); the application installs a maker, and the view asks it for one bar per console.
#pragma once

#include "QRVUtil/Installed.h"

class QWidget;

class IConsoleToolBar {
public:
    virtual ~IConsoleToolBar() = default;
    virtual QWidget* GetWidget() = 0;
    // A controller's name and value, or a gain in decibels, in the bar's value field.
    virtual void ShowControlValue(int value, int controller, int port, int channel) = 0;
    virtual void ShowGain(double gain) = 0;
    // The buttons' enabling and checks follow the console's state.
    virtual void UpdateButtons() {}
    // The control surface's bank: its first track and main bus.
    virtual void ShowBank(int /*firstTrack*/, int /*mainBus*/) {}
};

class IConsoleToolBarMaker : public CInstalled<IConsoleToolBarMaker, void> {
public:
    virtual ~IConsoleToolBarMaker() = default;
    // A bar with the given parent; null when it cannot be made.
    virtual IConsoleToolBar* MakeConsoleToolBar(QWidget* parent) = 0;
};
