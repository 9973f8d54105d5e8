// In-place cell editor.
#include "ui/CellPropEditCtrl.h"

#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "props/PropLyric.h"
#include "props/Property.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <vector>

namespace {
QString CellToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Edits whose loop runs now; nested edits are possible (a dialog opened from a field).
std::vector<CCellPropEditCtrl*>& RunningEdits()
{
    static std::vector<CCellPropEditCtrl*> edits;
    return edits;
}
}

// The list is not changed while it is walked. Ending an edit here only asks its loop to quit, and
// each entry is erased later, when its own EditInPlace returns from the loop.
void CCellPropEditCtrl::CancelEditsOfSong(const CSeq* song)
{
    if (!song)
        return;
    for (CCellPropEditCtrl* edit : RunningEdits())
        if (edit->m_pSong == song) {
            edit->End(false, 0);
            // Also when an ending key came first and the loop has not returned yet.
            edit->m_bCommit = false;
            edit->m_pSong = nullptr;
        }
}

CCellPropEditCtrl::CCellPropEditCtrl(CSeq* song, CProperty* prop) : CPropEditCtrl(prop, false), m_pSong(song) {}

CCellPropEditCtrl::~CCellPropEditCtrl() = default;

// The first ending wins: a focus loss or second key arriving before the loop has returned changes
// neither the result nor the key. A cancel leaves the key at 0. Quitting the loop only makes exec
// return; parsing and clean-up happen afterwards in EditInPlace.
void CCellPropEditCtrl::End(bool commit, int key)
{
    if (m_bDone)
        return;
    m_bDone = true;
    m_bCommit = commit;
    if (commit)
        m_nEndKey = key;
    if (m_pLoop)
        m_pLoop->quit();
}

bool CCellPropEditCtrl::IsOurs(QObject* o) const
{
    return o && ((m_pEdit && o == m_pEdit.data()) || (m_pSpin && o == m_pSpin.data()));
}

bool CCellPropEditCtrl::EndsFromOutside(QObject* watched, QEvent* e) const
{
    // Qt hands input to the native window object first and then to a widget, and an application
    // filter sees both. Only the delivery to a widget counts, and not one to the field or its spin
    // control.
    if (!dynamic_cast<QWidget*>(watched) || IsOurs(watched))
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: {
        auto* k = static_cast<QKeyEvent*>(e);
        const bool alt = k->modifiers() & Qt::AltModifier;
        // A plain '+' or '-' aimed at another widget passes through and the edit goes on. Any
        // other key there ends it, as does Alt with either sign.
        return alt || !(k->text() == QLatin1String("+") || k->text() == QLatin1String("-"));
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        return true;
    case QEvent::Close:
        // Only the closing of a window that holds the editor; another one going (a splash
        // screen on its timer, a tool window) would otherwise commit whatever is typed so far.
        for (const QObject* o = m_pEdit.data(); o; o = o->parent())
            if (o == watched)
                return true;
        return false;
    default:
        return false;
    }
}

// A separate object watches the application, so that this traffic stays apart from the control's
// own event filter on the field.
class CCellPropEditCtrl::COutsideFilter : public QObject {
public:
    explicit COutsideFilter(CCellPropEditCtrl* owner) : m_owner(owner) {}
    bool eventFilter(QObject* watched, QEvent* e) override { return m_owner->FilterOutside(watched, e); }

private:
    CCellPropEditCtrl* m_owner;
};

bool CCellPropEditCtrl::FilterOutside(QObject* watched, QEvent* e)
{
    if (!m_pLoop)
        return false;
    // The edit has ended but its loop may not have returned yet, so what follows the held event is
    // offered to the holder too, to keep a click together.
    if (m_bDone)
        return m_held.HoldRest(watched, e);
    if (!EndsFromOutside(watched, e))
        return false;
    // The edit ends, committing; the event waits until the editor has gone.
    m_bRetryAllowed = false;
    m_held.Hold(watched, e);
    End(true, 0);
    return true;
}

