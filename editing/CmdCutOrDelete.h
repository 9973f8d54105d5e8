// Edit > Cut and Edit > Delete: remove the selected events and the tempo changes, meter/key
// changes and markers of the range, optionally closing the hole; Cut first puts them into the
// clipboard song. Both are undoable by duplicate and swap.
#pragma once

#include <cstdint>

#include "QRVUtil/Set.h"
#include "editing/RangeCommand.h"
#include "editing/RangeKindsProps.h"
#include "editing/SelectionCallbacks.h"
#include "props/PropBool.h"
#include "resources/CommandIds.h"

class CTrkEvtSelection;

struct CCmdCutOrDeleteProps : CRangeKindsProps {
    CPropBool splitAudio{0};
    CPropBool deleteHole{0};
    CPropBool alignToMeasures{0};
};

// The options Cut and Delete remember for the program run.
CCmdCutOrDeleteProps& GetCutOrDeleteOptions();

class CCmdCutOrDelete : public CRangeCommand, public CCmdCutOrDeleteProps, IForEachEvent, IForEachStream,
                        IForEachTrack, IForEachTempo, IForEachMeter, IForEachMarker {
public:
    explicit CCmdCutOrDelete(bool isCut) : m_isCut(isCut) {}

    bool Execute(CSelection* selection) override;
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

    // The Cut/Delete dialog, installed by the application; false for Cancel. Without one the
    // remembered options are taken as they are.
    using DialogHook = bool (*)(CCmdCutOrDeleteProps& options, CTrkEvtSelection* selection, bool hasAudio,
                                bool isCut);
    static void SetDialogHook(DialogHook hook);

private:
    int OnEvent(CSelection* selection, CStream* clip, int index) override;
    int OnStream(CSelection* selection, CStream* clip) override;
    int OnTrack(CSelection* selection, CTrack* track) override;
    int OnTempo(CSelection* selection, int index) override;
    int OnMeter(CSelection* selection, int index) override;
    int OnMarker(CSelection* selection, int index) override;
    // An audio event with Split Audio Events on: only its part inside the sample range goes.
    int CutAudioPiece(CSelection* selection, CStream* clip, int index);
    void FinishClip();
    int Abort();
    int32_t NearestMeasureStart(CSeq* song, int32_t tick) const;
    bool CloseHole(CSeq* song);

    bool m_isCut;
    int32_t m_from = 0;
    int32_t m_thru = 0;
    int m_firstMeasure = 0;
    int m_lastMeasure = 0;
    int64_t m_sampleFrom = 0;
    int64_t m_sampleThru = 0;
    bool m_copiedSomething = false;
    bool m_clipsChanged = false;
    CDuperSwapper* m_swapper = nullptr;
    int m_tempoPass = 0;
    CStream* m_sourceClip = nullptr;
    CStream* m_clipboardClip = nullptr;
    bool m_failed = false;
};

class CCmdCut : public CCmdCutOrDelete {
public:
    CCmdCut() : CCmdCutOrDelete(true) {}
    const char* GetKspName() override { return "EditCut40"; }
    int GetCommandId() override { return ID_EDIT_CUT; }
};

class CCmdDelete : public CCmdCutOrDelete {
public:
    CCmdDelete() : CCmdCutOrDelete(false) {}
    const char* GetKspName() override { return "EditDelete40"; }
    int GetCommandId() override { return ID_EDIT_DELETE; }
};

// The views' Delete key: the selected events go (audio split at the range), as one undo step on
// the selection's document.
bool DeleteSelection(CSelection* selection);
