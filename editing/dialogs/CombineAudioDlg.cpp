/*
 * Asks how overlapping audio should be combined, with two radio buttons that each have an
 * explanation beneath. The whole dialog is laid out in the constructor, and the choice travels
 * through m_mode by way of the property binding made at the end.
 */
#include "editing/dialogs/CombineAudioDlg.h"

#include <QLabel>

#include "platform/ui/Window.h"

CCombineAudioDlg::CCombineAudioDlg(QWidget* parent) : CGenDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Combine Audio Events"));
    // Adds an explanatory text that breaks over several lines within its rectangle; without word
    // wrap a QLabel would keep each of these long sentences on one line.
    auto wrapped = [this](const char* text, const CRect& r) {
        if (QLabel* label = AddStatic(-1, QString::fromUtf8(text), r))
            label->setWordWrap(true);
    };
    // The radio buttons first: a group runs over consecutive buttons only.
    AddRadio(kPolyphonicId, QStringLiteral("&Polyphonic"), CRect(10, 56, 390, 76), true);
    AddRadio(kMonophonicId, QStringLiteral("&Monophonic"), CRect(10, 126, 390, 146), false);
    wrapped("Some of the selected events are overlapping.  Please specify how the overlapping parts should be "
            "combined.",
            CRect(10, 8, 390, 48));
    wrapped("Overlapping parts will blend together.  In the resulting audio, you will hear all of the parts "
            "playing together at once.",
            CRect(28, 78, 390, 120));
    wrapped("Overlapping parts will preempt each other.  In the resulting audio, you will hear only one part "
            "playing at a time.",
            CRect(28, 148, 390, 190));
    AddButton(IDOK, QStringLiteral("OK"), CRect(400, 8, 480, 32), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(400, 38, 480, 62));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(400, 68, 480, 92));
    SetClientSize(490, 198);
    // One binding serves both buttons: the group is bound by the id of its first button.
    BindProperty(kPolyphonicId, &m_mode);
}
