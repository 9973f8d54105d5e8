/*
 * Builds a two-row form by hand and binds each edit to a property member, so SetEvent and GetEvent
 * touch just the properties, not the widgets.
 */
#include "views/staff/TimedTextPropsDlg.h"

#include "song/Event.h"
#include "ui/UiStrings.h"

#include <QLabel>
#include <QLineEdit>

CTimedTextPropsDlg::CTimedTextPropsDlg(int templateId, int titleId, QWidget* parent) : CGenDialog(templateId, parent)
{
    setWindowTitle(LoadUiString(titleId));
    // The buddy link lets a mnemonic in the label move the focus to its edit.
    AddStatic(0, LoadUiString(17243), CRect(10, 12, 70, 30))->setBuddy(AddEdit(kTimeId, CRect(74, 10, 200, 30)));
    AddStatic(0, LoadUiString(17291), CRect(10, 42, 70, 60))->setBuddy(AddEdit(kTextId, CRect(74, 40, 200, 60)));
    AddButton(IDOK, LoadUiString(16560), CRect(215, 10, 290, 33), true);
    AddButton(IDCANCEL, LoadUiString(16561), CRect(215, 39, 290, 62));
    AddButton(ID_HELP, LoadUiString(17251), CRect(215, 68, 290, 91));
    SetClientSize(300, 100);
    BindProperty(kTimeId, &m_time);
    BindProperty(kTextId, &m_text);
}

void CTimedTextPropsDlg::SetEvent(const CEvent& event)
{
    m_time.m_value = event.GetTime();
    m_text.m_text = event.GetText();
}

// Writes time and text and sets nothing else, so pass the event being edited.
void CTimedTextPropsDlg::GetEvent(CEvent& event) const
{
    event.SetTime(m_time.m_value);
    event.SetText(m_text.m_text.c_str());
}
