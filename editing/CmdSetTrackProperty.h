// The base of the commands that set one property of whole tracks: the target rule (the selected
// tracks, else the named or current track, created when missing), the duplication and the hints.
#pragma once

#include <string>
#include <vector>

#include "editing/Command.h"
#include "editing/Selection.h"

class CCmdSetTrackProperty : public CCommand, public IForEachTrack {
public:
    // The registry's name for the member's command id ("TrackKey+").
    const char* GetKspName() override;
    // Script forms: (value) or (value track).
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool Execute(CSelection* selection) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;

    // -1: the selected tracks, else the current track.
    int m_track = -1;

protected:
    // The value as a script gives it, before it is bound (range and kind as the property checks).
    virtual bool BindValue(const std::string& text, std::string& error) = 0;
    // The hint sent after hint 5 on success; -1 for none.
    virtual int ExtraHint() const { return -1; }
};

// The track that a command without a selection acts on: the current track of the selection's
// document, -1 when there is none.
int CurrentTrackOf(CSelection* selection);
// Whether the track commands can act: a selection with tracks, or a current track that exists.
bool CanApplyTrackCommand(CSelection* selection);
