// The Graphic EQ page: ten vertical sliders from +24 dB at the top to -24 dB at the bottom, each
// band's gain shown under it; bands that do not fit the song's rate show 0 and are disabled.
#pragma once

#include "ui/GenPropertyPage.h"

class CCommand;
class CSelection;

class CGraphicEqPage : public CGenPropertyPage {
public:
    static constexpr int kTemplateId = 246;
    enum EIds { kFirstSliderId = 1241, kFirstLabelId = 1231 };
    CGraphicEqPage();

    // "+6dB", "-3dB", "+0dB".
    static QString GainText(int gain);

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void ShowGain(int band, int gain);
};

// The page in a property sheet with the command's presets; true on OK.
bool RunGraphicEqSheet(CCommand& command, CSelection* selection);
