/*
 * Runs one modal edit of a field value in a line edit placed over a parent widget. The public
 * overloads wrap the value's pointer in a variant and meet in RunFieldEdit, which refuses a second
 * edit and builds the editor on the stack. Run formats the value, shows the box and spins a nested
 * event loop; key presses, focus loss and an application-wide event filter finish it through End,
 * which records the outcome and quits the loop. On acceptance Read parses the text and writes the
 * caller's variable, and a failed read reopens the box or gives up.
 */
#include "panels/dialogs/FieldEditInPlace.h"

#include "panels/dialogs/FieldValue.h"
#include "panels/dialogs/PanelFieldProp.h"
#include "panels/model/PanelMetrics.h"
#include "panels/ui/PanelDC.h"
#include "platform/ui/MessageBox.h"
#include "ui/HeldClick.h"
#include "ui/PropEditCtrl.h"

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <variant>

namespace {

// Stands for a line break inside the one-line box; ParseFieldText turns the same character, as
// UTF-8, back into a newline, so both must stay equal.
constexpr char16_t kInPlacePilcrow = 0xB6;

using ValueRef = std::variant<int32_t*, std::string*, std::vector<uint8_t>*>;

QString ToQ(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

bool IsTextKind(int kind)
{
    return kind == kFieldText || kind == kFieldMultiLine;
}

// The edit box of one in-place edit. The property behind it filters the typed characters by kind
// and shows the notes played in a pitch field; reading and stepping are the field's own.
class CFieldInPlaceEditor : public CPropEditCtrl {
public:
    CFieldInPlaceEditor(int kind, ValueRef value, int lo, int hi)
        : CPropEditCtrl(nullptr, false), m_kind(kind), m_value(value), m_lo(lo), m_hi(hi)
    {
        if (kind == kFieldPitch)
            m_prop = std::make_unique<CPanelPitchProp>(kind, lo, hi, 0, 0, lo);
        else
            m_prop = std::make_unique<CPanelFieldProp>(kind, lo, hi, 0);
        m_pProp = m_prop.get();
    }

    bool Run(QWidget* parent, const QFont* font, const QRect& rect, unsigned styles, int firstChar, int* endKey);
    void Cancel() { End(false, 0, false); }

    static CFieldInPlaceEditor* s_running;

protected:
    bool OnKeyDown(QKeyEvent* e) override;
    void OnKillFocus() override
    {
        CPropEditCtrl::OnKillFocus();
        if (m_pLoop && !m_bDone)
            End(false, 0, false);
    }

private:
    class COutsideFilter : public QObject {
    public:
        explicit COutsideFilter(CFieldInPlaceEditor* owner) : m_owner(owner) {}
        bool eventFilter(QObject* watched, QEvent* e) override { return m_owner->FilterOutside(watched, e); }

    private:
        CFieldInPlaceEditor* m_owner;
    };

    bool Format(std::string& out) const;
    bool Read(const QString& text);
    void Step(int ch);
    void End(bool accept, int key, bool fromOutside);
    bool FilterOutside(QObject* watched, QEvent* e);
    // Room for the text with one place for a terminator, which Run takes off again for the box's
    // limit. A SysEx byte needs two digits and a blank: for 4 bytes 3 * 4 - 1 = 11 characters, as
    // in "F0 01 02 F7".
    int BufferSize() const
    {
        if (IsTextKind(m_kind))
            return m_hi;
        return m_kind == kFieldSysx ? 3 * m_hi : 128;
    }

    int m_kind;
    ValueRef m_value;
    int m_lo, m_hi;
    // A pitch field's property polls the notes played; it is an integer one for the rest.
    std::unique_ptr<CProperty> m_prop;
    QEventLoop* m_pLoop = nullptr;
    bool m_bDone = false;
    bool m_bAccept = false;
    bool m_bFromOutside = false;
    int m_nEndKey = 0;
    // The press or close that ended the edit from outside, with the rest of its click.
    CHeldClick m_held;
};

CFieldInPlaceEditor* CFieldInPlaceEditor::s_running = nullptr;

// Doubles as the check that variant type and kind agree and that the pointer is not null. Run
// stops on false, so Read can dereference the pointer without testing it again.
bool CFieldInPlaceEditor::Format(std::string& out) const
{
    if (auto* const* v = std::get_if<int32_t*>(&m_value))
        return *v && !IsTextKind(m_kind) && m_kind != kFieldSysx && FormatFieldValue(**v, m_kind, out, m_lo);
    if (auto* const* t = std::get_if<std::string*>(&m_value)) {
        if (!*t || !IsTextKind(m_kind))
            return false;
        out = FormatFieldText(**t, m_kind);
        return true;
    }
    auto* bytes = std::get<std::vector<uint8_t>*>(m_value);
    if (!bytes || m_kind != kFieldSysx)
        return false;
    out = FormatSysxField(*bytes);
    return true;
}

// On failure the caller's value stays as it was, and Run decides whether the box stays open. A
// number is parsed into a copy first; SysEx bytes go into a local vector, and their error text is
// shown before Run beeps. Texts cannot fail, they are cut to fit.
bool CFieldInPlaceEditor::Read(const QString& text)
{
    const std::string s = text.toStdString();
    if (auto* const* v = std::get_if<int32_t*>(&m_value)) {
        int32_t read = **v;
        if (!ParseFieldValue(s.c_str(), m_kind, &read, m_lo, m_hi))
            return false;
        **v = read;
        return true;
    }
    if (auto* const* t = std::get_if<std::string*>(&m_value)) {
        **t = ParseFieldText(s, m_kind, m_hi);
        return true;
    }
    std::vector<uint8_t> bytes;
    std::string message;
    if (!ParseSysxField(s.c_str(), m_hi, bytes, &message)) {
        if (!message.empty())
            WarningMessageText(ToQ(message));
        return false;
    }
    *std::get<std::vector<uint8_t>*>(m_value) = std::move(bytes);
    return true;
}

// Works on the text in the box, not on the caller's value, so Escape still discards the steps.
// With "12" in a kFieldInt box, ']' gives 22 if hi allows it.
void CFieldInPlaceEditor::Step(int ch)
{
    int32_t v = 0;
    std::string text;
    if (IsTextKind(m_kind) || m_kind == kFieldSysx ||
        !ParseFieldValue(m_pEdit->text().toStdString().c_str(), m_kind, &v, m_lo, m_hi)) {
        MessageBeep();
        return;
    }
    StepFieldValue(ch, m_kind, m_lo, m_hi, &v);
    FormatFieldValue(v, m_kind, text, m_lo);
    SetTextSelected(text);
}

// The first call wins: later ones, such as the call from the box's destroyed signal when Run
// deletes it, must not overwrite the recorded result.
void CFieldInPlaceEditor::End(bool accept, int key, bool fromOutside)
{
    if (m_bDone)
        return;
    m_bDone = true;
    m_bAccept = accept;
    m_bFromOutside = fromOutside;
    m_nEndKey = key;
    if (m_pLoop)
        m_pLoop->quit();
}

// True swallows the key, false passes it on to the line edit. The order matters: modifiers and Alt
// first, then the ending keys, then the stepping keys, and the rest reaches the base class.
bool CFieldInPlaceEditor::OnKeyDown(QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool ctrl = mods & Qt::ControlModifier;
    const int key = e->key();
    if (IsLoneModifier(key))
        return true;
    // Ctrl+Alt is let through because AltGr is reported that way on Windows.
    if ((mods & Qt::AltModifier) && !ctrl) {
        // A system key (a menu's mnemonic) ends the edit as a click elsewhere would.
        End(true, 0, true);
        return false;
    }
    const QString text = e->text();
    const bool pad = mods & Qt::KeypadModifier;
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!ctrl)
            End(true, kFieldEndEnter, false);
        else if (m_kind == kFieldMultiLine)
            m_pEdit->insert(QString(QChar(kInPlacePilcrow)));
        else
            End(true, kFieldEndCtrlEnter, false);
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: End(true, kFieldEndTab, false); return true;
    case Qt::Key_Up: End(true, kFieldEndUp, false); return true;
    case Qt::Key_Down: End(true, kFieldEndDown, false); return true;
    case Qt::Key_Escape: End(false, kFieldEndEscape, false); return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        // With "120" fully selected the start is 0, so Left ends the edit at once, while Right
        // first goes to the box, drops the selection and ends the edit on the next press at
        // position 3.
        const int start = m_pEdit->hasSelectedText() ? m_pEdit->selectionStart() : m_pEdit->cursorPosition();
        if (key == Qt::Key_Left ? start == 0 : start >= m_pEdit->text().size()) {
            End(true, key == Qt::Key_Left ? kFieldEndLeft : kFieldEndRight, false);
            return true;
        }
        return false;
    }
    default: break;
    }
    if (pad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        Step(key == Qt::Key_Plus ? '+' : '-');
        return true;
    }
    if (ctrl)
        return false;  // the box's own copy, paste, cut and undo
    if (text == QLatin1String("[") || text == QLatin1String("]")) {
        Step(text.at(0).toLatin1());
        return true;
    }
    if (m_kind == kFieldMultiLine) {
        // A word of a multi-line text ends at a blank (not typed) or after a hyphen.
        if (text == QLatin1String(" ")) {
            End(true, ' ', false);
            return true;
        }
        if (text == QLatin1String("-") || text == QLatin1String("+")) {
            // Inserted before End so that the hyphen is part of the text Read stores.
            m_pEdit->insert(text);
            if (text == QLatin1String("-"))
                End(true, '-', false);
            return true;
        }
    }
    return CPropEditCtrl::OnKeyDown(e);
}

