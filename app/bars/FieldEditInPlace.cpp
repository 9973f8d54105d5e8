/*
 * Lays an in-place editor over a bar's field, hides the field while the edit runs, and then
 * restores the field and the main window's focus whether or not the value was accepted.
 */
#include "app/bars/FieldEditInPlace.h"

#include "app/bars/WorkingSong.h"
#include "platform/ui/InterfaceFont.h"
#include "ui/CellPropEditCtrl.h"
#include "ui/FakeEdit.h"

#include <QLineEdit>
#include <QPointer>

bool EditFieldInPlace(QWidget* bar, CFakeEdit* field, CCellPropEditCtrl& editor, int spinMode, int* endKey)
{
    if (!bar || !field)
        return false;
    const QPoint at = field->mapTo(bar, QPoint(0, 0));
    CRect rect(at.x(), at.y(), at.x() + field->width(), at.y() + field->height());
    // One line height plus 4, about the field's middle.
    const int move = 2 - (field->height() - CInterfaceFont::LineHeight()) / 2;
    // With a line height of 13 and a field 21 high, move is 2 - 4 = -2, so each edge goes in by 2
    // and the box is 17 high.
    rect.top -= move;
    rect.bottom += move;
    // Becomes null if the field is destroyed during the edit, so it is not shown again through a
    // dead pointer.
    QPointer<CFakeEdit> guard(field);
    field->hide();
    const bool accepted =
        editor.EditInPlace(bar, rect, CCellPropEditCtrl::kBorderStyle, 0, spinMode, nullptr, 1);
    if (endKey)
        *endKey = editor.GetEndKey();
    if (guard)
        guard->show();
    FocusMainWindow();
    return accepted;
}
