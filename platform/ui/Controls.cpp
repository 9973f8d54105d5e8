// Control queries over the Qt widgets that stand for the controls.
#include "platform/ui/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QVariant>

namespace {
// Both marks are dynamic properties kept on the widget itself, so they need no table and go away
// with it.
const char* const kGroupProperty = "hdGroup";
const char* const kStaticStyleProperty = "hdStaticStyle";
}

// The casts also match subclasses, and the first match wins. A null widget gives a null string,
// and an unmatched one its Qt class name.
QString GetWindowClassName(const QWidget* w)
{
    if (!w)
        return QString();
    if (dynamic_cast<const QLineEdit*>(w))
        return QStringLiteral("EDIT");
    if (dynamic_cast<const QAbstractButton*>(w))
        return QStringLiteral("BUTTON");
    // A stored static style makes a widget of another kind count as STATIC, but edits and buttons
    // have already been answered above.
    if (dynamic_cast<const QLabel*>(w) || w->property(kStaticStyleProperty).isValid())
        return QStringLiteral("STATIC");
    if (dynamic_cast<const QComboBox*>(w))
        return QStringLiteral("COMBOBOX");
    if (dynamic_cast<const QListWidget*>(w))
        return QStringLiteral("LISTBOX");
    if (dynamic_cast<const QSlider*>(w))
        return QStringLiteral("msctls_trackbar32");
    if (dynamic_cast<const QTabBar*>(w))
        return QStringLiteral("SysTabControl32");
    return QString::fromLatin1(w->metaObject()->className());
}

int GetButtonStyle(const QWidget* w)
{
    if (dynamic_cast<const QRadioButton*>(w))
        return BS_AUTORADIOBUTTON;
    if (auto* c = dynamic_cast<const QCheckBox*>(w))
        return c->isTristate() ? BS_AUTO3STATE : BS_AUTOCHECKBOX;
    if (auto* b = dynamic_cast<const QPushButton*>(w))
        return b->isDefault() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
    // This base class test must stay last, since it would also catch the radio, check and push
    // buttons handled above.
    if (dynamic_cast<const QAbstractButton*>(w))
        return BS_OWNERDRAW;
    // Reached for null as well as for widgets that are no button, because a dynamic_cast of null
    // gives null.
    return -1;
}

int GetStaticStyle(const QWidget* w)
{
    if (!w)
        return -1;
    // A stored style wins over the widget's type; a label without one reads as SS_LEFT, and -1
    // means the widget is not a static.
    const QVariant v = w->property(kStaticStyleProperty);
    if (v.isValid())
        return v.toInt();
    return dynamic_cast<const QLabel*>(w) ? SS_LEFT : -1;
}

void SetStaticStyle(QWidget* w, int style)
{
    if (w)
        w->setProperty(kStaticStyleProperty, style);
}

bool IsRadioButton(const QWidget* w)
{
    return dynamic_cast<const QRadioButton*>(w) != nullptr;
}

int GetButtonCheck(const QWidget* w)
{
    // Check boxes go first because isChecked() is also true for a partial check, which would hide
    // the indeterminate state.
    if (auto* c = dynamic_cast<const QCheckBox*>(w)) {
        switch (c->checkState()) {
        case Qt::Checked: return BST_CHECKED;
        case Qt::PartiallyChecked: return BST_INDETERMINATE;
        default: return BST_UNCHECKED;
        }
    }
    if (auto* b = dynamic_cast<const QAbstractButton*>(w))
        return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    return BST_UNCHECKED;
}

void SetButtonCheck(QWidget* w, int state)
{
    if (auto* c = dynamic_cast<QCheckBox*>(w)) {
        // A box without a third state takes BST_INDETERMINATE as checked, since any nonzero state
        // falls through to Qt::Checked.
        if (state == BST_INDETERMINATE && c->isTristate())
            c->setCheckState(Qt::PartiallyChecked);
        else
            c->setCheckState(state ? Qt::Checked : Qt::Unchecked);
        return;
    }
    auto* b = dynamic_cast<QAbstractButton*>(w);
    if (!b)
        return;
    if (state) {
        b->setChecked(true);
        return;
    }
    // An exclusive button cannot be cleared while it is exclusive.
    if (QButtonGroup* g = b->group(); g && g->exclusive()) {
        // Exclusivity is lifted just for this call and then put back, which can leave the group
        // with no button checked.
        g->setExclusive(false);
        b->setChecked(false);
        g->setExclusive(true);
    } else if (b->autoExclusive()) {
        // Without an exclusive group, autoExclusive ties buttons of the same parent together, so
        // it needs the same lifting.
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    } else {
        b->setChecked(false);
    }
}

bool IsGroupStart(const QWidget* w)
{
    // A widget never marked has no such property, and the invalid variant reads as false.
    return w && w->property(kGroupProperty).toBool();
}

void SetGroupStart(QWidget* w, bool on)
{
    if (w)
        w->setProperty(kGroupProperty, on);
}

QList<QWidget*> ChildWindows(const QWidget* parent)
{
    QList<QWidget*> out;
    if (!parent)
        return out;
    // Only direct children are listed, in the order Qt holds them. Layouts and other non-widgets
    // fail the cast, and isWindow() leaves out dialogs and popups that merely have this parent.
    for (QObject* o : parent->children()) {
        auto* w = dynamic_cast<QWidget*>(o);
        if (w && !w->isWindow())
            out.push_back(w);
    }
    return out;
}
