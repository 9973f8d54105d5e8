// The event filter page: edits one filter slot through the filter's 68 page properties. On the
// replace page (slot 2) the kinds follow the search slot and only the target ranges are edited.
#pragma once

#include <QString>

#include "ui/GenPropertyPage.h"

class CSeq;

class CEvtFiltPropPage : public CGenPropertyPage {
public:
    static constexpr int kTemplateId = 351;
    enum EIds { kAllId = 1574, kNoneId = 1330 };

    CEvtFiltPropPage(CSeq* song, int slot);

    int GetSlot() const { return m_slot; }
    // Switches the page to another slot and shows its values.
    void SetSlot(int slot);
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    bool OnSetActive() override;
    // Stores the controls into the slot.
    bool OnApply() override;
    // Refreshes which controls may be used.
    void UpdateEnabling();

protected:
    bool OnInitDialog() override;

private:
    void Reload();

    CSeq* m_song;
    int m_slot;
};

// "Event Filter - %s" with the slot's title word ("Select Some", "Search", "Replace").
QString EvtFilterSheetTitle(int slot);
