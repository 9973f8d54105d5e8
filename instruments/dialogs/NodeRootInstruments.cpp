// The instruments root.
#include "instruments/dialogs/NodeRootInstruments.h"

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
#include "instruments/dialogs/NodeInstr.h"
#include "instruments/dialogs/NodeSupport.h"
#include "instruments/dialogs/SettingNodes.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTreeWidget>

// Fills the instruments root from the program-wide array and starts new instruments below it. Each
// node points to an instrument in the array, and insertSorted decides its place, so the order of
// the array does not matter here. Adding is left to CNodeInstr::MakeNew, which also starts the
// naming.
bool CNodeRootInstruments::FillChildren()
{
    const CInstrumentArray& instruments = GetInstruments();
    for (int i = 0; i < instruments.GetCount(); ++i) {
        CInstrument* instrument = instruments.GetAt(i);
        // The default instrument gets no node, so it cannot be renamed or deleted through this
        // tree.
        if (instrument == GetDefaultInstrument())
            continue;
        Dlg()->InsertTreeNode(new CNodeInstr(Dlg(), Tree(), instrument), Item(), CInstrumentTreeDlg::insertSorted);
    }
    return true;
}

QString CNodeRootInstruments::GetLabel() const { return ResText(kStrInstruments); }
int CNodeRootInstruments::GetImage(bool expanded) const { return expanded ? imgFolderOpen : imgFolderClosed; }
void CNodeRootInstruments::OnSelected() { Dlg()->SetLeftText(QString()); }
QString CNodeRootInstruments::GetAddText() const { return ResText(kStrInstrument); }
// With no item to follow, the null argument asks for a place directly under this root.
void CNodeRootInstruments::Add() { CNodeInstr::MakeNew(Dlg(), Tree(), Item(), nullptr); }
