// CStaffLayout: staff notation computed as data for one row of measures: the staves of the picked
// tracks, and per measure and staff the voices of chords and rests with their written values,
// ties, triplets and accidentals, and each measure's origin and scale. A staff view owns one and
// only reads it to paint, hit-test and print; tools and tests build one without a window.
#pragma once

#include "notation/LayoutHeap.h"
#include "notation/StaffDoc.h"
#include "notation/StaffMetrics.h"
#include "notation/StaffRecords.h"

#include <cstdint>
#include <vector>

class CEvent;
class CSeq;
class CStream;
class CTrack;

// What the layout asks of its view: text widths in the notation's text fonts, the warning and
// the close after running out of memory, and a track with a clip for each staff.
class IStaffLayoutHost {
public:
    virtual ~IStaffLayoutHost() = default;
    // Width in pixels of text (length bytes) in one of the settings' text fonts, whose height is
    // the description's size in 128ths of the staff space. The default estimates half the height
    // per character.
    virtual int TextWidth(EStaffFont font, const char* text, int length, int staffSpace);
    virtual void WarningMessage(int /*stringId*/) {}
    virtual void CloseFrame() {}
    // The track of a number with at least one clip, made when missing; null when that fails.
    virtual CTrack* EnsureTrackWithStream(CSeq* song, int trackNumber);
};

class CStaffLayout {
public:
    CStaffLayout(CSeq* song, CStaffDoc* settings, IStaffLayoutHost* host = nullptr);
    ~CStaffLayout();
    CStaffLayout(const CStaffLayout&) = delete;
    CStaffLayout& operator=(const CStaffLayout&) = delete;

    // The staves of the tracks, in order: 1, or 0 when a track could not be made (the staves
    // made so far stay). Tracks beyond the 24 staves are dropped from the list.
    int SetStaffTracks(std::vector<int>& trackNumbers);
    // Rebuilds from measure first (1-based) over width pixels, all tracks (-1) or one: the track
    // laid out, -1 for all, -2 when nothing was done (out of memory, or closing after it).
    int RebuildLayout(int track, int first, int width);
    void LayoutStavesVertically(int32_t* changed);
    void FreeLayout();
    void UpdateVerticalOrigin();

    void SetMetrics(const StaffMetrics& metrics) { m_metrics = metrics; }
    const StaffMetrics& GetMetrics() const { return m_metrics; }
    CStaffDoc& Settings() const { return *m_doc; }
    CSeq* GetSong() const { return m_song; }
    CLayoutHeap& GetHeap() { return m_heap; }

    // The left time of the view, for its origin; the clip being recorded, shown as one more clip of
    // its track while set.
    void SetLeftTime(int32_t tick) { m_leftTime = tick; }
    void SetRecordingClip(CStream* clip) { m_recordingClip = clip; }

    // Set by the view while its frame closes after running out of memory: rebuilds do nothing.
    static void SetClosingAfterOutOfMemory(bool closing);
    static bool IsClosingAfterOutOfMemory();

    // The layout.
    int GetTrackEntryCount() const { return m_trackCount; }
    const StaffTrackEntry& GetTrackEntry(int i) const { return m_tracks[i]; }
    int GetStaffCount() const { return m_staffCount; }
    const StaffInfo& GetStaff(int i) const { return m_staves[i]; }
    const MeasureSlot& GetSlot(int k) const { return m_slots[k]; }
    int GetLastSlot() const { return m_lastSlot; }
    bool IsSongStartShown() const { return m_songStartShown; }
    void SetSongStartShown(bool shown) { m_songStartShown = shown; }
    int32_t GetOriginX() const { return m_originX; }
    int32_t GetOriginY() const { return m_originY; }
    int GetFirstVisibleStaff() const { return m_firstVisibleStaff; }
    void SetFirstVisibleStaff(int staff);
    // Every track entry's number through the map (tracks inserted, removed or reordered).
    template <class F>
    void RenumberTracks(F map)
    {
        for (int i = 0; i < m_trackCount; ++i)
            m_tracks[i].track = static_cast<int16_t>(map(m_tracks[i].track));
    }
    int GetFirstMeasure() const { return m_firstMeasure; }

