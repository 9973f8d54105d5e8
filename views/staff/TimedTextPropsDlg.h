// The dialogs of a staff symbol that is a time and a text (an expression, a lyric syllable): the
// caller fills the properties from the event, runs the dialog and writes them back after OK.
#pragma once

#include "props/PropText.h"
#include "props/PropTime.h"
#include "ui/GenDialog.h"

class CEvent;

class CTimedTextPropsDlg : public CGenDialog {
public:
    enum { kTimeId = 1019, kTextId = 1204 };
    void SetEvent(const CEvent& event);
    void GetEvent(CEvent& event) const;

    CPropTime m_time{0, 0, 0x7FFFFFFF};
    CPropText m_text{std::string(), 0x7FFFFFFF};

protected:
    CTimedTextPropsDlg(int templateId, int titleId, QWidget* parent);
};
