// "Define Instruments and Names": the instruments on the left, the name lists and bank-select
// methods on the right. Lists and methods are given to instruments by dragging them across; every
// change applies at once, and "Close" writes "MASTER.INS".
#pragma once

#include "ui/GenDialog.h"

#include <QPoint>
#include <functional>
#include <string>

class CInstrument;
class CTreeViewNode;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class CNodeEditDelegate;

class CInstrumentTreeDlg : public CGenDialog {
public:
    enum EIds {
        kTemplateId = 954, kLeftTreeId = 8802, kRightTreeId = 8803, kLeftTextId = 8804, kRightTextId = 8805,
        kImportId = 8810,
    };
    enum EMenuIds {
        kCmdNew = 10000, kCmdAdd, kCmdDelete, kCmdEdit, kCmdExpand, kCmdExpandAll, kCmdCollapse,
        kCmdCollapseAll, kCmdNodeFirst, kCmdNodeLast = 10058,
    };
    // Which kind of new node is being named, so that cancelling removes it again.
    enum ENewKind { newNone, newInstrument, newBank, newPatch, newList, newListEntry };
    enum EInsertAt { insertFirst, insertLast, insertSorted };

    CInstrumentTreeDlg(CInstrument* select, QWidget* parent);
    ~CInstrumentTreeDlg() override;

    QTreeWidget* LeftTree() const { return m_pLeft; }
    QTreeWidget* RightTree() const { return m_pRight; }
    QString LeftText() const;
    QString RightText() const;
    void SetLeftText(const QString& text);
    void SetRightText(const QString& text);

    // Tree building for the nodes.
    QTreeWidgetItem* InsertTreeNode(CTreeViewNode* node, QTreeWidgetItem* parent, int where);
    QTreeWidgetItem* InsertTreeNodeAfter(CTreeViewNode* node, QTreeWidgetItem* parent, QTreeWidgetItem* after);
    void DeleteTreeNode(CTreeViewNode* node);
    void SelectNode(CTreeViewNode* node);
    // Sorts an item's children by label without regard to case, or by the order given.
    void SortChildren(QTreeWidgetItem* parent);
    void SortChildren(QTreeWidgetItem* parent, const std::function<bool(CTreeViewNode*, CTreeViewNode*)>& less);
    // Asks every node of a tree again for its text and picture.
    void RefreshTree(QTreeWidget* tree);
    void BuildTrees();

    // Label edits.
    bool EditLabel(CTreeViewNode* node);
    bool IsEditing() const { return m_pEditNode != nullptr; }
    ENewKind NewKind() const { return m_newKind; }
    void SetNewKind(ENewKind kind) { m_newKind = kind; }
    // Ends the open label edit, keeping (true) or discarding its text.
    void FinishEdit(bool keep);

    // The commands of the keys and the context menu, on a node.
    bool RunCommand(CTreeViewNode* node, int id);
    QMenu* MakeContextMenu(CTreeViewNode* node);

    // Drag and drop, in the coordinates of the dragged item's tree viewport.
    bool BeginDrag(CTreeViewNode* node, QPoint at);
    void DragMove(QPoint globalPos);
    void EndDrag(QPoint globalPos);
    void CancelDrag();
    bool IsDragging() const { return m_pDragNode != nullptr; }
    QTreeWidgetItem* DropTarget() const { return m_pDropTarget; }
    // The cursor the drag shows now, and the picture that follows it.
    Qt::CursorShape DragCursor() const { return m_dragCursor; }
    QWidget* DragImage() const;

    // Reads the chosen instruments of a definition file; what "Import..." does after its file dialog.
    void ImportFile(const std::string& path);
    void OnImport();

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    friend class CNodeEditDelegate;
    void OnEditorCreated(CTreeViewNode* node, QLineEdit* editor);
    void OnEditorClosed(bool keep, const QString& text);
    bool OnTreeKey(QTreeWidget* tree, QKeyEvent* e);
    void UpdateDragCursor(bool ctrl);
    QTreeWidgetItem* TargetAt(QPoint globalPos, QTreeWidget** tree);
    void ClearTrees();

    CInstrument* m_pSelect;
    QTreeWidget* m_pLeft;
    QTreeWidget* m_pRight;
    QLabel* m_pLeftText;
    QLabel* m_pRightText;
    CNodeEditDelegate* m_pLeftDelegate;
    CNodeEditDelegate* m_pRightDelegate;

    CTreeViewNode* m_pEditNode = nullptr;
    QLineEdit* m_pEditor = nullptr;
    ENewKind m_newKind = newNone;

    CTreeViewNode* m_pDragNode = nullptr;
    QTreeWidget* m_pDragTree = nullptr;
    QTreeWidgetItem* m_pDropTarget = nullptr;
    QTimer* m_pScrollTimer;
    QPoint m_lastDragPos;
    QPoint m_pressPos;
    QTreeWidgetItem* m_pPressItem = nullptr;
    Qt::CursorShape m_dragCursor = Qt::ArrowCursor;
    // The picture of the dragged item that follows the pointer, and where it was grabbed.
    QLabel* m_pDragImage = nullptr;
    QPoint m_dragHotSpot;
    bool m_bCursorOverridden = false;
};

// The folder of the last import or export while the program runs.
std::string& LastInstrumentFolder();
