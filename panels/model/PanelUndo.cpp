// The panel's undo records.
#include "panels/model/PanelUndo.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/Widget.h"
#include "panels/model/WidgetCtl.h"
#include "platform/sys/File.h"

#include <algorithm>

bool CUndoSelection::Capture()
{
    m_ids.clear();
    if (!m_panel)
        return true;
    // The identifiers keep the order of the panel's selection, which GetWidget's index relies on.
    for (int i = 0; i < m_panel->GetSelectedCount(); ++i)
        m_ids.push_back(m_panel->GetSelectedAt(i)->GetId());
    return true;
}

bool CUndoSelection::Restore()
{
    if (!m_panel)
        return true;
    m_panel->ClearSelection();
    for (uint32_t id : m_ids)
        if (CWidget* widget = m_panel->FindWidgetById(id))
            if (!m_panel->IsSelected(widget))
                m_panel->ToggleWidgetSelection(widget);
    return true;
}

// Null when the index is out of range or when the widget with that identifier no longer exists, so
// callers must check each result.
CWidget* CUndoSelection::GetWidget(int index) const
{
    if (!m_panel || index < 0 || index >= GetCount())
        return nullptr;
    return m_panel->FindWidgetById(m_ids[size_t(index)]);
}

bool CUndoWidgetImages::Save()
{
    m_image.clear();
    m_hasImage = false;
    if (!m_panel)
        return true;
    m_ids.clear();
    m_parents.clear();
    // A transfer already running belongs to the caller: it is neither begun nor ended here, and
    // m_ids and m_parents then stay empty.
    const bool own = !CWidget::IsImageTransferRunning();
    if (own)
        CWidget::BeginImageTransfer(&m_ids, &m_parents);
    m_pictures.clear();
    CPanel::SetBitmapSink(&m_pictures);
    CMemFile file;
    const bool ok = m_panel->WriteSelectionImage(file);
    // The sink points into this object, so it is taken away right after the write, before either
    // return.
    CPanel::SetBitmapSink(nullptr);
    if (own)
        CWidget::EndImageTransfer();
    if (!ok) {
        m_pictures.clear();
        return false;
    }
    m_image = file.Detach();
    m_hasImage = true;
    m_positions.clear();
    for (int i = 0; i < m_panel->GetSelectedCount(); ++i) {
        CWidget* widget = m_panel->GetSelectedAt(i);
        CWCluster* parent = widget->GetParent();
        // A widget whose parent is selected too comes back inside that parent's image; only the
        // top widgets need a position of their own.
        if (!parent || m_panel->IsWidgetSelected(parent))
            continue;
        for (int c = 0; c < parent->GetChildCount(); ++c)
            if (parent->GetChild(c) == widget)
                m_positions.emplace_back(widget->GetId(), c);
    }
    // PutBack relies on ascending indexes: by the time a widget is placed, those that stood before
    // it under the same parent are already in place.
    std::sort(m_positions.begin(), m_positions.end(),
              [](const auto& a, const auto& b) { return a.second < b.second; });
    return true;
}

void CUndoWidgetImages::PutBack()
{
    // All of them after the others first; then, lowest index first, each goes before the child
    // now at its old place.
    std::vector<CWidget*> widgets;
    for (const auto& [id, index] : m_positions) {
        CWidget* widget = m_panel->FindWidgetById(id);
        if (widget && widget->GetParent())
            widget->GetParent()->SendChildToBottom(widget);
        // Nulls are kept too, so that widgets[i] still belongs to m_positions[i] in the second
        // loop.
        widgets.push_back(widget);
    }
    // Say A B C D lost A (index 0) and C (index 2) and now reads B D A C. A goes before B, giving
    // A B D C; index 2 is now D, so C goes before it and the old order is back.
    for (size_t i = 0; i < widgets.size(); ++i) {
        CWidget* widget = widgets[i];
        CWCluster* parent = widget ? widget->GetParent() : nullptr;
        CWidget* there = parent ? parent->GetChild(m_positions[i].second) : nullptr;
        if (there && there != widget)
            parent->PlaceBefore(widget, there);
    }
}

bool CUndoWidgetImages::Restore()
{
    if (!m_panel)
        return true;
    m_panel->ClearSelection();
    if (!m_hasImage)
        return false;
    const bool own = !CWidget::IsImageTransferRunning();
    if (own)
        CWidget::BeginImageTransfer(&m_ids, &m_parents);
    CMemFile file(m_image);
    CPanel::PreloadBitmaps(m_pictures);
    bool ok = false;
    try {
        ok = m_panel->ReadImage(file);
    } catch (const CFileException&) {
        // The exception is caught here so that a transfer begun above is still ended; a broken
        // image then counts as a failed restore.
        ok = false;
    }
    if (own)
        CWidget::EndImageTransfer();
    if (ok)
        PutBack();
    return ok;
}

// Opens an item with the geometry before the fit; the new half stays zero until RecordNew fills
// it.
void CUndoNormalizeParent::RecordOld(CWidget* cluster)
{
    if (!cluster || !cluster->GetCtl())
        return;
    SClusterInfo item{};
    item.id = cluster->GetId();
    cluster->GetCtl()->GetPos(&item.oldX, &item.oldY);
    cluster->GetCtl()->GetSize(&item.oldWidth, &item.oldHeight);
    m_items.push_back(item);
}

void CUndoNormalizeParent::RecordNew(CWidget* cluster)
{
    if (m_items.empty() || !cluster || !cluster->GetCtl())
        return;
    // Fills the newest item without comparing identifiers, so the two calls for one cluster must
    // follow each other directly.
    SClusterInfo& item = m_items.back();
    cluster->GetCtl()->GetPos(&item.newX, &item.newY);
    cluster->GetCtl()->GetSize(&item.newWidth, &item.newHeight);
}

bool CUndoNormalizeParent::Place(bool old)
{
    if (!m_panel)
        return true;
    // A fit never moved the children, so neither does its undo or redo.
    const bool moves = CWCluster::GetChildMoveSwitch();
    CWCluster::SetChildMoveSwitch(true);
    // A cluster fitted twice in one edit has two items: going back, the older geometry must win.
    for (size_t n = 0; n < m_items.size(); ++n) {
        // If one cluster grew from 100 to 120 and then to 150, undo sets 120 and then 100, while
        // redo sets 120 and then 150.
        const SClusterInfo& item = m_items[old ? m_items.size() - 1 - n : n];
        if (CWidget* cluster = m_panel->FindWidgetById(item.id)) {
            IPanelWindow* window = m_panel->GetPanelWnd();
            // The grown area is invalidated before SetRect, as the old rectangle may not cover all
            // of it.
            if (old && window)
                window->Invalidate({item.newX, item.newY, item.newX + item.newWidth, item.newY + item.newHeight}, true);
            if (old)
                cluster->SetRect(item.oldX, item.oldY, item.oldWidth, item.oldHeight);
            else
                cluster->SetRect(item.newX, item.newY, item.newWidth, item.newHeight);
        }
    }
    // The switch is shared by all clusters, so the value found on entry is put back.
    CWCluster::SetChildMoveSwitch(moves);
    return true;
}
