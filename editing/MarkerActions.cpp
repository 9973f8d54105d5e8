/*
 * Passes a marker change on to the song's document, or does nothing without one.
 */
#include "editing/MarkerActions.h"

#include "editing/Hints.h"
#include "editing/SongDocument.h"

void AnnounceMarkerChange(CSeq* song, CView* sender, intptr_t arg)
{
    if (ISongDocument* doc = ISongDocument::FromSong(song))
        doc->NotifyViews(sender, hintMarkers, arg);
}
