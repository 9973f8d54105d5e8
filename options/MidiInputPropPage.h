// "MIDI Input": the song's record channels and its MIDI echo, with the program-wide local-on port.
#pragma once

#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "song/MidiEcho.h"
#include "ui/GenPropertyPage.h"

class CSeq;

class CMidiInputPropPage : public CGenPropertyPage {
public:
    enum { kTemplateId = 479 };
    enum EIds { kFirstChannelId = 1109, kNoneId = 1101, kManualId = 1102, kAutoId = 1103, kPortId = 1104,
                kChannelId = 1105, kKeyId = 1106, kVelocityId = 1107, kLocalOnId = 1108 };

    CMidiInputPropPage();

    // The song's values; the echo port's range 1..ports and the local-on port's 0..ports.
    void Load(const CSeq& song, int localOnPort, int portCount);
    // The channel mask of the record filter (bit n: channel n + 1).
    uint32_t GetChannelMask() const;

    bool OnCommand(int id, int code, QWidget* ctrl) override;

    CPropBool m_channels[16];
    CPropEnum<CMidiEcho::Mode> m_mode{0, 0, 2};
    CPropInt m_port{1, 1, INT32_MAX};
    CPropInt m_channel{0, 0, 16};
    CPropInt m_key{0, -127, 127};
    CPropInt m_velocity{0, -127, 127};
    CPropInt m_localOn{0, 0, INT32_MAX};

protected:
    bool OnInitDialog() override;

private:
    void EnableEchoFields();
};
