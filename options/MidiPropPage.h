// "MIDI" of Global Options: the event types recorded, system-exclusive recording and its
// buffers, and how far ahead playback prepares its data.
#pragma once

#include "props/PropBool.h"
#include "props/PropInt.h"
#include "song/Seq.h"
#include "ui/GenPropertyPage.h"

class CMidiPropPage : public CGenPropertyPage {
public:
    enum { kTemplateId = 481 };
    enum EIds { kNotesId = 1125, kKeyAftId = 1126, kControllerId = 1127, kPatchId = 1128, kChanAftId = 1129,
                kWheelId = 1130, kSysxId = 1131, kBuffersId = 1132, kEchoSysxId = 1799, kPumpMsecId = 1148 };

    CMidiPropPage();

    // Event types from word 0 of the filter; the rest from the engine's values.
    void Load(uint32_t kindMask, bool sysxRecord, int sysxBuffers, bool sysxEcho, int pumpMsec);
    // Word 0 of the record filter: 3 for notes, then 4, 8, 0x10, 0x20, 0x40.
    uint32_t GetKindMask() const;

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    CPropBool m_notes{0}, m_keyAft{0}, m_controller{0}, m_patch{0}, m_chanAft{0}, m_wheel{0};
    CPropBool m_sysx{0};
    CPropInt m_buffers{2, 2, INT32_MAX};
    CPropBool m_echoSysx{0};
    CPropInt m_pumpMsec{100, 20, 10000};

protected:
    bool OnInitDialog() override;

private:
    void EnableSysxFields();
};
