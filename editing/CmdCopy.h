// Edit > Copy: fills the clipboard song from the selection (events, tempo changes, meter/key
// changes, markers) and changes nothing, so it never goes on the undo history.
#pragma once

#include <cstdint>

#include "QRVUtil/Set.h"
#include "editing/RangeCommand.h"
#include "editing/RangeKindsProps.h"
#include "editing/SelectionCallbacks.h"
#include "props/PropBool.h"
#include "resources/CommandIds.h"

class CEvent;
class CSeq;
class CTrkEvtSelection;

struct CCmdCopyProps : CRangeKindsProps {
    // Linked clips follow the drag-and-drop setting "LinkedClipsWhenPossible", read afresh.
    CCmdCopyProps();
    CPropBool splitAudio{0};
    CPropBool linkedClips{0};
};

// The options Copy remembers for the program run.
CCmdCopyProps& GetCopyOptions();
// Whether any clip of the selection has selected events.
bool SelectionHasEvents(CTrkEvtSelection* selection);
// The clipboard clips a drag copied or cut whole; Paste puts them in as new clips.
CSet<CStream*>& GetDraggedClips();

class CCmdCopy : public CRangeCommand, public CCmdCopyProps, IForEachEvent, IForEachTrack, IForEachTempo,
                 IForEachMeter, IForEachMarker {
public:
    const char* GetKspName() override { return "EditCopy40"; }
    bool GetKspArguments(std::vector<std::string>& args) override;
    int GetCommandId() override { return ID_EDIT_COPY; }
    bool CanUndo() override { return false; }
    bool CanRedo() override { return false; }
    bool Undo() override { return false; }
    bool Redo() override { return false; }
    // The kinds the selection lacks are switched off in the remembered options; a selection of
    // one kind other than events is copied without asking. The dialog hook asks otherwise.
    bool Execute(CSelection* selection) override;
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool Do(CSelection* selection) override;

    // The Copy dialog, installed by the application; false for Cancel. Without one the
    // remembered options are taken as they are.
    using DialogHook = bool (*)(CCmdCopyProps& options, CTrkEvtSelection* selection);
    static void SetDialogHook(DialogHook hook);

private:
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnTrack(CSelection* selection, CTrack* track) override;
    int OnTempo(CSelection* selection, int index) override;
    int OnMeter(CSelection* selection, int index) override;
    int OnMarker(CSelection* selection, int index) override;
    CTrack* ClipboardTrack(CTrack* source);
    // Trims a copy of an audio event to the sample range; false when none of it lies inside.
    bool CopyAudioPiece(const CSeq* song, CEvent& event) const;
    void FinishClip();

    int32_t m_from = 0;
    int32_t m_thru = 0;
    int m_firstMeasure = 0;
    int m_lastMeasure = 0;
    int64_t m_sampleFrom = 0;
    int64_t m_sampleThru = 0;
    bool m_copiedSomething = false;
    CStream* m_sourceClip = nullptr;
    CStream* m_clipboardClip = nullptr;
    bool m_failed = false;
};
