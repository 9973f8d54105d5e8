// An LV2 audio plug-in applied to the selected audio as one undoable edit. The plug-in dialog sets
// its parameters and, on the Mixing tab, where the result goes: in place, into two new output
// tracks after each source track (moved into place after the edit, and back before undo), or as
// new clips on a return track and the one after it. Without "Keep Original Data" the two latter
// modes cut the processed range out of the sources.
#pragma once

#include "editing/SelectionCallbacks.h"
#include "plugins/AudAMFilter.h"
#include "plugins/CmdPlugIn.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CAudEvent;
class CAudTrack;
class IPlayTransport;
class CSeq;

class CCmdAudAMFilter : public CCmdPlugIn, public IForEachTrack, public IForEachStream, public IForEachEvent {
public:
    CCmdAudAMFilter(std::unique_ptr<CPlugInObject> object, const MfxGuid& clsid, int id, std::string name);
    ~CCmdAudAMFilter() override;

    // The dialog, then the edit on OK; true when the edit was done.
    bool Execute(CSelection* selection) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    bool Do(CSelection* selection) override;
    bool Undo() override;
    bool Redo() override;
    bool CanAudition() override { return true; }

    int OnTrack(CSelection* selection, CTrack* track) override;
    int OnStream(CSelection* selection, CStream* clip) override;
    int OnEvent(CSelection* selection, CStream* clip, int index) override;

    // Output tracks are made under these numbers and moved to their places after the edit.
    static constexpr int kTemporaryBase = 512;

private:
    bool ApplyToSelection(CSelection* working);
    bool PlaceOutput(CSeq* scratch, CAudAMFilter& filter);
    bool CutProcessedRange(CSelection* working);
    // The planned output tracks to their numbers, the tracks from there on one further each; and back.
    bool NumberNewTracks();
    void UnnumberNewTracks();
    void Notify(int hint, intptr_t arg);
    // The transport of the command's document (of its song's without one); none for neither.
    IPlayTransport& Transport() const;

    int64_t m_fromSample = 0, m_thruSample = 0;
    int m_rate = 0;
    int m_pass = 0;
    int m_currentNumber = -1;
    CAudTrack* m_current = nullptr;
    // Inside Apply only.
    CAudAMFilter::TrackDict m_sources, m_destinations;
    std::vector<std::unique_ptr<CAudTrack>> m_engineTracks;
    std::vector<std::string> m_names;
    std::map<const CAudEvent*, CStream*> m_clipOf;
    // Mode 1's output numbers in planning order, and every track Apply created.
    std::vector<int> m_planned;
    std::vector<int> m_created;
    CSeq* m_song = nullptr;
};
