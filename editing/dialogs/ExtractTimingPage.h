// The Extract Timing page: the pulse finder's trigger level (dB) and minimum length, the steady
// rhythm search, tempo changes by an expected pulse duration, and notes on the clipboard with
// their pitch and velocities; and the sheet that runs it.
#pragma once

#include "ui/GenPropertyPage.h"

class CCommand;
class CSelection;

class CExtractTimingPropPage : public CGenPropertyPage {
public:
    static constexpr int kTemplateId = 241;
    enum EIds {
        kTriggerId = 1211, kMinLengthId = 1212, kSteadyId = 1213, kInsertTempoId = 1214, kDurationLabelId = 1215,
        kDurationId = 1216, kConvertId = 1217, kPitchId = 1218, kVaryId = 1219, kSameId = 1220, kVelocityId = 1221,
        kVelocitiesGroupId = 1222
    };
    CExtractTimingPropPage();
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    // What the check boxes and radio buttons enable.
    void UpdateEnabled();
};

// The page in a property sheet with the command's presets; true on OK.
bool RunExtractTimingSheet(CCommand& command, CSelection* selection);
