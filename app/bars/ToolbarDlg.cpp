/*
 * Builds a dialog of check boxes that act on the main frame as they are clicked, leaving nothing
 * to apply or cancel on closing. The boxes read the frame's state once, in the constructor; after
 * that, clicks flow from the boxes to the frame.
 */
#include "app/bars/ToolbarDlg.h"

#include "app/bars/FlatBar.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"
#include "resources/CommandIds.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

CToolbarDlg::CToolbarDlg(CMainFrame* frame) : QDialog(frame)
{
    setWindowTitle(QStringLiteral("Toolbars"));
    setObjectName(QStringLiteral("dialog572"));
    auto* layout = new QVBoxLayout(this);
    struct SBox {
        const char* text;
        int id;
        int toggle;
    };
    // Each row joins a label, with & before its shortcut letter, to the box's own id and the
    // command that toggles the bar.
    static const SBox kBoxes[] = {
        {"&Standard", 1780, ID_TOOLBAR_STANDARD}, {"&Loop", 1781, ID_TOOLBAR_LOOP},       {"&Markers", 1782,
         ID_TOOLBAR_MARKERS},
        {"Metr&onome", 1783, ID_TOOLBAR_METRONOME}, {"&Position", 1784, ID_TOOLBAR_POSITION}, {"&Record", 1785,
         ID_TOOLBAR_RECORD},
        {"Sele&ct", 1786, ID_TOOLBAR_SELECT},    {"S&ync", 1787, ID_TOOLBAR_SYNC},      {"T&empo", 1788,
         ID_TOOLBAR_TEMPO},
        {"&Transport", 1789, ID_TOOLBAR_TRANSPORT}, {"Tra&nsport (Large)", 1790,
         ID_TOOLBAR_TRANSPORT_LARGE}, {"&Views", 1791, ID_TOOLBAR_VIEWS},
    };
    for (const SBox& b : kBoxes) {
        auto* box = new QCheckBox(QString::fromUtf8(b.text), this);
        box->setObjectName(QString::number(b.id));
        QWidget* bar = frame->GetBarOfToggle(b.toggle);
        // A toggle without a bar gives an unchecked box. isHidden tells whether the bar itself was
        // hidden, so a bar inside a window not yet shown still counts as on.
        box->setChecked(bar && !bar->isHidden());
        const int toggle = b.toggle;
        // Posted, so the bar changes while the dialog stays open.
        connect(box, &QCheckBox::clicked, frame, [frame, toggle] {
            // The timer's context is the frame, not the dialog: the command still runs if the
            // dialog closes first, and is dropped if the frame goes.
            QTimer::singleShot(0, frame, [toggle] {
                if (CTunemillApp* app = CTunemillApp::Get())
                    app->RunCommand(toggle);
            });
        });
        layout->addWidget(box);
    }
    auto* flat = new QCheckBox(QStringLiteral("&Flat Style"), this);
    flat->setObjectName(QStringLiteral("1815"));
    flat->setChecked(frame->IsFlatToolbars());
    // This flips the style rather than setting it, so the box has to start from the frame's state
    // to stay in step.
    connect(flat, &QCheckBox::clicked, frame, [frame] { frame->ToggleFlatStyle(); });
    layout->addWidget(flat);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
