// A MIDI-effect plug-in applied to the selected events as one undoable edit: the user sets the
// plug-in up in the plug-in dialog (auditioning if they like), and OK rewrites each selected clip's
// selected events with what the plug-in makes of them.
#pragma once

#include "editing/SelectionCallbacks.h"
#include "plugins/CmdPlugIn.h"

#include <cstdint>

class CMidiFxContext;
class CTrkEvtSelection;
class IMfxEventFilter;

class CCmdMidiFilter : public CCmdPlugIn, public IForEachStream, public IForEachEvent {
public:
    CCmdMidiFilter(std::unique_ptr<CPlugInObject> object, const MfxGuid& clsid, int id, std::string name);
    ~CCmdMidiFilter() override;

    // The plug-in attached to a context of the selection, the dialog, then the edit on OK; true
    // when the edit was done.
    bool Execute(CSelection* selection) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    bool CanAudition() override { return true; }

    // The edit without the dialog (scripts, tools): attaches, applies, detaches.
    bool Run(CSelection* selection);

    int OnStream(CSelection* selection, CStream* clip) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;

private:
    // Measures the selected events and attaches the plug-in to a new context; false leaves
    // nothing attached.
    bool Attach(CSelection* selection);
    void Detach();

    IMfxEventFilter* m_filter = nullptr;
    CMidiFxContext* m_context = nullptr;
    // The selection the document gets back after the edit, during Apply only.
    CTrkEvtSelection* m_clone = nullptr;
    int32_t m_from = 0, m_thru = 0;
    int32_t m_earliest = 0, m_latestStart = 0, m_latestEnd = 0;
};
