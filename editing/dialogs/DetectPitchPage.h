// The Pitch Detection page: the pitch range, the confidence threshold, the minimum note duration
// (a note value by name or ticks), the pitch wheel's range and spacing and the destination track;
// and the sheet that runs it.
#pragma once

#include "ui/GenPropertyPage.h"

class CCommand;
class CSelection;

class CDetectPitchDlg : public CGenPropertyPage {
public:
    static constexpr int kTemplateId = 275;
    enum EIds {
        kLowestId = 1325, kHighestId = 1326, kThresholdId = 1211, kMinDurationId = 1327, kBendRangeId = 1328,
        kBendSpacingId = 1329, kDestinationId = 1021
    };
    // The song's timebase turns the duration names into ticks.
    explicit CDetectPitchDlg(int timebase);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    int m_timebase;
};

bool RunDetectPitchSheet(CCommand& command, CSelection* selection);
