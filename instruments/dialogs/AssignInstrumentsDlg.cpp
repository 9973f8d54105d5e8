// "Assign Instruments" dialog.
#include "instruments/dialogs/AssignInstrumentsDlg.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/ResString.h"
#include "instruments/dialogs/InstrMgrHostApp.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "platform/sys/AppPaths.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>

namespace {

// Ticked at program start; the dialog leaves it as the user last had it.
bool g_saveChanges = true;

// OnOK writes the assignments to this path and OnCancel reads them back from it, so both must go
// through this one function.
std::string MapPath() { return GetUserDataPath(InstrumentMapFileName); }

// Qt keeps override cursors on a stack, so each set needs its own restore; the destructor supplies
// it on every way out of the scope.
class CAssignWaitCursor {
public:
    CAssignWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CAssignWaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

bool CAssignInstrumentsDlg::SaveChangesFlag() { return g_saveChanges; }
void CAssignInstrumentsDlg::SetSaveChangesFlag(bool save) { g_saveChanges = save; }

// Creates and places the controls only; the lists stay empty until OnInitDialog. The two
// itemSelectionChanged handlers do nothing while m_bFilling is set, so that selections made by the
// code are not taken for the user's choice.
CAssignInstrumentsDlg::CAssignInstrumentsDlg(int port, int channel, QWidget* parent)
    : CGenDialog(kTemplateId, parent),
      m_port(port),
      m_channel(channel),
      m_line(Qt::SolidLine, 2, GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_BTNFACE))
{
    setWindowTitle(tr("Assign Instruments"));
    QLabel* pairsLabel = AddStatic(-1, tr("&Port/Channel:"), CRect(10, 10, 230, 26));
    m_pPairs = new QListWidget(this);
    SetDlgCtrlID(m_pPairs, kPairsId);
    m_pPairs->setGeometry(10, 28, 220, 250);
    m_pPairs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pPairs->show();
    pairsLabel->setBuddy(m_pPairs);

    QLabel* instrumentsLabel = AddStatic(-1, tr("&Uses Instrument:"), CRect(262, 10, 482, 26));
    m_pInstruments = new QListWidget(this);
    SetDlgCtrlID(m_pInstruments, kInstrumentsId);
    m_pInstruments->setGeometry(262, 28, 220, 250);
    m_pInstruments->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting means that a row here says nothing about the position in the instrument array, which
    // is why instruments are looked up by their text.
    m_pInstruments->setSortingEnabled(true);
    m_pInstruments->show();
    instrumentsLabel->setBuddy(m_pInstruments);

    m_pSave = AddCheckBox(kSaveId, tr("Sa&ve Changes for Next Session"), CRect(10, 288, 300, 308));

    AddButton(IDOK, tr("OK"), CRect(497, 28, 582, 52), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(497, 58, 582, 82));
    AddButton(ID_HELP, tr("Help"), CRect(497, 88, 582, 112));
    m_pDefine = AddButton(kDefineId, tr("De&fine..."), CRect(497, 254, 582, 278));
    SetClientSize(592, 318);

    QObject::connect(m_pPairs, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_bFilling)
            ShowCommonInstrument();
    });
    // Not guarded by m_bFilling: it only repaints the gap between the lists, where the connecting
    // line runs.
    QObject::connect(m_pPairs, &QListWidget::currentItemChanged, this, [this] { update(m_line.GetGapRect().ToQRect()); });
    QObject::connect(m_pInstruments, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_bFilling)
            OnInstrumentChosen();
    });
    // A double click takes the same command path as the OK button, including the saving in OnOK.
    QObject::connect(m_pInstruments, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) {
        if (QWidget* ok = GetDlgItem(this, IDOK))
            PostCommand(this, IDOK, BN_CLICKED, ok);
    });
}

bool CAssignInstrumentsDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    m_bFilling = true;
    IInstrMgrHostApp* host = GetInstrMgrHostApp();
    const int ports = host->GetPortCount();
    m_pPairs->clear();
    for (int p = 0; p < ports; ++p) {
        const QString name = QString::fromStdString(host->GetPortName(p));
        // The row number encodes the pair as port * 16 + channel, both from zero. Port index 1
        // with channel index 9 is row 25, shown as "2: name / 10"; 25 / 16 and 25 % 16 give the
        // indexes back. The list must therefore stay unsorted and keep 16 rows per port.
        for (int c = 0; c < 16; ++c)
            m_pPairs->addItem(QString::asprintf("%d: %s / %d", p + 1, name.toUtf8().constData(), c + 1));
    }
    FillInstruments();
    const int initial = m_port * 16 + m_channel;
    // A pair beyond the list is not selected: with two ports there are 32 rows, so port index 2
    // gives row 32 and is passed over.
    if (initial >= 0 && initial < m_pPairs->count()) {
        m_pPairs->setCurrentRow(initial, QItemSelectionModel::ClearAndSelect);
        m_pPairs->scrollToItem(m_pPairs->item(initial));
    }
    m_bFilling = false;
    m_pSave->setChecked(g_saveChanges);
    m_line.Attach(this, m_pPairs, m_pInstruments);
    // The selection made above was muted by m_bFilling, so the matching instrument has to be shown
    // by an explicit call.
    ShowCommonInstrument();
    m_pDefine->setEnabled(m_pPairs->count() > 0);
    return true;
}

