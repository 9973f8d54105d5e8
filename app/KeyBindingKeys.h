// The key slots on the keyboard: a key press whose slot holds an action runs that binding before
// any window sees the key, in the main window and in its dialogs alike (so that keys bound to
// dialog buttons work while a dialog is open). Accelerators of the same keys give way to them.
#pragma once

#include <QObject>

class CKeyBindings;
class QWidget;

class CKeyBindingKeys : public QObject {
public:
    explicit CKeyBindingKeys(QWidget* window);
    void Refresh(CKeyBindings* bindings) { m_bindings = bindings; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CKeyBindings* m_bindings = nullptr;
};
