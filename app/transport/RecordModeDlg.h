// "Record Options": the record mode, the punch times (only for Auto Punch) and where loop passes
// go. A punch-out time before the punch-in time is raised to it when the values are taken.
#pragma once

#include "ui/GenDialog.h"
#include "props/PropEnum.h"
#include "props/PropTime.h"

class CRecordModeDlg : public CGenDialog {
public:
    enum ERecordMode { soundOnSound = 0, overwrite = 1, autoPunch = 2 };
    enum ELoopRecord { singleTrack = 0, separateTracks = 1 };
    enum { kTemplateId = 281, kSoundOnSoundId = 1363, kOverwriteId = 1364, kAutoPunchId = 1365,
           kPunchInId = 1200, kPunchOutId = 1201, kPunchInLabelId = 1337, kPunchOutLabelId = 1338,
           kSingleTrackId = 1701, kSeparateTracksId = 1702 };

    explicit CRecordModeDlg(QWidget* parent = nullptr);

    CPropEnum<ERecordMode> m_mode{soundOnSound, 0, 2};
    CPropTime m_punchIn{0, 0, 2147483647};
    CPropTime m_punchOut{0, 0, 2147483647};
    CPropEnum<ELoopRecord> m_loopRecord{singleTrack, 0, 1};

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

private:
    void EnablePunch();
};
