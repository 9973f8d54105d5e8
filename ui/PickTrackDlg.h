// Choosing one track of the active song from its 256 slots.
#pragma once

#include "ui/GenDialog.h"

class CTrackSlotList;

enum { IDC_TRACK_LIST = 1430 };

class CPickTrackDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 297;
    // *track selects the first item and, on OK, receives the choice (-1 for none).
    CPickTrackDlg(int* track, QWidget* parent);

    CTrackSlotList* GetList() const { return m_pList; }
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CTrackSlotList* m_pList;
    int* m_pTrack;
};
