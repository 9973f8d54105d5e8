/*
 * Offers two ways of unlinking clips, each with a wrapped explanation, and stores the choice as a
 * number in m_method. The caller reads it after the dialog closes.
 */
#include "editing/dialogs/UnlinkClipsDlg.h"

#include <QLabel>

#include "platform/ui/Window.h"

CUnlinkClipsDlg::CUnlinkClipsDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Unlink Clips"));
    // Adds a text that breaks over several lines within its rectangle.
    auto wrapped = [this](const char* text, const CRect& r) {
        if (QLabel* label = AddStatic(-1, QString::fromUtf8(text), r))
            label->setWordWrap(true);
    };
    // The radio buttons first: a group runs over consecutive buttons only.
    AddRadio(kNewGroupId, QStringLiteral("&New Linked Group"), CRect(10, 66, 390, 86), true);
    // The position in the group is the stored value, 0 for the button above and 1 for this one, so
    // swapping the two would swap their meaning.
    AddRadio(kIndependentId, QStringLiteral("&Independent, Not Linked At All"), CRect(10, 136, 390, 156), false);
    // The rectangles alone place the texts: this one is added after the radio buttons but stands
    // above them, from 8 to 58.
    wrapped("If two or more selected clips are linked with each other, you can decide whether they should "
            "become a new linked group, or, become completely independent of each other.",
            CRect(10, 8, 390, 58));
    wrapped("Selected clips that are linked with each other will become a new linked group, but separate from "
            "any unselected clips to which they are currently linked.",
            CRect(28, 88, 390, 130));
    wrapped("Selected clips will be unlinked from any others, period. They will become completely independent "
            "of each other.",
            CRect(28, 158, 390, 194));
    AddButton(IDOK, QStringLiteral("OK"), CRect(400, 8, 480, 32), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(400, 38, 480, 62));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(400, 68, 480, 92));
    SetClientSize(490, 202);
    BindProperty(kNewGroupId, &m_method);
}
