#include "editing/EditTransport.h"

#include "audio/AudChannels.h"
#include "audio/AudTransport.h"
#include "song/Seq.h"

struct IEditTransport::OwnAudio {
    CAudChannels channels;
    CAudTransport transport{channels};
};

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
    return song && GetAudioTransport().SetPlayDocument(song->GetAudDocument());
}
