#include "options/MidiPortsDlg.h"

#include "document/TunemillDoc.h"
#include "engine/MidiInDev.h"
#include "engine/MidiOutDev.h"
#include "engine/MidiPorts.h"
#include "options/NoMidiPortsDlg.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QTimer>

namespace {

// Update hint: the MIDI port set-up changed.
constexpr int kHintPortsChanged = 22;

// Every row carries a tick that mirrors its selection: the highlight alone may look the same as
// no choice in a list without the focus or a window that is not active, depending on the style.
void ShowChoice(QListWidget* list)
{
    for (int row = 0; row < list->count(); ++row) {
        QListWidgetItem* item = list->item(row);
        // The tick only shows: a click on it selects the row like a click anywhere else on it.
        if (item->flags() & Qt::ItemIsUserCheckable)
            item->setFlags(item->flags() & ~Qt::ItemIsUserCheckable);
        const Qt::CheckState state = item->isSelected() ? Qt::Checked : Qt::Unchecked;
        if (item->data(Qt::CheckStateRole) != QVariant(int(state)))
            item->setCheckState(state);
    }
}

QListWidget* AddDeviceList(QWidget* parent, int id, const CRect& r)
{
    auto* list = new QListWidget(parent);
    list->setGeometry(r.left, r.top, r.Width(), r.Height());
    // A click selects or deselects one device, leaving the others as they are.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    ::SetDlgCtrlID(list, id);
    QObject::connect(list, &QListWidget::itemSelectionChanged, list, [list] { ShowChoice(list); });
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, list, [list] { ShowChoice(list); });
    return list;
}

bool Ask(CNoMidiPortsDlg::EKind kind, bool devicesExist, QWidget* parent)
{
    if (!devicesExist)
        return false;
    MessageBeep();
    CNoMidiPortsDlg dlg(kind, parent);
    return dlg.DoModal() == IDOK;
}

}  // namespace

CMidiPortsDlg::CMidiPortsDlg(CMidiPorts& ports, QWidget* parent) : CGenDialog(kTemplateId, parent), m_ports(ports)
{
    setWindowTitle(QStringLiteral("MIDI Ports"));
    QLabel* inLabel = AddStatic(-1, QStringLiteral("&Input Ports:"), CRect(10, 8, 230, 24));
    m_in = AddDeviceList(this, kInListId, CRect(10, 26, 230, 206));
    inLabel->setBuddy(m_in);
    QLabel* outLabel = AddStatic(-1, QStringLiteral("&Output Ports:"), CRect(240, 8, 460, 24));
    m_out = AddDeviceList(this, kOutListId, CRect(240, 26, 460, 206));
    outLabel->setBuddy(m_out);
    AddButton(kMoveToTopId, QStringLiteral("Move Selected Devices to &Top"), CRect(240, 212, 460, 236));
    AddStatic(-1, QStringLiteral("Click on devices to select or deselect MIDI ports."), CRect(10, 212, 230, 246))
        ->setWordWrap(true);
    AddButton(IDOK, QStringLiteral("OK"), CRect(472, 26, 562, 50), true);
    AddButton(IDCANCEL, QStringLiteral("Cancel"), CRect(472, 56, 562, 80));
    AddButton(ID_HELP, QStringLiteral("Help"), CRect(472, 86, 562, 110));
    SetClientSize(572, 248);
}

namespace {

// The rows of a list follow the devices: a device gone leaves (unless the user selected it, so
// that a choice is never lost), one that came joins the end, unselected.
template <class Dev>
void FollowList(const CMidiPorts& ports, QListWidget* list, CWArray<Dev*>& devices)
{
    for (int row = list->count() - 1; row >= 0; --row) {
        QListWidgetItem* item = list->item(row);
        if (item->isSelected())
            continue;
        bool present = false;
        for (int i = 0; i < devices.GetCount(); ++i)
            if (QString::fromStdString(devices[i]->GetName()) == item->text())
                present = ports.IsMidiDevicePresent(*devices[i]);
        if (!present)
            delete list->takeItem(row);
    }
    for (int i = 0; i < devices.GetCount(); ++i) {
        const QString name = QString::fromStdString(devices[i]->GetName());
        if (ports.IsMidiDevicePresent(*devices[i]) && list->findItems(name, Qt::MatchFixedString).isEmpty())
            new QListWidgetItem(name, list);
    }
}

}  // namespace

