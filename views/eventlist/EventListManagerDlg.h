// The Event Manager ("Event Manger" as its caption has always read): a check box per kind of the
// event list, checked while the kind is shown; a click shows or hides the kind at once, and each
// group's "All/None" switches the whole group.
#pragma once

#include "ui/GenDialog.h"

class CEventView;
class QCheckBox;

class CEventListManagerDlg : public CGenDialog {
public:
    enum { kTemplateId = 567, kAllMidiId = 1757, kAllSpecialId = 1758, kAllNotationId = 1759 };
    static const int kBoxIds[17];

    CEventListManagerDlg(CEventView* view, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    QCheckBox* GetBox(int index) const;

private:
    void SwitchGroup(int first, int last);

    CEventView* m_view;
};
