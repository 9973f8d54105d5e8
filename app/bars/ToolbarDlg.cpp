#include "app/bars/ToolbarDlg.h"

#include "app/bars/FlatBar.h"
#include "app/MainFrame.h"
#include "app/TunemillApp.h"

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
    static const SBox kBoxes[] = {
        {"&Standard", 1780, 32946}, {"&Loop", 1781, 33023},       {"&Markers", 1782, 32973},
        {"Metr&onome", 1783, 33150}, {"&Position", 1784, 33025}, {"&Record", 1785, 32974},
        {"Sele&ct", 1786, 33024},    {"S&ync", 1787, 33011},      {"T&empo", 1788, 32975},
        {"&Transport", 1789, 32944}, {"Tra&nsport (Large)", 1790, 32968}, {"&Views", 1791, 32945},
    };
    for (const SBox& b : kBoxes) {
        auto* box = new QCheckBox(QString::fromUtf8(b.text), this);
        box->setObjectName(QString::number(b.id));
        QWidget* bar = frame->GetBarOfToggle(b.toggle);
        box->setChecked(bar && !bar->isHidden());
        const int toggle = b.toggle;
        // Posted, so the bar changes while the dialog stays open.
        connect(box, &QCheckBox::clicked, frame, [frame, toggle] {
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
    connect(flat, &QCheckBox::clicked, frame, [frame] { frame->ToggleFlatStyle(); });
    layout->addWidget(flat);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}
