// Hit testing a painted row: pitches of lines and spaces, chromatic placement, the pitch range,
// snapping, the left margin, note heads, symbols, the take being recorded and the percussion
// binding cycle; and time/x conversion.
#include "PaintFixture.h"
#include "notation/StaffAssignment.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "song/PercussionBindings.h"

#include <gtest/gtest.h>

#include <set>

class StaffHitTestTest : public PaintFixture {
protected:
    // Client point of a layout point.
    int Hit(int lx, int ly, StaffHit& hit, bool objects = true, bool chromatic = false, int snap = 0,
            int mode = CEvent::Note)
    {
        return m_painter->HitTest(1, lx - m_layout->GetOriginX(), ly - m_layout->GetOriginY(), hit, objects, chromatic,
                                  snap, mode);
    }
    int LineY(int step) const
    {
        const StaffInfo& st = m_layout->GetStaff(0);
        return StepY(st.y, st.topLineStep, step, m_fonts.metrics.staffSpace);
    }
    // An x inside measure 2 away from any note.
    int FreeX() const { return m_painter->PositionX(2, 20, 32) + m_fonts.metrics.headWidth / 2; }
};

TEST_F(StaffHitTestTest, LinesSpacesAndChromaticPlacement)
{
    AddTrack(1, {{0, 72, 120}}, ClefTreble);
    Lay({1});
    Paint();
    StaffHit hit;
    // Treble staff, top line F5 (step 45): lines and spaces give their pitches.
    struct Case {
        int step, key;
    };
    for (const Case& c : {Case{45, 77}, {44, 76}, {43, 74}, {41, 71}, {39, 67}, {37, 64}, {35, 60}}) {
        EXPECT_EQ(Hit(FreeX(), LineY(c.step), hit), HitStaff) << c.step;
        EXPECT_EQ(hit.event.GetKey(), c.key) << c.step;
        EXPECT_EQ(hit.y + m_layout->GetOriginY(), LineY(c.step));
    }
    // Chromatic: between an eighth and a quarter of a staff space above E stays E (F is a
    // semitone up); above C gives C sharp (D is a whole tone up); below D gives C sharp.
    const int e = (m_fonts.metrics.staffSpace + 4) / 8;
    Hit(FreeX(), LineY(37) - e, hit, true, true);
    EXPECT_EQ(hit.event.GetKey(), 64);
    Hit(FreeX(), LineY(35) - e, hit, true, true);
    EXPECT_EQ(hit.event.GetKey(), 61);
    Hit(FreeX(), LineY(36) + e, hit, true, true);
    EXPECT_EQ(hit.event.GetKey(), 61);
    Hit(FreeX(), LineY(35) - e, hit, true, false); // without the flag the step's pitch
    EXPECT_EQ(hit.event.GetKey(), 60);
}

TEST_F(StaffHitTestTest, OutsideThePitchRangeIsClamped)
{
    // A bass staff (top line step 31) with room below: 31 steps down is step 0.
    AddTrack(1, {{0, 48, 120}}, ClefBass);
    Lay({1});
    RecordingDC& dc = Paint(400);
    (void)dc;
    StaffHit hit;
    const int far = LineY(31) + 18 * m_fonts.metrics.staffSpace;
    ASSERT_LT(far - m_layout->GetOriginY(), m_painter->clientHeight);
    EXPECT_EQ(Hit(FreeX(), far, hit), HitOutOfRange);
    EXPECT_EQ(hit.y + m_layout->GetOriginY(), LineY(0));
    EXPECT_EQ(hit.event.GetKey(), 0);
    // Just inside the range: the pitch of the step, no clamp.
    EXPECT_EQ(Hit(FreeX(), LineY(1), hit), HitStaff);
    EXPECT_EQ(hit.event.GetKey(), 2);
}