// Sees events for the whole application before their receivers do; true stops an event there. Once
// the edit is done, later events are offered to m_held first, so that the rest of a held click
// stays together with its press.
bool CFieldInPlaceEditor::FilterOutside(QObject* watched, QEvent* e)
{
    if (!m_pLoop || !m_pEdit || watched == m_pEdit.data())
        return false;
    if (m_bDone)
        return m_held.HoldRest(watched, e);
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || !w->isAncestorOf(m_pEdit))
        return false;  // other windows go on as usual
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Only keys the box let through reach the windows holding it: they stay with the box.
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Close:
        m_held.Hold(watched, e);
        End(true, 0, true);
        return true;
    default: return false;
    }
}

bool CFieldInPlaceEditor::Run(QWidget* parent, const QFont* font, const QRect& rect, unsigned styles, int firstChar,
                              int* endKey)
{
    std::string text;
    if (!Format(text))
        return false;
    // The window under the box gives up its mouse capture.
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    // The nested loop can run code that destroys the parent, and the box with it; both are tracked
    // so that nothing below touches a dead widget.
    QPointer<QWidget> guardParent(parent);
    QLineEdit* edit = Create(parent, CRect(rect), 0);
    edit->setFrame((styles & kFieldEditBorder) != 0);
    edit->setFont(font ? *font : PanelFont(kPanelFontValue));
    edit->setMaxLength(std::max(0, BufferSize() - 1));
    edit->setText(ToQ(text));
    edit->selectAll();
    // setText drops the selection made above and leaves the cursor behind the character, so the
    // next key adds to it.
    if (firstChar > 0 && IsFieldChar(firstChar, m_kind))
        edit->setText(QString(QChar(static_cast<char32_t>(firstChar))));
    QObject::connect(edit, &QObject::destroyed, this, [this] { End(false, 0, false); });
    edit->show();

    QEventLoop loop;
    // Must be set before the filter and the focus call, since End quits the loop through it.
    m_pLoop = &loop;
    COutsideFilter outside(this);
    qApp->installEventFilter(&outside);
    bool accepted = false;
    for (;;) {
        m_bDone = false;
        if (m_pEdit)
            m_pEdit->setFocus(Qt::OtherFocusReason);
        // Setting the focus can itself end the edit; a quit before exec is lost, so starting the
        // loop then would hang.
        if (!m_bDone)
            loop.exec();
        if (!m_bAccept || !m_pEdit)
            break;
        if (Read(m_pEdit->text())) {
            accepted = true;
            break;
        }
        MessageBeep();
        // An edit ended from outside is not reopened: the held click still has to go through, so
        // the old value stays.
        if (m_bFromOutside)
            break;
        m_pEdit->selectAll();
    }
    qApp->removeEventFilter(&outside);
    // Cleared before the box is deleted, so the focus loss that causes no longer counts as an
    // ending.
    m_pLoop = nullptr;
    if (endKey)
        *endKey = m_nEndKey;
    if (m_pEdit) {
        m_pEdit->removeEventFilter(this);
        delete m_pEdit.data();
    }
    if (guardParent)
        guardParent->update(rect.adjusted(0, 0, 0, 2));
    // Delivered in order after the edit, as if it had ended with Enter first.
    m_held.Deliver();
    return accepted;
}

