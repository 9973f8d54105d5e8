/*
 * Follows a clip's shared storage to its users in the same song and sends the views one hint per
 * track; a song without a document is skipped.
 */
#include "editing/EventActions.h"

#include "QRVUtil/Set.h"
#include "editing/Hints.h"
#include "editing/SongDocument.h"
#include "song/Seq.h"
#include "song/StreamImp.h"
#include "song/Track.h"

void AnnounceEventChange(CStream* clip, CView* sender)
{
    CSeq* song = clip->GetSeq();
    ISongDocument* doc = ISongDocument::FromSong(song);
    if (!doc)
        return;
    // Linked clips on tracks 2, 2 and 5 give two hints, for 2 and 5.
    CSet<int> numbers;
    const CSet<CStream*>& users = clip->GetImp()->GetUsers();
    for (int i = 0; i < users.GetCount(); ++i)
        if (users.GetAt(i)->GetSeq() == song && users.GetAt(i)->GetTrack())
            numbers.Add(users.GetAt(i)->GetTrack()->GetNumber(), false);
    // Every view redraws linked clips, the sender included.
    CView* to = clip->HasLinkedClips() ? nullptr : sender;
    for (int i = 0; i < numbers.GetCount(); ++i)
        doc->NotifyViews(to, hintTrackReplaced, numbers.GetAt(i));
}
