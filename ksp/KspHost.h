// What a KSP run needs of the windows around it: the status line, the boxes, the one-property
// prompt, the Escape key, the beep, the wait cursor, the menu commands and the transport state.
// The application installs its implementation; tests and tools install their own. The default
// shows nothing, answers Cancel to every question and counts every command as disabled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CMidiEcho;
class CProperty;
class CUserPath;
class CTunemillDoc;

class IKspHost {
public:
    virtual ~IKspHost() = default;

    // The main frame's status line; null clears it.
    virtual void SetStatusText(const char* /*text*/) {}
    // A warning box with the text (error reports).
    virtual void WarningMessageText(const std::string& /*text*/) {}
    // A warning box with a text of the string table.
    virtual void WarningMessage(int /*stringId*/) {}
    // A box with the information icon and OK and Cancel; true for OK.
    virtual bool InfoOkCancel(const std::string& /*text*/) { return false; }
    // The empty box (no text, no caption) with OK and Cancel shown when Escape stops a program.
    virtual void EscapeBox() {}
    // Whether the Escape key is held down now; polled at every evaluation, so it must be cheap.
    virtual bool IsEscapeHeld() { return false; }
    virtual void Beep() {}
    virtual void SetWaitCursor() {}
    // The one-property dialog with the caption, the prompt as its label and the property in its
    // edit field; true when it ended with OK (the property then holds the value entered).
    virtual bool PromptProperty(const char* /*caption*/, const std::string& /*prompt*/, CProperty& /*property*/,
                                int /*helpId*/)
    {
        return false;
    }
    virtual bool IsMainWindowEnabled() { return true; }
    // The command's update handler's answer.
    virtual bool IsCommandEnabled(int /*commandId*/) { return false; }
    // Runs the command as its menu does, and returns when it has been handled.
    virtual void RunCommand(int /*commandId*/) {}
    // Whether the transport plays the document's song.
    virtual bool IsSongPlaying(CTunemillDoc* document);
    // Milliseconds of a steady clock (delay).
    virtual uint32_t GetTickCount();
    // The engine's MIDI output ports (sendMIDI); the default has none.
    virtual int GetMidiOutPortCount() { return 0; }
    // Sends a channel message (length 2 or 3 bytes) or a system-exclusive message at once to the
    // port (0 to the count minus 1).
    virtual void SendMidiShort(int /*port*/, const uint8_t* /*bytes*/, int /*length*/) {}
    virtual void SendMidiLong(int /*port*/, const uint8_t* /*bytes*/, size_t /*length*/) {}
    // SettingsMidiThru's local-on port (from 0, -1 for none), applied with the song's echo.
    virtual void SetLocalOnPort(int /*port*/, const CMidiEcho& /*echo*/) {}
    // SettingsRecordFilter: the program's default record filter and its system-exclusive
    // recording with its buffers.
    virtual void SetRecordDefaults(uint32_t /*kindMask*/, uint32_t /*channelMask*/, bool /*sysxRecord*/,
                                   int /*sysxBuffers*/)
    {
    }
    // FileNew and FileOpen: a new song document, empty (path "") or read from the file, shown as
    // the program shows a new one (a file already open gives its open document); null when none
    // was made (a failure is reported by the file operations). The default has no windows and
    // makes none.
    virtual CTunemillDoc* OpenSongDocument(const std::string& /*path*/) { return nullptr; }
    // FileSaveAs with a path: the document saved under it as the program's own Save As saves it
    // (the program's views store their state first); false when it failed (reported). The
    // default, without windows, writes the song alone.
    virtual bool SaveSongDocument(CTunemillDoc& document, const std::string& path);
    // FileMerge and FileExtract work on the active song document; null: the run's document.
    virtual CTunemillDoc* GetActiveSongDocument() { return nullptr; }
    // The Merge and the Extract dialogs: the file chosen, "" for Cancel.
    virtual std::string AskMergeFile() { return {}; }
    virtual std::string AskExtractFile() { return {}; }
    // Whether a program may reach outside the song: read, write and open files (include and the
    // File rows) and call libraries (DLL). A fuzzer's host says no.
    virtual bool AllowsFilesAndLibraries() { return true; }
    // The user folder "KspFolder" whose current path follows the program files run; the default
    // keeps one of its own.
    virtual CUserPath& GetKspFolder();
    // Run KSP's Open dialog for a program file, starting in the folder: the file chosen, "" for
    // Cancel.
    virtual std::string AskKspFile(const std::string& /*folder*/) { return {}; }
    // The wait cursor around a run that KspEvaluate starts, ended also when the run throws.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}

    static IKspHost& Get();
    // Null restores the default.
    static void Install(IKspHost* host);
};
