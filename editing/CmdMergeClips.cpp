#include "editing/CmdMergeClips.h"

#include "QRVUtil/StringDictDict.h"
#include "editing/Selection.h"
#include "editing/DuperSwapper.h"
#include "editing/TrkEvtSelection.h"
#include "song/Stream.h"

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
    if (!working->ForEachStream(this, true))
        return false;
    if (!m_made)
        return true;
    m_made->Sort();
    auto* clone = GetSwapper() ? dynamic_cast<CTrkEvtSelection*>(GetSwapper()->GetClone(m_selection)) : nullptr;
    for (CTrkEvtSelection* s : {dynamic_cast<CTrkEvtSelection*>(working), clone}) {
        if (!s)
            continue;
        s->SelectNone();
        s->SelectStream(m_made);
    }
    return true;
}

int CCmdMergeClips::OnStream(CSelection* /*selection*/, CStream* clip)
{
    if (!m_made) {
        m_made = CStream::Create(clip->GetTrack(), 16, true);
        if (!m_made)
            return walkStop;
        NoteStreamInserted(m_made);
    }
    if (!m_made->MergeEvents(clip, clip->GetEventCount(), 0))
        return walkStop;
    DropStreamCopy(clip);
    CStream::Destroy(clip);
    return walkRemoved;
}