// Zeroes endKey before any refusal, so a refused edit does not leave a stale key. The kind is
// resolved here once, so a change of the time or bank format during the edit does not affect it.
bool RunFieldEdit(QWidget* parent, const QFont* font, int x, int y, int width, int height, int kind, ValueRef value, int lo,
          int hi, unsigned styles, int firstChar, int* endKey)
{
    if (endKey)
        *endKey = 0;
    if (CFieldInPlaceEditor::s_running)
        return false;
    if (!parent)
        parent = QApplication::activeWindow();
    if (!parent)
        return false;
    CFieldInPlaceEditor editor(ResolveFieldKind(kind), value, lo, hi);
    CFieldInPlaceEditor::s_running = &editor;
    const bool accepted = editor.Run(parent, font, QRect(x, y, width, height), styles, firstChar, endKey);
    CFieldInPlaceEditor::s_running = nullptr;
    return accepted;
}
} // namespace

bool EditFieldInPlace(QWidget* parent, const QFont* font, int x, int y, int width, int height, int kind,
                      int32_t* value, int lo, int hi, unsigned styles, int firstChar, int* endKey)
{
    return RunFieldEdit(parent, font, x, y, width, height, kind, value, lo, hi, styles, firstChar, endKey);
}

bool EditFieldInPlace(QWidget* parent, const QFont* font, int x, int y, int width, int height, int kind,
                      std::string* text, int lo, int hi, unsigned styles, int firstChar, int* endKey)
{
    return RunFieldEdit(parent, font, x, y, width, height, kind, text, lo, hi, styles, firstChar, endKey);
}

bool EditFieldInPlace(QWidget* parent, const QFont* font, int x, int y, int width, int height, int kind,
                      std::vector<uint8_t>* bytes, int lo, int hi, unsigned styles, int firstChar, int* endKey)
{
    return RunFieldEdit(parent, font, x, y, width, height, kind, bytes, lo, hi, styles, firstChar, endKey);
}

// Asks the loop to quit and returns at once; the box is deleted when Run gets control back, so it
// can still exist when this returns.
void CancelFieldEditInPlace()
{
    if (CFieldInPlaceEditor::s_running)
        CFieldInPlaceEditor::s_running->Cancel();
}

bool IsFieldEditInPlaceRunning()
{
    return CFieldInPlaceEditor::s_running != nullptr;
}
