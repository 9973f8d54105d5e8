/*
 * Answers the instrument dialogs through the running CTunemillApp, which is looked up afresh for
 * each request that needs it. With no application or no MIDI ports the port queries give 0 or an
 * empty name; status texts and warnings are dropped when there is no application.
 */
#include "app/InstrMgrHostApp.h"

#include "app/TunemillApp.h"
#include "document/StatusText.h"
#include "document/TunemillDoc.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"

#include <cstdarg>
#include <cstdio>

namespace {
CMidiPorts* Ports()
{
    CTunemillApp* app = CTunemillApp::Get();
    return app ? app->GetMidiPorts() : nullptr;
}
}  // namespace

int CInstrMgrHostApp::GetPortCount()
{
    CMidiPorts* ports = Ports();
    return ports ? ports->GetMidiOutPortCount() : 0;
}

std::string CInstrMgrHostApp::GetPortName(int port)
{
    CMidiPorts* ports = Ports();
    CMidiOutDev* device = ports ? ports->GetMidiOutPort(port) : nullptr;  // the port number is taken modulo the count
    return device ? device->GetName() : std::string();
}

void CInstrMgrHostApp::SetStatusText(const char* format, ...)
{
    CTunemillApp* app = CTunemillApp::Get();
    if (!app)
        return;
    // A null format clears the status line.
    if (!format) {
        app->SetStatusText("%s", "");
        return;
    }
    char whole[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(whole, sizeof whole, format, args);
    va_end(args);
    // The formatted text is cut to the status size at a character boundary, then passed through
    // "%s" so that a percent sign in it isn't read as another format.
    char text[kStatusTextSize];
    CopyAtCharBoundary(text, sizeof text, whole);
    app->SetStatusText("%s", text);
}

void CInstrMgrHostApp::Warning(const char* text)
{
    if (CTunemillApp* app = CTunemillApp::Get())
        app->WarningMessageText(text ? text : "");
}

void CInstrMgrHostApp::InstrumentsChanged()
{
    NotifyAllSongDocuments(22, 0);
}
