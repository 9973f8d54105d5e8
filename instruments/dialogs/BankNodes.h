// The editor's bank and patch nodes: "Patch Names for Banks" with one node per bank that has a
// patch-name list, and under each bank "Note Names for Patches" with one node per patch that has a
// note-name list. Banks and patches work alike; a node's number -1 stands for any.
#pragma once

#include "instruments/NameListArray.h"
#include "instruments/dialogs/TreeViewNode.h"

class CInstrument;
class CNameList;

// What a bank and a patch entry share; IsBank tells them apart.
class CNodeNumberedEntry : public CTreeViewNode {
public:
    CNodeNumberedEntry(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument, int bank, int number)
        : CTreeViewNode(dlg, tree), m_pInstrument(instrument), m_bank(bank), m_number(number) {}

    virtual bool IsBank() const = 0;
    int Number() const { return m_number; }

    QString GetLabel() const override;
    void OnSelected() override;
    bool CanEditLabel() const override { return true; }
    void OnEndEdit(const QString& text) override;
    void OnCancelEdit() override;
    bool CanNew() const override;
    QString GetNewText() const override;
    void New() override;
    bool CanDelete() const override { return true; }
    void Delete() override;
    void AddMenuItems(QMenu& menu, int firstId) override;
    void OnMenuItem(int id, int firstId) override;
    bool CanDrop(CTreeViewNode* dragged) const override;
    void Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select) override;

protected:
    CInstrument* m_pInstrument;
    int m_bank;    // the bank of a patch; a bank node's own number
    int m_number;  // the bank or the patch
};

class CNodeInstrBank : public CNodeNumberedEntry {
public:
    CNodeInstrBank(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument, int bank)
        : CNodeNumberedEntry(dlg, tree, instrument, bank, bank) {}
    bool IsBank() const override { return true; }
    bool FillChildren() override;
    int GetImage(bool expanded) const override;
};

class CNodeInstrPatch : public CNodeNumberedEntry {
public:
    CNodeInstrPatch(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument, int bank, int patch)
        : CNodeNumberedEntry(dlg, tree, instrument, bank, patch) {}
    bool IsBank() const override { return false; }
    int GetImage(bool expanded) const override;
};

// What the two roots share.
class CNodeNumberedRoot : public CTreeViewNode {
public:
    CNodeNumberedRoot(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument, int bank)
        : CTreeViewNode(dlg, tree), m_pInstrument(instrument), m_bank(bank) {}

    virtual bool IsBank() const = 0;
    int GetImage(bool expanded) const override;
    void OnSelected() override;
    bool CanAdd() const override { return true; }
    QString GetAddText() const override;
    void Add() override;
    bool CanDrop(CTreeViewNode* dragged) const override;
    void Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select) override;
    // A drop with the number dialog pre-filled: -1 on the root, the entry's number on an entry.
    void Drop(CTreeViewNode* dragged, QTreeWidgetItem*& select, int prefill);

    // The node of a number under this root, inserted in number order when missing.
    QTreeWidgetItem* FindOrInsert(int number);

protected:
    CNodeNumberedEntry* MakeEntry(int number);

    CInstrument* m_pInstrument;
    int m_bank;
};

class CNodeInstrBankRoot : public CNodeNumberedRoot {
public:
    CNodeInstrBankRoot(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument)
        : CNodeNumberedRoot(dlg, tree, instrument, -1) {}
    bool IsBank() const override { return true; }
    bool FillChildren() override;
    QString GetLabel() const override;
};

class CNodeInstrPatchRoot : public CNodeNumberedRoot {
public:
    CNodeInstrPatchRoot(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument, int bank)
        : CNodeNumberedRoot(dlg, tree, instrument, bank) {}
    bool IsBank() const override { return false; }
    bool FillChildren() override;
    QString GetLabel() const override;
};
