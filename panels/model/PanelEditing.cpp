// Design-mode edits of the selection: bounds, moving and drag-copying, deleting, z-order,
// grouping, looks, the drag limits and outlines, and the Edit commands through the clipboard.
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelClipboard.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/SharedBitmap.h"
#include "panels/model/WidgetCtl.h"
#include "platform/sys/File.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int32_t kMinWidgetSize = 4;
constexpr int32_t kShadowSize = 5;

std::vector<CWidget*> Snapshot(const CPanel& panel)
{
    std::vector<CWidget*> out;
    for (int i = 0; i < panel.GetSelectedCount(); ++i)
        out.push_back(panel.GetSelectedAt(i));
    return out;
}

// The children's bounds of a cluster that has children.
bool ChildBounds(CWidget* widget, SPanelRect* bounds)
{
    return widget->GetChildCount() > 0 && widget->GetBounds(bounds);
}

// The rectangle a widget covers on screen, its shadow included.
SPanelRect Covered(CWidget* widget)
{
    SPanelRect r = widget->GetCtl()->GetRect();
    if (widget->GetCtl()->HasShadow()) {
        r.right += kShadowSize;
        r.bottom += kShadowSize;
    }
    return r;
}

} // namespace

bool CPanel::GetSelectionBounds(SPanelRect* rect) const
{
    bool any = false;
    for (int i = 0; i < m_selection.GetCount(); ++i) {
        const CWidgetCtl* ctl = m_selection[i]->GetCtl();
        if (!ctl)
            continue;
        if (!any)
            *rect = ctl->GetRect();
        else
            rect->Union(ctl->GetRect());
        any = true;
    }
    return any;
}

bool CPanel::MoveSelection(int32_t dx, int32_t dy, int32_t dwidth, int32_t dheight, int copy)
{
    BeginUpdate();
    bool ok = true;
    for (CWidget* widget : Snapshot(*this)) {
        CWidgetCtl* ctl = widget->GetCtl();
        if (!ctl)
            continue;
        int32_t x, y, width, height;
        ctl->GetPos(&x, &y);
        ctl->GetSize(&width, &height);
        const int32_t nx = x + dx, ny = y + dy;
        // The innermost cluster under the new place that is not moving itself; the root's own
        // rectangle is not asked (it only grows when something is fitted into it).
        CWCluster* target = nullptr;
        for (int i = 0; !target && !IsSelected(m_root.get()) && i < m_root->GetChildCount(); ++i)
            target = static_cast<CWCluster*>(m_root->GetChild(i)->HitTestCluster(nx, ny, true));
        CWCluster* parent = widget->GetParent();
        if (!parent) {
            // The root may move, but is never copied nor dropped into a cluster.
            if (widget != m_root.get() || copy || target) {
                if (widget == m_root.get())
                    IPanelMetrics::Get().Beep();
                ok = false;
                break;
            }
        } else if (!target) {
            target = m_root.get();
        }
        const bool isCluster = dynamic_cast<CWCluster*>(widget) != nullptr;
        // A cluster dragged within its own cluster stays in it.
        if (!copy && isCluster && parent && parent->GetCtl() && parent->GetCtl()->HitTestFrame(nx, ny))
            target = parent;
        CWidget* clone = nullptr;
        if (copy) {
            // The copy stays at the old place under the old identifier; the source moves on.
            clone = widget->Clone(parent);
            if (clone) {
                clone->SetId(widget->GetId());
                widget->SetId(0);
                if (parent == target)
                    parent->PlaceBefore(clone, widget);
            }
        }
        const SPanelRect old = ctl->GetRect();
        if (target && target != parent)
            widget->SetParent(target);
        widget->SetRect(nx, ny, width + dwidth, height + dheight);
        if (m_window && !copy && isCluster) {
            SPanelRect both = old;
            both.Union(ctl->GetRect());
            m_window->Invalidate(both, true);
        }
        if (CWCluster* now = widget->GetParent()) {
            widget->BringToTop();
            now->FitToChildren(widget, false);
        }
        if (m_window && clone && clone->GetCtl())
            m_window->Invalidate(clone->GetCtl()->GetRect(), true);
        SetModified();
    }
    EndUpdate();
    return ok;
}

