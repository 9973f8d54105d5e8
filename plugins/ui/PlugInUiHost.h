// The plug-in windows the managers ask for, as the program installs them: the plug-in dialog,
// reports as warning boxes, help pages opened by the desktop.
#pragma once

#include "plugins/PlugInUiHost.h"

#include <functional>

class QWidget;

class CPlugInUiHost final : public IPlugInUiHost {
public:
    // mainWindow answers the window reports stand over.
    explicit CPlugInUiHost(std::function<QWidget*()> mainWindow = {}) : m_mainWindow(std::move(mainWindow)) {}
    bool RunPlugInDialog(CCmdPlugIn& command, CTunemillDoc* doc) override;
    bool RunApplyMidiFxDialog(bool& deleteEffects) override;
    void Report(const std::string& text) override;
    bool OpenHelpPage(const std::string& page) override;

private:
    std::function<QWidget*()> m_mainWindow;
};
