// "MIDI Out": the song's MIDI sync, MIDI Machine Control and stop/start behaviour.
#pragma once

#include "props/PropBool.h"
#include "props/PropInt.h"
#include "song/Seq.h"
#include "ui/GenPropertyPage.h"

class CMidiOutPropPage : public CGenPropertyPage {
public:
    enum { kTemplateId = 215 };
    enum EIds { kSendClockId = 1133, kStartNeverContinueId = 1134, kSendSppId = 1135, kLocateDelayId = 1136,
                kSyncPortId = 1137, kSendMmcId = 1138, kMmcUnitId = 1139, kZeroControllersId = 1140,
                kSearchbackId = 1141 };

    CMidiOutPropPage();

    void Load(const CSeq::MidiOutSettings& settings);
    CSeq::MidiOutSettings Get() const;

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    CPropBool m_sendClock{0}, m_startNeverContinue{0}, m_sendSpp{0};
    CPropInt m_locateDelay{0, 0, INT32_MAX};
    CPropInt m_syncPort{0, 0, INT32_MAX};
    CPropBool m_sendMmc{0};
    CPropInt m_mmcUnit{0, INT32_MIN, INT32_MAX};
    CPropBool m_zeroControllers{0}, m_searchback{0};

protected:
    bool OnInitDialog() override;

private:
    void EnableSyncFields();
};
