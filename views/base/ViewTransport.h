// The transport a view reaches playback by: its song document's, or the host's for a view or
// dialog without one (that of a program without an engine when there is no host either).
#pragma once

#include "document/TunemillDoc.h"
#include "views/base/ViewHost.h"

// The host's transport, for views that belong to no song (the play list, tool windows).
inline IPlayTransport& HostTransport()
{
    IViewHost* host = IViewHost::GetInstalled();
    return host ? host->Transport() : IPlayTransport::None();
}

inline IPlayTransport& ViewTransport(const CTunemillDoc* doc)
{
    return doc ? doc->Transport() : HostTransport();
}

// The transport of the document that holds the song (a track's or clip's, reached from a tool or
// dialog that keeps no document).
inline IPlayTransport& SongTransport(CSeq* song)
{
    return ViewTransport(CTunemillDoc::FromSong(song));
}
