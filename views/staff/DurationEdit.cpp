/*
 * Ends an edit by moving the focus, so that one place decides what is reported. A leaving key
 * makes Leave note the verdict and clear the focus; the focus loss then runs OnKillFocus, which
 * passes the verdict on through m_leave. A focus loss that did not start in Leave reports false.
 */
#include "views/staff/DurationEdit.h"

#include <QKeyEvent>
#include <QLineEdit>

CDurationEdit::CDurationEdit(CProperty* prop, std::function<void(bool commit)> leave)
    : CPropEditCtrl(prop, false), m_leave(std::move(leave))
{
}

void CDurationEdit::Leave(bool commit)
{
    // Both flags are set before clearFocus, which brings on the focus loss at once; set after it,
    // they would still be false there and the typed value would be reported as dropped.
    m_commit = commit;
    m_leaving = true;
    // The focus leaves; the focus loss takes or drops the text.
    if (QLineEdit* edit = GetEdit(); edit && edit->window())
        edit->clearFocus();
}

bool CDurationEdit::OnKeyDown(QKeyEvent* e)
{
    QLineEdit* edit = GetEdit();
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Up:
    case Qt::Key_Down:
        Leave(true);
        return true;
    case Qt::Key_Escape:
        Leave(false);
        return true;
    case Qt::Key_Left:
        // With text selected, Left only collapses the selection, so the field keeps the key.
        if (edit && edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
            Leave(true);
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (edit && edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()) {
            Leave(true);
            return true;
        }
        return false;
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
        if (ctrl)
            return false; // the edit's own clipboard and undo
        break;
    default:
        break;
    }
    return CPropEditCtrl::OnKeyDown(e);
}

void CDurationEdit::OnSetFocus()
{
    m_commit = false;
    m_leaving = false;
    CPropEditCtrl::OnSetFocus();
}

void CDurationEdit::OnKillFocus()
{
    CPropEditCtrl::OnKillFocus();
    // A click elsewhere leaves without taking the text.
    const bool commit = m_leaving && m_commit;
    m_leaving = false;
    m_commit = false;
    if (m_leave)
        m_leave(commit);
}
