/*
 * Changes a clip's name, colour and start time as an undoable step, for one clip or a whole
 * selection. Swap exchanges the clip's values with those held in the action, so the same call
 * does, undoes and redoes the change. The class also serves as the visitor of a selection walk:
 * GatherClipProperties fills its fields from the clips, and ApplyClipProperties uses those fields
 * to create an action for each clip and collect them in one composite.
 */
#include "editing/ClipProperties.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "editing/EditTransport.h"
#include "editing/Hints.h"
#include "editing/Selection.h"
#include "editing/SongDocument.h"
#include "editing/UndoComposite.h"
#include "editing/UndoHistory.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <set>
#include <strings.h>

namespace {

const char* NameOf(const CStream* clip)
{
    const char* name = clip->GetName();
    // Building a std::string from a null pointer is undefined, so a missing name becomes an empty
    // text.
    return name ? name : "";
}

bool IsAudioTrack(const CStream* clip)
{
    return clip->GetTrack() && CTrack::IsAudioPort(clip->GetTrack()->GetPort());
}

} // namespace

CClipProperties* CClipProperties::Create(CStream* clip, const std::string& name, int color, int32_t start)
{
    if (!clip)
        return nullptr;
    auto* action = new CClipProperties(clip, name, color, start);
    // The change is made here, so the caller gets an action that is already done and whose next
    // step is Undo.
    if (!action->Swap()) {
        delete action;
        return nullptr;
    }
    action->m_state = undoStateDone;
    return action;
}

const char* CClipProperties::GetName()
{
    const char* text = GetResString(GetResourceModule(), kNameId);
    return text ? text : "Clip properties";
}

bool CClipProperties::Undo()
{
    if (m_state != undoStateDone || !Swap())
        return false;
    m_state = undoStateUndone;
    return true;
}

bool CClipProperties::Redo()
{
    if (m_state != undoStateUndone || !Swap())
        return false;
    m_state = undoStateDone;
    return true;
}

bool CClipProperties::Swap()
{
    if (!m_clip)
        return false;
    const std::string oldName = NameOf(m_clip);
    const int oldColor = m_clip->GetColor();
    const int32_t oldStart = m_clip->GetStartTime();
    // An unchanged name skips SetName, and a refusal returns before colour or start is touched.
    if (oldName != name && !m_clip->SetName(name.c_str()))
        return false;
    m_clip->SetColor(color);
    if (oldStart != start) {
        // Playback stops around the move and goes on afterwards.
        CEditPauseGuard pause(m_clip->GetSeq());
        if (!m_clip->SetStartTime(start)) {
            // The action's own fields are not yet overwritten at this point, so after a refused
            // move they still hold the wanted values, and m_state stays as it was.
            m_clip->SetName(oldName.c_str());
            m_clip->SetColor(oldColor);
            return false;
        }
    }
    // The action now keeps the previous values, which makes the next Swap the reverse of this one:
    // after a move from 0 to 960, start holds 0.
    name = oldName;
    color = oldColor;
    start = oldStart;
    NotifyClipChanged();
    return true;
}

void CClipProperties::NotifyClipChanged()
{
    CSeq* song = m_clip->GetSeq();
    ISongDocument* document = song ? ISongDocument::FromSong(song) : nullptr;
    if (!document)
        return;
    // Every track holding a clip of this storage shows the new name and colour.
    std::set<int> tracks;
    const CDict<int, CTrack*>& all = song->GetTracks();
    for (int i = 0; i < all.GetCount(); ++i) {
        CTrack* track = all.GetValueAt(i);
        const auto& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            if (clips.GetAt(c)->GetImp() == m_clip->GetImp()) {
                // One match is enough for a track, and notifying waits until the walk over the
                // tracks is over.
                tracks.insert(track->GetNumber());
                break;
            }
    }
    for (int number : tracks)
        document->NotifyViews(nullptr, hintTrackReplaced, number);
}

int CClipProperties::OnStream(CSelection*, CStream* clip)
{
    switch (mode) {
    case modeGatherFirst:
        name = NameOf(clip);
        color = clip->GetColor();
        start = clip->GetStartTime();
        length = clip->GetEndTime() - start;
        audioTrack = IsAudioTrack(clip);
        linkedCount = clip->CountLinkedClips();
        // The first clip trivially agrees with itself; later clips are compared with it and can
        // only clear these flags.
        nameCommon = startCommon = colorCommon = singleClip = startsEqual = true;
        clipCount = 1;
        mode = modeGatherMore;
        break;
    case modeGatherMore:
        singleClip = false;
        ++clipCount;
        if (clip->GetStartTime() != start)
            startCommon = startsEqual = false;
        // Case is ignored, so "Bass" and "bass" count as a common name and the first clip's
        // spelling is kept.
        if (strcasecmp(NameOf(clip), name.c_str()) != 0)
            nameCommon = false;
        // A mix of audio and other tracks also counts as no common colour, even when the colour
        // numbers are equal.
        if (clip->GetColor() != color || IsAudioTrack(clip) != audioTrack)
            colorCommon = false;
        break;
    case modeApply: {
        // Where an apply flag is off, the clip's own value is passed in, so Swap leaves that
        // property as it is.
        CClipProperties* action = Create(clip, applyName ? name : std::string(NameOf(clip)),
                                         applyColor ? color : clip->GetColor(),
                                         applyStart ? start : clip->GetStartTime());
        // A clip that refuses is simply left out of the step.
        if (action && composite && !composite->Add(action)) {
            // Create has already changed the clip, so an action the composite does not take must
            // be undone before it is deleted.
            action->Undo();
            delete action;
        }
        break;
    }
    }
    return 0;
}

bool GatherClipProperties(CSelection* selection, CClipProperties& gatherer)
{
    gatherer.mode = CClipProperties::modeGatherFirst;
    // With no clip visited nothing else sets the count, so this reset is what makes an empty
    // selection answer false.
    gatherer.clipCount = 0;
    if (!selection || !selection->ForEachStream(&gatherer, true))
        return false;
    return gatherer.clipCount > 0;
}

bool ApplyClipProperties(CClipProperties& gatherer, CSelection* selection, ISongDocument* document)
{
    if (!selection || !document)
        return false;
    auto* composite = new CUndoComposite(CClipProperties::kNameId);
    gatherer.mode = CClipProperties::modeApply;
    gatherer.composite = composite;
    const bool walked = selection->ForEachStream(&gatherer, true);
    // The composite is deleted below or handed to the history, so the gatherer must not keep
    // pointing at it.
    gatherer.composite = nullptr;
    // An aborted walk leaves nothing half done; a walk that changed nothing is no undo step.
    if (!walked || composite->GetCount() == 0 || !document->GetUndoHistory().Push(composite)) {
        // The clips were changed during the walk itself, so they are put back before the actions
        // that remember their old values go.
        composite->Rollback();
        delete composite;
        return false;
    }
    return true;
}
