// Property edit field.
#include "ui/PropEditCtrl.h"

#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/Wnd.h"
#include "ui/ActiveSong.h"
#include "props/PropPitch.h"
#include "props/PropTime.h"
#include "ui/SpinCtrl.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <climits>
#include <memory>

namespace {
// Starts empty and is shared by all controls; PickMarkerTime tests it before calling, so F5 does
// nothing until SetMarkerPicker has run.
std::function<bool(CSeq*, QWidget*, int&)>& MarkerPicker()
{
    static std::function<bool(CSeq*, QWidget*, int&)> f;
    return f;
}
std::function<int(bool)>& LastNoteSource()
{
    static std::function<int(bool)> f;
    return f;
}
QString PropToQ(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

void CPropEditCtrl::SetMarkerPicker(std::function<bool(CSeq*, QWidget*, int&)> picker)
{
    MarkerPicker() = std::move(picker);
}

void CPropEditCtrl::SetLastNoteSource(std::function<int(bool)> source)
{
    LastNoteSource() = std::move(source);
}

CPropEditCtrl::CPropEditCtrl(CProperty* prop, bool reformatOnKillFocus) : m_pProp(prop), m_bReformat(reformatOnKillFocus) {}

CPropEditCtrl::~CPropEditCtrl()
{
    // The pointer reads null if the spin is already destroyed, and deleting null does nothing.
    delete m_pSpin.data();
    if (m_pEdit) {
        m_pEdit->removeEventFilter(this);
        // A dialog shown again attaches afresh; its edit must not lose more width each time.
        if (m_narrowedBy)
            m_pEdit->resize(m_pEdit->width() + m_narrowedBy, m_pEdit->height());
    }
}

bool CPropEditCtrl::SubclassEdit(QLineEdit* edit)
{
    // One control serves one edit, since the filter and m_narrowedBy belong to it. The pointer
    // clears itself when the edit is destroyed, after which another can be attached.
    if (!edit || m_pEdit)
        return false;
    m_pEdit = edit;
    edit->installEventFilter(this);
    return true;
}

QLineEdit* CPropEditCtrl::Create(QWidget* parent, const CRect& rect, int id)
{
    auto* e = new QLineEdit(parent);
    SetDlgCtrlID(e, id);
    e->setGeometry(rect.ToQRect());
    SubclassEdit(e);
    return e;
}

// Places the spin at the edit's right border. With a character width of 7 and an edit from 100 to
// 200, narrow shrinks the edit to 186 and puts the spin at 186 to 200; otherwise the edit stays
// and the spin covers 200 to 214.
bool CPropEditCtrl::CreateSpin(bool narrow)
{
    if (!m_pEdit || m_pSpin || !m_pEdit->parentWidget())
        return false;
    QWidget* parent = m_pEdit->parentWidget();
    const int w = CInterfaceFont::BoldAvgCharWidth();
    const int h = CInterfaceFont::LineHeight();
    CRect r(m_pEdit->geometry());
    if (narrow) {
        r.right -= 2 * w;
        m_pEdit->setGeometry(r.ToQRect());
        m_narrowedBy = 2 * w;
    }
    CRect spin(r.right, r.top, r.right + 2 * w, r.bottom);
    // An edit lower than one and a half text lines gets a taller spin, centred on it. With h = 16
    // and an edit 20 high, 40 < 48, so the spin is 24 high and starts 2 above the edit.
    if (r.Height() * 2 < 3 * h) {
        const int sh = h * 3 / 2;
        spin.top = r.top + (r.Height() - sh) / 2;
        spin.bottom = spin.top + sh;
        // Sticking out of the parent, the spin is shifted and keeps its height: -2 to 22 becomes 0
        // to 24.
        if (spin.top < 0) {
            spin.bottom -= spin.top;
            spin.top = 0;
        } else if (spin.bottom > parent->height()) {
            spin.top -= spin.bottom - parent->height();
            spin.bottom = parent->height();
        }
    }
    m_pSpin = new CSpinCtrl(this);
    return m_pSpin->Create(spin, parent, 0xFFFF);
}

void CPropEditCtrl::SetTextSelected(const std::string& text)
{
    if (!m_pEdit)
        return;
    m_pEdit->setText(PropToQ(text));
    m_pEdit->selectAll();
}

// insert() replaces the selection and works at the cursor, as typing would.
void CPropEditCtrl::InsertChar(char ch)
{
    if (m_pEdit)
        m_pEdit->insert(QString(QLatin1Char(ch)));
}

// Works on a clone, so m_pProp keeps its value until the owner commits the text. The keys, the
// spin through OnVScroll and the brackets all end up here.
void CPropEditCtrl::StepValue(int key)
{
    if (!m_pProp || !m_pEdit || !m_pProp->CanStep())
        return;
    CSeq* song = GetActiveSong();
    std::unique_ptr<CProperty> copy(m_pProp->Clone());
    // A text that does not parse leaves the copy at the stored value.
    copy->Parse(m_pEdit->text().toUtf8().constData(), song);
    copy->Step(key, song);
    std::string text;
    copy->Format(text, song);
    SetTextSelected(text);
    if (m_bNotifyParent) {
        // Sent after the new text is in place, so an owner that reads the edit sees the stepped
        // value. A parent that is no IVScrollTarget gets nothing.
        if (auto* t = dynamic_cast<IVScrollTarget*>(m_pEdit->parentWidget())) {
            // The reverse of the mapping in OnVScroll: ']' goes out as SB_PAGEUP, and '[' takes
            // the last branch.
            const int code = key == '+' ? SB_LINEUP : key == '-' ? SB_LINEDOWN : key == ']' ? SB_PAGEUP : SB_PAGEDOWN;
            t->OnVScroll(code, 0, nullptr);
        }
    }
}

bool CPropEditCtrl::PickMarkerTime(CSeq* song)
{
    if (!m_pProp || !m_pProp->IsTime() || !MarkerPicker())
        return false;
    int tick = 0;
    if (!MarkerPicker()(song, m_pEdit ? m_pEdit->window() : nullptr, tick))
        return false;
    // Shown in the program-wide time display mode.
    CPropTime t(tick, 0, INT32_MAX);
    std::string text;
    t.Format(text, song);
    SetTextSelected(text);
    return true;
}

void CPropEditCtrl::OnVScroll(int code)
{
    switch (code) {
    case SB_LINEUP: StepValue('+'); break;
    case SB_LINEDOWN: StepValue('-'); break;
    case SB_PAGEUP: StepValue(']'); break;
    case SB_PAGEDOWN: StepValue('['); break;
    default: break;
    }
}

bool CPropEditCtrl::IsLoneModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock: return true;
    default: return false;
    }
}

