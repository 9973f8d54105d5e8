// The Split Clips dialog: where the selected clips are cut. Each kind enables only its own fields;
// the marker kind needs markers in the song.
#pragma once

#include "editing/CmdSplitClips.h"
#include "ui/GenDialog.h"

class CSplitClipsDlg : public CGenDialog {
public:
    enum { kTemplateId = 289, kAtTimeId = 1381, kRepeatedlyId = 1382, kMarkersId = 1384, kSilentId = 1385,
           kTimeId = 1019, kStartMeasureId = 1278, kEveryId = 1383, kSilenceId = 1386 };

    CSplitClipsDlg(CCmdSplitClips::Props& options, bool hasMarkers, QWidget* parent = nullptr);

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    void EnableFields();

    CCmdSplitClips::Props& m_options;
    bool m_hasMarkers;
};
