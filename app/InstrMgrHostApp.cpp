#include "app/InstrMgrHostApp.h"

#include "app/TunemillApp.h"
#include "document/StatusText.h"
#include "document/TunemillDoc.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"

#include <cstdarg>
#include <cstdio>

int CInstrMgrHostApp::GetPortCount()
{
    return GetMidiOutPortCount();
}

std::string CInstrMgrHostApp::GetPortName(int port)
{
    CMidiOutDev* device = GetMidiOutPort(port);  // the port number is taken modulo the count
    return device ? device->GetName() : std::string();
}

void CInstrMgrHostApp::SetStatusText(const char* format, ...)
{
    CTunemillApp* app = CTunemillApp::Get();
    if (!app)
        return;
    if (!format) {
        app->SetStatusText("%s", "");
        return;
    }
    char whole[4096];
    va_list args;
    va_start(args, format);
    std::vsnprintf(whole, sizeof whole, format, args);
    va_end(args);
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
