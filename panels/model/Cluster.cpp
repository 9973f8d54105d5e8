// Clusters: children in z-order, moving and fitting, tree order, hit tests, searches and the
// pass-through of track updates and snapshots.
#include "panels/model/Cluster.h"

#include "panels/model/Panel.h"
#include "panels/model/PanelHooks.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/WidgetCtl.h"

#include <algorithm>

namespace {

bool g_childMoveSwitch = false;

} // namespace

void CWCluster::SetChildMoveSwitch(bool on)
{
    g_childMoveSwitch = on;
}

bool CWCluster::GetChildMoveSwitch()
{
    return g_childMoveSwitch;
}

CWCluster::CWCluster(CPanel* panel, CWCluster* parent) : CWidget(panel, nullptr), m_children(16)
{
    SetParent(parent);
}

CWCluster::~CWCluster()
{
    // A child's destructor takes it out of the list.
    while (m_children.GetCount() > 0)
        delete m_children[m_children.GetCount() - 1];
}

void CWCluster::RefreshIfOutsideBracket()
{
    if (m_panel && !m_panel->IsUpdating())
        m_panel->RefreshActive();
}

void CWCluster::AddChild(CWidget* widget)
{
    if (!widget)
        return;
    m_children.Add(widget);
    RefreshIfOutsideBracket();
}

void CWCluster::RemoveChild(CWidget* widget)
{
    if (!widget)
        return;
    m_children.Remove(widget);
    RefreshIfOutsideBracket();
}

void CWCluster::DeleteChildren()
{
    while (m_children.GetCount() > 0)
        delete m_children[m_children.GetCount() - 1];
    RefreshIfOutsideBracket();
}

int CWCluster::BringChildToTop(CWidget* child)
{
    int i = 0;
    if (!m_children.Find(child, i))
        return 0;
    m_children.RemoveAt(i);
    m_children.InsertAt(0, child);
    return 1;
}

int CWCluster::SendChildToBottom(CWidget* child)
{
    int i = 0;
    if (!m_children.Find(child, i))
        return 0;
    m_children.RemoveAt(i);
    m_children.Add(child);
    return 1;
}

int CWCluster::PlaceBefore(CWidget* a, CWidget* b)
{
    if (a == b)
        return 1;
    int ia = 0, ib = 0;
    if (!a || !b || a->GetParent() != b->GetParent() || !m_children.Find(a, ia) || !m_children.Find(b, ib))
        return 0;
    m_children.RemoveAt(ia);
    m_children.Find(b, ib);
    m_children.InsertAt(ib, a);
    return 1;
}

int CWCluster::Validate()
{
    for (int i = 0; i < m_children.GetCount(); ++i) {
        CWidget* child = m_children[i];
        if (!child->Validate() || child->GetParent() != this)
            return 0;
        for (int j = i + 1; j < m_children.GetCount(); ++j)
            if (m_children[j] == child)
                return 0;
    }
    return 1;
}

CWidget* CWCluster::Clone(CWCluster* parent)
{
    CWidget* copy = CWidget::Clone(parent);
    auto* cluster = dynamic_cast<CWCluster*>(copy);
    if (!cluster)
        return copy;
    // Each clone is appended, so the copy's children come in reverse order.
    for (int i = m_children.GetCount() - 1; i >= 0; --i)
        m_children[i]->Clone(cluster);
    return copy;
}

void CWCluster::UpdateFromTrack(int track)
{
    if (!m_ctl || !m_ctl->IsActive())
        return;
    CWidget::UpdateFromTrack(track);
    for (int i = 0; i < m_children.GetCount(); ++i)
        m_children[i]->UpdateFromTrack(track);
}

void CWCluster::SetRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    int32_t dx = 0, dy = 0;
    if (m_ctl) {
        const SPanelRect old = m_ctl->GetRect();
        m_ctl->SetRect(x, y, width, height);
        dx = m_ctl->GetRect().left - old.left;
        dy = m_ctl->GetRect().top - old.top;
    }
    if ((dx || dy) && !g_childMoveSwitch) {
        for (int i = 0; i < m_children.GetCount(); ++i) {
            CWidget* child = m_children[i];
            if (const CWidgetCtl* c = child->GetCtl()) {
                const SPanelRect r = c->GetRect();
                child->SetRect(r.left + dx, r.top + dy, r.Width(), r.Height());
            }
        }
    }
}

