// The staff view opened from View > Staff: its frame, bars and caption on planetblupi's
// music000.mid, scrolling by the keys and the scroll bars, and the songs it refuses.
#include "StaffViewFixture.h"

#include "app/transport/RecordingGatherer.h"
#include "app/transport/TransportState.h"
#include "options/ClockPropPage.h"
#include "resources/CommandIds.h"
#include "song/Stream.h"
#include "ui/GenPropertySheet.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "views/staff/OverlongMeter.h"
#include "views/staff/ResolutionComboBox.h"
#include "support/ModalAnswer.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QToolBar>

// The opening state is checked first and the zoom last, since moving the fader changes the point
// size and metrics that a new view starts with.
TEST_F(StaffViewFixture, OpensFromTheViewMenuWithCaptionBarsFaderAndResolutionBox)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_TRUE(OpenDocument(kBlupi));
    doc->SetCurrentTrack(1);
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    ASSERT_TRUE(view);
    // How many tracks a new view picks is left open: one is enough here, and the caption check
    // below accepts either the single-track or the multiple-track form.
    ASSERT_GE(view->GetPickedTracks().size(), 1u);
    EXPECT_GT(view->GetLayout()->GetStaffCount(), 0);
    // Slot 1 holds the first measure on show, so a last slot of 2 or more means that at least two
    // measures were laid out.
    EXPECT_GE(view->GetLayout()->GetLastSlot(), 2);

    const QString caption = frame->windowTitle();
    EXPECT_TRUE(caption.contains(QStringLiteral(" - Staff - "))) << caption.toStdString();
    // Track numbers count from 0 and the caption counts from 1: track 1, made current above, reads
    // "Track 2" if it is the single one picked.
    if (view->GetPickedTracks().size() == 1)
        EXPECT_TRUE(caption.contains(QStringLiteral("Track ") +
                                     QString::number(view->GetPickedTracks().begin()->first + 1)))
            << caption.toStdString();
    else
        EXPECT_TRUE(caption.endsWith(QStringLiteral("Multiple tracks"))) << caption.toStdString();

    ASSERT_TRUE(frame->GetToolBar(0) && frame->GetToolBar(1));
    CZoomFader* zoom = frame->GetZoomFader();
    ASSERT_TRUE(zoom);
    // The fader's positions are point sizes, as the move to 40 at the end shows: position 40
    // becomes a display point size of 40.
    EXPECT_EQ(zoom->GetMin(), 7.0f);
    EXPECT_EQ(zoom->GetMax(), 128.0f);
    EXPECT_EQ(zoom->GetPos(), 26.0f);
    EXPECT_EQ(zoom->GetTitleText(), QStringLiteral("Zoom"));
    // An ASSERT, because the next two lines index markings 0 and 1.
    ASSERT_EQ(zoom->GetMarkingCount(), 2);
    EXPECT_EQ(zoom->GetMarking(0).label, QStringLiteral("Out"));
    EXPECT_EQ(zoom->GetMarking(1).label, QStringLiteral("In"));
    ASSERT_TRUE(frame->GetResolutionBox());
    EXPECT_EQ(frame->GetResolutionBox()->count(), 4);
    // The box's index is compared with the resolution value itself, so the order of its four
    // entries has to follow the numbering of the resolutions.
    EXPECT_EQ(frame->GetResolutionBox()->currentIndex(), view->GetStaffDoc()->resolution);
    ASSERT_TRUE(frame->GetDurationField());
    EXPECT_FALSE(frame->GetDurationField()->text().isEmpty());
    EXPECT_FALSE(frame->GetSnapField()->text().isEmpty());

    // One measure a unit, at least 128 of them; one staff a unit.
    QScrollBar* h = view->GetHorizontalBar();
    QScrollBar* v = view->GetVerticalBar();
    ASSERT_TRUE(h && v);
    EXPECT_EQ(h->minimum(), 1);
    EXPECT_GE(h->maximum(), 128);
    EXPECT_EQ(h->value(), 1);
    // Staves count from 0 while measures count from 1, so the last position here is the staff
    // count less one, but the horizontal bar starts at 1.
    EXPECT_EQ(v->maximum(), view->GetLayout()->GetStaffCount() - 1);
    Grab(frame, "open_music000.png");

    // The zoom fader makes the notation larger.
    const int space = view->GetLayout()->GetMetrics().staffSpace;
    zoom->SetPos(40.0f, 1);
    // Runs pending events first, so that a zoom delivered through the event queue has also reached
    // the layout when it is read.
    QApplication::processEvents();
    EXPECT_EQ(view->GetDisplayPointSize(), 40);
    EXPECT_GT(view->GetLayout()->GetMetrics().staffSpace, space);
    Grab(frame, "zoom40_music000.png");
}

