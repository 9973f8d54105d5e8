/*
 * Adds a static text through the dialog and links it to a control when both exist.
 */
#include "editing/dialogs/BuddyLabel.h"

#include <QLabel>

#include "platform/ui/Dialog.h"

QLabel* AddBuddyLabel(CDialog* dialog, const QString& text, const CRect& r, QWidget* buddy)
{
    QLabel* label = dialog->AddStatic(-1, text, r);
    if (label && buddy)
        label->setBuddy(buddy);
    return label;
}
