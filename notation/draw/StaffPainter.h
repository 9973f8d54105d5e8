// CStaffPainter: a laid-out row of measures painted on any notation device (screen, image, printer):
// measure headers, staff and bar lines, notes with stems, flags, beams, ties, dots and tuplet
// numbers, rests, lyrics, chord symbols, expressions, hairpins and pedal marks; the colours of
// selected, dragged and sounding events; the repaint of what changed colour as the now time moves;
// and the conversions between time and x. The staff view owns one over its layout and fonts.
#pragma once

#include "notation/StaffLayout.h"
#include "notation/draw/NotationFont.h"
#include "platform/ui/Rect.h"
#include "platform/ui/SysColor.h"
#include "song/Event.h"

#include <functional>

#include <cstdint>
#include <climits>

class CNotationDC;
class CTrkEvtSelection;
class CTrack;
class CView;

// What a hit test found (StaffHitTest.cpp): copies of the group, note and event under the point, and
// where they are.
struct StaffHit {
    NoteGroup group{};
    NoteItem note{};
    int entry = 0;
    int staff = 0;
    int slot = 0;
    int32_t tickOffset = 0;
    CTrack* track = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    CEvent event;
    int32_t position = 0;
    int32_t groupX = 0;
    int32_t headLeft = 0;
    int32_t displacement = 0;
};

enum EStaffHit {
    HitNote = 1, HitTiedNote = 2, HitStaff = 3, HitLyric = 4, HitLyricPlace = 5, HitChord = 6, HitChordPlace = 7,
    HitExpression = 8, HitExpressionPlace = 9, HitHairpin = 10, HitHairpinPlace = 11, HitPedal = 12,
    HitPedalPlace = 13, HitOutOfRange = 14, HitNothing = 16, HitLeft = 17, HitRight = 18,
};

// What a beam or a tuplet run carries while the notes of one voice are painted.
struct BeamContext {
    int beatLength = 8;
    int beats = 4;
    bool compound = false;
    int staff = 0;
    int voices = 1;
    int voice = 0;
    int restBaseStep = 0;
    int beamY = 0;
    const NoteGroup* firstBeamed = nullptr;
    const NoteGroup* lastBeamed = nullptr;
    int shortest = 8;
    bool up = false;
    const NoteGroup* tupletFirst = nullptr;
    const NoteGroup* tupletLast = nullptr;
    bool bracket = false;
    int tupletNumber = 0;
};

class CStaffPainter {
public:
    CStaffPainter(CStaffLayout& layout, const CNotationFonts& fonts);

    // The view's state the painting reads.
    int clientWidth = 0;
    int clientHeight = 0;
    bool printing = false;
    bool paintWithoutErasing = false;
    bool playing = false;
    bool scrubbing = false;
    int32_t now = 0;
    int32_t nowMarkerX = INT32_MIN;
    const CTrkEvtSelection* selection = nullptr;
    CStream* draggedClip = nullptr;
    int draggedIndex = -1;
    bool paintDeferred = false;
    bool repaintPending = false;
    // The palette's division: 32 plain, 48 triplets (time to x rounds to forty-eighths then).
    int insertDivision = 32;

    const CStaffLayout& Layout() const { return m_layout; }
    const StaffMetrics& Metrics() const { return m_layout.GetMetrics(); }

    void PaintLayout(CNotationDC& dc, int firstMeasure, int right, int extra, bool finalBar);
    void PaintMeasureHeaders(CNotationDC& dc, int firstMeasure, int right, int extra, bool finalBar);
    void PaintNotes(CNotationDC& dc);
    bool FindBeamGroup(int position, const NoteGroup* g, bool& up, BeamContext& ctx, int slot) const;
    // The head's rectangle at a group's x and the head's displacement.
    int NoteHeadRect(int x, const NoteItem& note, int length, int staff, CRect& r) const;
    void PaintLyrics(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full);
    void PaintChords(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full);
    void PaintExpressions(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full);
    void PaintPedals(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full);
    void RepaintHighlights(CNotationDC& dc, int32_t previousNow, int32_t nowTime, bool full, bool symbolsOnly);
    // The largest x of a chord starting before the offset (0xFFFF: the whole measure), or -1.
    int LastNoteX(int slot, int staff, int offset) const;
    // endForNonNotes: for symbols, the time their colour ends (INT32_MAX: never).
    COLORREF NoteColor(CStream* clip, int index, int32_t nowTime, int32_t endForNonNotes = INT32_MAX) const;
    int GetMinHighlightTicks() const;
    void DrawNote(CNotationDC& dc, int staff, const NoteItem& note, int length, int groupX, int headX,
                  int displacement, COLORREF color, bool drawStem, bool stemUp, bool drawTie);
    // Inverts the now line over the range when NowMarkerX lies within it.
    void InvertNowMarker(CNotationDC& dc, int xStart, int y, int width, int height) const;
    void ToggleNowMarker(CNotationDC& dc, int xStart, int y, int width, int height) const
    {
        InvertNowMarker(dc, xStart, y, width, height);
    }

