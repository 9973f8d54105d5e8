/*
 * Feeds the selected events of each clip through a MIDI effect plug-in and writes its output back
 * in their place. Execute, with the dialog, and Run, without it, both attach the plug-in, call Do
 * and detach again, so the plug-in holds its context only for the length of one command. Attach
 * measures the selection through OnEvent and builds the context from the result. Apply then walks
 * the clips, and OnStream does the rewriting with the filter Attach obtained.
 */
#include "plugins/CmdMidiFilter.h"

#include "editing/DuperSwapper.h"
#include "editing/TrkEvtSelection.h"
#include "engine/MidiEventQueue.h"
#include "engine/MidiFxContext.h"
#include "plugins/MfxPlugInObject.h"
#include "plugins/MidiClipRewrite.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <climits>

CCmdMidiFilter::CCmdMidiFilter(std::unique_ptr<CPlugInObject> object, const MfxGuid& clsid, int id, std::string name)
    : CCmdPlugIn(std::move(object), clsid, id, std::move(name))
{
}

CCmdMidiFilter::~CCmdMidiFilter()
{
    Detach();
}

bool CCmdMidiFilter::Attach(CSelection* selection)
{
    Detach();
    auto* mfx = dynamic_cast<CMfxPlugInObject*>(GetObject());
    if (!selection || !selection->GetSong() || !mfx || !mfx->GetObject())
        return false;
    // Start values for the walk in OnEvent. If it meets no event, the context is made with
    // INT32_MAX as the earliest start and 0 as the latest start and end.
    m_earliest = INT32_MAX;
    m_latestStart = m_latestEnd = 0;
    selection->ForEachEvent(this, false);
    m_from = selection->GetFrom();
    m_thru = selection->GetThru();
    const int32_t values[5] = {m_from, m_thru, m_earliest, m_latestStart, m_latestEnd};
    m_context = CMidiFxContext::Create(selection->GetSong(), values);
    if (!m_context)
        return false;
    void* filter = nullptr;
    if (mfx->GetObject()->QueryInterface(IID_IMfxEventFilter, &filter) != MFX_S_OK || !filter) {
        Detach();
        return false;
    }
    m_filter = static_cast<IMfxEventFilter*>(filter);
    // As in a track's chain, the plug-in keeps a reference of the context from attach until it
    // detaches.
    m_context->AddRef();
    if (!MfxSucceeded(m_filter->FilterAttach(static_cast<IMfxTempoMap*>(m_context)))) {
        // Both references are undone by hand and m_filter is cleared first, so that Detach does
        // not call FilterDetach on a plug-in that never attached. Detach then only drops the
        // context's own reference.
        m_context->Release();
        m_filter->Release();
        m_filter = nullptr;
        Detach();
        return false;
    }
    return true;
}

void CCmdMidiFilter::Detach()
{
    // The filter goes before the context it refers to. Clearing both pointers makes a repeated
    // call harmless, which Attach and the destructor count on.
    if (m_filter) {
        m_filter->FilterDetach();
        m_filter->Release();
        m_filter = nullptr;
    }
    if (m_context) {
        m_context->Release();
        m_context = nullptr;
    }
}

bool CCmdMidiFilter::Execute(CSelection* selection)
{
    // A context that cannot be made or a plug-in that will not attach: no dialog, nothing changes.
    if (!Attach(selection))
        return false;
    // The base class answers false whatever the user chose, so the choice is read from
    // WasAccepted.
    CCmdPlugIn::Execute(selection);
    const bool done = WasAccepted() && Do(selection);
    Detach();
    return done;
}

bool CCmdMidiFilter::Run(CSelection* selection)
{
    if (!Attach(selection))
        return false;
    const bool done = Do(selection);
    Detach();
    return done;
}

int CCmdMidiFilter::OnEvent(CSelection* selection, CStream* clip, int index)
{
    int32_t t = 0;
    const CEvent* e = clip->GetEventPtr(index, &t);
    if (!e)
        return walkNext;
    // The latest start and latest end may come from different events: 480 lasting 240 and 600
    // lasting 60 give a latest start of 600 and a latest end of 720.
    m_earliest = std::min(m_earliest, t);
    m_latestStart = std::max(m_latestStart, t);
    const int64_t end = t + e->GetDurationTicks(selection->GetSong());
    m_latestEnd = static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(m_latestEnd, end), 0, INT32_MAX));
    return walkNext;
}

bool CCmdMidiFilter::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    // Stays null without a swapper or for another kind of selection; the edit still runs, but its
    // output is not selected.
    m_clone = swapper ? dynamic_cast<CTrkEvtSelection*>(swapper->GetClone(selection)) : nullptr;
    return true;
}

bool CCmdMidiFilter::Apply(CSelection* working)
{
    const bool ok = m_filter && working->ForEachStream(this, false);
    m_clone = nullptr;
    return ok;
}

int CCmdMidiFilter::OnStream(CSelection* selection, CStream* clip)
{
    auto* events = dynamic_cast<CTrkEvtSelection*>(selection);
    if (!events)
        return walkStop;
    SMidiClipRewrite how;
    how.take = [&](int index) { return events->IsEventSelected(clip, index); };
    how.run = [this](CMidiEventQueue* in, CMidiEventQueue* out) {
        // Each clip gets a complete start, events, stop sequence over the whole selected range.
        // All three calls share the output queue, so events sent at start or stop land in the clip
        // too.
        m_filter->FilterStart(m_from, out);
        m_filter->FilterEvents(m_from, m_thru, in, out);
        m_filter->FilterStop(m_thru, out);
        return out;
    };
    // What came out is selected after the edit, as what went in was.
    how.placed = [&](int index) {
        if (m_clone)
            m_clone->SelectEvent(clip, index);
    };
    return RewriteClipEvents(clip, how) ? walkNext : walkStop;
}
