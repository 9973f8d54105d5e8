// The transport commands of the main window (Play, Stop, Record, Rewind, loop and punch with their
// points, markers, tempo ratios, Record Options, Reject Loop Take, Panic) and the operations the
// rest of the program starts and stops playback with. The state they keep is the application's
// STransportState; the engine is the application's.
#pragma once

#include "views/base/CmdTarget.h"
#include "app/transport/RecordingGatherer.h"
#include "engine/AudioInputArming.h"
#include "engine/RecordedAudio.h"
#include "song/Seq.h"

#include <cstdint>
#include <functional>
#include <vector>

class CAudChannels;
class CEngine;
class CTunemillApp;
class CTunemillDoc;
struct STransportState;

class CTransportCommands : public CCmdTarget {
public:
    explicit CTransportCommands(CTunemillApp& app);
    ~CTransportCommands() override;

    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // Starts playback of a song; nonzero when the transport runs. startTime receives the tick
    // playback began on. makePlaySong: the song becomes the play song first.
    bool StartPlay(CSeq* song, int32_t* startTime, bool makePlaySong);
    // Stops the transport when it runs; the takes become the undo step "Recording".
    void StopPlay(bool byUser);
    // Ends the record pass; playback goes on.
    void RecordOff(CSeq* song, bool stopEngineRecording);
    // The idle step while the transport runs: notices the end of playback.
    void PollTransport();
    // Stores a song's loop record (pausing playback around it when the song has audio).
    void SetSongLoop(CSeq* song, const CSeq::Loop& loop);
    // The play song while the transport runs, else the active document's song.
    CSeq* GetWorkingSong() const;
    // Play or stop, as the Play command toggles.
    void PlayOrStop() { OnPlay(0); }

    // What the panic reset sends to each open device, in order (tests check it against the wire).
    static std::vector<uint32_t> PanicMessages(bool noteOffsFirst);

private:
    void OnPlay(int id);
    void OnStop(int id);
    void OnRecord(int id);
    void OnRewind(int id);
    void OnPanic(int id);
    void OnLoop(int id);
    void OnSetLoopPoints(int id);
    void OnPunch(int id);
    void OnSetPunchPoints(int id);
    void OnRecordOptions(int id);
    void OnRejectLoopTake(int id);
    void OnMarker(int id);
    void OnTempoRatio(int id);

    void OnUpdatePlay(CCmdUI* ui);
    void OnUpdateStop(CCmdUI* ui);
    void OnUpdateRecord(CCmdUI* ui);
    void OnUpdateActiveSong(CCmdUI* ui);
    void OnUpdateLoop(CCmdUI* ui);
    void OnUpdateSongNotRecording(CCmdUI* ui);
    void OnUpdatePunch(CCmdUI* ui);
    void OnUpdateRejectLoopTake(CCmdUI* ui);
    void OnUpdateMarker(CCmdUI* ui);
    void OnUpdateTempoRatio(CCmdUI* ui);

    // Record's failure steps: whatever was recorded is gathered, an "Auto Punch" step it pushed
    // is undone.
    void RecordFailed(CTunemillDoc* doc, bool pushedAutoPunch);
    bool AutoPunchWipe(CTunemillDoc* doc);
    // Moves the engine's finished takes into the ones waiting for the gathering.
    void CollectTakes();
    void Gather(CTunemillDoc* doc, bool failedStart);
    // Says what of the recorded audio did not reach the song.
    void ReportAudioLoss(const SRecordedAudioLoss& loss);
    bool Rewinds(CSeq* song) const;

    static const SCmdEntry<CTransportCommands> kCommands[];

    // The inputs Record arms: the application's engine's, while it has one.
    class CEngineInputs final : public IAudioInputs {
    public:
        explicit CEngineInputs(CTunemillApp& app) : m_app(app) {}
        int GetInputCount() const override;
        std::string GetInputDescription(int input) const override;
        void ArmRecord(int input, int track, bool arm) override;
        void SetInputMonitorOutput(int input, int output) override;
        int AudioOutputOfPort(int port) const override;

    private:
        CAudChannels* Channels() const;
        CTunemillApp& m_app;
    };

    CTunemillApp& m_app;
    STransportState& m_state;
    CEngineInputs m_engineInputs{m_app};
    CAudioInputArming m_audioInputs{m_engineInputs};
    std::vector<SRecordedTake> m_takes;
};
