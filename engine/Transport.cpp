// The transport's static calls (see Transport.h).
#include "engine/Transport.h"

namespace {
// Forwards each transport call to the current engine. The engine is looked up anew for the test
// and again for the call, so it must not be replaced or destroyed while a call runs. Without one,
// queries give null, zero or false and commands do nothing, which lets callers skip a check of
// their own.
CEngine* E() { return CEngine::Current(); }
}  // namespace

// A missing engine gives the same openFailed that the engine itself can return, so the caller
// cannot tell the two apart.
int CTransport::OnOpen(const char* audioDriver) { return E() ? E()->Open(audioDriver) : openFailed; }
void CTransport::OnClose()
{
    if (E())
        E()->Close();
}
bool CTransport::IsOpen() { return E() && E()->IsOpen(); }
ISeqCore* CTransport::GetCore() { return E() ? E()->GetCore() : nullptr; }
const char* CTransport::GetIniPath() { return E() ? E()->GetIniPath() : ""; }
CSysEvent* CTransport::GetPlayDataEvent() { return E() ? E()->GetPlayDataEvent() : nullptr; }
CSysEvent* CTransport::GetInputEvent() { return E() ? E()->GetInputEvent() : nullptr; }
void CTransport::SetCallbackSong(CSeq* song)
{
    if (E())
        E()->SetCallbackSong(song);
}

bool CTransport::SetPlaySong(CSeq* song) { return E() && E()->SetPlaySong(song); }
CSeq* CTransport::GetPlaySong() { return E() ? E()->GetPlaySong() : nullptr; }
void CTransport::SetCurrentSong(CSeq* song)
{
    if (E())
        E()->SetCurrentSong(song);
}
CTimerManager* CTransport::GetClockSource() { return E() ? E()->GetClockSource() : nullptr; }
bool CTransport::IsPlaying() { return E() && E()->IsPlaying(); }
bool CTransport::IsRecording() { return E() && E()->IsRecording(); }
bool CTransport::Play(void* caller, ISeqStartPlayAdvise* progress, int32_t* startTick)
{
    return E() && E()->Play(caller, progress, startTick);
}
bool CTransport::Stop(void* caller, bool abort) { return E() && E()->Stop(caller, abort); }
int CTransport::PumpAudio(void* caller) { return E() ? E()->PumpAudio(caller) : 0; }
bool CTransport::PlayNextSong(void* caller) { return E() && E()->PlayNextSong(caller); }
bool CTransport::SkipToNextSong(void* caller) { return E() && E()->SkipToNextSong(caller); }
int64_t CTransport::GetSongEndTime() { return E() ? E()->GetSongEndTime() : 0; }
// The result says whether there was an engine, not whether a song was playing: what the skip
// returns is dropped.
bool CTransport::StopForNextSong(void* caller)
{
    if (!E())
        return false;
    // The queue is emptied before the skip, so that no following song is there to be started.
    E()->SetCurrentSong(nullptr);
    E()->SkipToNextSong(caller);
    return true;
}
int32_t CTransport::GetNowTick() { return E() ? E()->GetNowTick() : 0; }
CSeq* CTransport::SetTempoRatio(CSeq* song, int ratio) { return E() ? E()->SetTempoRatio(song, ratio) : nullptr; }
void CTransport::ApplyMidiOut()
{
    if (E())
        E()->ApplyMidiOut();
}
void CTransport::SendTrackState(const CTrack* track)
{
    if (E())
        E()->SendTrackState(track);
}
void CTransport::SendAllTrackStates(const CSeq* song)
{
    if (E())
        E()->SendAllTrackStates(song);
}
// False also stands for a missing engine, not just for what the engine's own pump returns.
bool CTransport::PumpPlayback() { return E() && E()->PumpPlayback(); }
void CTransport::ClosePlayback()
{
    if (E())
        E()->ClosePlayback();
}
bool CTransport::StartStepRecording(CStream* clip, CStepRecorder::PostFn window)
{
    // The callback is moved on to the engine; without an engine the move is not reached and the
    // callback ends with this call.
    return E() && E()->StartStepRecording(clip, std::move(window));
}
bool CTransport::StopStepRecording() { return E() && E()->StopStepRecording(); }
bool CTransport::IsStepRecording() { return E() && E()->IsStepRecording(); }
void CTransport::StepRecordInput(int32_t stepTime, int32_t duration, int velocityOverride, int32_t stepLength)
{
    if (E())
        E()->StepRecordInput(stepTime, duration, velocityOverride, stepLength);
}
