// "Lyric Properties": the time and the text of one lyric syllable (event kind 2).
// The caller fills the properties from the event, runs the dialog and writes them back after OK.
#pragma once

#include "props/PropText.h"
#include "props/PropTime.h"
#include "ui/GenDialog.h"

class CEvent;

class CLyricPropsDlg : public CGenDialog {
public:
    enum { kTemplateId = 257, kTimeId = 1019, kTextId = 1204 };
    explicit CLyricPropsDlg(QWidget* parent = nullptr);
    void SetEvent(const CEvent& event);
    void GetEvent(CEvent& event) const;

    CPropTime m_time{0, 0, 0x7FFFFFFF};
    CPropText m_text{std::string(), 0x7FFFFFFF};
};
