// A tree item that owns the node it shows.
#pragma once

#include "instruments/dialogs/TreeViewNode.h"

#include <QTreeWidgetItem>

#include <memory>

class CTreeNodeItem : public QTreeWidgetItem {
public:
    static constexpr int Type = QTreeWidgetItem::UserType + 1;
    explicit CTreeNodeItem(CTreeViewNode* node) : QTreeWidgetItem(Type), m_node(node) {}

    CTreeViewNode* Node() const { return m_node.get(); }

private:
    std::unique_ptr<CTreeViewNode> m_node;
};
