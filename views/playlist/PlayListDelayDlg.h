// "Delay": how a song of the play list waits before it starts: not at all, for a key press, or a
// number of seconds.
#pragma once

#include "document/PlayListDoc.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "ui/GenDialog.h"

#include <climits>

class CPlayListDelayDlg : public CGenDialog {
public:
    enum { kTemplateId = 276, kNoDelayId = 1330, kWaitKeyId = 1331, kWaitId = 1332, kSecondsId = 1019 };

    explicit CPlayListDelayDlg(QWidget* parent = nullptr);

    CPropEnum<CPlayListDoc::CSong::EDelayMode> m_mode{0, 0, 2};
    CPropInt m_seconds{0, 0, INT_MAX};
};
