// Recording a command the user ran as the script forms that replay it: the selection it ran on,
// where that changed since the recording last wrote one, then the command with its options.
#pragma once

#include <memory>

class CCommand;
class CSelection;
class CTrkEvtSelection;

class CKspCommandRecording {
public:
    // Notes the selection as the command is about to run (a command may change it); nothing
    // while no recording is on.
    explicit CKspCommandRecording(CSelection* selection);
    ~CKspCommandRecording();
    CKspCommandRecording(const CKspCommandRecording&) = delete;
    CKspCommandRecording& operator=(const CKspCommandRecording&) = delete;

    // The command ran: its forms are recorded. A command whose options no script can give (no
    // script name, audio commands, drags) records nothing.
    void Ran(CCommand& command);

    struct SState;

private:
    CTrkEvtSelection* m_selection = nullptr;
    std::unique_ptr<SState> m_before;
};