// Returning true means the key is used up; false leaves it to the field. Keys that end the edit
// pass their code to End, which EditInPlace's caller reads through GetEndKey.
bool CCellPropEditCtrl::OnKeyDown(QKeyEvent* e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool lyric = dynamic_cast<CPropLyric*>(m_pProp) != nullptr;
    if (IsLoneModifier(e->key()))
        return true;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In a lyric, Ctrl+Enter inserts the break mark and editing goes on; in any other property
        // it commits with code 10.
        if (ctrl) {
            if (lyric)
                m_pEdit->insert(QString::fromUtf8(CPropLyric::kBreakMark));
            else
                End(true, 10);
        } else {
            End(true, 13);
        }
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        // Qt reports Shift+Tab as Key_Backtab, so either form has to count as Shift.
        m_bEndShift = e->key() == Qt::Key_Backtab || (e->modifiers() & Qt::ShiftModifier);
        End(true, 9);
        return true;
    case Qt::Key_Escape: End(false, 0); return true;
    case Qt::Key_Up: End(true, 38); return true;
    case Qt::Key_Down: End(true, 40); return true;
    case Qt::Key_Left:
        // Left leaves the cell only from the very start with nothing selected; otherwise the field
        // moves its cursor or drops the selection.
        if (m_pEdit->cursorPosition() == 0 && !m_pEdit->hasSelectedText()) {
            End(true, 37);
            return true;
        }
        return false;
    case Qt::Key_Right: {
        // With a selection its start is compared, so a fully selected "abc" gives 0 < 3 and Right
        // stays in the field. In an empty field 0 >= 0 holds and Right leaves at once.
        const int start = m_pEdit->hasSelectedText() ? m_pEdit->selectionStart() : m_pEdit->cursorPosition();
        if (start >= m_pEdit->text().size()) {
            End(true, 39);
            return true;
        }
        return false;
    }
    case Qt::Key_F5:
        if (m_pSong && PickMarkerTime(m_pSong))
            End(true, 13);
        return true;
    default: break;
    }
    // Space ends the syllable without entering the text, while the hyphen is typed before End so
    // that it is part of what gets parsed. With Ctrl held neither ends the edit.
    if (lyric && m_bSyllableKeys && !ctrl) {
        if (e->key() == Qt::Key_Space) {
            End(true, ' ');
            return true;
        }
        if (e->key() == Qt::Key_Minus) {
            CPropEditCtrl::OnKeyDown(e);  // types the '-'
            End(true, '-');
            return true;
        }
    }
    return CPropEditCtrl::OnKeyDown(e);
}

void CCellPropEditCtrl::OnKillFocus()
{
    CPropEditCtrl::OnKillFocus();
    // Losing the focus other than by one of our own endings cancels.
    if (m_pLoop && !m_bDone)
        End(false, 0);
}

bool CCellPropEditCtrl::EditInPlace(QWidget* parent, const CRect& cell, unsigned style, int firstChar, int spinMode,
                                    const QFont* font, int id)
{
    // An existing field means this object is already editing, so a nested call on it is refused.
    if (!parent || !m_pProp || m_pEdit)
        return false;
    // A widget that still grabs the mouse would receive the clicks meant for the field.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    m_bDone = m_bCommit = false;
    m_nEndKey = 0;
    m_bEndShift = false;
    m_bRetryAllowed = true;
    QLineEdit* edit = Create(parent, cell, id);
    if (!edit)
        return false;
    edit->setFrame((style & kBorderStyle) != 0);
    if ((spinMode == spinInside || spinMode == spinBeside) && m_pProp->CanStep())
        CreateSpin(spinMode == spinInside);
    std::string text;
    m_pProp->Format(text, m_pSong);
    edit->setFont(font ? *font : CInterfaceFont::Normal());
    edit->setText(CellToQ(text));
    edit->selectAll();
    // A valid first character replaces the formatted value, and the cursor goes behind it so that
    // further typing appends. Otherwise the whole value stays selected and typing overwrites it.
    if (firstChar > 0 && m_pProp->IsValidChar(firstChar)) {
        edit->setText(QString(QChar(static_cast<char16_t>(firstChar))));
        edit->setCursorPosition(1);
    }
    edit->show();

    QEventLoop loop;
    m_pLoop = &loop;
    RunningEdits().push_back(this);
    COutsideFilter outside(this);
    qApp->installEventFilter(&outside);
    // One pass is one attempt. A cancel or a successful parse leaves the loop; text the property
    // rejects after a key beeps, is selected again and gets another try.
    for (;;) {
        edit->setFocus(Qt::OtherFocusReason);
        m_bDone = false;
        if (!m_bDone)
            loop.exec();
        if (!m_bCommit || !m_pEdit)
            break;
        if (m_pProp->Parse(m_pEdit->text().toUtf8().constData(), m_pSong))
            break;
        MessageBeep();
        // After a click elsewhere there is no second try, because the held event is waiting to be
        // delivered. The rejected text is dropped and the caller gets false.
        if (!m_bRetryAllowed) {
            m_bCommit = false;
            break;
        }
        m_pEdit->selectAll();
    }
    // The filter and the loop are locals of this call, so the application's filter and m_pLoop
    // must be cleared before it returns.
    qApp->removeEventFilter(&outside);
    m_pLoop = nullptr;
    std::erase(RunningEdits(), this);

    delete m_pSpin.data();
    if (m_pEdit) {
        // Taken off first, so that events sent while the field is being destroyed do not come back
        // to this control.
        m_pEdit->removeEventFilter(this);
        delete m_pEdit.data();
    }
    CRect dirty = cell;
    dirty.bottom += 2;
    parent->update(dirty.ToQRect());
    // Posted, in order, so that whatever the click runs (a toolbar's Stop, a menu) runs after
    // the commit and after the caller's own handling, as if the edit had ended with Enter first.
    m_held.Deliver();
    return m_bCommit;
}
