// Widget moves recorded into tracks: while the song plays and a panel's record mode is on, each
// grab of a widget is a pass that collects the events its actions send; when the transport stops
// each panel hands its own passes to its host, which writes them into its song as one undo step.
// A pass keeps the panel it was recorded in, so with panels of several songs open every song gets
// only its own moves.
#pragma once

#include "song/Event.h"

#include <cstdint>
#include <memory>
#include <vector>

class CAction;
class CPanel;
class CSeq;

class CPanelRecording {
public:
    struct Item {
        CAction* action;
        int32_t track; // 0-based
        CEvent event;  // absolute time
    };

    explicit CPanelRecording(CPanel* panel) : m_panel(panel) {}
    CPanel* GetPanel() const { return m_panel; }
    // Takes a copy of the event; the action holds its control on the track while the pass runs.
    bool AddItem(CAction* action, int32_t track, const CEvent& event);
    // The end time becomes now; every item lets go of its track.
    void Finish(int32_t now);
    void Start(int32_t now) { m_start = m_end = now; }
    int32_t GetStart() const { return m_start; }
    int32_t GetEnd() const { return m_end; }
    const std::vector<Item>& GetItems() const { return m_items; }

private:
    CPanel* m_panel;
    std::vector<Item> m_items;
    int32_t m_start = INT32_MAX;
    int32_t m_end = INT32_MAX;
};

// The passes one commit hands to the host, newest first.
class CWidgetRecorder {
public:
    std::vector<std::unique_ptr<CPanelRecording>> passes;
    // Every pass into song, newest first, so that where two overlap the older one remains;
    // false at the first that fails.
    bool ApplyTo(CSeq* song) const;
};

// Writes one pass into song (the working copy of the command): the matching events in the
// pass's time range are replaced by the recorded ones; false when an event finds no clip.
bool ApplyPanelRecording(CSeq* song, const CPanelRecording& pass);

// The transport stopped: every live panel commits its passes.
void CommitPanelRecordings();
// Whether a pass is running (one at a time across all panels).
bool IsPanelRecording();
// Passes not yet committed (tests).
int GetPanelRecordingPassCount();
// A panel goes: its passes, which name its actions, go with it.
void DropPanelRecordings(CPanel* panel);
