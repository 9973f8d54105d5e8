// "Insert Series of Tempos": a time range, a begin and an end tempo and the step between them.
#pragma once

#include "ui/GenDialog.h"

class CProperty;

class CSeriesOfTemposDlg : public CGenDialog {
public:
    enum { kTemplateId = 294, kFromId = 1200, kThruId = 1201, kBeginId = 1198, kEndId = 1199, kStepId = 1424, kStretchAudioId = 1229 };

    // props: from, thru, begin, end, step, stretch audio; they belong to the caller.
    explicit CSeriesOfTemposDlg(CProperty* const props[6], QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
