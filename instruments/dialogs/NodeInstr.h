// The editor's node of one instrument: adding, naming, deleting and exporting it.
#pragma once

#include "instruments/dialogs/TreeViewNode.h"

class CInstrument;

class CNodeInstr : public CTreeViewNode {
public:
    CNodeInstr(CInstrumentTreeDlg* dlg, QTreeWidget* tree, CInstrument* instrument)
        : CTreeViewNode(dlg, tree), m_pInstrument(instrument) {}

    CInstrument* Instrument() const { return m_pInstrument; }

    bool FillChildren() override;
    QString GetLabel() const override;
    int GetImage(bool expanded) const override;
    void OnSelected() override;
    bool CanEditLabel() const override { return true; }
    void OnEndEdit(const QString& text) override;
    void OnCancelEdit() override;
    bool CanNew() const override { return true; }
    QString GetNewText() const override;
    void New() override;
    bool CanDelete() const override { return true; }
    void Delete() override;
    void AddMenuItems(QMenu& menu, int firstId) override;
    void OnMenuItem(int id, int firstId) override;

    // Makes an instrument with the placeholder name and starts naming it: first under the root, or
    // after the item given.
    static void MakeNew(CInstrumentTreeDlg* dlg, QTreeWidget* tree, QTreeWidgetItem* root, QTreeWidgetItem* after);

private:
    void DeleteNew();

    CInstrument* m_pInstrument;
};
