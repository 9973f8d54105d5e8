// The services the instrument dialogs ask of the application: its MIDI output ports, its status
// bar, its warnings, and the broadcast that names changed. The application registers its own; until
// then a stand-in answers with no ports and shows warnings in a message box.
#pragma once

#include <string>

class IInstrMgrHostApp {
public:
    virtual ~IInstrMgrHostApp() = default;

    virtual int GetPortCount() = 0;
    virtual std::string GetPortName(int port) = 0;
    // printf-style; at most 256 characters are shown. A null format restores the usual text.
    virtual void SetStatusText(const char* format, ...) = 0;
    virtual void Warning(const char* text) = 0;
    virtual void InstrumentsChanged() = 0;
};

// Not owned; null puts the stand-in back.
void SetInstrMgrHostApp(IInstrMgrHostApp* host);
IInstrMgrHostApp* GetInstrMgrHostApp();

// The program's start-up step for the instrument library: its host and the program-wide maker of
// pitch texts (InstallPitchTexts). Null, at shut-down, takes both back. Tests of the dialogs call
// this same step rather than registering the parts themselves.
void InstallInstrumentLibrary(IInstrMgrHostApp* host);
