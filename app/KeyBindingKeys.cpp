/*
 * Watches the whole application's key presses and runs the action bound to the key's slot,
 * swallowing the press when it does.
 */
#include "app/KeyBindingKeys.h"

#include "app/MenuKeyNames.h"
#include "document/KeyBindings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

CKeyBindingKeys::CKeyBindingKeys(QWidget* window) : QObject(window)
{
    qApp->installEventFilter(this);
}

bool CKeyBindingKeys::eventFilter(QObject* watched, QEvent* event)
{
    // Qt hands a key press to the window object before the widget; only the widget's event counts
    // here.
    if (event->type() != QEvent::KeyPress || !m_bindings || !watched->isWidgetType())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const int slot = CKeyBindings::SlotOfKey(AccelKeyFromQt(key->keyCombination()));
    if (slot < 0)
        return false;
    const BindingCode code = m_bindings->GetSlot(slot);
    if (code == kBindingEmpty)
        return false;
    m_bindings->RunBinding(code);
    return true;
}
