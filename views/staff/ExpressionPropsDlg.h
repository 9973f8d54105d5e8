// "Expression Text Properties": the time and the text of one expression (event kind 5).
#pragma once

#include "views/staff/TimedTextPropsDlg.h"

class CExpressionPropsDlg : public CTimedTextPropsDlg {
public:
    enum { kTemplateId = 240 };
    explicit CExpressionPropsDlg(QWidget* parent = nullptr) : CTimedTextPropsDlg(kTemplateId, 17290, parent) {}
};
