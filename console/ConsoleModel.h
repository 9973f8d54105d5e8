// The console of one song document as far as it works without windows: its strips (kept by the
// view), the record-automation and recorded-something flags, the touched control, the console
// automation track, the snapshot, and the program-wide set of consoles with the active console,
// the one whose song Play started: its recorded movements become one undo step at Stop.
#pragma once

#include "console/ConsoleStrip.h"

#include <vector>

class CConsoleControl;
class CDuperSwapper;
class CSelection;
class CTunemillDoc;

class CConsoleModel {
public:
    explicit CConsoleModel(CTunemillDoc* document);
    virtual ~CConsoleModel();
    CConsoleModel(const CConsoleModel&) = delete;
    CConsoleModel& operator=(const CConsoleModel&) = delete;

    CTunemillDoc* GetConsoleDocument() const { return m_document; }

    // The strips in display order, kept by the owner.
    virtual int GetStripCount() const = 0;
    virtual IConsoleStrip* GetStripAt(int index) const = 0;
    // The automation track changed: the bus strips attach to it.
    virtual void OnAutomationTrackChanged(int /*track*/) {}
    bool HasTrackStrip(int track) const;
    IConsoleStrip* FindStrip(int kind, int identity) const;

    // The program-wide set and the active console.
    static CConsoleModel* FromDocument(const CTunemillDoc* document);
    static std::vector<CConsoleModel*> AllConsoles();
    // Play: the document's console becomes the active one when none is; true, or, when another
    // is active, whether it is the document's. While it records automation, its record-armed
    // controls open their segments at Now; arming ends when the console stops being active.
    static bool SetActiveConsole(CTunemillDoc* document);
    // Stop (discard false) or a failed start (true): the active console commits or drops its
    // recording, then the slot is cleared.
    static void EndActiveConsole(bool discard);
    static CConsoleModel* GetActiveConsole();

    // The transport commands tell the console of the song's document (none: nothing happens).
    enum ETransportHook { kBeforePlay, kAfterPlay, kBeforeRecord, kAfterRecord, kRecordEnded, kBeforeStop, kAfterStop };
    static void TransportHook(CTunemillDoc* document, ETransportHook hook);
    virtual void OnTransportHook(ETransportHook /*hook*/) {}
    // Whether the active console wants its armed inputs monitored (its frame may not close then).
    static bool IsActiveConsoleMonitoring();
    virtual bool IsInputMonitorRequested() const { return false; }
    // Whether any console's input monitoring is on now.
    static bool IsAnyConsoleMonitoring();
    virtual bool IsInputMonitorOn() const { return false; }

    bool GetRecordAutomation() const { return m_recordAutomation; }
    void SetRecordAutomation(bool on) { m_recordAutomation = on; }
    bool IsRecordingConsole() const;
    void MarkRecorded() { m_recorded = true; }
    bool HasRecorded() const { return m_recorded; }

    // The user grabbed or released a control of a strip.
    void BeginTouch(IConsoleStrip* strip, int controlId);
    void EndTouch(IConsoleStrip* strip, int controlId);
    CConsoleControl* GetTouchedControl() const { return m_touched; }

    // The console automation track: -1 for none.
    int GetAutomationTrack() const { return m_automationTrack; }
    void SetAutomationTrack(int track) { m_automationTrack = track; }
    // Finds or makes the track; false when none can be made.
    bool EnsureAutomationTrack();

    // Snapshot: every control's value as an event at Now, one undo step.
    void Snapshot();
    bool TakeSnapshot(CDuperSwapper* swapper, CSelection* selection);

    // Ends every open segment at Now, then commits them as one undo step "Recording" or drops them.
    void CommitRecording(bool discard);

private:
    void BeginArmedSegments();

    CTunemillDoc* m_document;
    bool m_recordAutomation = false;
    bool m_recorded = false;
    int m_automationTrack = -1;
    CConsoleControl* m_touched = nullptr;
};