bool CMidiPortsDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    // The devices there now, not only those there when the engine opened.
    m_ports.RescanMidiDevices();
    m_deviceChanges = m_ports.GetMidiDeviceChangeCount();
    CWArray<CMidiInDev*>& ins = m_ports.GetMidiInDevices();
    for (int i = 0; i < ins.GetCount(); ++i) {
        if (!ins[i]->IsOpen() && !m_ports.IsMidiDevicePresent(*ins[i]))
            continue;
        auto* item = new QListWidgetItem(QString::fromStdString(ins[i]->GetName()), m_in);
        item->setSelected(ins[i]->IsOpen());
    }
    // The ports in port order at the top, then every other device.
    for (int p = 0; p < m_ports.GetMidiOutPortCount(); ++p)
        if (CMidiOutDev* dev = m_ports.GetMidiOutPort(p)) {
            auto* item = new QListWidgetItem(QString::fromStdString(dev->GetName()), m_out);
            item->setSelected(true);
        }
    CWArray<CMidiOutDev*>& outs = m_ports.GetMidiOutDevices();
    for (int i = 0; i < outs.GetCount(); ++i) {
        const QString name = QString::fromStdString(outs[i]->GetName());
        if (m_ports.IsMidiDevicePresent(*outs[i]) && m_out->findItems(name, Qt::MatchFixedString).isEmpty())
            new QListWidgetItem(name, m_out);
    }
    // Devices that come or go while the dialog is open: a look at a counter four times a second.
    auto* follow = new QTimer(this);
    connect(follow, &QTimer::timeout, this, [this] { FollowDevices(); });
    follow->start(250);
    return true;
}

void CMidiPortsDlg::FollowDevices()
{
    const uint32_t changes = m_ports.GetMidiDeviceChangeCount();
    if (changes == m_deviceChanges)
        return;
    m_deviceChanges = changes;
    m_ports.RescanMidiDevices();
    FollowList(m_ports, m_in, m_ports.GetMidiInDevices());
    FollowList(m_ports, m_out, m_ports.GetMidiOutDevices());
}

bool CMidiPortsDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kMoveToTopId && code == BN_CLICKED) {
        MoveSelectedToTop();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CMidiPortsDlg::MoveSelectedToTop()
{
    int target = 0;
    for (int i = 0; i < m_out->count(); ++i) {
        if (!m_out->item(i)->isSelected())
            continue;
        if (target < i) {
            QListWidgetItem* item = m_out->takeItem(i);
            m_out->insertItem(target, item);
            item->setSelected(true);
        }
        ++target;
    }
}

void CMidiPortsDlg::ApplyPorts()
{
    m_ports.CloseMidiInPorts();
    for (int i = 0; i < m_in->count(); ++i)
        if (m_in->item(i)->isSelected())
            m_ports.OpenMidiInPortByName(m_in->item(i)->text().toStdString());
    m_ports.SaveMidiInPorts();
    m_ports.CloseMidiOutPorts();
    // A device that does not open is left out; the next one takes its port number.
    for (int i = 0; i < m_out->count(); ++i)
        if (m_out->item(i)->isSelected())
            m_ports.OpenMidiOutPortByName(m_out->item(i)->text().toStdString());
    m_ports.SaveMidiOutPorts();
}

void CMidiPortsDlg::OnOK()
{
    if (!UpdateData(true))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyPorts();
    m_ports.RunSoundFontPortsHook();
    NotifyAllSongDocuments(kHintPortsChanged, 0);
    m_ports.RunSurfacePortsHook();
    QApplication::restoreOverrideCursor();
    // "Choose MIDI Ports Now..." keeps the dialog open on the ports already applied.
    const bool close = m_ports.GetMidiOutPortCount() > 0
                           ? m_ports.GetMidiInPortCount() > 0 || !AskNoInputPorts(m_ports, this)
                           : !AskNoOutputPorts(m_ports, this);
    if (close)
        EndDialog(IDOK);
}

bool CMidiPortsDlg::AskNoInputPorts(CMidiPorts& ports, QWidget* parent)
{
    return Ask(CNoMidiPortsDlg::kInputs, ports.GetMidiInDevices().GetCount() > 0, parent);
}

bool CMidiPortsDlg::AskNoOutputPorts(CMidiPorts& ports, QWidget* parent)
{
    return Ask(CNoMidiPortsDlg::kOutputs, ports.GetMidiOutDevices().GetCount() > 0, parent);
}

void CheckMidiPortsAtStartup(CMidiPorts& ports, QWidget* parent)
{
    if (ports.GetMidiOutPortCount() == 0 && CMidiPortsDlg::AskNoOutputPorts(ports, parent)) {
        CMidiPortsDlg dlg(ports, parent);
        dlg.DoModal();
    }
    if (ports.GetMidiInPortCount() == 0 && CMidiPortsDlg::AskNoInputPorts(ports, parent)) {
        CMidiPortsDlg dlg(ports, parent);
        dlg.DoModal();
    }
}
