// Message boxes and beeps. A hook can answer them instead of showing a box (tests, scripted runs).
#pragma once

#include <QString>
#include <functional>

class QWidget;

enum EMessageBoxType : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
    MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
};

// Shows a box and returns the button chosen (IDOK, IDCANCEL, IDYES, IDNO).
int MessageBoxText(QWidget* parent, const QString& text, const QString& caption, unsigned type);
// A warning box with one OK button; help id 0 means none.
void WarningMessageText(const QString& text, int helpId = 0);
// The platform's default beep.
void MessageBeep();

using MessageBoxHook = std::function<int(const QString& text, const QString& caption, unsigned type)>;
// While set, boxes go to the hook and are not shown. Pass an empty function to show boxes again.
void SetMessageBoxHook(MessageBoxHook hook);
// While set, beeps go to the hook.
void SetBeepHook(std::function<void()> hook);