void CAssignInstrumentsDlg::FillInstruments()
{
    // The earlier value is put back at the end instead of false, so that a call from within
    // OnInitDialog does not end the muting too soon.
    const bool wasFilling = m_bFilling;
    m_bFilling = true;
    m_pInstruments->clear();
    const CInstrumentArray& instruments = GetInstruments();
    for (int i = 0; i < instruments.GetCount(); ++i)
        m_pInstruments->addItem(QString::fromStdString(instruments.GetAt(i)->GetName()));
    m_bFilling = wasFilling;
}

// Selects the instrument that the chosen pairs have in common. The scan stops at the first pair
// whose instrument differs from the one found before it, and then no instrument is selected.
void CAssignInstrumentsDlg::ShowCommonInstrument()
{
    CInstrument* common = nullptr;
    bool same = true;
    const QModelIndexList rows = m_pPairs->selectionModel()->selectedRows();
    for (const QModelIndex& index : rows) {
        CInstrument* instrument = GetAssignedInstrument(index.row() / 16, index.row() % 16);
        if (common && instrument != common) {
            same = false;
            break;
        }
        common = instrument;
    }
    const bool wasFilling = m_bFilling;
    m_bFilling = true;
    m_pInstruments->clearSelection();
    // Clearing the selection leaves the current item in place, so that is reset separately.
    m_pInstruments->setCurrentItem(nullptr);
    if (same && common) {
        const QString name = QString::fromStdString(common->GetName());
        // The list is sorted, so the row is found by comparing names; the first match wins.
        for (int i = 0; i < m_pInstruments->count(); ++i) {
            if (m_pInstruments->item(i)->text() == name) {
                m_pInstruments->setCurrentRow(i, QItemSelectionModel::ClearAndSelect);
                m_pInstruments->scrollToItem(m_pInstruments->item(i));
                break;
            }
        }
    }
    m_bFilling = wasFilling;
    update(m_line.GetGapRect().ToQRect());
}

// Applies the choice to all selected pairs at once, without waiting for OK. An empty selection or
// a name that no longer finds an instrument changes nothing.
void CAssignInstrumentsDlg::OnInstrumentChosen()
{
    const QList<QListWidgetItem*> chosen = m_pInstruments->selectedItems();
    if (chosen.isEmpty())
        return;
    CInstrument* instrument = nullptr;
    if (!GetInstruments().FindByName(chosen.first()->text().toStdString(), instrument) || !instrument)
        return;
    {
        // The enclosing block ends the wait cursor before the lists are brought up to date.
        CAssignWaitCursor wait;
        const QModelIndexList rows = m_pPairs->selectionModel()->selectedRows();
        for (const QModelIndex& index : rows)
            AssignInstrument(index.row() / 16, index.row() % 16, instrument);
    }
    ShowCommonInstrument();
}

void CAssignInstrumentsDlg::OnDefine()
{
    // Stays null when nothing is selected, and the editor is then opened without an instrument.
    CInstrument* selected = nullptr;
    const QList<QListWidgetItem*> chosen = m_pInstruments->selectedItems();
    if (!chosen.isEmpty())
        GetInstruments().FindByName(chosen.first()->text().toStdString(), selected);
    CInstrumentTreeDlg editor(selected, this);
    if (editor.DoModal() != 0) {
        // The instrument list is rebuilt from the array, which drops its selection;
        // ShowCommonInstrument below restores it from the selected pairs.
        FillInstruments();
        if (QWidget* cancel = GetDlgItem(this, IDCANCEL))
            if (auto* b = dynamic_cast<QPushButton*>(cancel))
                b->setText(QString::fromUtf8(LoadResString(kStrClose)));
        ShowCommonInstrument();
    }
    m_pPairs->setFocus(Qt::OtherFocusReason);
}

bool CAssignInstrumentsDlg::OnCommand(int id, int code, QWidget* ctrl)
{
    if (id == kDefineId && code == BN_CLICKED) {
        OnDefine();
        return true;
    }
    return CGenDialog::OnCommand(id, code, ctrl);
}

void CAssignInstrumentsDlg::OnOK()
{
    // Stored before the write is tried, so the tick is remembered even when the write fails and
    // the dialog stays open.
    g_saveChanges = m_pSave->isChecked();
    if (g_saveChanges) {
        const std::string path = MapPath();
        // A map that could not be written is said so, and the dialog stays open so that the user
        // can try again or untick the box; the file on disk is left as it was.
        if (!WriteInstrumentAssignments(path)) {
            const std::string text = std::string(LoadResString(kStrCannotWriteFile)) + "\n\n" + path;
            GetInstrMgrHostApp()->Warning(text.c_str());
            return;
        }
    }
    // Reached only when the box is unticked or the file has been written; a failed write returns
    // before the host is told.
    GetInstrMgrHostApp()->InstrumentsChanged();
    CGenDialog::OnOK();
}

// Choices were applied as they were made, so cancelling means reading the assignments again from
// the file. The state of the save box is kept even here.
void CAssignInstrumentsDlg::OnCancel()
{
    g_saveChanges = m_pSave->isChecked();
    ReadInstrumentAssignments(MapPath());
    CGenDialog::OnCancel();
}

void CAssignInstrumentsDlg::paintEvent(QPaintEvent* e)
{
    // The base class paints first so that the line between the lists ends up on top of its
    // drawing.
    CGenDialog::paintEvent(e);
    QPainter p(this);
    CDC dc(p);
    m_line.Paint(dc, m_pPairs, m_pInstruments);
}

int ShowAssignInstrumentsDlg(int port, int channel, QWidget* parent)
{
    CAssignInstrumentsDlg dlg(port, channel, parent);
    return dlg.DoModal();
}
