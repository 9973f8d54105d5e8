// The program's KSP host: the main frame's status line, the warning and OK/Cancel boxes, the
// one-property prompt, the Escape key on the display server, the beep, the wait cursor and the
// menu commands through the command router; sendMIDI's messages to the engine's output ports; the
// engine's and the program's settings the Settings rows store; the documents and file dialogs of
// the File rows; the KSP folder, Run KSP's Open dialog and the wait cursor of the entry points.
#pragma once

#include "ksp/KspHost.h"

class CKspAppHost : public IKspHost {
public:
    void SetStatusText(const char* text) override;
    void WarningMessageText(const std::string& text) override;
    void WarningMessage(int stringId) override;
    bool InfoOkCancel(const std::string& text) override;
    void EscapeBox() override;
    bool IsEscapeHeld() override;
    void Beep() override;
    void SetWaitCursor() override;
    bool PromptProperty(const char* caption, const std::string& prompt, CProperty& property, int helpId) override;
    bool IsMainWindowEnabled() override;
    bool IsCommandEnabled(int commandId) override;
    void RunCommand(int commandId) override;
    int GetMidiOutPortCount() override;
    void SendMidiShort(int port, const uint8_t* bytes, int length) override;
    void SendMidiLong(int port, const uint8_t* bytes, size_t length) override;
    void SetLocalOnPort(int port, const CMidiEcho& echo) override;
    void SetRecordDefaults(uint32_t kindMask, uint32_t channelMask, bool sysxRecord, int sysxBuffers) override;
    CTunemillDoc* OpenSongDocument(const std::string& path) override;
    bool SaveSongDocument(CTunemillDoc& document, const std::string& path) override;
    CTunemillDoc* GetActiveSongDocument() override;
    std::string AskMergeFile() override;
    std::string AskExtractFile() override;
    CUserPath& GetKspFolder() override;
    std::string AskKspFile(const std::string& folder) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
};

// Installs the program's host (on) or the default one again (off); on also reads the KSP
// settings and makes key bindings run their program files.
void InstallKspAppHost(bool on);