// The result goes straight back through eventFilter, so true hides the key from the line edit and
// false lets the edit handle it.
bool CPropEditCtrl::OnKeyDown(QKeyEvent* e)
{
    const bool keypad = e->modifiers() & Qt::KeypadModifier;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const int key = e->key();
    // Tested before Ctrl and before the plain plus and minus, so the keypad keys step the value
    // while the main ones type a sign.
    if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        StepValue(key == Qt::Key_Plus ? '+' : '-');
        return true;
    }
    if (key == Qt::Key_F5) {
        PickMarkerTime(GetActiveSong());
        return false;
    }
    if (ctrl)
        return false;  // the edit's own copy, paste, cut and undo
    // The sign is inserted here and the key is used up whether or not the property takes it;
    // passing it on would type it twice.
    if (key == Qt::Key_Plus) {
        if (m_pProp && m_pProp->IsValidChar('+'))
            InsertChar('+');
        return true;
    }
    if (key == Qt::Key_Minus && !(e->modifiers() & Qt::ShiftModifier)) {
        if (m_pProp && m_pProp->IsValidChar('-'))
            InsertChar('-');
        return true;
    }
    // Characters.
    const QString text = e->text();
    // Control characters such as Tab (0x09), Return (0x0D) and Escape (0x1B) are below 0x20 and go
    // on to the edit unfiltered.
    if (text.isEmpty() || key == Qt::Key_Backspace || text.at(0).unicode() < 0x20)
        return false;
    const char32_t ch = text.at(0).unicode();
    // Brackets are step keys even for a property that would accept them as text.
    if (ch == ']' || ch == '[') {
        StepValue(static_cast<int>(ch));
        return true;
    }
    // Catches signs that did not match the key tests above, for instance a '-' produced with Shift
    // held.
    if (ch == '+' || ch == '-')
        return true;
    // A character the property refuses is swallowed. Without a property, all characters that get
    // this far are.
    return !(m_pProp && m_pProp->IsValidChar(static_cast<int>(ch)));
}

void CPropEditCtrl::OnSetFocus()
{
    // The cast limits note entry to pitch properties, and the timer test keeps a second focus
    // event from starting another timer.
    if (dynamic_cast<CPropPitch*>(m_pProp) && LastNoteSource() && !m_noteTimer) {
        // Clears the last note first, so one played before the field had the focus is not taken
        // over.
        LastNoteSource()(true);
        m_noteTimer = startTimer(200);
    }
}

void CPropEditCtrl::OnKillFocus()
{
    // Must come before the early return below, or a field without reformatting would go on polling
    // after losing the focus.
    if (m_noteTimer) {
        killTimer(m_noteTimer);
        m_noteTimer = 0;
    }
    if (!m_bReformat || !m_pProp || !m_pEdit)
        return;
    CSeq* song = GetActiveSong();
    std::unique_ptr<CProperty> copy(m_pProp->Clone());
    // Text that does not parse stays as typed, with a beep, so the user can correct it.
    if (copy->Parse(m_pEdit->text().toUtf8().constData(), song)) {
        std::string text;
        copy->Format(text, song);
        m_pEdit->setText(PropToQ(text));
    } else {
        MessageBeep();
    }
}

// Polls for a played note while the field has the focus. m_pProp is not null here, because the
// timer starts only after the pitch cast in OnSetFocus has succeeded.
void CPropEditCtrl::timerEvent(QTimerEvent* e)
{
    if (e->timerId() != m_noteTimer || !LastNoteSource())
        return;
    const int note = LastNoteSource()(false);
    if (note < 0 || note > 127)
        return;
    // Marks the note as taken; otherwise each tick would write it again over whatever the user
    // typed since.
    LastNoteSource()(true);
    std::unique_ptr<CProperty> copy(m_pProp->Clone());
    if (copy->SetVariant(CVariant::FromI4(note))) {
        std::string text;
        copy->Format(text, GetActiveSong());
        SetTextSelected(text);
    }
}

// Runs before the edit sees the event, so on focus loss the text is reformatted before the edit's
// own focus handling. Focus events return false because the edit still needs them.
bool CPropEditCtrl::eventFilter(QObject* watched, QEvent* e)
{
    if (watched != m_pEdit)
        return false;
    switch (e->type()) {
    case QEvent::KeyPress: return OnKeyDown(static_cast<QKeyEvent*>(e));
    case QEvent::FocusIn: OnSetFocus(); break;
    case QEvent::FocusOut: OnKillFocus(); break;
    default: break;
    }
    return false;
}
