// A MIDI track's plug-in chain (see MidiFxChain.h).
#include "engine/MidiFxChain.h"

#include "engine/MidiFxContext.h"
#include "engine/MidiFxRegistry.h"

#include <cstring>

// Owns an ordered list of plug-ins and the one context they share. InsertFilter attaches a plug-in
// to the context, checks that it has a settings interface and only then lists it; Detach undoes
// this for removal and for moves to another chain. The chain holds one reference to each listed
// plug-in. If the context could not be made, every insertion fails.
CMidiFxChain::CMidiFxChain(CSeq* song) : m_song(song), m_context(CMidiFxContext::Create(song)) {}

CMidiFxChain::~CMidiFxChain()
{
    // The plug-ins must detach while the chain still holds its reference to the context.
    RemoveAll();
    if (m_context)
        m_context->Release();
}

// Takes over the caller's reference in every case: it is released on failure, so the caller must
// not release it again.
bool CMidiFxChain::InsertFilter(int index, IMfxEventFilter* filter)
{
    if (!filter || index < 0 || index > GetCount() || !m_context) {
        if (filter)
            filter->Release();
        return false;
    }
    // The plug-in keeps the context's reference from attach until it detaches.
    m_context->AddRef();
    if (!MfxSucceeded(filter->FilterAttach(static_cast<IMfxTempoMap*>(m_context)))) {
        m_context->Release();
        filter->Release();
        return false;
    }
    void* persist = nullptr;
    // Only tests for the interface; the reference it gives is returned at once.
    bool saved = MfxSucceeded(filter->QueryInterface(IID_IMfxPersistStream, &persist)) && persist;
    if (saved)
        static_cast<IMfxUnknown*>(persist)->Release();
    try {
        if (saved)
            m_filters.insert(m_filters.begin() + index, filter);
    } catch (...) {
        saved = false;
    }
    // A missing settings interface and a failed vector insert share this way out, as the plug-in
    // is attached in both cases.
    if (!saved) {
        filter->FilterDetach();
        filter->Release();
        return false;
    }
    return true;
}

bool CMidiFxChain::InsertPlugIn(int index, const MfxGuid& clsid)
{
    if (index < 0 || index > GetCount())
        return false;
    void* made = nullptr;
    if (!MfxSucceeded(CMidiFxRegistry::CreateInstance(clsid, IID_IMfxEventFilter, &made)) || !made)
        return false;
    return InsertFilter(index, static_cast<IMfxEventFilter*>(made));
}

// The index is not checked here, so callers must do it. The chain's reference passes to the
// caller.
IMfxEventFilter* CMidiFxChain::Detach(int index)
{
    IMfxEventFilter* f = m_filters[static_cast<size_t>(index)];
    m_filters.erase(m_filters.begin() + index);
    f->FilterDetach();
    return f;
}

bool CMidiFxChain::RemovePlugIn(int index)
{
    if (index < 0 || index >= GetCount())
        return false;
    Detach(index)->Release();
    return true;
}

bool CMidiFxChain::GetPlugInInfo(int index, Info& info) const
{
    // Cleared first, so a bad index leaves zeros in the result.
    std::memset(&info, 0, sizeof info);
    if (index < 0 || index >= GetCount())
        return false;
    void* p = nullptr;
    if (!MfxSucceeded(m_filters[static_cast<size_t>(index)]->QueryInterface(IID_IMfxPersistStream, &p)) || !p)
        return false;
    auto* persist = static_cast<IMfxPersistStream*>(p);
    bool ok = MfxSucceeded(persist->GetClassID(&info.clsid));
    persist->Release();
    if (ok)
        CMidiFxRegistry::GetClassUserType(info.clsid, info.name, sizeof info.name);
    return ok;
}

IMfxEventFilter* CMidiFxChain::GetPlugIn(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    IMfxEventFilter* f = m_filters[static_cast<size_t>(index)];
    f->AddRef();
    return f;
}

bool CMidiFxChain::MovePlugIn(int from, CMidiFxChain& target, int to)
{
    if (from < 0 || from >= GetCount())
        return false;
    if (&target == this) {
        if (to < 0 || to > GetCount() || to == from)
            return to == from;
        IMfxEventFilter* f = m_filters[static_cast<size_t>(from)];
        m_filters.erase(m_filters.begin() + from);
        // The target position counts the list before the removal. Moving 0 to 2 in A, B, C erases
        // A and inserts it at 1, giving B, A, C.
        m_filters.insert(m_filters.begin() + (to > from ? to - 1 : to), f);
        return true;
    }
    IMfxEventFilter* f = Detach(from);
    f->AddRef();  // kept while the target tries, so a refusal can put it back
    if (target.InsertFilter(to, f)) {
        f->Release();
        return true;
    }
    // The failed insert released one reference; this call takes over the extra one.
    InsertFilter(from, f);
    return false;
}

void CMidiFxChain::RemoveAll()
{
    while (GetCount() > 0)
        RemovePlugIn(0);
}
