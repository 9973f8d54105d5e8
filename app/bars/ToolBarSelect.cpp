/*
 * Shows the time range of the working document's selection in two fields and edits it in place.
 * UpdateControls reads the range from the selection, and a click goes through OnCommand to
 * EditFrom or EditThru, which share Edit. An accepted edit does more than move a bound: it selects
 * everything in the active view, narrows that to the new time range and then notifies the
 * selection's holder. From is kept no later than Thru by moving the other bound along.
 */
#include "app/bars/ToolBarSelect.h"

#include "app/bars/FieldEditInPlace.h"
#include "app/bars/WorkingSong.h"
#include "document/TunemillDoc.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "resources/CommandIds.h"
#include "ui/CellPropEditCtrl.h"
#include "props/PropTime.h"

#include <QLineEdit>
#include <algorithm>
#include <iterator>

namespace {
const int kSelectButtons[] = {ID_SELECT_FROM_NOW, ID_SELECT_THRU_NOW};
enum { kFromId = 1200, kThruId = 1201 };
} // namespace

CToolBarSelect::CToolBarSelect(const QString& caption, int controlId, QWidget* parent)
    : CValueBar(caption, controlId, parent)
{
}

CToolBarSelect::~CToolBarSelect() = default;

bool CToolBarSelect::Create()
{
    LoadButtons(kSelectButtons, int(std::size(kSelectButtons)));
    return AddTimeRangeFields(1, kFromId, QStringLiteral("From"), QStringLiteral("Thru"), fromField, thruField);
}

void CToolBarSelect::UpdateControls()
{
    CTunemillDoc* doc = GetWorkingDoc();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    const bool enable = sel != nullptr;
    for (CFakeEdit* field : {fromField, thruField})
        if (field->isEnabled() != enable)
            field->setEnabled(enable);
    if (!sel)
        return;
    m_fromCache.Show(fromField, doc->GetSong(), sel->GetFrom());
    m_thruCache.Show(thruField, doc->GetSong(), sel->GetThru());
}

bool CToolBarSelect::OnCommand(int id, int code, QWidget*)
{
    if (code != CFakeEdit::kClicked)
        return false;
    if (id == kFromId)
        EditFrom();
    else if (id == kThruId)
        EditThru();
    else
        return false;
    return true;
}

bool CToolBarSelect::OnCtlColorEdit(QWidget*, COLORREF& text, COLORREF& background)
{
    // In high contrast the system's colours stay, so that its text never lands on black.
    return !IsHighContrastOn() && OnBlack(RGB(0, 255, 0), text, background);
}

void CToolBarSelect::Edit(bool from, int* endKey)
{
    CTunemillDoc* doc = GetWorkingDoc();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    if (!sel)
        return;
    CSeq* song = doc->GetSong();
    CPropTime prop(from ? sel->GetFrom() : sel->GetThru(), 0, 0x7FFFFFFF);
    CCellPropEditCtrl editor(song, &prop);
    if (!EditFieldInPlace(this, from ? fromField : thruField, editor, 1, endKey))
        return;
    // The edit ran its own event loop: the document may have gone meanwhile.
    if (GetWorkingDoc() != doc || doc->GetSelection() != sel) {
        // Clearing the key keeps EditFrom from going on to Thru after an edit that was not
        // applied.
        if (endKey)
            *endKey = 0;
        return;
    }
    // Both bounds are read before the calls below change the selection, because the one not being
    // edited is still needed for the new range.
    const int32_t oldFrom = sel->GetFrom();
    const int32_t oldThru = sel->GetThru();
    sel->SelectAllInActiveView();
    // With a range of 1000 to 2000, From set to 3000 selects 3000 to 3000, and Thru set to 400
    // selects 400 to 400.
    if (from)
        sel->SelectTimeRange(prop.m_value, std::max(oldThru, prop.m_value));
    else
        sel->SelectTimeRange(std::min(oldFrom, prop.m_value), prop.m_value);
    // The holder is told last, when the new range is complete, and may be null.
    if (CSelectionHolder* holder = doc->GetSelectionHolder())
        holder->NotifyChanged(nullptr);
}

void CToolBarSelect::EditFrom()
{
    int key = 0;
    Edit(true, &key);
    // Key 9 is Tab. Thru is edited only after Edit has applied the new From, so it starts from the
    // updated range.
    if (key == 9) {
        OnUpdateCmdUI();
        EditThru();
    }
}

void CToolBarSelect::EditThru()
{
    Edit(false, nullptr);
}
