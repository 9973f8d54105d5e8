// "Import Instrument Definitions" dialog.
#include "instruments/dialogs/ImportInstrumentsDlg.h"

#include <QApplication>
#include <QListWidget>

// The vector is held by pointer and is both input and output, so it must outlive the dialog. The
// list stays empty until OnInitDialog reads the names.
CImportInstrumentsDlg::CImportInstrumentsDlg(std::vector<std::string>* names, QWidget* parent)
    : CGenDialog(kTemplateId, parent), m_pNames(names)
{
    setWindowTitle(tr("Import Instrument Definitions"));
    AddStatic(-1, tr("Pick one or more instrument definitions to import:"), CRect(10, 10, 300, 26));
    m_pList = new QListWidget(this);
    SetDlgCtrlID(m_pList, kListId);
    m_pList->setGeometry(10, 30, 290, 200);
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pList->setSortingEnabled(true);
    m_pList->show();
    AddButton(IDOK, tr("OK"), CRect(315, 30, 400, 54), true);
    AddButton(IDCANCEL, tr("Cancel"), CRect(315, 60, 400, 84));
    AddButton(ID_HELP, tr("Help"), CRect(315, 90, 400, 114));
    SetClientSize(410, 240);
    QObject::connect(m_pList, &QListWidget::itemSelectionChanged, this, [this] { UpdateOk(); });
}

bool CImportInstrumentsDlg::OnInitDialog()
{
    CGenDialog::OnInitDialog();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        // Signals are held back while the list fills; the single UpdateOk call below then sets the
        // button.
        const QSignalBlocker quiet(m_pList);
        m_pList->clear();
        if (m_pNames)
            for (const std::string& name : *m_pNames)
                m_pList->addItem(QString::fromStdString(name));
        // NoUpdate makes the first row current without selecting it, so the keyboard starts there
        // while OK stays disabled.
        if (m_pList->count() > 0)
            m_pList->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    }
    QApplication::restoreOverrideCursor();
    UpdateOk();
    return true;
}

void CImportInstrumentsDlg::UpdateOk()
{
    if (QWidget* ok = GetDlgItem(this, IDOK))
        ok->setEnabled(!m_pList->selectedItems().isEmpty());
}

// Rows are walked in the list's sorted order instead of the order of selection: with A, B and C
// listed, picking C and then B returns B, C. Cancelling leaves the vector as it was offered.
void CImportInstrumentsDlg::OnOK()
{
    if (m_pList->selectedItems().isEmpty())
        return;
    if (m_pNames) {
        m_pNames->clear();
        for (int i = 0; i < m_pList->count(); ++i)
            if (m_pList->item(i)->isSelected())
                m_pNames->push_back(m_pList->item(i)->text().toStdString());
    }
    CGenDialog::OnOK();
}