TEST_F(StaffHitTestTest, HeadsMarginsSnapAndOutside)
{
    AddTrack(1, {{0, 72, 120}, {120, 74, 240}}, ClefTreble);
    Lay({1});
    Paint();
    StaffHit hit;
    const int w = m_fonts.metrics.headWidth;
    // The first note's head.
    const int x0 = m_painter->PositionX(1, 0, 32);
    EXPECT_EQ(Hit(x0 + w / 2, LineY(42), hit), HitNote);
    EXPECT_EQ(hit.event.GetKey(), 72);
    EXPECT_EQ(hit.note.event, 0);
    EXPECT_EQ(hit.groupX, x0);
    EXPECT_EQ(hit.slot, 1);
    // Without objects the same point is a staff position.
    EXPECT_EQ(Hit(x0 + w / 2, LineY(42), hit, false), HitStaff);
    // Left of measure 1's first note position: left of the notation, even on the staff.
    EXPECT_EQ(Hit(m_layout->GetSlot(1).xOrigin - w - 2, LineY(41), hit), HitLeft);
    // Outside the client area.
    EXPECT_EQ(m_painter->HitTest(1, -1, 10, hit, true, false, 0), HitLeft);
    EXPECT_EQ(m_painter->HitTest(1, m_painter->clientWidth, 10, hit, true, false, 0), HitRight);
    EXPECT_EQ(m_painter->HitTest(1, 10, -1, hit, true, false, 0), HitNothing);
    EXPECT_EQ(m_painter->HitTest(1, 10, m_painter->clientHeight, hit, true, false, 0), HitNothing);
    // A snap longer than the beat snaps to beats: a point at 1.4 beats into measure 2 gives beat 2.
    const MeasureSlot& s2 = m_layout->GetSlot(2);
    const int x = s2.xOrigin + (14 * s2.pixelsPerWhole) / 40 + w / 2;
    EXPECT_EQ(Hit(x, LineY(40), hit, false, false, 480), HitStaff);
    EXPECT_EQ(hit.event.GetTime(), 480 + 120);
    EXPECT_EQ(hit.tickOffset, 120);
    EXPECT_EQ(m_painter->TimeAtX(x - m_layout->GetOriginX(), 480), 600);
}

TEST_F(StaffHitTestTest, SymbolsAndTheTakeBeingRecorded)
{
    AddTrack(1, {{0, 72, 120}, {240, 74, 120}}, ClefTreble);
    AddText(1, CEvent::Lyric, 240, "la");
    Lay({1});
    Paint();
    StaffHit hit;
    const int lx = m_painter->OffsetX(1, 240);
    const int ly = m_painter->BottomExtent(0) + 2;
    EXPECT_EQ(Hit(lx, ly, hit), HitLyric);
    EXPECT_STREQ(hit.event.GetText(), "la");
    EXPECT_EQ(Hit(lx, ly, hit, false, false, 0, CEvent::Lyric), HitLyricPlace);
    // The lyric place under a note without a lyric, in lyric mode.
    EXPECT_EQ(Hit(m_painter->PositionX(1, 0, 32) + 2, ly, hit, false, false, 0, CEvent::Lyric), HitLyricPlace);
    EXPECT_EQ(hit.event.GetKey(), 72);
    // The take being recorded is not hit.
    m_painter->recordingClip = m_song->GetTrack(1)->GetStreams().GetAt(0);
    EXPECT_EQ(Hit(lx, ly, hit), HitNothing);
    m_painter->recordingClip = nullptr;
    // Chord mode: the chord place above the staff, nothing on it.
    EXPECT_EQ(Hit(FreeX(), m_painter->TopExtent(0) - 2 * m_fonts.metrics.staffSpace, hit, false, false, 0, CEvent::Chord),
              HitChordPlace);
    EXPECT_EQ(Hit(FreeX(), LineY(40), hit, false, false, 0, CEvent::Chord), HitNothing);
}