    // The steps of a measure's notation, one staff in one slot (public for the tests).
    void NotateMeasure(int staff, int slot);
    void ConvertDurations(int staff, int slot);
    void PackVoices(int staff, int slot);
    void FillToBeat(int staff, int slot);
    void SplitIntoNotatable(int staff, int slot, int pass);
    void MarkAccidentals(int staff, int slot);
    void OrderVoices(int staff, int slot);
    void ExchangeVoices(VoiceNode* a, VoiceNode* b);
    void ShareRests(int staff, int slot);
    int SpaceMeasure(int slot, int first, int width, int32_t* changed);
    // How far right of its place a note group or rest of length n (in its unit) draws: its widest
    // head, one displaced to the right by `displaced`, an upward flag (when flag), a dot.
    int GroupInkRight(int n, int unit, int displaced, bool rest, bool flag) const;

    // Collection (public for the tests).
    void ScanMeasures(int track, int m0);
    void ResetStaffMeasure(int slot, int staff, bool tickForm);
    void PlaceEvent(const CEvent& event, int32_t eventTick, CTrack* track, CStream* clip, int index, int staff,
                    int slot, int32_t measureStart);
    void AddNoteToVoices(int staff, int slot, int32_t offset, int32_t length, const NoteItem& note);
    bool InsertNoteInVoice(VoiceNode* voice, int32_t d, int32_t n, const NoteItem& note);
    void AddSymbol(int staff, int slot, int32_t offset, CStream* clip, int index);

    // Freeing.
    void FreeVoiceList(VoiceNode* voice);
    void FreeVoice(VoiceNode* voice);
    void FreeGroup(NoteGroup* group);
    void FreeSymbolList(SymbolRef* symbol);

    // Ticks of a slot's measure.
    int32_t SlotTicks(int slot) const;

    // The staff layout dialog's edits, in force at once. A clef code sets the staff's clef and
    // top-line step; an entry becomes a grand staff (a bass staff inserted after its first, the
    // later staves moving down; false at MaxStaves) or one staff again; a grand staff's split.
    static int TopLineStepOfClef(int clef);
    void SetStaffClef(int staff, int clef);
    bool SplitEntry(int entry, int split);
    void UnsplitEntry(int entry);
    void SetEntrySplit(int entry, int split) { m_tracks[entry].splitPitch = static_cast<uint8_t>(split); }

    // Printing a system: only slots 1..last are drawn; their scales stretched so that the last
    // ends at width from the origin (each later slot moved by the growth before it); a staff
    // moved down by dy.
    void SetLastSlot(int last) { m_lastSlot = last; }
    void JustifySystem(int width);
    void OffsetStaff(int staff, int dy) { m_staves[staff].y += dy; }
    // Whether some voice of some staff in the slot ends with a note tied into the next measure.
    bool EndsWithTie(int slot) const;

private:
    friend class CMeasureNotation;
    friend class CVoiceOrder;
    friend class CMeasureSpacing;

    int RebuildOnce(int track, int first, int width, int32_t* changed);
    void CollectTrack(const StaffTrackEntry& entry, int m, int first, int32_t start, int32_t next,
                      int32_t windowStart);
    void CollectClip(const StaffTrackEntry& entry, CTrack* track, CStream* clip, int m, int first, int32_t start,
                     int32_t next, int32_t windowStart);
    VoiceNode* NewVoice(int beats, int beatLength, bool tickForm);
    NoteItem* CopyNote(const NoteItem& note);
    void SpellNote(NoteItem& note, int pitch, int key, int spelling);
    void ScanStaffContent(int staff, bool flags[5]);
    int StaffOfTrack(int trackNumber) const;

    CSeq* m_song;
    CStaffDoc* m_doc;
    IStaffLayoutHost* m_host;
    IStaffLayoutHost m_defaultHost;
    CLayoutHeap m_heap;
    StaffMetrics m_metrics;

    int m_trackCount = 0;
    StaffTrackEntry m_tracks[MaxStaffTracks];
    int m_staffCount = 0;
    StaffInfo m_staves[MaxStaves];
    MeasureSlot m_slots[SlotCount] = {};
    int m_lastSlot = 0;
    int m_firstMeasure = 1;
    bool m_songStartShown = false;
    int m_firstVisibleStaff = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_leftTime = 0;
    CStream* m_recordingClip = nullptr;
};
