// Applying echo settings goes through the transport service, which knows the core and its ports.
#include "song/MidiEcho.h"

#include "song/SeqServices.h"

void CMidiEcho::Apply() const
{
    CSeqServices::Transport().ApplyEcho(*this);
}
