// The Parametric EQ page: F1, F2 (used by band-pass and band-stop only, so enabled only then),
// quality, the filter type, gain and cut; the frequencies range up to half the song's rate.
#pragma once

#include "ui/GenPropertyPage.h"

class CCommand;
class CSelection;

class CParametricEqPage : public CGenPropertyPage {
public:
    static constexpr int kTemplateId = 271;
    enum EIds {
        kHighPassId = 1295, kLowPassId = 1296, kBandPassId = 1297, kBandStopId = 1298, kF1Id = 1299,
        kF2LabelId = 1300, kF2Id = 1301, kQualityId = 1302, kCutId = 1303, kGainId = 1304
    };
    CParametricEqPage();
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnableF2();
};

// The page in a property sheet with the command's presets; true on OK.
bool RunParametricEqSheet(CCommand& command, CSelection* selection);
