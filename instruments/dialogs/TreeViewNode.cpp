// Tree node base: the item's text and picture from the node.
#include "instruments/dialogs/TreeViewNode.h"

#include "instruments/dialogs/NodeIcons.h"
#include "instruments/dialogs/TreeNodeItem.h"

// Connects tree items with their nodes in both directions. The item's type is checked before the
// static_cast, because a plain item has no node to return.
CTreeViewNode* NodeOf(const QTreeWidgetItem* item)
{
    if (!item || item->type() != CTreeNodeItem::Type)
        return nullptr;
    return static_cast<const CTreeNodeItem*>(item)->Node();
}

void CTreeViewNode::Refresh()
{
    // A node has no item until SetItem is called; refreshing it earlier does nothing.
    if (!m_pItem)
        return;
    m_pItem->setText(0, GetLabel());
    const bool expanded = m_pItem->isExpanded();
    m_pItem->setIcon(0, NodeIcon(GetImage(expanded), GetSelectedImage(expanded)));
}

CTreeViewNode* CTreeViewNode::Parent() const
{
    return m_pItem ? NodeOf(m_pItem->parent()) : nullptr;
}
