// "Loop / Auto Shuttle": the song's loop record in one dialog (rewind to the start time on stop,
// stop at the end time, loop continuously, the two times).
#pragma once

#include "song/Seq.h"
#include "ui/GenDialog.h"
#include "props/PropBool.h"
#include "props/PropTime.h"

#include <cstdint>

class CAutoShuttleDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 285;
    enum EIds { kRewindId = 1375, kStopAtEndId = 1376, kLoopId = 1377, kStartId = 1200, kEndId = 1201 };

    explicit CAutoShuttleDlg(QWidget* parent);

    void LoadFrom(const CSeq::Loop& loop);
    void StoreTo(CSeq::Loop& loop) const;

    CPropBool m_rewindOnStop{0};
    CPropBool m_stopAtEnd{0};
    CPropBool m_loopContinuously{0};
    CPropTime m_start{0, 0, INT32_MAX};
    CPropTime m_end{0, 0, INT32_MAX};

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;

private:
    // "Loop Continuously" is open exactly while "Stop at the End Time" is ticked.
    void EnableLoop();
};