TEST_F(StaffHitTestTest, PercussionBindingsCycleAroundOneLine)
{
    AddTrack(10, {{0, 38, 120}}, ClefPercussionStaff);
    Lay({10});
    CPercussionBindings* b = CPercussionBindings::Create();
    ASSERT_TRUE(b);
    // Three drums on one display note.
    b->Bind(42, 79, 1, 0, 0);
    b->Bind(44, 79, 1, 0, 0);
    b->Bind(46, 79, 1, 1, 0);
    b->SetDefaultNote(38);
    m_song->GetTrack(10)->SetPercussionBindings(b);
    Paint();
    std::vector<int> warps;
    m_painter->warpCursor = [&](int, int y) { warps.push_back(y); };
    StaffHit hit;
    const int step = StaffPitchToDiatonic(79, 0) & 0xFF;
    const int y = StepY(m_layout->GetStaff(0).y, m_layout->GetStaff(0).topLineStep, step, m_fonts.metrics.staffSpace);
    std::set<int> seen;
    Hit(FreeX(), y + 6 * m_fonts.metrics.staffSpace, hit); // from below: the choice starts at the first
    for (int i = 0; i < 4; ++i) {
        Hit(FreeX(), i == 0 ? y : y - 2, hit);
        seen.insert(hit.event.GetKey());
    }
    EXPECT_EQ(seen, (std::set<int>{42, 44, 46}));
    EXPECT_FALSE(warps.empty());
    // An unbound position.
    EXPECT_EQ(Hit(FreeX(), y + 4 * m_fonts.metrics.staffSpace, hit, false), HitNothing);
}

TEST_F(StaffHitTestTest, TimeToXAndBack)
{
    AddTrack(1, {{0, 72, 120}}, ClefTreble);
    Lay({1});
    Paint();
    const int w = m_fonts.metrics.headWidth;
    EXPECT_EQ(m_painter->TimeToX(480), m_layout->GetSlot(2).xOrigin + w / 2);
    EXPECT_EQ(m_painter->TimeToX(600), m_painter->PositionX(2, 8, 32) + w / 2);
    EXPECT_EQ(m_painter->TimeToX(100000000), INT32_MIN);
    EXPECT_EQ(m_painter->TimeToXClamped(100000000), m_layout->GetOriginX() + m_painter->clientWidth);
    EXPECT_EQ(m_painter->TimeAtX(m_painter->TimeToX(600) - m_layout->GetOriginX(), 30), 600);
    EXPECT_TRUE(m_painter->IsFarFromLeft(200, 0));
    EXPECT_FALSE(m_painter->IsFarFromLeft(100, 0));
}

TEST(StaffReplaceEvent, OneUndoStepAndTheSelectionKept)
{
    TestHome home;
    CTunemillDoc doc(128);
    CSeq* song = doc.GetSong();
    CTrack* track = CTrack::Create(song, 1);
    CStream* clip = CStream::Create(track, 0, true);
    for (int i = 0; i < 3; ++i) {
        CEvent e;
        e.Init(CEvent::Note, i * 120);
        e.SetKey(60 + i);
        e.SetVelocity(100);
        e.SetDuration(100);
        clip->AppendEvent(e);
    }
    ASSERT_TRUE(doc.GetSelection()->SelectEvent(clip, 1));
    CEvent moved;
    clip->GetEvent(moved, 1);
    moved.SetTime(400);
    moved.SetKey(72);
    ASSERT_TRUE(CStaffPainter::ReplaceEvent(doc.GetSelection(), clip, 1, clip, moved));
    CEvent last;
    clip->GetEvent(last, 2);
    EXPECT_EQ(last.GetKey(), 72);
    EXPECT_TRUE(doc.GetSelection()->IsEventSelected(clip, 2));
    EXPECT_TRUE(doc.GetUndoHistory().CanUndo());
    // An unselected event stays unselected.
    CEvent other;
    clip->GetEvent(other, 0);
    other.SetKey(50);
    ASSERT_TRUE(CStaffPainter::ReplaceEvent(doc.GetSelection(), clip, 0, clip, other));
    EXPECT_FALSE(doc.GetSelection()->IsEventSelected(clip, 0));
}
