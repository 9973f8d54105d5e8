/*
 * Asks for the two steps of a panel's snapping grid and writes them back after OK. CSnapGridDlg
 * holds both numbers as dialog items, and EditPanelSnapGrid runs it, reads the items and marks the
 * panel modified.
 */
#include "panels/dialogs/SnapGridDlg.h"

#include "panels/dialogs/PanelDialog.h"
#include "panels/dialogs/PanelMessageBox.h"
#include "panels/model/Panel.h"
#include "platform/ui/Controls.h"

#include <algorithm>

namespace {
class CSnapGridDlg : public CPanelDialog {
public:
    // A step stored as 0 opens as 1, the fields' lower limit. The items' order matters:
    // EditPanelSnapGrid reads the horizontal step from index 0 and the vertical one from index 1.
    CSnapGridDlg(QWidget* parent, CPanel* panel, int cx, int cy)
        : CPanelDialog(0, parent, panel ? panel->GetSeq() : nullptr,
                       {{kSnapGridHorizontalId, kFieldInt, std::max(cx, 1), nullptr, nullptr, 1, 1000},
                        {kSnapGridVerticalId, kFieldInt, std::max(cy, 1), nullptr, nullptr, 1, 1000}})
    {
        setWindowTitle(QStringLiteral("Snap to Grid"));
        AddStatic(-1, QStringLiteral("&Horizontal:"), CRect(8, 12, 80, 28), SS_RIGHT);
        AddEdit(kSnapGridHorizontalId, CRect(86, 8, 146, 30));
        AddStatic(-1, QStringLiteral("&Vertical:"), CRect(8, 42, 80, 58), SS_RIGHT);
        AddEdit(kSnapGridVerticalId, CRect(86, 38, 146, 60));
        AddButton(IDOK, PanelResString(kStrPanelOkText), CRect(178, 8, 258, 32), true);
        AddButton(IDCANCEL, PanelResString(kStrPanelCancelText), CRect(178, 38, 258, 62));
        AddButton(kPanelDlgHelpId, PanelResString(kStrPanelHelpText), CRect(178, 68, 258, 92));
        SetClientSize(266, 100);
    }
};
} // namespace

bool EditPanelSnapGrid(QWidget* parent, CPanel* panel, int* cx, int* cy)
{
    if (!cx || !cy)
        return false;
    CSnapGridDlg dlg(parent, panel, *cx, *cy);
    if (dlg.Run() != IDOK)
        return false;
    // Never below one pixel, whatever the records hold.
    *cx = std::max(1, int(dlg.Items()[0].value));
    *cy = std::max(1, int(dlg.Items()[1].value));
    // The panel is optional; when there is one, OK marks it even if both steps are unchanged.
    if (panel)
        panel->SetModified();
    return true;
}
