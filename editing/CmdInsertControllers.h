// Insert Series of Controllers: a ramp of controller, pitch-wheel, RPN or NRPN values over a time
// range on the selected tracks (or the current track), replacing the same kind in the range.
#pragma once

#include "editing/Command.h"
#include "editing/Selection.h"
#include "editing/SeriesOfControllersOptions.h"
#include "resources/CommandIds.h"

class CCmdInsertControllers : public CCommand, public IForEachTrack {
public:
    static constexpr int kCommandId = ID_INSERT_CONTROLLERS;

    const char* GetKspName() override { return "EditControlFill"; }
    int GetCommandId() override { return kCommandId; }
    bool Execute(CSelection* selection) override;
    // from, thru, number, channel, begin, end [, kind]; six arguments insert controllers.
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    bool GetKspArguments(std::vector<std::string>& args) override;
    bool Prepare(CSelection* selection, CDuperSwapper* swapper) override;
    bool Apply(CSelection* working) override;
    int OnTrack(CSelection* selection, CTrack* track) override;

private:
    // Duplicates the track's clips, or gives a copy of a track without clips a new empty clip.
    bool PrepareTrack(CSelection* selection, CTrack* track, CDuperSwapper* swapper, CTrack** copy);
};
