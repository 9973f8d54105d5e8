// The song model's bridge to the audio engine, as the engine installs it: each song track that
// plays audio has a track of the song's audio document with its mute (or a solo's silencing),
// archive, output, velocity offset, volume and pan, stored there whenever the song track's
// setters store them, so that every mix, live or offline, with or without an engine, is built
// from what the song holds (what playback hears at once goes through the engine's live sends);
// every audio event of the song sits in it at its sample position; the song's loop and, when the
// song becomes the play song, its mix automation go to the audio transport.
#pragma once

#include "song/SeqAudBridge.h"

#include <memory>
#include <utility>

class CAudTrack;
class CAudTransport;
class CEngineAudLink;
class CMidiPorts;
class IAudTrackAdvise;

class CEngineAudBridge : public CSeqAudBridge {
public:
    // The song reaches the engine of the link (its seq transport through the base too).
    CEngineAudBridge(CSeq* song, std::shared_ptr<CEngineAudLink> link);
    // Makes every song made from now on get this bridge, reaching the engine of the link (none
    // for a program without one: songs still keep their audio document in step).
    static void Install(std::shared_ptr<CEngineAudLink> link = nullptr);
    // The transport that plays the song's audio: its engine's, null without one or once the
    // engine is gone.
    CAudTransport* Transport() const;
    // The ports the song's audio tracks play on: its engine's, null as for the transport.
    const CMidiPorts* Ports() const;

    // Clips and their audio events.
    void RegisterAudioEvent(CStream* clip, const CEvent* event) override;
    void UnregisterAudioEvent(CStream* clip, const CEvent* event) override;
    void ReplaceAudioTracks() override;
    void MoveAudioEvents(CStream* clip, int32_t oldStartOffset, int64_t deltaSamples) override;
    bool HasAudio() const override;

    // Tracks.
    void EnsureAudioTrack(CTrack* track) override;
    void DestroyTrack(CTrack* track) override;
    void RenumberTrack(int oldNumber, int newNumber) override;
    void SwapTrackDocument(CTrack* track, CSeqAudBridge* to) override;
    void CopyTrackProps(CTrack* from, CTrack* to) override;
    void SwapTrackProps(CTrack* a, CTrack* b) override;
    void SyncOutput(CTrack* track) override;
    void SyncMute(CTrack* track) override;
    void SyncAllMutes() override;
    void SyncArchive(CTrack* track) override;
    void SyncVelPlus(CTrack* track) override;
    void SyncVolume(CTrack* track) override;
    void SyncPan(CTrack* track) override;
    bool GetUseAuxBus(CTrack* track, int bus) const override;
    bool SetUseAuxBus(CTrack* track, int bus, bool use) override;
    // The aux bus of that number as a CAudFxLoop; no chain until the engine has effects.
    bool GetFxLoop(int index, void** loop, void** chain) override;

    // Creates the track's audio track and sets every value; false without one.
    bool SyncTrack(CTrack* track, CAudTrack** audio = nullptr);
    // The song's loop to the audio document: samples of from and thru + 1, or none.
    void SetLoop(bool active, int32_t from, int32_t thru);
    // The song reaches the engine of the link from now on (its seq transport too, and its audio
    // document and tracks tell that engine's transport of their live changes): a song made
    // before its engine, or under another, is bound to the engine that is to play it.
    void BindEngine(std::shared_ptr<CEngineAudLink> link);
    // Makes the song's audio document the play document of its engine's transport with its mix
    // automation.
    bool SetPlayDocument();
    bool BuildMixAutomation();
    bool PrepareMix() override { return BuildMixAutomation(); }

    // The sample position of an audio event: its clip's start offset plus its tick, in samples.
    int64_t SamplePosition(const CStream* clip, const CEvent* event) const;

private:
    int OutputChannelOf(const CTrack* track) const;
    // Who hears of the audio tracks' live changes: the link, null without one.
    IAudTrackAdvise* Advise() const;

    std::shared_ptr<CEngineAudLink> m_link;
};
