/*
 * Builds a fixed-layout warning for one MIDI direction. The kind picks the template id, the title
 * and the texts, and the box changes no port setting itself: its answer is just the command id
 * that ends it.
 */
#include "options/NoMidiPortsDlg.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

CNoMidiPortsDlg::CNoMidiPortsDlg(EKind kind, QWidget* parent)
    : CDialog(kind == kInputs ? kInputsTemplateId : kOutputsTemplateId, parent)
{
    // A kind other than kInputs gets the output wording, in step with the template chosen in the
    // initialiser.
    const bool in = kind == kInputs;
    setWindowTitle(in ? QStringLiteral("No MIDI Inputs - Hearthdesk") : QStringLiteral("No MIDI Outputs - Hearthdesk"));
    auto* icon = new QLabel(this);
    icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setGeometry(12, 12, 32, 32);
    AddStatic(-1, in ? QStringLiteral("You have not selected any MIDI input ports.")
                     : QStringLiteral("You have not selected any MIDI output ports."),
              CRect(56, 12, 380, 30));
    AddStatic(-1, in ? QStringLiteral("This means recording will not work!")
                     : QStringLiteral("This means you won't be able to hear anything play!"),
              CRect(56, 34, 380, 52));
    AddButton(IDOK, QStringLiteral("&Choose MIDI Ports Now..."), CRect(12, 66, 196, 90), true);
    AddButton(IDCANCEL, in ? QStringLiteral("Continue With &No MIDI Input") : QStringLiteral("Continue With &No MIDI Output"),
              CRect(204, 66, 388, 90));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(298, 98, 388, 122));
    // The lowest control ends at 122 and the rightmost at 388, which leaves margins of 10 and 12.
    SetClientSize(400, 132);
}
