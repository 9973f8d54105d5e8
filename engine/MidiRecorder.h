// Records live MIDI input into takes: clips on the record track that play while they grow but
// join the track only when recording stops. Note-ons and note-offs become notes with durations,
// controller runs become RPN and NRPN events, bank selects join the patch event after them, and
// each loop pass gets a take of its own.
//
// Threads: RecordShortMsg, RecordSysx and OnLoopWrap run on the input thread; everything else on
// the user-interface thread. The take list, the current index and the takes' events are guarded
// by the play-stream list's lock, which the renderer also holds while it reads the clips: a take
// is never destroyed, moved or read while the input thread appends to it. That lock comes after
// the renderer's (the order in MidiRenderer.h): no track is made or destroyed while it is held.
#pragma once

#include "engine/PlayStreamList.h"
#include "engine/RecordedAudio.h"
#include "platform/sys/CritSec.h"
#include "song/RpnParserSet.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct SRecordingSnapshot;
class CSeq;
class CStream;
class CTrack;

class CMidiRecorder {
public:
    // A held note carries this duration until its note-off arrives.
    static constexpr int HeldDuration = 0xFFFF;

    // renderLock: the renderer's lock, held while the record track changes (none: the recorder's own).
    explicit CMidiRecorder(CPlayStreamList& streams, CCritSec* renderLock = nullptr);
    ~CMidiRecorder();
    CMidiRecorder(const CMidiRecorder&) = delete;
    CMidiRecorder& operator=(const CMidiRecorder&) = delete;

    // The number of the track takes go to; the track is created at start when missing.
    void SetRecordTrackNumber(int number) { m_recordTrack = number; }
    int GetRecordTrackNumber() const { return m_recordTrack; }
    // Punch: input is kept only from `in` to before `out`; held notes end at `out`.
    void SetPunch(bool on, int32_t in, int32_t out);
    bool IsInPunch(int32_t tick) const;

    // User-interface thread. These may make or destroy the record track, whose guard takes the
    // renderer's live-input and render locks: they do so before taking the take lock, and their
    // caller holds no take lock.
    bool StartRecording(CSeq* song) EXCLUDES(m_streams.Lock());
    bool PrepareNextTake(CSeq* song);
    void StopRecording(CSeq* song, int32_t tick, bool discard) EXCLUDES(m_streams.Lock());
    bool ChangeRecordTrack(CSeq* song, int number) EXCLUDES(m_streams.Lock());
    void DiscardLastTake();
    bool HasCompletedTakes() const;
    bool GetCurrentTake(CStream*& take) const;
    // The current take's event count, read under the take lock (for a view that shows it grow).
    int GetCurrentTakeEventCount() const;
    // A copy of the current take's events from index `from` on (see SRecordingSnapshot); false and
    // a cleared snapshot when no take is open. Called on the user-interface thread by the views
    // that draw the notes being recorded (piano roll, staff view) while the input thread appends:
    // it holds the take lock (the play-stream list's, which the renderer on the play thread holds
    // too) only for the copy.
    bool ReadTake(int from, SRecordingSnapshot& out) const;
    // The takes kept by the last stop (the recording's undo step takes them).
    std::vector<CStream*>& GetFinishedTakes() { return m_finished; }
    // The loop pass (0-based) in which a finished take was recorded, by its index in the finished
    // takes.
    int GetFinishedTakePass(size_t index) const { return index < m_finishedPasses.size() ? m_finishedPasses[index] : 0; }
    // The audio inputs' takes that ended since they were last collected join the finished takes
    // (StopRecording does this; a stop of the transport after recording was turned off too), from
    // the audio transport the engine hands over when it is made (none: no audio takes).
    void CollectAudioTakes(CSeq* song);
    void SetAudioTransport(CAudTransport* transport) { m_audioTransport = transport; }
    // What of the recorded audio did not reach the song since the last call; clears it.
    SRecordedAudioLoss TakeAudioLoss();
    // The passes the last recording ran through: 1 when no loop wrapped.
    int GetRecordPassCount() const { return m_passCount; }
    void PauseRecording() { ++m_pause; }
    void ResumeRecording() { --m_pause; }
    bool IsActive() const { return m_active.load(); }
    // The loop pass in which a take became current (-1 for a clip that is not a take).
    int GetTakePass(const CStream* take) const;

    // Input thread.
    void RecordShortMsg(int32_t tick, uint32_t message);
    void RecordSysx(int32_t tick, const uint8_t* bytes, int length);
    // A loop wrap the core reported: the pass count rises and the take moves on.
    void OnLoopWrap(int32_t tick);
    void NextLoopPass(int32_t tick);
    int GetLoopPassCount() const { return m_loopPasses.load(); }

private:
    struct Take {
        CStream* clip;
        int pass;
    };
    // A system-exclusive message too long for one event: becomes a bank at stop.
    struct LongSysx {
        CStream* take;
        int32_t tick;
        std::vector<uint8_t> bytes;
    };

    CStream* NewTake(CSeq* song, CTrack* track);
    void DestroyTake(size_t index) REQUIRES(m_streams.Lock());
    CStream* Current() const REQUIRES(m_streams.Lock());
    bool Append(CStream& take, const class CEvent& event) REQUIRES(m_streams.Lock());
    void CloseNote(CStream& take, int32_t tick, int channel, int key) REQUIRES(m_streams.Lock());
    void CloseAllNotes(CStream& take, int32_t tick) REQUIRES(m_streams.Lock());
    void ResetPending() REQUIRES(m_streams.Lock());
    void StoreLongSysx(CSeq* song) REQUIRES(m_streams.Lock());
    // Destroys the track unless it holds clips or one of the takes: never under the take lock,
    // as the song's track guard takes the renderer's locks, which come before it.
    void DeleteUnusedTrack(CSeq* song, int number, const std::vector<Take>& takes) EXCLUDES(m_streams.Lock());

    // Its lock is the take lock: it guards what the input thread touches below.
    CPlayStreamList& m_streams;
    // Stands in for the renderer's lock when there is no renderer (tests).
    CCritSec m_ownRenderLock;
    // Held, before the take lock, while the record track changes.
    CCritSec& m_renderLock;
    std::vector<Take> m_takes GUARDED_BY(m_streams.Lock());
    int m_current GUARDED_BY(m_streams.Lock()) = 0;
    std::vector<CStream*> m_finished;
    std::vector<int> m_finishedPasses;
    int m_passCount = 0;
    SRecordedAudioLoss m_audioLoss;
    CAudTransport* m_audioTransport = nullptr;
    std::vector<LongSysx> m_longSysx GUARDED_BY(m_streams.Lock());
    int m_recordTrack = 0;
    bool m_trackCreated = false;
    int m_pause = 0;
    std::atomic<bool> m_active{false};
    std::atomic<int> m_loopPasses{0};
    int m_pending[16][128] GUARDED_BY(m_streams.Lock());
    CRpnParserSet m_parsers GUARDED_BY(m_streams.Lock());
    // Set on the user-interface thread while the input thread records.
    bool m_punch GUARDED_BY(m_streams.Lock()) = false;
    int32_t m_punchIn GUARDED_BY(m_streams.Lock()) = 0;
    int32_t m_punchOut GUARDED_BY(m_streams.Lock()) = 0;
};
