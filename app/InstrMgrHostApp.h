// What the instrument dialogs ask of the application: the output ports, the status line,
// warnings, and telling every song that the instruments changed.
#pragma once

#include "instruments/dialogs/InstrMgrHostApp.h"

class CInstrMgrHostApp : public IInstrMgrHostApp {
public:
    int GetPortCount() override;
    std::string GetPortName(int port) override;
    void SetStatusText(const char* format, ...) override __attribute__((format(printf, 2, 3)));
    void Warning(const char* text) override;
    void InstrumentsChanged() override;
};
