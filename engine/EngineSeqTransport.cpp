// What the song model asks of the open engine (see EngineSeqTransport.h).
#include "engine/EngineSeqTransport.h"

#include "engine/MidiPorts.h"
#include "engine/Transport.h"
#include "engine/core/SeqCore.h"

int CEngineSeqTransport::GetAudioOutputCount() const { return ::GetAudioOutputCount(); }

void CEngineSeqTransport::ApplyEcho(const CMidiEcho& echo) { ApplyMidiEcho(echo); }

void CEngineSeqTransport::SendTrackEventNow(const CTrack* track, const CEvent& event)
{
    if (track)
        ::SendTrackEventNow(*track, event, 0, 0);
}

void CEngineSeqTransport::LiveNote(int track, bool hold, int channel, int key)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16LiveNote(track, hold, channel, key);
}
void CEngineSeqTransport::LiveKeyAft(int track, bool hold, int channel, int key)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16LiveKeyAft(track, hold, channel, key);
}
void CEngineSeqTransport::LiveController(int track, bool hold, int channel, int controller)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16LiveController(track, hold, channel, controller);
}
void CEngineSeqTransport::LiveRpn(int track, bool hold, int channel, int number)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16LiveRpn(track, hold, channel, number);
}
void CEngineSeqTransport::LiveNrpn(int track, bool hold, int channel, int number)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16LiveNrpn(track, hold, channel, number);
}
void CEngineSeqTransport::LiveWheel(int track, bool hold, int channel)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16LiveWheel(track, hold, channel, 0);
}
void CEngineSeqTransport::LiveChanAft(int track, bool hold, int channel)
{
    if (ISeqCore* core = CTransport::GetCore())
        core->Seq16LiveChanAft(track, hold, channel, 0);
}

CEngineSeqTransport& CEngineSeqTransport::Instance()
{
    static CEngineSeqTransport instance;
    return instance;
}