void CPanel::DeleteSelection()
{
    BeginUpdate();
    while (m_selection.GetCount() > 0) {
        CWidget* widget = m_selection[m_selection.GetCount() - 1];
        if (widget == m_root.get()) {
            Deselect(widget);
            m_root->DeleteChildren();
        } else {
            if (m_window && widget->GetCtl())
                m_window->Invalidate(Covered(widget), true);
            // The destructor deselects it (and every selected widget inside it).
            delete widget;
        }
        SetModified();
    }
    EndUpdate();
}

void CPanel::ReorderSelection(bool toTop)
{
    BeginUpdate();
    const std::vector<CWidget*> selected = Snapshot(*this);
    auto one = [this, toTop](CWidget* widget) {
        if (toTop)
            widget->BringToTop();
        else
            widget->SendToBottom();
        if (m_window && widget->GetCtl())
            m_window->Invalidate(widget->GetCtl()->GetRect(), true);
        SetModified();
    };
    // The selected widgets keep their order among themselves.
    if (toTop)
        std::for_each(selected.rbegin(), selected.rend(), one);
    else
        std::for_each(selected.begin(), selected.end(), one);
    EndUpdate();
}

void CPanel::GroupSelection(bool radio)
{
    if (m_selection.GetCount() == 0)
        return;
    BeginUpdate();
    CWidget* first = m_selection[0];
    if (radio) {
        first->LeaveRadio(first);
        for (int i = 1; i < m_selection.GetCount(); ++i)
            first->JoinRadio(m_selection[i]);
    } else {
        first->LeaveGroup(first, first, 1);
        for (int i = 1; i < m_selection.GetCount(); ++i) {
            CWidget* widget = m_selection[i];
            widget->LeaveGroup(widget, widget, 1);
            first->JoinGroup(widget, 1);
        }
    }
    SetModified();
    EndUpdate();
}

void CPanel::SetWidgetLook(CWidget* widget, const CSharedBitmap* fore, const uint32_t* foreColor, const CSharedBitmap* back,
                           const uint32_t* backColor)
{
    CWidgetCtl* ctl = widget ? widget->GetCtl() : nullptr;
    if (!ctl)
        return;
    if (fore)
        ctl->SetForeBitmap(*fore);
    if (foreColor)
        ctl->SetForeColor(*foreColor);
    if (back)
        ctl->SetBackBitmap(*back);
    if (backColor)
        ctl->SetBackColor(*backColor);
    // Placed again at its own rectangle, so the control lays itself out for the new look.
    const SPanelRect r = ctl->GetRect();
    widget->SetRect(r.left, r.top, r.Width(), r.Height());
    if (m_window)
        m_window->Invalidate(ctl->GetRect(), true);
    SetModified();
}

void CPanel::SetSelectionLook(const CSharedBitmap* fore, const uint32_t* foreColor, const CSharedBitmap* back,
                              const uint32_t* backColor)
{
    BeginUpdate();
    for (CWidget* widget : Snapshot(*this))
        SetWidgetLook(widget, fore, foreColor, back, backColor);
    EndUpdate();
}

void CPanel::ResetForegroundBitmap(CWidget* widget)
{
    BeginUpdate();
    for (CWidget* w : widget ? std::vector<CWidget*>{widget} : Snapshot(*this))
        if (w->GetCtl()) {
            const CSharedBitmap image = w->GetCtl()->GetDefaultForeBitmap();
            SetWidgetLook(w, &image, nullptr, nullptr, nullptr);
        }
    EndUpdate();
}

