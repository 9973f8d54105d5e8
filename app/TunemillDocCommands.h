// The song document's command handlers: the Edit menu, the Insert, Realtime, Go, Track and Tools
// commands and the toolbar buttons that act on one song. The router offers a command to the
// active document's handlers before the frames and the application. Each handler builds its
// command with its starting options and hands it to the document's runner; a command whose class
// belongs to a part not yet built has no entry, so it shows disabled.
#pragma once

#include "views/base/CmdTarget.h"

class CCommand;
class CSeq;
class CTrkEvtSelection;
class CTunemillDoc;
class QWidget;

class CTunemillDocCommands : public CCmdTarget {
public:
    explicit CTunemillDocCommands(CTunemillDoc& doc) : m_doc(doc) {}
    bool OnCmdMsg(int id, CCmdUI* ui) override;

private:
    // Edit menu (TunemillDocEditCommands.cpp).
    void OnEditUndo(int id);
    void OnEditRedo(int id);
    void OnUpdateEditUndo(CCmdUI* ui);
    void OnUpdateEditRedo(CCmdUI* ui);
    void OnEditHistory(int id);
    void OnUpdateEditHistory(CCmdUI* ui);
    void OnSelectAll(int id);
    void OnSelectNone(int id);
    void OnSelectByFilter(int id);
    void OnUpdateSelectByFilter(CCmdUI* ui);
    void OnSelectByTime(int id);
    void OnSoundFonts(int id);
    void OnAudioData(int id);
    void OnSelectAllSiblings(int id);
    void OnUpdateSelectAllSiblings(CCmdUI* ui);
    void OnFromNow(int id);
    void OnThruNow(int id);
    void OnFromStart(int id);
    void OnThruEnd(int id);
    void OnEditCopy(int id);
    void OnUpdateEditCopy(CCmdUI* ui);
    void OnEditCut(int id);
    void OnEditPaste(int id);
    void OnUpdateEditPaste(CCmdUI* ui);
    void OnEditDelete(int id);
    void OnEditSlide(int id);
    void OnUpdateEditSlide(CCmdUI* ui);
    void OnEditQuantize(int id);
    void OnEditGrooveQuantize(int id);
    void OnEditInterpolate(int id);
    void OnEditTransform(int id);
    void OnEditWithoutDialog(int id);
    void OnAudioOneClick(int id);
    void OnUpdateAudioEvents(CCmdUI* ui);
    void OnUpdateCanEditEvents(CCmdUI* ui);
    void OnUpdateCanEditClips(CCmdUI* ui);

    // File, Insert, Realtime, Go, Track, Tools and toolbar commands (TunemillDocCommands.cpp).
    void OnFileClose(int id);
    void OnUpdateFileClose(CCmdUI* ui);
    void OnInsertBankPatch(int id);
    void OnInsertTime(int id);
    void OnInsertControllers(int id);
    void OnInsertTempo(int id);
    void OnInsertTempos(int id);
    void OnInsertMeterKey(int id);
    void OnInsertMarker(int id);
    void OnInsertWaveFile(int id);
    void OnInsertVideoFile(int id);
    void OnExportVideo(int id);
    void OnUpdateExportVideo(CCmdUI* ui);
    void OnExportAudio(int id);
    void OnUpdateExportAudio(CCmdUI* ui);
    void OnUpdatePatchCache(int id);
    void OnUpdateUpdatePatchCache(CCmdUI* ui);
    void OnRunKsp(int id);
    void OnUpdateRunKsp(CCmdUI* ui);
    void OnGoSearch(int id);
    void OnGoSearchNext(int id);
    void OnTrackProperty(int id);
    void OnTrackFlag(int id);
    void OnUpdateTrackFlag(CCmdUI* ui);
    void OnTrackSort(int id);
    void OnTrackClone(int id);
    void OnUpdateTrackClone(CCmdUI* ui);
    void OnUpdateCanApplyTrackCommand(CCmdUI* ui);
    void OnSyncClock(int id);
    void OnUpdateSyncClock(CCmdUI* ui);
    void OnTransmitMmc(int id);
    void OnUpdateTransmitMmc(CCmdUI* ui);
    void OnMetronome(int id);
    void OnUpdateMetronome(CCmdUI* ui);
    void OnSelectLoopRegion(int id);
    void OnSelectPunchRegion(int id);
    void OnAccepted(int id);
    void OnSurfaceBank(int id);
    void OnApplyMidiFx(int id);
    void OnUpdateApplyMidiFx(CCmdUI* ui);
    void OnUpdateNotPlaying(CCmdUI* ui);

    // Shared.
    CTrkEvtSelection* Selection() const;
    CSeq* Song() const;
    // The transport runs (any song).
    bool Playing() const;
    // The transport runs this document's song.
    bool PlayingThisSong() const;
    // Hands the command to the document's runner; a failed allocation hands over nothing.
    void Run(CCommand* command);
    // Selects from..thru (every event of the active view's tracks first when asked) and tells
    // the holder.
    void SelectRange(int from, int thru, bool selectAllInView);
    static QWidget* Parent();

    static const SCmdEntry<CTunemillDocCommands> kCommands[];

    CTunemillDoc& m_doc;
};
