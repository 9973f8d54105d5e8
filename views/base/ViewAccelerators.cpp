/*
 * Turns a bare Space, R or W into a transport command while the focus lies inside a child frame.
 * The key is matched against the table first; then a focused text field, or a view that takes its
 * own keys, can keep it. An answer of 0 means no command applies.
 */
#include "views/base/ViewAccelerators.h"

#include "resources/CommandIds.h"
#include "views/base/AppView.h"
#include "views/base/AppViews.h"
#include "views/base/ChildFrame.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

struct SViewAccel {
    int key;
    int command;
};
const SViewAccel kViewAccels[] = {
    {Qt::Key_Space, ID_TRANSPORT_PLAY},  // Play (stops when playing)
    {Qt::Key_R, ID_TRANSPORT_RECORD},      // Record
    {Qt::Key_W, ID_TRANSPORT_REWIND},      // Rewind
};

bool TakesText(QWidget* w)
{
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTextEdit*>(w) ||
        qobject_cast<QPlainTextEdit*>(w))
        return true;
    auto* combo = qobject_cast<QComboBox*>(w);
    return combo && combo->isEditable();
}

} // namespace

int ViewAcceleratorOfKey(const QKeyEvent& key)
{
    // Only the bare key: Shift+R or Ctrl+W are other commands.
    const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
    // The keypad flag is masked out above, so it does not count as a modifier.
    if (mods != Qt::NoModifier)
        return 0;
    for (const SViewAccel& a : kViewAccels)
        if (a.key == key.key())
            return a.command;
    return 0;
}

int ViewAcceleratorCommand(QWidget* focus, const QKeyEvent& key)
{
    const int command = ViewAcceleratorOfKey(key);
    if (!command || !focus || TakesText(focus))
        return 0;
    QWidget* w = focus;
    // Climbs from the focused widget to its child frame; focus outside one gives no command.
    while (w && !dynamic_cast<CChildFrame*>(w))
        w = w->parentWidget();
    if (!w)
        return 0;
    CAppView* view = FindAppView(w);
    // A frame with no view found still gets the command.
    if (view && view->TakesOwnKeys())
        return 0;
    return command;
}
