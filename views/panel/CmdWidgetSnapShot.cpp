/*
 * Writes a panel's widget values into the song as a command, and holds the track duplication
 * shared with the recording command. TakePanelSnapshot starts the command on the document. Prepare
 * duplicates the whole song, and Apply writes into the working song at the Now time of the panel's
 * own song.
 */
#include "views/panel/CmdWidgetSnapShot.h"

#include "document/TunemillDoc.h"
#include "editing/DuperSwapper.h"
#include "editing/Selection.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelSnapshot.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/base/ViewTransport.h"

bool DuplicateEveryTrack(CSelection* selection, CDuperSwapper* swapper)
{
    CSeq* song = selection ? selection->GetSong() : nullptr;
    if (!song || !swapper)
        return false;
    const CDict<int, CTrack*>& tracks = song->GetTracks();
    for (int i = 0; i < tracks.GetCount(); ++i) {
        CTrack* track = tracks.GetValueAt(i);
        const CWArray<CStream*>& clips = track->GetStreams();
        // A track without clips gives the loop below nothing to duplicate, so it is duplicated by
        // its number.
        if (clips.IsEmpty() && !swapper->DupTrack(track->GetNumber(), nullptr))
            return false;
        for (int c = 0; c < clips.GetCount(); ++c)
            if (!swapper->DupStreamWithLinked(clips.GetAt(c), nullptr))
                return false;
    }
    return true;
}

bool CCmdWidgetSnapShot::Prepare(CSelection* selection, CDuperSwapper* swapper)
{
    return DuplicateEveryTrack(selection, swapper);
}

bool CCmdWidgetSnapShot::Apply(CSelection* working)
{
    if (m_panel && working && m_panel->GetSeq())
        WritePanelSnapshot(m_panel, working->GetSong(), m_panel->GetSeq()->GetNow());
    return true;
}

bool TakePanelSnapshot(CTunemillDoc* document, CPanel* panel)
{
    if (!document || !panel || document->Transport().IsRunning())
        return false;
    // Success is read from the undo history: a run that added no step counts as nothing done.
    const int before = document->GetUndoHistory().GetCount();
    document->RunCommand(new CCmdWidgetSnapShot(panel));
    return document->GetUndoHistory().GetCount() > before;
}
