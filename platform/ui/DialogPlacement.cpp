/*
 * Chooses the window a dialog is centred on and moves the dialog there. Without an anchor the
 * available area of the dialog's own screen takes its place, and when that is empty too the dialog
 * stays where it is.
 */
#include "platform/ui/DialogPlacement.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>

QWidget* DialogAnchorWindow(QWidget* parent)
{
    if (parent && parent->window()->isVisible())
        return parent->window();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

void CenterOnMainWindow(QWidget* dialog)
{
    if (!dialog)
        return;
    QWidget* anchor = DialogAnchorWindow(dialog->parentWidget());
    if (anchor == dialog)
        return;
    QScreen* screen = anchor ? anchor->screen() : dialog->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    const QRect target = anchor ? anchor->frameGeometry() : area;
    if (target.isEmpty())
        return;
    // The frame's size where the window system gives one, else the dialog's own.
    const QSize frame = dialog->frameGeometry().size().expandedTo(dialog->size());
    QPoint topLeft = target.center() - QPoint(frame.width() / 2, frame.height() / 2);
    if (!area.isEmpty()) {
        // The lower bound is applied last, so a frame wider than the area keeps its left edge on
        // screen: with an area of 0 to 1919 and a frame of 2000, min gives -80 and max brings it
        // to 0.
        topLeft.setX(std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - frame.width())));
        topLeft.setY(std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - frame.height())));
    }
    dialog->move(topLeft);
}
