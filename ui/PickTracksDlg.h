// Choosing several tracks of the active song from its 256 slots.
#pragma once

#include "QRVUtil/Set.h"
#include "ui/GenDialog.h"

class CTrackSlotList;

class CPickTracksDlg : public CGenDialog {
public:
    static constexpr int kTemplateId = 299;
    // The set's members are selected first; on OK it is refilled with the selection.
    CPickTracksDlg(CSet<int>* tracks, QWidget* parent);

    CTrackSlotList* GetList() const { return m_pList; }
    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CTrackSlotList* m_pList;
    CSet<int>* m_pTracks;
};
