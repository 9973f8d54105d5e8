/*
 * Remembers what a time field last showed and formats the text again only when the value, display
 * mode, song or computed position differs.
 */
#include "app/bars/TimeFieldCache.h"

#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"
#include "ui/FakeEdit.h"
#include "props/DisplayOptions.h"
#include "props/PropTime.h"

#include <QString>
#include <string>

bool CTimeFieldCache::Show(CFakeEdit* field, CSeq* song, int32_t value)
{
    if (!field || !song)
        return false;
    const int mode = DisplayTimeMBT ? 0 : 1;
    // Places without a meter or tempo map stay 0. In SMPTE mode the frame format is compared too,
    // since it can change the text while the frame number stays equal.
    int place[3] = {};
    if (mode == 0) {
        if (CMeterKeyMap* map = song->GetMeterKeyMap())
            map->TicksToMBT(value, place[0], place[1], place[2]);
    } else if (CTempoMap* map = song->GetTempoMap()) {
        place[0] = map->TicksToFrames(value);
        place[1] = map->GetSmpteFormat();
    }
    // The field itself is not compared, so each field needs its own cache. The first call writes,
    // because m_song starts null.
    if (value == m_value && mode == m_mode && song == m_song && place[0] == m_place[0] && place[1] == m_place[1] &&
        place[2] == m_place[2])
        return false;
    m_value = value;
    m_mode = mode;
    m_song = song;
    for (int i = 0; i < 3; ++i)
        m_place[i] = place[i];
    std::string text;
    CPropTime(value, 0, 0x7FFFFFFF).Format(text, song);
    field->SetWindowText(QString::fromStdString(text));
    return true;
}