void CPanel::ResetBackgroundBitmap(CWidget* widget)
{
    BeginUpdate();
    for (CWidget* w : widget ? std::vector<CWidget*>{widget} : Snapshot(*this))
        if (w->GetCtl()) {
            const CSharedBitmap image = w->GetCtl()->GetDefaultBackBitmap();
            SetWidgetLook(w, nullptr, nullptr, &image, nullptr);
        }
    EndUpdate();
}

// A cluster with children keeps them inside; everything else, an empty cluster too, keeps at
// least 4 pixels (an empty cluster left unlimited could be dragged to a negative size). edge
// answers the delta one widget allows from its rectangle and its children's bounds (null when
// it has none); raise: the delta may not go below it, else not above.
template <class Edge>
static int32_t LimitEdge(const CPanel& panel, int32_t delta, bool raise, Edge edge)
{
    for (int i = 0; i < panel.GetSelectedCount(); ++i) {
        CWidget* w = panel.GetSelectedAt(i);
        const SPanelRect r = w->GetCtl() ? w->GetCtl()->GetRect() : SPanelRect{};
        SPanelRect kids;
        const int32_t allowed = edge(r, ChildBounds(w, &kids) ? &kids : nullptr);
        delta = raise ? std::max(delta, allowed) : std::min(delta, allowed);
    }
    return delta;
}

int32_t CPanel::LimitRightEdge(int32_t dx) const
{
    return LimitEdge(*this, dx, true, [](const SPanelRect& r, const SPanelRect* kids) {
        return kids ? kids->right - r.right : kMinWidgetSize - r.Width();
    });
}

int32_t CPanel::LimitLeftEdge(int32_t dx) const
{
    return LimitEdge(*this, dx, false, [](const SPanelRect& r, const SPanelRect* kids) {
        return kids ? kids->left - r.left : r.Width() - kMinWidgetSize;
    });
}

int32_t CPanel::LimitBottomEdge(int32_t dy) const
{
    return LimitEdge(*this, dy, true, [](const SPanelRect& r, const SPanelRect* kids) {
        return kids ? kids->bottom - r.bottom : kMinWidgetSize - r.Height();
    });
}

int32_t CPanel::LimitTopEdge(int32_t dy) const
{
    return LimitEdge(*this, dy, false, [](const SPanelRect& r, const SPanelRect* kids) {
        return kids ? kids->top - r.top : r.Height() - kMinWidgetSize;
    });
}

void CPanel::GetDragOutlines(int32_t dx, int32_t dy, int32_t dwidth, int32_t dheight, std::vector<SPanelRect>& out) const
{
    out.clear();
    for (int i = 0; i < m_selection.GetCount(); ++i)
        if (const CWidgetCtl* ctl = m_selection[i]->GetCtl()) {
            const SPanelRect r = ctl->GetRect();
            out.push_back({r.left + dx, r.top + dy, r.right + dx + dwidth, r.bottom + dy + dheight});
        }
}

bool CPanel::CanPaste() const
{
    return IPanelClipboard::Get().HasPanelImage();
}

bool CPanel::Copy()
{
    if (m_selection.GetCount() == 0)
        return false;
    const bool own = !CWidget::IsImageTransferRunning();
    if (own)
        CWidget::BeginImageTransfer();
    CMemFile file;
    const bool ok = WriteSelectionImage(file) && IPanelClipboard::Get().SetPanelImage(file.Data());
    if (own)
        CWidget::EndImageTransfer();
    return ok;
}

bool CPanel::Cut()
{
    if (!Copy())
        return false;
    DeleteSelection();
    return true;
}

bool CPanel::Paste()
{
    std::vector<uint8_t> image;
    if (!IPanelClipboard::Get().HasPanelImage() || !IPanelClipboard::Get().GetPanelImage(image))
        return false;
    ClearSelection();
    CMemFile file(std::move(image));
    try {
        return ReadImage(file) && GetSelectedCount() > 0;
    } catch (const CFileException&) {
        return false;
    }
}
