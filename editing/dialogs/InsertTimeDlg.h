// "Insert Time/Measures": where, how much and in which units, and what moves along.
#pragma once

#include "ui/GenDialog.h"

class CCmdInsertTimeProps;

class CInsertTimeDlg : public CGenDialog {
public:
    enum {
        kTemplateId = 503,
        kAtId = 1019,
        kAmountId = 1060,
        kMeasuresId = 1061,
        kTicksId = 1062,
        kSecondsId = 1063,
        kFramesId = 1064,
        kEventsId = 1007,
        kMetersId = 1009,
        kMarkersId = 1010,
        kTemposId = 1420,
    };

    explicit CInsertTimeDlg(CCmdInsertTimeProps& props, QWidget* parent = nullptr);
};
