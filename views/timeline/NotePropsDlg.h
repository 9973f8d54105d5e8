// "Note Properties": time, pitch (with its spelling), velocity, duration and channel of one note.
// The caller fills the properties, runs the dialog and builds the changed note from them after OK.
#pragma once

#include "props/PropDur.h"
#include "props/PropInt.h"
#include "props/PropPitch.h"
#include "props/PropTime.h"
#include "ui/GenDialog.h"

class CEvent;

class CNotePropsDlg : public CGenDialog {
public:
    enum { kTemplateId = 266, kTimeId = 1019, kPitchId = 1151, kVelocityId = 1289, kDurationId = 1290, kChannelId = 1291 };

    explicit CNotePropsDlg(QWidget* parent = nullptr);

    // The note's values into the properties (channel shown 1..16), and the note built back from them.
    void SetNote(const CEvent& note);
    void GetNote(CEvent& note) const;

    CPropTime m_time{0, 0, 0x7FFFFFFF};
    CPropPitch m_pitch{0, 0};
    CPropInt m_velocity{64, 1, 127};
    CPropInt m_channel{1, 1, 16};
    CPropDur m_duration{0};
};
