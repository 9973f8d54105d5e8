// Select by Time: a from and a thru time, the focus on the one the caller names.
#pragma once

#include "ui/GenDialog.h"

class CPropTime;

class CSelectByTimeDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 284;
    enum EIds { kFromId = 1200, kThruId = 1201 };

    CSelectByTimeDlg(CPropTime* from, CPropTime* thru, bool focusFrom, QWidget* parent);

protected:
    bool OnInitDialog() override;

private:
    bool m_focusFrom;
};
