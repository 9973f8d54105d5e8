/*
 * Finds a song's document through one table of bare pointers, built on first use. An entry lasts
 * until UnregisterSong, so it must go before its song or document does.
 */
#include "editing/SongDocument.h"

#include "QRVUtil/Dict.h"

namespace {

CDict<CSeq*, ISongDocument*>& Registry()
{
    static CDict<CSeq*, ISongDocument*> registry;
    return registry;
}

} // namespace

ISongDocument* ISongDocument::FromSong(CSeq* song)
{
    ISongDocument* document = nullptr;
    if (!song || !Registry().Lookup(song, document))
        return nullptr;
    return document;
}

bool ISongDocument::RegisterSong(CSeq* song, ISongDocument* document)
{
    return song && Registry().SetAt(song, document);
}

void ISongDocument::UnregisterSong(CSeq* song)
{
    Registry().RemoveKey(song);
}