void CWCluster::FitToChildren(CWidget* /*child*/, bool invalidateOnly)
{
    IPanelWindow* window = m_panel ? m_panel->GetPanelWnd() : nullptr;
    if (window && m_ctl)
        window->Invalidate(m_ctl->GetRect(), true);
    if (m_children.GetCount() == 0)
        return;
    if (!invalidateOnly) {
        IPanelGeometryRecorder* recorder = m_panel ? m_panel->GetGeometryRecorder() : nullptr;
        if (recorder)
            recorder->RecordOldGeometry(this);
        if (m_ctl) {
            SPanelRect b;
            GetBounds(&b);
            const SPanelRect r = m_ctl->GetRect();
            const int32_t leftMargin = std::clamp(b.left - r.left, 0, 12);
            const int32_t topMargin = std::clamp(b.top - r.top, 0, 12);
            const int32_t right = std::max(r.right, b.right + leftMargin);
            const int32_t bottom = std::max(r.bottom, b.bottom + topMargin);
            m_ctl->SetRect(r.left, r.top, right - r.left, bottom - r.top);
            if (recorder)
                recorder->RecordNewGeometry(this);
        }
        if (m_parent)
            m_parent->FitToChildren(this, false);
    }
    if (window && m_ctl)
        window->Invalidate(m_ctl->GetRect(), true);
}

CWidget* CWCluster::FirstOf(CWidget* a, CWidget* b)
{
    for (int i = 0; i < m_children.GetCount(); ++i)
        if (CWidget* w = m_children[i]->FirstOf(a, b))
            return w;
    return this == a || this == b ? this : nullptr;
}

void CWCluster::SetShown(bool parentShown)
{
    m_shown = parentShown && (!m_ctl || m_ctl->GetVisible());
    for (int i = 0; i < m_children.GetCount(); ++i)
        m_children[i]->SetShown(m_shown);
}

bool CWCluster::GetBounds(SPanelRect* rect) const
{
    bool any = false;
    SPanelRect u;
    for (int i = 0; i < m_children.GetCount(); ++i) {
        const CWidgetCtl* c = m_children[i]->GetCtl();
        if (!c)
            continue;
        if (any)
            u.Union(c->GetRect());
        else
            u = c->GetRect();
        any = true;
    }
    if (any && rect)
        *rect = u;
    return any;
}

CWidget* CWCluster::HitTest(int32_t x, int32_t y)
{
    if (!m_ctl || !m_ctl->IsShown() || !m_ctl->HitTestFrame(x, y))
        return nullptr;
    for (int i = 0; i < m_children.GetCount(); ++i)
        if (CWidget* w = m_children[i]->HitTest(x, y))
            return w;
    return this;
}

CWidget* CWCluster::HitTestCluster(int32_t x, int32_t y, bool skipSelected)
{
    if (!m_ctl || !m_ctl->IsShown() || !m_ctl->HitTestFrame(x, y))
        return nullptr;
    if (skipSelected && m_panel && m_panel->IsWidgetSelected(this))
        return nullptr;
    for (int i = 0; i < m_children.GetCount(); ++i)
        if (CWidget* w = m_children[i]->HitTestCluster(x, y, skipSelected))
            return w;
    return this;
}

int CWCluster::RefreshActive()
{
    bool active = false;
    for (int i = 0; i < m_children.GetCount(); ++i)
        active = m_children[i]->RefreshActive() != 0 || active;
    if (!m_ctl)
        return active;
    if (m_ctl->IsActive() != active) {
        m_ctl->SetActive(active);
        if (IPanelWindow* window = m_panel ? m_panel->GetPanelWnd() : nullptr)
            window->Invalidate(m_ctl->GetRect(), true);
    }
    return active;
}

void CWCluster::ExcludeCoveringChildren(CWidget* child, std::vector<SPanelRect>& covering) const
{
    bool passed = false;
    for (int i = m_children.GetCount() - 1; i >= 0; --i) {
        CWidget* c = m_children[i];
        if (passed && c->GetCtl() && c->GetCtl()->IsShown())
            covering.push_back(c->GetCtl()->GetRect());
        if (c == child)
            passed = true;
    }
    if (m_parent)
        m_parent->ExcludeCoveringChildren(const_cast<CWCluster*>(this), covering);
}

CWidget* CWCluster::FindById(uint32_t id)
{
    if (id == 0)
        return nullptr;
    if (id == m_id)
        return this;
    for (int i = 0; i < m_children.GetCount(); ++i)
        if (CWidget* w = m_children[i]->FindById(id))
            return w;
    return nullptr;
}

void CWCluster::CollectIds()
{
    CWidget::CollectIds();
    for (int i = 0; i < m_children.GetCount(); ++i)
        m_children[i]->CollectIds();
}

void CWCluster::ResolveRings()
{
    CWidget::ResolveRings();
    for (int i = 0; i < m_children.GetCount(); ++i)
        m_children[i]->ResolveRings();
}
