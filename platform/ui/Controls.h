// What the dialog code asks of a control whatever widget stands for it: its class name, button
// style, check state, group start and slider settings.
#pragma once

#include <QString>

class QWidget;

// Button styles (the low four bits).
enum EButtonStyle { BS_PUSHBUTTON = 0, BS_DEFPUSHBUTTON = 1, BS_CHECKBOX = 2, BS_AUTOCHECKBOX = 3,
                    BS_AUTO3STATE = 6, BS_GROUPBOX = 7, BS_AUTORADIOBUTTON = 9, BS_OWNERDRAW = 11 };
// Static styles (the low five bits).
enum EStaticStyle { SS_LEFT = 0, SS_CENTER = 1, SS_RIGHT = 2, SS_ETCHEDHORZ = 0x10 };
// Check states.
enum ECheckState { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// "EDIT", "BUTTON", "STATIC", "COMBOBOX", "LISTBOX", "msctls_trackbar32", "SysTabControl32", or
// Qt's class name for anything else.
QString GetWindowClassName(const QWidget* w);
// The button's style; -1 when it is no button.
int GetButtonStyle(const QWidget* w);
int GetStaticStyle(const QWidget* w);
void SetStaticStyle(QWidget* w, int style);
bool IsRadioButton(const QWidget* w);

int GetButtonCheck(const QWidget* w);
// Sets the check state; clearing works for exclusive radio buttons too.
void SetButtonCheck(QWidget* w, int state);

// The group style: a control that starts a new group of controls.
bool IsGroupStart(const QWidget* w);
void SetGroupStart(QWidget* w, bool on);

// The direct children of the parent in window order (the order they were created).
QList<QWidget*> ChildWindows(const QWidget* parent);
