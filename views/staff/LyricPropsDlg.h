// "Lyric Properties": the time and the text of one lyric syllable (event kind 2).
#pragma once

#include "views/staff/TimedTextPropsDlg.h"

class CLyricPropsDlg : public CTimedTextPropsDlg {
public:
    enum { kTemplateId = 257 };
    explicit CLyricPropsDlg(QWidget* parent = nullptr) : CTimedTextPropsDlg(kTemplateId, 17292, parent) {}
};
