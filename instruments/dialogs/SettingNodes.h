// The editor's nodes of an instrument's single settings: its controller, RPN and NRPN lists and
// its bank-select method, each set by dropping a list or a method on it.
#pragma once

#include "instruments/dialogs/TreeViewNode.h"

// Declares one node class that handles all four settings and four small classes that only fix
// which setting it is. The behaviour lies in CNodeInstrSetting, whose methods choose by the value
// handed to its constructor, so a change there reaches all four kinds of node.
class CInstrument;

class CNodeInstrSetting : public CTreeViewNode {
public:
    // The values index the kind and picture tables in the implementation. The three list settings
    // must come first, and a new value needs a matching entry there.
    enum EWhat { Controllers, Rpns, Nrpns, BankSelect };

    CNodeInstrSetting(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument, int what)
        : CTreeViewNode(dlg, tree), m_pInstrument(instrument), m_what(what) {}

    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
    void OnSelected() override;
    bool CanDrop(CTreeViewNode* dragged) const override;
    void Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select) override;

private:
    // Not owned: the node never deletes the instrument, which must outlive it.
    CInstrument* m_pInstrument;
    // Holds an EWhat value; it has to lie in 0..3, as the picture lookup does not check it.
    int m_what;
};

class CNodeInstrCtrl : public CNodeInstrSetting {
public:
    CNodeInstrCtrl(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument)
        : CNodeInstrSetting(dlg, tree, instrument, Controllers) {}
};

class CNodeInstrRpn : public CNodeInstrSetting {
public:
    CNodeInstrRpn(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument)
        : CNodeInstrSetting(dlg, tree, instrument, Rpns) {}
};

class CNodeInstrNrpn : public CNodeInstrSetting {
public:
    CNodeInstrNrpn(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument)
        : CNodeInstrSetting(dlg, tree, instrument, Nrpns) {}
};

class CNodeInstrBankSel : public CNodeInstrSetting {
public:
    CNodeInstrBankSel(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument)
        : CNodeInstrSetting(dlg, tree, instrument, BankSelect) {}
};
