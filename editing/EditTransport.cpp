/*
 * Builds a private pair of audio channels and transport on first use, and hands a song's audio
 * document to whichever transport is in force.
 */
#include "editing/EditTransport.h"

#include "audio/AudChannels.h"
#include "audio/AudTransport.h"
#include "song/Seq.h"
#include "song/SeqAudBridge.h"

struct IEditTransport::OwnAudio {
    CAudChannels channels;
    // Declared after channels, since it is built on them and has to be destroyed first.
    CAudTransport transport{channels};
};

// Defined here because unique_ptr needs OwnAudio complete.
IEditTransport::IEditTransport() = default;
IEditTransport::~IEditTransport() = default;

IEditTransport::OwnAudio& IEditTransport::Own()
{
    if (!m_ownAudio)
        m_ownAudio = std::make_unique<OwnAudio>();
    return *m_ownAudio;
}

CAudTransport& IEditTransport::GetAudioTransport() { return Own().transport; }
CAudChannels& IEditTransport::GetAudioChannels() { return Own().channels; }

bool IEditTransport::SetPlaySong(CSeq* song)
{
    if (!song)
        return false;
    // The mix automation of the song's controllers, as an engine builds it for its play song.
    if (CSeqAudBridge* bridge = song->GetAudBridge())
        bridge->PrepareMix();
    return GetAudioTransport().SetPlayDocument(song->GetAudDocument());
}
