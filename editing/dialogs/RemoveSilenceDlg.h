// The Remove Silence page: the gate's levels in dB (a percentage kept from an older preset or a
// script shows converted), its times in milliseconds and Split Events; and the sheet that runs it.
#pragma once

#include "ui/GenPropertyPage.h"

class CCommand;
class CSelection;

class CRemoveSilenceDlg : public CGenPropertyPage {
public:
    static constexpr int kTemplateId = 282;
    enum EIds {
        kOpenLevelId = 1368, kCloseLevelId = 1369, kAttackId = 1370, kHoldId = 1371, kReleaseId = 1372,
        kGranularityId = 1212, kSplitId = 1373
    };
    CRemoveSilenceDlg();
};

// The page in a property sheet with the command's presets; true on OK.
bool RunRemoveSilenceSheet(CCommand& command, CSelection* selection);
