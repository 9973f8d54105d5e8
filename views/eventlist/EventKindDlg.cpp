/*
 * Lets the user pick one event kind from 17 radio buttons. The position of the chosen button is
 * held in m_index, and SetKind and GetKind translate between that position and the kind's number.
 */
#include "views/eventlist/EventKindDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "ui/UiStrings.h"

#include <QGroupBox>

// This table, kKinds and the run of strings from 17390 share one order, so an entry moved in one
// must move in the others.
const int CEventKindDlg::kRadioIds[17] = {1125, 1126, 1127, 1128, 1129, 1193, 1194, 1195, 1202,
                                          1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210};
const int CEventKindDlg::kKinds[17] = {0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0x60, 0x70, 0xF0, 8, 1, 2, 3, 4, 5, 6, 7};

CEventKindDlg::CEventKindDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(LoadUiString(17407));
    AddStatic(0, LoadUiString(17409), CRect(10, 6, 160, 22));
    AddStatic(0, LoadUiString(17410), CRect(170, 6, 320, 22));
    AddStatic(0, LoadUiString(17411), CRect(330, 6, 480, 22));
    for (int i = 0; i < 17; ++i) {
        // The columns hold 8, 6 and 3 buttons. Button 9 falls in column 1, row 1, at left 176 and
        // top 48.
        const int column = i < 8 ? 0 : i < 14 ? 1 : 2;
        const int row = i < 8 ? i : i < 14 ? i - 8 : i - 14;
        AddRadio(kRadioIds[i], LoadUiString(17390 + i), CRect(16 + 160 * column, 26 + 22 * row, 160 + 160 * column, 46 + 22 * row),
                 i == 0);
    }
    AddButton(IDOK, LoadUiString(16560), CRect(500, 10, 575, 33), true);
    AddButton(IDCANCEL, LoadUiString(16561), CRect(500, 39, 575, 62));
    AddButton(ID_HELP, LoadUiString(17251), CRect(500, 68, 575, 91));
    SetClientSize(585, 210);
    BindProperty(kFirstRadioId, &m_index);
}

void CEventKindDlg::SetKind(int kind)
{
    int index = 0;
    for (int i = 0; i < 17; ++i)
        if (kKinds[i] == kind)
            index = i;
    m_index.SetValue(static_cast<EType>(index));
}

int CEventKindDlg::GetKind() const
{
    const int index = static_cast<int>(m_index.GetValue());
    return index >= 0 && index < 17 ? kKinds[index] : 0x90;
}