// The steps build on one another: each key starts from where the one before left the view, so
// adding, removing or reordering a step changes what the later ones must expect.
TEST_F(StaffViewFixture, KeysScrollByBeatMeasureStaffAndToTheEnds)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    ASSERT_TRUE(OpenDocument(kBlupi));
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    CSeq* song = doc->GetSong();
    const CMeterKeyMap* map = song->GetMeterKeyMap();
    ASSERT_EQ(view->GetLeftTime(), 0);
    std::set<CTrack*> all;
    for (int i = 0; i < 64; ++i)
        if (CTrack* t = song->GetTrack(i); t && t->GetEventCount() > 0)
            all.insert(t);
    // Keyed by track number, the form ApplyPickedTracks takes. Null tracks and tracks without
    // events were left out above.
    std::map<int, CTrack*> picked;
    for (CTrack* t : all)
        picked[t->GetNumber()] = t;
    ASSERT_TRUE(view->ApplyPickedTracks(picked));
    // The Down key below needs a second staff to move to.
    ASSERT_GE(view->GetLayout()->GetStaffCount(), 2);

    // Up with the first staff at the top does nothing.
    Key(view, Qt::Key_Up);
    EXPECT_EQ(view->GetFirstVisibleStaff(), 0);
    Key(view, Qt::Key_Down);
    EXPECT_EQ(view->GetFirstVisibleStaff(), 1);
    EXPECT_EQ(view->GetVerticalBar()->value(), 1);
    Key(view, Qt::Key_Up);
    EXPECT_EQ(view->GetFirstVisibleStaff(), 0);

    struct Step {
        int key;
        int32_t left;
        bool startShown;
    };
    // The expected positions come from the song's own meter map, not from fixed tick counts, so
    // they hold whatever meters the song has.
    const int32_t bar2 = map->NextMeasureStart(0);
    const int32_t bar3 = map->NextMeasureStart(bar2);
    // End goes to the start of the measure that holds the last event, not to the event itself:
    // beat 1, tick 0 of that measure.
    const int32_t lastBar = map->MBTToTicks(map->MeasureAt(song->GetLastEventTime()), 1, 0);
    // Whether the clef and key are shown depends on the key pressed and not on the place reached:
    // bar3 shows them after Page Down, but not after Left comes back to it from the next beat.
    const Step steps[] = {
        {Qt::Key_PageDown, bar2, true},
        {Qt::Key_PageDown, bar3, true},
        {Qt::Key_Right, map->NextBeatStart(bar3), false}, // one beat: no clef or key repeated
        {Qt::Key_Left, bar3, false},
        {Qt::Key_PageUp, bar2, true},
        {Qt::Key_End, lastBar, true},
        {Qt::Key_Home, 0, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE("key " + std::to_string(s.key));
        Key(view, s.key);
        EXPECT_EQ(view->GetLeftTime(), s.left);
        EXPECT_EQ(view->GetLayout()->IsSongStartShown(), s.startShown);
        // The thumb shows the measure that contains the left time. After the Right key the view is
        // one beat into measure 3 and the bar still reads 3.
        EXPECT_EQ(view->GetHorizontalBar()->value(), map->MeasureAt(s.left));
        EXPECT_EQ(view->GetLayout()->GetFirstMeasure(), map->MeasureAt(s.left));
        if (s.key == Qt::Key_Right)
            Grab(frame, "beat_step.png");
        if (s.key == Qt::Key_Home)
            Grab(frame, "all_tracks_start.png");
    }
    // The scroll bar's thumb goes to a measure.
    view->ScrollHorizontally(5, 7);
    // Measure 7 goes straight to its first beat, the same conversion that gives the expected
    // position for End.
    EXPECT_EQ(view->GetLeftTime(), map->MBTToTicks(7, 1, 0));
    // Landing on the left time changes nothing.
    EXPECT_FALSE(view->ScrollHorizontally(5, 7));
}

