/*
 * Moves a hairpin's values between an event and three bound properties: SetEvent loads them before
 * the dialog runs, the bindings made in the constructor tie them to the controls, and GetEvent
 * writes them out.
 */
#include "views/staff/HairpinPropsDlg.h"

#include "song/Event.h"
#include "ui/UiStrings.h"

#include <QLabel>
#include <QLineEdit>

CHairpinPropsDlg::CHairpinPropsDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(LoadUiString(17293));
    AddStatic(0, LoadUiString(17243), CRect(10, 12, 74, 30))->setBuddy(AddEdit(kTimeId, CRect(78, 10, 200, 30)));
    AddRadio(kCrescendoId, LoadUiString(17294), CRect(78, 38, 200, 56), true);
    AddRadio(kDiminuendoId, LoadUiString(17295), CRect(78, 58, 200, 76), false);
    AddStatic(0, LoadUiString(17296), CRect(10, 86, 74, 104))->setBuddy(AddEdit(kDurationId, CRect(78, 84, 200, 104)));
    AddButton(IDOK, LoadUiString(16560), CRect(215, 10, 290, 33), true);
    AddButton(IDCANCEL, LoadUiString(16561), CRect(215, 39, 290, 62));
    AddButton(ID_HELP, LoadUiString(17251), CRect(215, 68, 290, 91));
    SetClientSize(300, 116);
    BindProperty(kTimeId, &m_time);
    // Bound through the first radio button of the group: the property holds the place of the
    // checked one, 0 for crescendo and 1 for diminuendo, the same numbers SetEvent and GetEvent
    // use.
    BindProperty(kCrescendoId, &m_direction);
    BindProperty(kDurationId, &m_duration);
}

void CHairpinPropsDlg::SetEvent(const CEvent& event)
{
    m_time.m_value = event.GetTime();
    m_direction.m_value = event.IsCrescendo() ? 0 : 1;
    m_duration.m_value = static_cast<uint16_t>(event.GetDuration());
}

void CHairpinPropsDlg::GetEvent(CEvent& event) const
{
    event.SetTime(m_time.m_value);
    event.SetCrescendo(m_direction.m_value == 0);
    event.SetDuration(m_duration.m_value);
}
