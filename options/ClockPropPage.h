// "Clock": the song's clock source, its timebase in ticks per quarter note and the SMPTE/MTC
// format and offset. The fourth page of Project Options.
#pragma once

#include "props/PropEnum.h"
#include "props/PropFrames.h"
#include "ui/GenPropertyPage.h"

class CSeq;

class CClockPropPage : public CGenPropertyPage {
public:
    enum { kTemplateId = 207 };
    enum EIds { kInternalId = 1080, kFirstTimebaseId = 1084, kFirst24FrameId = 1096, kOffsetId = 1100 };
    enum ETimebase { tb48, tb72, tb96, tb120, tb144, tb168, tb192, tb216, tb240, tb360, tb384, tb480, kTimebaseCount };
    enum EClock { kClockCount = 4 };
    enum ESmpte { kSmpteCount = 4 };

    CClockPropPage();

    // The index of a timebase in the table; 3 (120) when it is not there.
    static int TimebaseToIndex(int ticksPerQuarter);
    // The table's value; 120 for an index outside it.
    static int IndexToTimebase(int index);

    void Load(const CSeq& song);
    // Changes only what differs, so an unchanged timebase never rescales the song.
    void Store(CSeq& song) const;

    CPropEnum<EClock> m_clock{0, 0, 3};
    CPropEnum<ETimebase> m_timebase{3, 0, 11};
    CPropEnum<ESmpte> m_smpteFormat{3, 0, 3};
    CPropFrames m_offset{0, 0, INT32_MAX};
};