TEST_F(StaffViewFixture, AnEmptySongScrollsOverAHundredAndTwentyEightMeasures)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    QScrollBar* h = view->GetHorizontalBar();
    // With no events to reach further, the range is exactly the minimum of 128 measures.
    EXPECT_EQ(h->maximum(), 128);
    h->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(view->GetLeftTime(), 0); // the end is the song's last event, the start
    // Setting the position to the same 128 that the action above aimed at gives another result:
    // the action follows the song's end, a position names a measure.
    h->setSliderPosition(128);
    QApplication::processEvents();
    // In a new song, with 120 ticks a quarter and four quarters a measure, this is 127 x 480 =
    // 60960 ticks.
    EXPECT_EQ(view->GetLeftTime(), doc->GetSong()->GetMeterKeyMap()->MBTToTicks(128, 1, 0));
    EXPECT_EQ(h->value(), 128);
    Grab(frame, "empty_song_measure128.png");
}

TEST_F(StaffViewFixture, SongsWithMeasuresOfSixteenQuartersOrBeatsWithoutLengthAreRefused)
{
    struct Case {
        int beats, beatValue;
        bool refused;
    };
    // beatValue is the power of two in the meter's lower number, so a beat lasts 32 >> beatValue
    // thirty-seconds and the limit is 128 of them. 31/8 gives 31 x 4 = 124 and passes, 32/8 gives
    // 128 and is refused. For 4/64 the shift gives 0.
    const Case cases[] = {
        {16, 2, true},  // exactly 16 quarters: refused
        {15, 2, false}, // 120 thirty-seconds
        {31, 3, false},
        {32, 3, true},
        {4, 6, true},   // a 64th beat: no length in thirty-seconds
        {4, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.beats) + "/" + std::to_string(1 << c.beatValue));
        MeterKeyEntry e;
        e.beats = c.beats;
        e.beatValue = c.beatValue;
        EXPECT_EQ(IsOverlongMeter(e), c.refused);
    }

    // The limit, the meter just below it and the beat without length are tried again through the
    // real menu path, each in a song of its own so that no meter carries over to the next case.
    for (const Case& c : {cases[0], cases[1], cases[4]}) {
        SCOPED_TRACE(std::to_string(c.beats) + "/" + std::to_string(1 << c.beatValue));
        ASSERT_TRUE(OpenDocument(std::string()));
        MeterKeyEntry e;
        // The meter starts at measure 3, so looking at the song's opening meter alone would not
        // find it.
        e.measure = 3;
        e.beats = c.beats;
        e.beatValue = c.beatValue;
        ASSERT_TRUE(doc->GetSong()->GetMeterKeyMap()->InsertEntry(e));
        // Drops whatever was collected before, so that the count below covers this opening alone.
        messages.clear();
        CStaffViewFrame* frame = OpenStaff();
        if (c.refused) {
            EXPECT_FALSE(frame);
            // The size is asserted before messages[0] is read. A beat without length gets the same
            // text as a measure that is too long.
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0], "The Staff view cannot handle meters that are longer than 16 quarter notes");
        } else {
            EXPECT_TRUE(frame);
            EXPECT_TRUE(messages.empty());
        }
    }
}

