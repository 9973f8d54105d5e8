// "MIDI" of Global Options: the event types recorded, system-exclusive recording and its
// buffers, and how far ahead playback prepares its data.
#pragma once

#include "options/fields/MidiFields.h"
#include "ui/GenPropertyPage.h"

class CMidiPropPage : public CGenPropertyPage, public CMidiFields {
public:
    enum { kTemplateId = 481 };
    enum EIds { kNotesId = 1125, kKeyAftId = 1126, kControllerId = 1127, kPatchId = 1128, kChanAftId = 1129,
                kWheelId = 1130, kSysxId = 1131, kBuffersId = 1132, kEchoSysxId = 1799, kPumpMsecId = 1148 };

    CMidiPropPage();
    // The fields\' Load, not the page base\'s.
    using CMidiFields::Load;

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    void EnableSysxFields();
};
