// Finding the frame that answers command updates.
#include "ui/CmdUI.h"

#include <QWidget>

ICmdUITarget* FindCmdUITarget(QWidget* w)
{
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* t = dynamic_cast<ICmdUITarget*>(p))
            return t;
    }
    return nullptr;
}
