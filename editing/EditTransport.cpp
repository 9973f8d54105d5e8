#include "editing/EditTransport.h"

#include "audio/AudTransport.h"
#include "song/Seq.h"

bool IEditTransport::SetPlaySong(CSeq* song)
{
    return song && CAudTransport::SetPlayDocument(song->GetAudDocument());
}
