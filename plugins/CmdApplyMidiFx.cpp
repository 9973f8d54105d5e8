/*
 * Renders MIDI effect chains into the events of their tracks. Run starts the edit: Prepare
 * registers copies of the affected tracks and clips with the swapper, then Apply walks the working
 * selection and OnTrack sends each clip's events through the chain. OnTrack also notes the track
 * numbers in m_rendered, which EmptyChains reads after a successful edit.
 */
#include "plugins/CmdApplyMidiFx.h"

#include "document/TunemillDoc.h"
#include "editing/DuperSwapper.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "engine/MidiEventQueue.h"
#include "engine/MidiFxChain.h"
#include "plugins/MidiClipRewrite.h"
#include "plugins/PlugInUiHost.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/StreamImp.h"
#include "song/Track.h"

#include <algorithm>
#include <set>
#include <utility>

CMidiFxChain* CCmdApplyMidiFx::ChainOf(CSeq* song, int number)
{
    CTrack* track = song ? song->GetTrack(number) : nullptr;
    // The insert comes back as an untyped pointer, and the cast below is right only for a MIDI
    // track, so the port is tested first.
    if (!track || !CTrack::IsMidiPort(track->GetPort()))
        return nullptr;
    void* chain = nullptr;
    if (!track->GetFxInsert(nullptr, &chain, false) || !chain)
        return nullptr;
    auto* midi = static_cast<CMidiFxChain*>(chain);
    return midi->GetCount() > 0 ? midi : nullptr;
}

bool CCmdApplyMidiFx::IsEnabled(CTunemillDoc* doc)
{
    CSeq* song = doc ? doc->GetSong() : nullptr;
    CTrkEvtSelection* selection = doc ? doc->GetSelection() : nullptr;
    if (!song || !selection || doc->Transport().IsRunning() || selection->IsEmpty())
        return false;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        const int number = tracks.GetValueAt(i)->GetNumber();
        if (selection->IsTrackSelected(number, false) && ChainOf(song, number))
            return true;
    }
    return false;
}

bool CCmdApplyMidiFx::Execute(CSelection* selection)
{
    if (!IPlugInUiHost::Get().RunApplyMidiFxDialog(m_deleteEffects))
        return false;
    return Run(selection, m_deleteEffects);
}

bool CCmdApplyMidiFx::Run(CSelection* selection, bool deleteEffects)
{
    m_deleteEffects = deleteEffects;
    // OnTrack only appends, so numbers left from an earlier run would have their chains emptied
    // too.
    m_rendered.clear();
    // The chains are emptied only once the events hold what they made: emptied first, a failed
    // edit would leave neither the effects nor their result.
    if (!Do(selection))
        return false;
    if (m_deleteEffects) {
        EmptyChains();
        if (CTunemillDoc* doc = CTunemillDoc::FromSong(m_song))
            doc->NotifyViews(nullptr, hintMidiFx, -1);
    }
    return true;
}

void CCmdApplyMidiFx::EmptyChains()
{
    for (int number : m_rendered)
        if (CMidiFxChain* chain = ChainOf(m_song, number))
            chain->RemoveAll();
}

bool CCmdApplyMidiFx::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    m_song = selection->GetSong();
    if (!swapper || !m_song)
        return false;
    // Every clip of a track with effects is rendered, selected or not: each gets its copy.
    const CDict<int, CTrack*>& tracks = m_song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        if (!selection->IsTrackInSelection(track->GetNumber()) || !ChainOf(m_song, track->GetNumber()))
            continue;
        // Any copy that cannot be made ends the preparation, so Apply does not run on a partly
        // duplicated set.
        if (!swapper->DupTrack(track->GetNumber(), nullptr))
            return false;
        CWArray<CStream*>& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            if (!swapper->DupStreamWithLinked(clips.GetAt(c), nullptr))
                return false;
    }
    return true;
}

bool CCmdApplyMidiFx::Apply(CSelection* working)
{
    return working->ForEachTrack(this);
}

int CCmdApplyMidiFx::OnTrack(CSelection*, CTrack* track)
{
    if (!CTrack::IsMidiPort(track->GetPort()))
        return walkNext;
    // The effects are the song's own, in the insert of the track of the same number.
    CMidiFxChain* chain = ChainOf(m_song, track->GetNumber());
    if (!chain)
        return walkNext;
    const int32_t end = m_song->GetEndTime();
    SMidiClipRewrite how;
    // Two queues take turns. With effects 1 and 2, the first reads A and writes B, the second
    // reads B and writes A, and A is returned. The caller must therefore use the returned queue,
    // not assume it is out. A missing effect is skipped without a swap, so the events pass on
    // unchanged.
    how.run = [&](CMidiEventQueue* in, CMidiEventQueue* out) {
        // The output of one effect is the input of the next, as in playback.
        for (int i = 0; i < chain->GetCount(); ++i) {
            IMfxEventFilter* effect = chain->GetPlugIn(i);
            if (!effect)
                continue;
            // Cleared before FilterStart, not later, because start, events and stop all write to
            // the same queue.
            out->Clear();
            effect->FilterStart(0, out);
            effect->FilterEvents(0, end, in, out);
            effect->FilterStop(end, out);
            // GetPlugIn's reference is given back on each turn of the loop.
            effect->Release();
            in->Clear();
            std::swap(in, out);
        }
        return in;
    };
    // Linked clips share their events: each storage is rendered once.
    std::set<CStream::Imp*> rendered;
    CWArray<CStream*>& clips = track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        // Without this test, two linked clips under a +12 transpose would end up at +24, as the
        // second pass would read events already rendered.
        if (!rendered.insert(clip->GetImp()).second)
            continue;
        if (!RewriteClipEvents(clip, how))
            return walkStop;
    }
    // Reached only when every clip was rewritten; a track without clips is noted as well, so its
    // chain is emptied too.
    m_rendered.push_back(track->GetNumber());
    return walkNext;
}
