// Instrument nodes: adding, naming, deleting and exporting instruments.
#include "instruments/dialogs/NodeInstr.h"

#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "instruments/dialogs/BankNodes.h"
#include "instruments/dialogs/InstrMgrHostApp.h"
#include "instruments/dialogs/InstrumentDialogStrings.h"
#include "instruments/dialogs/InstrumentTreeDlg.h"
#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/NodeSupport.h"
#include "instruments/dialogs/SettingNodes.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidget>

// Lets the user make, rename, delete and export instruments through tree nodes that each point to
// one CInstrument. A new instrument goes into the array and the tree first, under a placeholder
// name, and NewKind() then tells the edit handlers that a refused or cancelled edit must take it
// out again. For an existing instrument the same cases leave the old name in place. Both ways of
// deleting take the instrument out of the array and the tree before freeing it, so that neither
// keeps a pointer to freed memory.
void CNodeInstr::MakeNew(CInstrumentTreeDlg* dlg, QTreeWidget* tree, QTreeWidgetItem* root, QTreeWidgetItem* after)
{
    auto* instrument = new CInstrument(ResText(kStrTypeNewName).toStdString());
    if (!GetInstruments().Add(instrument)) {
        // The array has refused the instrument, so it still belongs to this function and must be
        // freed here.
        delete instrument;
        MessageBeep();
        return;
    }
    auto* node = new CNodeInstr(dlg, tree, instrument);
    dlg->InsertTreeNodeAfter(node, root, after);
    dlg->SelectNode(node);
    // This has to be set before the edit starts, since OnEndEdit and OnCancelEdit read it to tell
    // a new instrument from a renamed one.
    dlg->SetNewKind(CInstrumentTreeDlg::newInstrument);
    dlg->EditLabel(node);
}

bool CNodeInstr::FillChildren()
{
    // The five setting nodes appear in the order of these calls, because each goes in last.
    Dlg()->InsertTreeNode(new CNodeInstrBankRoot(Dlg(), Tree(), m_pInstrument), Item(), CInstrumentTreeDlg::insertLast);
    const int where = CInstrumentTreeDlg::insertLast;
    Dlg()->InsertTreeNode(new CNodeInstrCtrl(Dlg(), Tree(), m_pInstrument), Item(), where);
    Dlg()->InsertTreeNode(new CNodeInstrRpn(Dlg(), Tree(), m_pInstrument), Item(), where);
    Dlg()->InsertTreeNode(new CNodeInstrNrpn(Dlg(), Tree(), m_pInstrument), Item(), where);
    Dlg()->InsertTreeNode(new CNodeInstrBankSel(Dlg(), Tree(), m_pInstrument), Item(), where);
    return true;
}

QString CNodeInstr::GetLabel() const { return QString::fromStdString(m_pInstrument->GetName()); }
int CNodeInstr::GetImage(bool) const { return imgInstrument; }
void CNodeInstr::OnSelected() { Dlg()->SetLeftText(GetLabel()); }
QString CNodeInstr::GetNewText() const { return ResText(kStrInstrument); }

void CNodeInstr::New()
{
    QTreeWidgetItem* root = Item()->parent();
    MakeNew(Dlg(), Tree(), root, Item());
}

void CNodeInstr::DeleteNew()
{
    // Copied first, so that nothing is read from this node after DeleteTreeNode has been given it.
    CInstrument* instrument = m_pInstrument;
    GetInstruments().Remove(instrument);
    Dlg()->DeleteTreeNode(this);
    delete instrument;
}

void CNodeInstr::OnEndEdit(const QString& text)
{
    const bool isNew = Dlg()->NewKind() == CInstrumentTreeDlg::newInstrument;
    const std::string name = text.toStdString();
    // Without this early return, an unchanged name would find the instrument itself in the lookup
    // below and warn of a duplicate.
    if (!isNew && name == m_pInstrument->GetName())
        return;
    // A blank name would write a section without a name, which no file can bring back.
    if (CleanName(name).empty()) {
        MessageBeep();
        OnCancelEdit();
        return;
    }
    CInstrument* other = nullptr;
    if (GetInstruments().FindByName(CleanName(name), other)) {
        // A new instrument that keeps its placeholder name finds itself here and goes again.
        if (isNew)
            DeleteNew();
        // The node may be gone by now, so nothing from here on uses its members.
        GetInstrMgrHostApp()->Warning(ResText(kStrInstrumentExists).toUtf8().constData());
        return;
    }
    // The name is passed on as typed; CleanName serves only the blank and duplicate tests above.
    m_pInstrument->SetName(name);
    Refresh();
    Dlg()->SortChildren(Item()->parent());
    OnSelected();
}

void CNodeInstr::OnCancelEdit()
{
    if (Dlg()->NewKind() == CInstrumentTreeDlg::newInstrument)
        DeleteNew();
}

void CNodeInstr::Delete()
{
    MessageBeep();
    if (MessageBoxText(Dlg(), ResText(kStrDeleteInstrument), QString(), MB_OKCANCEL | MB_ICONWARNING) != IDOK)
        return;
    // An instrument in use needs a second confirmation, and nothing has changed yet if the user
    // cancels either one.
    if (IsInstrumentAssigned(m_pInstrument)) {
        MessageBeep();
        if (MessageBoxText(Dlg(), ResText(kStrInstrumentInUse), QString(), MB_OKCANCEL | MB_ICONERROR) != IDOK)
            return;
    }
    CInstrument* instrument = m_pInstrument;
    // Its port/channel pairs fall back to "<default>".
    UnassignInstrument(instrument);
    // By now no port or channel refers to the instrument, so it can leave the array and then be
    // freed.
    GetInstruments().Remove(instrument);
    Dlg()->DeleteTreeNode(this);
    delete instrument;
}

void CNodeInstr::AddMenuItems(QMenu& menu, int firstId)
{
    menu.addAction(ResText(kStrExport))->setData(firstId);
}

void CNodeInstr::OnMenuItem(int id, int firstId)
{
    // The menu gets a single entry, whose id is firstId itself, so other ids are not for this
    // node.
    if (id != firstId)
        return;
    const QString path = QFileDialog::getSaveFileName(Dlg(), ResText(kStrExportTitle),
                                                      QString::fromStdString(LastInstrumentFolder()),
                                                      QStringLiteral("Instrument Files (*.ins)"));
    // An empty path means that the user cancelled the dialog.
    if (path.isEmpty())
        return;
    QString target = path;
    // Only a name without a suffix is extended: "drums" becomes "drums.INS", while "drums.txt"
    // stays as it is.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".INS");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = ExportInstrumentDefinition(target.toStdString(), m_pInstrument->GetName());
    // The cursor is restored before the warning, which would otherwise appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    // The folder is remembered even when the export failed, so the next dialog opens where the
    // user last chose.
    LastInstrumentFolder() = QFileInfo(target).absolutePath().toStdString();
    if (!ok) {
        const std::string text = ResText(kStrCannotWriteFile).toStdString() + "\n\n" + target.toStdString();
        GetInstrMgrHostApp()->Warning(text.c_str());
    }
}
