/*
 * Lays out a dialog with a check box for each of 17 event kinds and three buttons that switch
 * whole groups. One index, 0 to 16, ties it together: it picks the box's id, its label and its
 * entry in CEventView::kKindOfCommand. OnInitDialog copies the shown state from the view's cursor
 * into the boxes; clicks go the other way, through OnCommand to the view.
 */
#include "views/eventlist/EventListManagerDlg.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "views/eventlist/EventView.h"

#include "platform/ui/Wnd.h"
#include "ui/UiStrings.h"

#include <QCheckBox>

// Entry i belongs to entry i of CEventView::kKindOfCommand, so both tables must keep the same
// order. The ids are not consecutive, so they cannot be computed from the index.
const int CEventListManagerDlg::kBoxIds[17] = {1760, 1778, 1761, 1762, 1763, 1764, 1779, 1765, 1766,
                                               1767, 1768, 1769, 1770, 1771, 1772, 1773, 1774};

CEventListManagerDlg::CEventListManagerDlg(CEventView* view, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_view(view)
{
    setWindowTitle(LoadUiString(17408));
    AddStatic(0, LoadUiString(17409), CRect(10, 6, 160, 22));
    AddStatic(0, LoadUiString(17410), CRect(170, 6, 320, 22));
    AddStatic(0, LoadUiString(17411), CRect(330, 6, 480, 22));
    for (int i = 0; i < 17; ++i) {
        // The columns hold eight, six and three boxes. Index 9 gives column 1, row 1, so its box
        // spans x 176 to 320 and y 48 to 68.
        const int column = i < 8 ? 0 : i < 14 ? 1 : 2;
        const int row = i < 8 ? i : i < 14 ? i - 8 : i - 14;
        AddCheckBox(kBoxIds[i], LoadUiString(17390 + i), CRect(16 + 160 * column, 26 + 22 * row, 160 + 160 * column, 46 + 22 * row));
    }
    AddButton(kAllMidiId, LoadUiString(17412), CRect(16, 210, 110, 233));
    AddButton(kAllSpecialId, LoadUiString(17412), CRect(176, 210, 270, 233));
    AddButton(kAllNotationId, LoadUiString(17412), CRect(336, 210, 430, 233));
    AddButton(IDOK, LoadUiString(17413), CRect(500, 10, 575, 33), true);
    AddButton(ID_HELP, LoadUiString(17251), CRect(500, 39, 575, 62));
    SetClientSize(585, 245);
}

QCheckBox* CEventListManagerDlg::GetBox(int index) const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(this, kBoxIds[index]));
}

bool CEventListManagerDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    for (int i = 0; i < 17; ++i)
        if (QCheckBox* box = GetBox(i))
            box->setChecked(m_view->GetCursor().IsShown(CEventView::kKindOfCommand[i]));
    return true;
}

void CEventListManagerDlg::SwitchGroup(int first, int last)
{
    QCheckBox* head = GetBox(first);
    // The group's first box decides for all: checked hides the group, unchecked or missing shows
    // it. It must be read before the loop, which changes it.
    const bool show = !(head && head->isChecked());
    for (int i = first; i <= last; ++i) {
        m_view->SetKindShown(CEventView::kKindOfCommand[i], show, i == last);
        if (QCheckBox* box = GetBox(i))
            box->setChecked(show);
    }
}

bool CEventListManagerDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    switch (id) {
    case kAllMidiId:
        SwitchGroup(0, 7);
        return true;
    case kAllSpecialId:
        SwitchGroup(8, 13);
        return true;
    case kAllNotationId:
        SwitchGroup(14, 16);
        return true;
    default:
        break;
    }
    for (int i = 0; i < 17; ++i)
        if (id == kBoxIds[i]) {
            m_view->ToggleKind(CEventView::kKindOfCommand[i], true);
            return true;
        }
    return CGenDialog::OnCommand(id, code, ctrl);
}
