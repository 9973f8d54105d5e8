// Key names in menu texts: after a tab, the key the user bound to the command, then the
// command's accelerator keys that no binding takes over ("\tShift+F2, F5"). The same rule
// decides which accelerators stay shortcuts of the menu's actions.
#pragma once

#include "document/KeyBindings.h"

#include <QKeyCombination>
#include <QKeySequence>
#include <QString>
#include <vector>

class QAction;

// Accelerator keys of a key text such as "Ctrl+N" or "F5, Shift+F5"; unreadable parts skipped.
std::vector<SAccelKey> ParseAccelKeys(const QString& keyText);
SAccelKey AccelKeyFromQt(QKeyCombination key);
QKeySequence AccelKeySequence(SAccelKey key);
// "Ctrl+", "Alt+", "Shift+" for the flags, then the key's name.
QString AccelKeyName(SAccelKey key);

// The menu text cut at its tab, followed by the key names of the command.
QString MenuTextWithKeys(const QString& menuText, int id, const CKeyBindings* bindings);
// The accelerator keys of the menu text that remain shortcuts: those whose key slot is empty.
std::vector<SAccelKey> FreeAccelKeys(const QString& menuText, const CKeyBindings* bindings);
// Gives a menu action its text with key names and its remaining accelerator shortcuts.
void ApplyMenuKeyNames(QAction* action, int id, const CKeyBindings* bindings);
// The same with the menu's own text for the command.
void ApplyMenuKeyNames(QAction* action, int id, const QString& menuText, const CKeyBindings* bindings);
