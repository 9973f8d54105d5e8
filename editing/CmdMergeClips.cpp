/*
 * Combines the selected clips into one new clip. Apply walks the selection twice through OnStream,
 * with m_removing telling the callback which pass it is in: the first gathers the clips, the
 * second destroys them. The merge happens in between, so a failed merge ends the command before a
 * source clip is removed.
 */
#include "editing/CmdMergeClips.h"

#include <algorithm>

#include "QRVUtil/StringDictDict.h"
#include "editing/Selection.h"
#include "editing/DuperSwapper.h"
#include "editing/TrkEvtSelection.h"
#include "song/Stream.h"
#include "song/Track.h"

const char* CCmdMergeClips::GetName()
{
    return GetResString(GetResourceModule(), 16870);
}

bool CCmdMergeClips::Prepare(CSelection* selection, CDuperSwapper* /*swapper*/)
{
    m_selection = selection;
    return true;
}

bool CCmdMergeClips::Apply(CSelection* working)
{
    m_made = nullptr;
    m_clips.clear();
    m_removing = false;
    if (!working->ForEachStream(this, true))
        return false;
    if (m_clips.empty())
        return true;
    // The selection walks its clips in no fixed order: the result's track and the order of
    // events at equal times come from the clips' own order, by track, then start time.
    std::stable_sort(m_clips.begin(), m_clips.end(), [](CStream* a, CStream* b) {
        const int ta = a->GetTrack()->GetNumber(), tb = b->GetTrack()->GetNumber();
        return ta != tb ? ta < tb : a->GetStartTime() < b->GetStartTime();
    });
    // The sorted order picks the track: with clips on track 3 at 0 and on track 1 at 960, the new
    // clip goes to track 1.
    m_made = CStream::Create(m_clips.front()->GetTrack(), 16, true);
    if (!m_made)
        return false;
    NoteStreamInserted(m_made);
    for (CStream* clip : m_clips)
        if (!m_made->MergeEvents(clip, clip->GetEventCount(), 0))
            return false;
    m_removing = true;
    if (!working->ForEachStream(this, true))
        return false;
    m_made->Sort();
    auto* clone = GetSwapper() ? dynamic_cast<CTrkEvtSelection*>(GetSwapper()->GetClone(m_selection)) : nullptr;
    for (CTrkEvtSelection* s : {dynamic_cast<CTrkEvtSelection*>(working), clone}) {
        if (!s)
            continue;
        // Both the working selection and the clone of the original one are reduced to the new
        // clip.
        s->SelectNone();
        s->SelectStream(m_made);
    }
    return true;
}

int CCmdMergeClips::OnStream(CSelection* /*selection*/, CStream* clip)
{
    if (!m_removing) {
        m_clips.push_back(clip);
        return walkNext;
    }
    DropStreamCopy(clip);
    CStream::Destroy(clip);
    // Tells the walk that the clip no longer exists.
    return walkRemoved;
}
