// Message boxes on QMessageBox.
#include "platform/ui/MessageBox.h"

#include "platform/ui/Wnd.h"

#include <QApplication>
#include <QMessageBox>

namespace {
// Shows modal boxes and beeps, or passes both to replaceable hooks. Each hook lives in a
// function-local static, which the setters overwrite and the calls test first; an empty one lets
// Qt act. WarningMessageText goes through MessageBoxText, so one hook catches both.
MessageBoxHook& Hook()
{
    static MessageBoxHook h;
    return h;
}
std::function<void()>& BeepHook()
{
    static std::function<void()> h;
    return h;
}
}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) { Hook() = std::move(hook); }
void SetBeepHook(std::function<void()> hook) { BeepHook() = std::move(hook); }

int MessageBoxText(QWidget* parent, const QString& text, const QString& caption, unsigned type)
{
    if (Hook())
        return Hook()(text, caption, type);
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setText(text);
    // A box without a caption of its own is the program's.
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral("Hearthdesk") : caption);
    // The icon sits in the high half of the low byte and the buttons in the low half: 0x31 splits
    // into 0x30, a warning, and 0x1, OK and Cancel.
    switch (type & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNOCANCEL: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Results other than OK, Yes and No count as a cancel, so callers need to handle only the four
    // ids.
    default: return IDCANCEL;
    }
}

void WarningMessageText(const QString& text, int)
{
    MessageBoxText(nullptr, text, QString(), MB_OK | MB_ICONWARNING);
}

void MessageBeep()
{
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}