    // x of a slot's position (32nds or 48ths) of its measure, the group's left.
    int PositionX(int slot, int position, int unit) const;
    // x of a tick offset in a slot, centred on the head.
    int OffsetX(int slot, int32_t offset) const;
    // x in layout coordinates of the note-head centre for a time, or INT32_MIN when not shown.
    int32_t TimeToX(int32_t time, int* slotOut = nullptr, int* offsetOut = nullptr) const;
    int32_t TimeToXClamped(int32_t time) const;
    // The head-left x of the later piece of a tied note from a slot on, right of minX; -1 none.
    int FindNotePieceX(int startSlot, int staff, const NoteItem& note, int minX) const;

    // What lies under client point (x, y): a StaffHit kind. mode is the palette's event kind while
    // the draw tool is current (a note, CEvent::Lyric, Chord, Expression, Hairpin, Control), else
    // a note; snapTicks 0 is no snapping. The measure at the view's left time is leftMeasure.
    int HitTest(int leftMeasure, int x, int y, StaffHit& hit, bool findObjects, bool chromatic, int snapTicks,
                int mode = CEvent::Note);
    // The time at client x, snapped as a hit test snaps.
    int32_t TimeAtX(int x, int snapTicks);
    // More than one beat of slot 1's meter from the left time.
    bool IsFarFromLeft(int32_t time, int32_t leftTime) const;
    // Replaces an event as one undo step, keeping it selected when the old one was; the new
    // event's index in its clip goes to newIndex when asked.
    static bool ReplaceEvent(CTrkEvtSelection* selection, CStream* oldClip, int oldIndex, CStream* newClip,
                             const CEvent& event, CView* view = nullptr, int* newIndex = nullptr);
    // Puts the pointer back onto a line while percussion bindings are cycled (client coordinates).
    std::function<void(int x, int y)> warpCursor;
    // The take being recorded: its symbols are not hit.
    CStream* recordingClip = nullptr;

    int TopExtent(int staff) const { return m_top[staff]; }
    int BottomExtent(int staff) const { return m_bottom[staff]; }

private:
    struct NoteWalk;
    void PaintVoice(CNotationDC& dc, int slot, int staff, const VoiceNode* voice, int index, int count, bool visible);
    void PaintWholeRest(CNotationDC& dc, int slot, int staff, const NoteGroup* g);
    void Grow(int staff, int y, bool visible);
    int EventEnd(CStream* clip, int index, const CEvent& e, int32_t time) const;
    bool SymbolTime(const SymbolRef* ref, int32_t& time, const CEvent*& event) const;
    int32_t NextSymbolTime(int staff, int slot, const SymbolRef* ref, int type) const;
    void DrawExpressionText(CNotationDC& dc, int x, int y, const QString& text) const;
    // Where a staff's label under it must end: before the first measure's first note, a text
    // under the staff in it, or its bar line.
    int LabelEnd(CNotationDC& dc, int staff) const;
    int ClientLeft() const { return m_layout.GetOriginX(); }
    int FindObjects(int slot, int staff, int entryIndex, int lx, int ly, StaffHit& hit, bool findObjects, int mode,
                    const bool rows[4], int32_t measureStart);

    CStaffLayout& m_layout;
    const CNotationFonts& m_fonts;
    int m_top[MaxStaves] = {};
    int m_bottom[MaxStaves] = {};
};
