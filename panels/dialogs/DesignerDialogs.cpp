/*
 * Connects the panel designer to its dialogs through an interface, so the designer can open them
 * without depending on each one. The single object has no state: each method hands its arguments
 * to the function that runs the dialog and, where there is one, returns its answer. The install
 * function must run before the designer asks for a dialog.
 */
#include "panels/dialogs/DesignerDialogs.h"

#include "panels/dialogs/SnapGridDlg.h"
#include "panels/dialogs/UndoHistoryDlg.h"
#include "panels/dialogs/WidgetAssignDlg.h"
#include "panels/dialogs/WidgetBitmapDlg.h"
#include "panels/dialogs/WidgetPropsDlg.h"
#include "panels/model/Panel.h"
#include "panels/ui/PanelDesignerDialogs.h"

namespace {
class CDesignerDialogs final : public IPanelDesignerDialogs {
public:
    bool EditWidgetProperties(QWidget* parent, CPanel* panel, CPanelUndoHistory* history, CWidget* widget) override
    {
        return EditPanelWidgetProperties(parent, panel, history, widget);
    }
    bool AssignWidget(QWidget* parent, CPanel* panel, CWidget* widget) override
    {
        return AssignPanelWidget(parent, panel, widget);
    }
    bool EditSnapGrid(QWidget* parent, CPanel* panel, int* cx, int* cy) override
    {
        return EditPanelSnapGrid(parent, panel, cx, cy);
    }
    void ChooseWidgetBitmap(QWidget* parent, CPanel* panel, CPanelUndoHistory* history, bool foreground) override
    {
        ChoosePanelWidgetBitmap(parent, panel, history, foreground);
    }
    bool ChooseWidgetColor(QWidget* parent, uint32_t* color) override { return ChoosePanelWidgetColor(parent, color); }
    void ShowUndoHistory(QWidget* parent, CPanel* panel, CPanelUndoHistory* history) override
    {
        // The history is passed on by reference, so without one nothing opens; a missing panel
        // only means a null song.
        if (history)
            ShowPanelUndoHistory(parent, panel ? panel->GetSeq() : nullptr, *history);
    }
};
} // namespace

void InstallPanelDesignerDialogs()
{
    // Static, because only its address is handed over and must stay valid; calling again installs
    // the same object.
    static CDesignerDialogs dialogs;
    SetPanelDesignerDialogs(&dialogs);
}
