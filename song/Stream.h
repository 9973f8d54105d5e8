// CStream: a clip, a run of events on one track placed by a start offset, over storage that linked
// clips and the scratch songs of undo and the clipboard share until one side is edited.
//
// Threads. A clip of the play song is read by the play thread while it is in the engine's
// play-stream list, under that list's lock (CPlayStreamList::Lock); the user-interface thread
// changes such a clip only with playback paused (CEditPauseGuard), and edits reach the song by
// swapping whole clips (CDuperSwapper), never by changing events under the renderer. A recording
// take is the one clip written on another thread: the recorder appends to it on the MIDI input
// thread under the play-stream list's lock, and the take joins its track only at Stop, on the
// user-interface thread. The event storage comes from SeqHeap, whose blocks may be freed and grown
// on any thread; payloads (texts, system-exclusive data) are handles into CEventPayloadTable.
#pragma once

#include <cstdint>

#include "QRVUtil/Set.h"
#include "song/Event.h"

class CSeq;
class CStream;
class CTrack;

// Told when a clip dies, so that holders drop their references.
class IStreamAdviseSink {
public:
    virtual ~IStreamAdviseSink() = default;
    virtual void OnStreamDeleted(CStream* clip) = 0;
};

// Told of every change of event indexes of a clip.
class IStreamEventsAdviseSink {
public:
    virtual ~IStreamEventsAdviseSink() = default;
    virtual void OnEventsInserted(CStream* clip, int first, int count) = 0;
    virtual void OnEventsDeleted(CStream* clip, int first, int count) = 0;
    virtual void OnEventsSwapped(CStream* clip, int a, int b) = 0;
};

class CStream {
public:
    class Imp;
    enum ECloneMode { CloneEmpty = 0, CloneLinked = 1, CloneCopy = 2 };

    // Lifetime; null or false on failure with everything undone.
    static CStream* Create(CTrack* track, int capacityHint, bool listed);
    static CStream* Clone(CStream* source, CTrack* destination, int mode);
    static void Destroy(CStream* clip);
    bool SetListed(bool listed);
    bool IsListed() const { return m_listed; }
    void MoveToTrack(CTrack* newTrack, bool moveInArrays);
    void Swap(CStream* other);

    // Linking.
    int CountLinkedClips() const;
    bool HasLinkedClips() const { return CountLinkedClips() > 0; }
    bool Unlink();
    bool SeparateFromOtherSongs();

    // Observers; refused while the same set is being told.
    bool Advise(IStreamAdviseSink* sink);
    bool Unadvise(IStreamAdviseSink* sink);
    bool AdviseEvents(IStreamEventsAdviseSink* sink);
    bool UnadviseEvents(IStreamEventsAdviseSink* sink);
    void FireEventsInserted(int first, int count);
    void FireEventsDeleted(int first, int count);
    void FireEventsSwapped(int a, int b);
    void SetChanged() { m_changed = true; }

    // Reading; times are absolute.
    int GetEventCount() const;
    CTrack* GetTrack() const { return m_track; }
    CSeq* GetSeq() const;
    bool GetEvent(CEvent& out, int index) const;
    const CEvent* GetEventPtr(int index, int32_t* absoluteTime) const;
    const CEvent* GetEventSamples(int index, int64_t* startSample, int64_t* endSample) const;
    int FindTime(int32_t time) const;
    int FindTimeAfter(int32_t time) const;
    const CEvent* FindFirstNote() const;
    bool GetKeyRangeIn(int32_t from, int32_t to, int* lowest, int* highest, int* sum, int* count) const;
    bool GetKeyRange(int* lowest, int* highest, int* sum, int* count) const;
    int32_t GetStartTime() const;
    int32_t GetEndTime();
    int32_t GetLastEventTime() const;
    int32_t GetStartOffset() const { return m_startOffset; }
    const char* GetName() const;
    int GetColor() const;
    Imp* GetImp() const { return m_imp; }
    int GetAudioEventCount() const;

    // Editing; each separates the clip from other songs first. Times are clamped to the 24-bit range.
    bool SetEvent(int index, const CEvent& event);
    bool InsertEvents(int index, const CEvent& event, int count);
    bool AppendEvent(const CEvent& event);
    bool DeleteEvents(int index, int count);
    // Deletes the events at the strictly ascending indexes at once, as DeleteEvents would one by one.
    bool DeleteEventList(const int* indexes, int count);
    bool DeleteAll();
    bool MergeEvents(CStream* source, int count, int32_t timeOffset);
    void Sort();
    bool ShiftFrom(int32_t time, int32_t delta);
    bool SetStartTime(int64_t time);
    bool SetStartSample(int64_t sample);
    void HoldCapacity(bool hold);
    bool SetName(const char* name);
    void SetColor(int color);
    // Clips recorded at the same moment count up from 0.
    int GetTakeNumber() const { return m_takeNumber; }
    void SetTakeNumber(int number) { m_takeNumber = number; }

private:
    friend class Imp;
    friend bool UnlinkSelectedClips(const CSet<CStream*>& clips);
    explicit CStream(CTrack* track) : m_track(track) {}
    ~CStream() = default;
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // Stores an event at an absolute time, moving the start earlier when the time lies before it.
    int32_t PlaceTime(int32_t absoluteTime);
    void InvalidateTrackCount();

    CTrack* m_track;
    bool m_listed = false;
    int32_t m_startOffset = 0;
    int32_t m_end = 0;
    bool m_changed = true;
    Imp* m_imp = nullptr;
    CSet<IStreamAdviseSink*> m_sinks;
    bool m_tellingSinks = false;
    CSet<IStreamEventsAdviseSink*> m_eventSinks;
    bool m_tellingEventSinks = false;
    int m_takeNumber = 0;
};

// Gives the selected clips one new shared storage when they share it with clips outside the set.
bool UnlinkSelectedClips(const CSet<CStream*>& clips);
