/*
 * Lays out five label and edit rows from a table and binds each edit to a property. SetNote and
 * GetNote translate between an event's packed values and the form the properties show, so their
 * conversions have to stay inverse to each other.
 */
#include "views/timeline/NotePropsDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "platform/ui/Window.h"
#include "song/Event.h"
#include "ui/UiStrings.h"

#include <QLabel>
#include <QLineEdit>

CNotePropsDlg::CNotePropsDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(LoadUiString(17242));
    const struct {
        int id;
        int label;
    } rows[] = {{kTimeId, 17243}, {kPitchId, 17244}, {kVelocityId, 17245}, {kDurationId, 17246}, {kChannelId, 17247}};
    int y = 10;
    for (const auto& row : rows) {
        AddStatic(0, LoadUiString(row.label), CRect(10, y + 2, 80, y + 20))->setBuddy(AddEdit(row.id, CRect(84, y, 200, y + 20)));
        y += 30;
    }
    AddButton(IDOK, LoadUiString(16560), CRect(215, 10, 290, 33), true);
    AddButton(IDCANCEL, LoadUiString(16561), CRect(215, 39, 290, 62));
    AddButton(ID_HELP, LoadUiString(17251), CRect(215, 68, 290, 91));
    // After five rows of 30 y is 10 + 150 = 160, so the height follows the table.
    SetClientSize(300, y);
    BindProperty(kTimeId, &m_time);
    BindProperty(kPitchId, &m_pitch);
    BindProperty(kVelocityId, &m_velocity);
    BindProperty(kDurationId, &m_duration);
    BindProperty(kChannelId, &m_channel);
}

void CNotePropsDlg::SetNote(const CEvent& note)
{
    m_time.m_value = note.GetTime();
    // Key in the low byte, spelling above it: key 60 with spelling 2 becomes 572, and GetNote
    // takes 572 & 0x7F = 60 and 572 >> 8 = 2 back out.
    m_pitch.m_value = note.GetKey() + note.GetSpelling() * 256;
    m_velocity.m_value = note.GetType() == CEvent::Audio ? note.GetAudioVelocity() : note.GetVelocity();
    m_channel.m_value = note.GetChannel() + 1;
    m_duration.m_value = static_cast<uint16_t>(note.GetDuration());
}

void CNotePropsDlg::GetNote(CEvent& note) const
{
    // The result is a Note even when SetNote read an Audio event.
    note.Init(CEvent::Note, m_time.m_value);
    note.SetChannel((m_channel.m_value - 1) & 0x0F);
    note.SetKey(m_pitch.m_value & 0x7F);
    note.SetSpelling((m_pitch.m_value >> 8) & 0x03);
    note.SetVelocity(m_velocity.m_value);
    note.SetDuration(m_duration.m_value);
}
