// The key slots as shortcuts of the main window: each slot that holds an action gets a key
// that runs its binding, application-wide.
#pragma once

#include <QObject>
#include <vector>

class CKeyBindings;
class QAction;
class QWidget;

class CKeyBindingKeys : public QObject {
public:
    explicit CKeyBindingKeys(QWidget* window);
    // Makes the shortcuts again from the slots.
    void Refresh(CKeyBindings* bindings);

private:
    QWidget* m_window;
    std::vector<QAction*> m_actions;
};
