/*
 * Lays out two sets of radio buttons, one for the sort key and one for the direction, and binds
 * each set to an enum property of the caller.
 */
#include "editing/dialogs/SortTracksDlg.h"

#include "platform/ui/Window.h"

CSortTracksDlg::CSortTracksDlg(CPropEnum<ESortBy>& sortBy, CPropEnum<ESortOrder>& order, QWidget* parent)
    : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(tr("Sort Tracks"));
    const std::pair<int, QString> keys[] = {
        {kNameId, tr("&Name")}, {kMutedId, tr("&Muted")}, {kArchivedId, tr("Archi&ved")}, {kSelectedId, tr("Se&lected")},
        {kSizeId, tr("&Size")}, {kPortId, tr("&Port")},   {kChannelId, tr("&Channel")},
    };
    // Seven keys at 22 units each take y from 10 to 164, which makes the client height 170 below.
    int y = 10;
    for (const auto& [id, text] : keys) {
        AddRadio(id, text, CRect(10, y, 120, y + 20), id == kNameId);
        y += 22;
    }
    AddRadio(kDescendingId, tr("&Descending"), CRect(130, 10, 250, 30), true);
    AddRadio(kAscendingId, tr("&Ascending"), CRect(130, 32, 250, 52), false);
    AddButton(IDOK, tr("OK"), CRect(260, 10, 335, 33), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(260, 39, 335, 62));
    AddButton(ID_HELP, tr("Help"), CRect(260, 68, 335, 91));
    SetClientSize(345, y + 6);
    // Each property is bound to the first button of its set, the one added with true.
    BindProperty(kNameId, &sortBy);
    BindProperty(kDescendingId, &order);
}
