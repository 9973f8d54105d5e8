// Links, marks, the program-wide pending list and the propagation passes.
#include "panels/model/Dependent.h"

#include "QRVUtil/WList.h"
#include "panels/model/Panel.h"

namespace {

// The graph runs on the user-interface thread only; these are shared by every panel.
CWList<CDependent*>& PendingList()
{
    // Built on first use, so a dependent that needs the list during static initialisation still
    // finds it ready.
    static CWList<CDependent*> list;
    return list;
}

// While this is set, a nested Propagate, such as one from SetValue inside a Recalc, returns 1 at
// once; what it queued is appended to the list and the running propagation reaches it in a later
// pass.
bool g_propagating = false;

} // namespace

CDependent::CDependent(CPanel* panel) : m_links(16), m_linkTypes(16), m_panel(panel) {}

// The entry in the pending list is a bare pointer, so it has to go before the object does.
CDependent::~CDependent()
{
    UnlinkAll();
    if (m_listed) {
        PendingList().Remove(this);
        m_listed = false;
    }
}

void CDependent::UnlinkAll()
{
    for (int i = 0; i < m_links.GetCount(); ++i) {
        CDependent* other = m_links[i];
        if (!other)
            continue;
        // The entry is emptied before other is touched, because Release may delete other and lead
        // back into this object. Run from the destructor, the Release that EmptyEntry makes on
        // this resolves to the base version, which only answers 1.
        m_links.ElementAt(i) = nullptr;
        m_linkTypes.ElementAt(i) = kDepEmpty;
        other->EmptyEntry(this);
        other->Release();
    }
    m_links.RemoveAll();
    m_linkTypes.RemoveAll();
}

// An equal value queues nothing and returns 0. With notify 0 the queued dependents wait for a
// later Propagate call.
int CDependent::SetValue(int32_t value, int notify, CDependent* source, int /*force*/)
{
    if (value == m_value)
        return 0;
    MarkPending();
    m_value = value;
    MarkDependentsPending();
    if (notify)
        Propagate(m_panel, source);
    return 1;
}

// Moves the mark from queued to recalculated; Commit clears both.
int CDependent::Recalc()
{
    if (m_queued && !m_recalculated) {
        m_queued = 0;
        m_recalculated = 1;
    }
    return 1;
}

int CDependent::Commit(int32_t /*now*/)
{
    m_queued = 0;
    m_recalculated = 0;
    return 1;
}

void CDependent::SourceVariableChanged(CVariable* /*variable*/, int32_t /*value*/, int /*force*/)
{
    MarkPending();
}

// The other side gets the mirrored type: linking to v with kDepSource gives v an entry for this
// with kDepDependent, while kDepBoth stays kDepBoth.
int CDependent::AddLink(CDependent* other, int32_t type)
{
    if (other && type != kDepDependent)
        other->AddLinkOneWay(this, type == kDepBoth ? kDepBoth : kDepDependent);
    return AddLinkOneWay(other, type);
}

int CDependent::AddLinkOneWay(CDependent* other, int32_t type)
{
    if (!m_links.Add(other))
        return 0;
    if (!m_linkTypes.Add(type)) {
        // The two arrays run in parallel, so a failed second Add undoes the first. The reference
        // is taken only once both entries exist.
        m_links.RemoveAt(m_links.GetCount() - 1);
        return 0;
    }
    if (other)
        other->AddRef();
    return m_links.GetCount();
}

int CDependent::EmptyEntry(CDependent* other)
{
    for (int i = 0; i < m_links.GetCount(); ++i) {
        if (m_links[i] == other && m_linkTypes[i] != kDepEmpty) {
            // The slot stays as a hole instead of being removed, so the 1-based positions already
            // handed out keep their meaning.
            m_links.ElementAt(i) = nullptr;
            m_linkTypes.ElementAt(i) = kDepEmpty;
            if (other)
                other->Release();
            return i + 1;
        }
    }
    return 0;
}

int CDependent::RemoveLink(CDependent* other)
{
    // The reference on this is released by the other side first; this side's release of
    // other comes last, since it may delete other.
    if (other)
        other->EmptyEntry(this);
    return EmptyEntry(other);
}

CDependent* CDependent::GetLink(int position, int32_t* type) const
{
    if (position < 1 || position > m_links.GetCount()) {
        if (type)
            *type = kDepEmpty;
        return nullptr;
    }
    if (type)
        *type = m_linkTypes[position - 1];
    return m_links[position - 1];
}

CDependent* CDependent::GetSource(int position) const
{
    int32_t type = 0;
    CDependent* d = GetLink(position, &type);
    // The types are bits: kDepBoth (3) passes this test and the one in GetDependent.
    return (type & kDepSource) ? d : nullptr;
}

CDependent* CDependent::GetDependent(int position) const
{
    int32_t type = 0;
    CDependent* d = GetLink(position, &type);
    return (type & kDepDependent) ? d : nullptr;
}

void CDependent::MarkPending()
{
    // The listed mark lasts until Propagate ends, so a dependent is listed once per run and a
    // cycle of links cannot keep it going.
    if (m_queued || m_recalculated || m_listed)
        return;
    if (!PendingList().Add(this))
        return;
    m_listed = true;
    m_queued = 1;
}

int CDependent::MarkDependentsPending()
{
    const int n = m_links.GetCount();
    for (int i = 0; i < n; ++i) {
        if ((m_linkTypes[i] & kDepDependent) && m_links[i])
            m_links[i]->MarkPending();
    }
    return n;
}

int CDependent::GetPendingCount()
{
    return PendingList().GetCount();
}

int CDependent::Propagate(CPanel* panel, CDependent* source)
{
    if (g_propagating)
        return 1;
    g_propagating = true;
    const int32_t now = panel ? panel->GetNow() : 0;
    CWList<CDependent*>& list = PendingList();
    bool ok = true;
    // Each pass covers the entries listed when it starts. If the list holds a, and a's Recalc
    // queues b and c, the first pass handles index 0 and the second 1 and 2. A whole pass is
    // recalculated before its commits begin.
    for (int start = 0; ok && start < list.GetCount();) {
        const int end = list.GetCount();
        for (int i = start; ok && i < end; ++i)
            ok = list.GetAt(i)->Recalc() != 0;
        for (int i = start; ok && i < end; ++i) {
            CDependent* d = list.GetAt(i);
            if (d != source)
                ok = d->Commit(now) != 0;
        }
        start = end;
    }
    // Whatever is still listed leaves the list; after an abort its marks go too, or the
    // dependent would never be queued again.
    for (int i = 0; i < list.GetCount(); ++i) {
        CDependent* d = list.GetAt(i);
        d->m_listed = false;
        if (!ok) {
            d->m_queued = 0;
            d->m_recalculated = 0;
        }
    }
    list.RemoveAll();
    g_propagating = false;
    return ok ? 1 : 0;
}