// A new song whose timebase is raised in Project Options (the Clock page) with its staff view
// open: every measure keeps its width, the first one too, and the notes stay on their beats.
TEST_F(StaffViewFixture, ATimebaseRaisedInProjectOptionsKeepsTheFirstMeasureAsWideAsTheOthers)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    ASSERT_EQ(song->GetTimebase(), 120);
    CTrack* track = doc->EnsureTrackWithStream(0);
    ASSERT_TRUE(track);
    CStream* clip = track->GetStreams().GetAt(0);
    // Sixteen notes a quarter apart fill four measures of 480 ticks, enough for the three widths
    // compared below. A duration of 110 leaves a gap of 10 ticks before the next note.
    for (int i = 0; i < 16; ++i) {
        CEvent e;
        e.Init(CEvent::Note, i * 120);
        e.SetKey(60 + i % 8);
        e.SetVelocity(90);
        e.SetDuration(110);
        ASSERT_TRUE(clip->AppendEvent(e));
    }
    doc->SetCurrentTrack(0);
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    // A reference, read again after the timebase change, so the test relies on the view keeping
    // the same layout object throughout.
    const CStaffLayout& layout = *view->GetLayout();
    // A width is the distance between the origins of two neighbouring slots, so three widths need
    // four slots; the loop stops earlier if the layout has fewer.
    auto widths = [&] {
        std::vector<int> w;
        for (int k = 1; k + 1 <= layout.GetLastSlot() && k <= 3; ++k)
            w.push_back(layout.GetSlot(k + 1).xOrigin - layout.GetSlot(k).xOrigin);
        return w;
    };
    const std::vector<int> before = widths();
    ASSERT_EQ(before.size(), 3u);

    // The Clock page's last timebase, 480, through the menu command and OK.
    ModalAnswers<CGenPropertySheet> answer([&](CGenPropertySheet* sheet) {
        // The page must be active before the next line, which looks for the radio button inside
        // the active page.
        sheet->SetActivePage(3);
        auto* radio = qobject_cast<QAbstractButton*>(::GetDlgItem(sheet->GetActivePage(), CClockPropPage::kFirstTimebaseId + 11));
        ASSERT_TRUE(radio);
        QTest::mouseClick(radio, Qt::LeftButton);
        auto* ok = qobject_cast<QAbstractButton*>(::GetDlgItem(sheet, IDOK));
        ASSERT_TRUE(ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    // The sheet is modal and the command returns after it closes, so the answer that clicks in it
    // has to be set up beforehand.
    ASSERT_TRUE(app->RunCommand(ID_TOOLS_PROJECT_OPTIONS));
    ASSERT_TRUE(answer.Done());
    ASSERT_EQ(song->GetTimebase(), 480);
    QApplication::processEvents();

    // The staff document holds a timebase of its own, which has to follow the song's.
    EXPECT_EQ(view->GetStaffDoc()->timebase, 480);
    // The second measure starts at 1920 ticks now; with the old timebase it was 480.
    EXPECT_EQ(layout.GetSlot(2).startTick, 4 * 480);
    EXPECT_EQ(widths(), before);
    Grab(frame, "timebase_480_after_options.png");
}

TEST_F(StaffViewFixture, UndoAndRedoOfATakeChangeTheStaffNotTheWindows)
{
    // A new song's first track with a take gathered as Stop gathers it, its only clip; the staff
    // view of it, maximised.
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    // Uses the new song's track 0 if there is one and creates it otherwise.
    CTrack* track = song->GetTrack(0) ? song->GetTrack(0) : CTrack::Create(song, 0);
    ASSERT_NE(track, nullptr);
    CStream* take = CStream::Create(track, 16, true);
    ASSERT_NE(take, nullptr);
    for (int i = 0; i < 4; ++i) {
        CEvent note;
        note.Init(CEvent::Note, 120 * i);
        note.SetKey(60 + 2 * i);
        note.SetVelocity(100);
        note.SetDuration(100);
        ASSERT_TRUE(take->AppendEvent(note));
    }
    CRecordingGatherer::Gather(*doc, {{take, 0}}, STransportState{}, false);
    ASSERT_EQ(track->GetStreams().GetCount(), 1);
    doc->SetCurrentTrack(0);
    CStaffViewFrame* frame = OpenStaff();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    ASSERT_EQ(view->GetPickedTracks().count(0), 1u);
    // HeadClips lists the clip behind each note head of a track, so four notes give four entries.
    std::vector<const CStream*> heads = HeadClips(*view->GetLayout(), 0);
    ASSERT_EQ(heads.size(), 4u);
    QMdiArea* area = GetAppMdiArea();
    ASSERT_EQ(area->activeSubWindow(), frame);

    // Undo takes the clip away and leaves the view on the empty track, active and maximised.
    ASSERT_TRUE(app->RunCommand(ID_EDIT_UNDO));
    QApplication::processEvents();
    // The view must be left with a track that has no clips, which is the case the following checks
    // are about.
    ASSERT_EQ(track->GetStreams().GetCount(), 0);
    ASSERT_EQ(area->activeSubWindow(), frame);
    EXPECT_TRUE(frame->isMaximized());
    // The pick is by track and outlasts the clip, which lets redo fill the same staff again.
    EXPECT_EQ(view->GetPickedTracks().count(0), 1u);
    EXPECT_TRUE(HeadClips(*view->GetLayout(), 0).empty());
    // Paints at once rather than on a later event, so that drawing the emptied staff is part of
    // the test.
    view->repaint();
    Grab(frame, "take_undone.png");

    ASSERT_TRUE(app->RunCommand(ID_EDIT_REDO));
    QApplication::processEvents();
    ASSERT_EQ(area->activeSubWindow(), frame);
    heads = HeadClips(*view->GetLayout(), 0);
    // Pointers are compared: redo has to bring back the very same clip object, not a copy with
    // equal notes, so undo must keep it alive.
    EXPECT_EQ(heads, std::vector<const CStream*>(4, take));
}
