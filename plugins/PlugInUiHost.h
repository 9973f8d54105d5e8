// What the plug-in managers and commands ask of the program's windows: the plug-in dialog, Apply
// MIDI Effects' dialog, reports to the user and the help pages. The plug-in windows' library installs it; alone, the default shows
// nothing and keeps the last report for tests.
#pragma once

#include "QRVUtil/Installed.h"

#include <string>

class CCmdPlugIn;
class CTunemillDoc;

class IPlugInUiHost : public CInstalled<IPlugInUiHost> {
public:
    virtual ~IPlugInUiHost() = default;
    // Shows the command's plug-in dialog; true when the user chose OK.
    virtual bool RunPlugInDialog(CCmdPlugIn& /*command*/, CTunemillDoc* /*doc*/) { return false; }
    // Shows "Apply MIDI Effects"; true on OK, with whether the effects leave the track inserts.
    virtual bool RunApplyMidiFxDialog(bool& /*deleteEffects*/) { return false; }
    // Tells the user a message (a plug-in that could not be created, ...).
    virtual void Report(const std::string& text) { m_lastReport = text; }
    // Opens a help page (a URL or a file); false when it could not be opened.
    virtual bool OpenHelpPage(const std::string& /*page*/) { return false; }

    const std::string& LastReport() const { return m_lastReport; }
    void ClearLastReport() { m_lastReport.clear(); }

private:
    std::string m_lastReport;
};
