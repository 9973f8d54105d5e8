// CMarkerList: a song's markers sorted by effective time, with range edits and automatic names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "song/Marker.h"

class CSeq;

class CMarkerList {
public:
    static CMarkerList* Create(CSeq* song);
    CMarkerList* Clone(CSeq* song) const;
    static void Destroy(CMarkerList* list);

    int GetCount() const { return m_count; }
    const CMarker& GetEntry(int index) const { return m_markers[index]; }
    bool SetEntry(int index, const CMarker& marker, bool resort);
    // Effective time in ticks: locked markers follow the tempo map.
    int32_t GetTime(const CMarker& marker) const;
    void SetTime(CMarker& marker, int32_t ticks) const;
    int IndexAtTick(int32_t ticks) const;
    int Find(const CMarker& marker) const;
    bool Insert(const CMarker& marker);
    void RemoveAt(int index);
    void Sort();
    // After the SMPTE offset changed under locked markers: those now before the song's start
    // move to tick 0, as a file's reader places them, and the list is sorted again.
    void MoveToSongStart();
    bool SetCount(int count);
    void Swap(CMarkerList& other);
    bool Differs(const CMarkerList& other) const;

    bool CopyRange(CMarkerList& destination, int32_t from, int32_t to, bool* any) const;
    bool CutRange(CMarkerList* destination, int32_t from, int32_t to, bool closeGap, bool* any);
    bool PasteRange(const CMarkerList& source, int32_t at, int repetitions, int32_t length, bool openGap);

    // "A1", "A2", ... for markers dropped while playing; each pass of playback takes a new letter.
    void NextAutoName(char* buffer, size_t size);
    void NextLetter();

    CSeq* GetSeq() const { return m_song; }

private:
    explicit CMarkerList(CSeq* song) : m_song(song) {}
    ~CMarkerList();
    CMarkerList(const CMarkerList&) = delete;
    CMarkerList& operator=(const CMarkerList&) = delete;

    CSeq* m_song;
    int m_count = 0;
    CMarker* m_markers = nullptr;
    int m_letter = 0;
    int m_number = 0;
};
