// "MIDI Out": the song's MIDI sync, MIDI Machine Control and stop/start behaviour.
#pragma once

#include "options/fields/MidiOutFields.h"
#include "ui/GenPropertyPage.h"

class CMidiOutPropPage : public CGenPropertyPage, public CMidiOutFields {
public:
    enum { kTemplateId = 215 };
    enum EIds { kSendClockId = 1133, kStartNeverContinueId = 1134, kSendSppId = 1135, kLocateDelayId = 1136,
                kSyncPortId = 1137, kSendMmcId = 1138, kMmcUnitId = 1139, kZeroControllersId = 1140,
                kSearchbackId = 1141 };

    CMidiOutPropPage();
    // The fields\' Load, not the page base\'s.
    using CMidiOutFields::Load;

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    void EnableSyncFields();
};
