/*
 * Moves a song's clock source, timebase and SMPTE/MTC settings into a page of radio buttons and
 * one edit field, and back. Load fills the bound properties from the song, the user changes them
 * through the controls, and Store compares them with the song and sets what differs. The timebase
 * travels as an index into a fixed table, so it is converted in both directions. A song without a
 * tempo map takes part only with its clock and timebase.
 */
#include "options/ClockPropPage.h"

#include "song/Seq.h"
#include "song/TempoMap.h"

namespace {

// Indexed by ETimebase and by the position of the radio button, so the order here, in the enum and
// in the control ids must stay the same.
const int kTimebases[CClockPropPage::kTimebaseCount] = {48, 72, 96, 120, 144, 168, 192, 216, 240, 360, 384, 480};

}  // namespace

int CClockPropPage::TimebaseToIndex(int ticksPerQuarter)
{
    for (int i = 0; i < kTimebaseCount; ++i)
        if (kTimebases[i] == ticksPerQuarter)
            return i;
    return tb120;
}

int CClockPropPage::IndexToTimebase(int index)
{
    return index >= 0 && index < kTimebaseCount ? kTimebases[index] : 120;
}

// Only the first id of each radio set is bound, so the ids of a set must run on from it without
// gaps, in the order of the property's values.
CClockPropPage::CClockPropPage() : CGenPropertyPage(kTemplateId, QStringLiteral("Clock"))
{
    AddStatic(-1, QStringLiteral("Source"), CRect(10, 6, 160, 22));
    const char* const sources[] = {"&Internal", "&MIDI Sync", "&SMPTE/MTC", "&Audio"};
    for (int i = 0; i < kClockCount; ++i)
        AddRadio(kInternalId + i, QString::fromLatin1(sources[i]), CRect(18, 26 + i * 20, 160, 44 + i * 20), i == 0);
    AddStatic(-1, QStringLiteral("Ticks per quarter-note"), CRect(170, 6, 420, 22));
    for (int i = 0; i < kTimebaseCount; ++i) {
        // Fills columns of four from top to bottom: index 5 (168) gives column 1, row 1, with its
        // left edge at 258 and its top at 46.
        const int col = i / 4, row = i % 4;
        AddRadio(kFirstTimebaseId + i, QString::number(kTimebases[i]),
                 CRect(178 + col * 80, 26 + row * 20, 250 + col * 80, 44 + row * 20), i == 0);
    }
    AddStatic(-1, QStringLiteral("SMPTE/MTC Format"), CRect(10, 116, 200, 132));
    const char* const formats[] = {"2&4 Frame", "2&5 Frame", "30 &Drop-frame", "&30 Frame Non-drop"};
    for (int i = 0; i < kSmpteCount; ++i)
        AddRadio(kFirst24FrameId + i, QString::fromLatin1(formats[i]), CRect(18, 136 + i * 20, 200, 154 + i * 20), i == 0);
    AddStatic(-1, QStringLiteral("SMPTE/MTC &Offset:"), CRect(210, 136, 330, 154));
    AddEdit(kOffsetId, CRect(330, 134, 430, 156));
    SetClientSize(440, 226);
    BindProperty(kInternalId, &m_clock);
    BindProperty(kFirstTimebaseId, &m_timebase);
    BindProperty(kFirst24FrameId, &m_smpteFormat);
    BindProperty(kOffsetId, &m_offset);
}

void CClockPropPage::Load(const CSeq& song)
{
    m_clock.m_int.m_value = song.GetClock();
    m_timebase.m_int.m_value = TimebaseToIndex(song.GetTimebase());
    // Without a tempo map the properties keep their initial format 3 and offset 0, and Store has
    // nowhere to write them.
    if (const CTempoMap* map = song.GetTempoMap()) {
        m_smpteFormat.m_int.m_value = map->GetSmpteFormat();
        m_offset.m_value = map->GetSmpteOffset();
    }
}

void CClockPropPage::Store(CSeq& song) const
{
    if (song.GetClock() != m_clock.m_int.m_value)
        song.SetClock(m_clock.m_int.m_value);
    const int timebase = IndexToTimebase(m_timebase.m_int.m_value);
    // Comparing indices protects a timebase that isn't in the table: a song at 100 shows as index
    // 3, and if that is left alone the indices match and the song stays at 100. Choosing index 8
    // sets 240.
    if (TimebaseToIndex(song.GetTimebase()) != m_timebase.m_int.m_value && song.GetTimebase() != timebase)
        song.SetTimebase(timebase);
    if (CTempoMap* map = song.GetTempoMap()) {
        if (map->GetSmpteFormat() != m_smpteFormat.m_int.m_value)
            map->SetSmpteFormat(m_smpteFormat.m_int.m_value);
        if (map->GetSmpteOffset() != m_offset.m_value)
            map->SetSmpteOffset(m_offset.m_value);
    }
}
