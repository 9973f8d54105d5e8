// "MIDI Input": the song's record channels and its MIDI echo, with the program-wide local-on port.
#pragma once

#include "options/fields/MidiInputFields.h"
#include "ui/GenPropertyPage.h"

class CMidiInputPropPage : public CGenPropertyPage, public CMidiInputFields {
public:
    enum { kTemplateId = 479 };
    enum EIds { kFirstChannelId = 1109, kNoneId = 1101, kManualId = 1102, kAutoId = 1103, kPortId = 1104,
                kChannelId = 1105, kKeyId = 1106, kVelocityId = 1107, kLocalOnId = 1108 };

    CMidiInputPropPage();
    // The fields\' Load, not the page base\'s.
    using CMidiInputFields::Load;

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;

private:
    void EnableEchoFields();
};
