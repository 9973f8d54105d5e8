#include "app/KeyBindingKeys.h"

#include "app/MenuKeyNames.h"
#include "app/doc/KeyBindings.h"

#include <QAction>
#include <QWidget>

CKeyBindingKeys::CKeyBindingKeys(QWidget* window) : QObject(window), m_window(window) {}

void CKeyBindingKeys::Refresh(CKeyBindings* bindings)
{
    for (QAction* action : m_actions) {
        m_window->removeAction(action);
        delete action;
    }
    m_actions.clear();
    if (!bindings)
        return;
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        if (bindings->GetSlot(slot) == kBindingEmpty)
            continue;
        auto* action = new QAction(this);
        action->setShortcut(AccelKeySequence(CKeyBindings::SlotKey(slot)));
        action->setShortcutContext(Qt::ApplicationShortcut);
        // The slot is read when the key is pressed, so a changed binding needs no new action.
        connect(action, &QAction::triggered, this, [bindings, slot] { bindings->RunBinding(bindings->GetSlot(slot)); });
        m_window->addAction(action);
        m_actions.push_back(action);
    }
}
