// The staff view's draw tool with real mouse and key events: what a click makes on each kind of
// place, triplet groups, pedal marks with their release, picking up notes and symbols (their
// values become the insert values, a chord the template), moves and Ctrl copies as one undo step,
// Delete and Esc during a drag, and the warning on a tied continuation head.
#include "StaffViewFixture.h"

#include "editing/UndoHistory.h"
#include "notation/ChordGrid.h"
#include "resources/CommandIds.h"
#include "song/Stream.h"
#include "support/MouseInput.h"
#include "views/staff/StaffPalette.h"
#include "views/staff/StaffTemplates.h"
#include "views/staff/StaffTool.h"

#include <QScreen>

#include <algorithm>

namespace {

class StaffDrawToolTest : public StaffViewFixture {
protected:
    void SetUp() override
    {
        StaffViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(OpenDocument(std::string()));
        T = doc->GetSong()->GetTimebase();
        CTrack* track = doc->EnsureTrackWithStream(0);
        ASSERT_TRUE(track);
        clip = track->GetStreams().GetAt(0);
        doc->SetCurrentTrack(0);
        frame = OpenStaff();
        ASSERT_TRUE(frame);
        view = frame->GetStaffView();
        view->setFocus();
        ASSERT_TRUE(view->GetTool() && view->GetTool()->IsDrawTool());
        FirstTemplates();
    }
    void TearDown() override
    {
        FirstTemplates();
        StaffViewFixture::TearDown();
    }
    // The templates are the program's, which other suites' tests change too: each test starts
    // from the first ones and leaves them so.
    static void FirstTemplates()
    {
        StaffChordTemplate().Init(CEvent::Chord, 0);
        StaffChordTemplate().SetText("C");
        StaffHairpinTemplate().Init(CEvent::Hairpin, 0);
        StaffPedalTemplate().Init(CEvent::Control, 0);
        StaffPedalTemplate().SetParamNumber(64);
        StaffPedalTemplate().SetValue(127);
        StaffLastPedalEvent().reset();
    }

    void AddNote(int32_t time, int key, int duration, int velocity = 90, int channel = 0)
    {
        CEvent e;
        e.Init(CEvent::Note, time);
        e.SetKey(key);
        e.SetVelocity(velocity);
        e.SetChannel(channel);
        e.SetDuration(duration);
        clip->AppendEvent(e);
    }
    void Changed()
    {
        doc->NotifyViews(nullptr, hintTrackReplaced, 0);
        view->repaint();
    }
    // A client point where the hit test (of the draw tool, for the palette's kind) answers the
    // kind at the time (and key), or (-1, -1).
    QPoint Find(int kind, int32_t time, int key = -1, bool objects = false)
    {
        for (int x = 0; x < view->width(); ++x)
            for (int y = 0; y < view->height(); ++y) {
                StaffHit hit;
                if (view->HitTest({x, y}, hit, objects, false, true) == kind && hit.event.GetTime() == time &&
                    (key < 0 || hit.event.GetKey() == key))
                    return {x, y};
            }
        ADD_FAILURE() << "no place of kind " << kind << " at " << time;
        return {-1, -1};
    }
    struct Ev {
        int32_t time;
        int type, a, b;
        bool operator==(const Ev&) const = default;
    };
    // The events of the track, in time order: notes (key, duration), controllers (number,
    // value), others (0, 0).
    std::vector<Ev> Events() const
    {
        std::vector<Ev> out;
        const auto& clips = doc->GetSong()->GetTrack(0)->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            for (int i = 0; i < clips.GetAt(c)->GetEventCount(); ++i) {
                int32_t t = 0;
                const CEvent* e = clips.GetAt(c)->GetEventPtr(i, &t);
                const int type = e->GetType();
                out.push_back({t, type, type == CEvent::Note ? e->GetKey() : type == CEvent::Control ? e->GetData1() : 0,
                               type == CEvent::Note ? e->GetDuration() : type == CEvent::Control ? e->GetValue() : 0});
            }
        std::sort(out.begin(), out.end(), [](const Ev& a, const Ev& b) { return std::tie(a.time, a.type, a.a) < std::tie(b.time, b.type, b.a); });
        return out;
    }
    int Steps() const { return doc->GetUndoHistory().GetCount(); }
    void Click(QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(view, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(view, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        SendMouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(view, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton, mods);
        SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }

    int T = 120;
    CStream* clip = nullptr;
    CStaffViewFrame* frame = nullptr;
    CStaffView* view = nullptr;
};

// A click on each kind of place: a quarter note G4 with the insert velocity, the chord template,
// the hairpin template, and a pedal mark pressed with its release two quarters later.
TEST_F(StaffDrawToolTest, EachPlaceMakesItsEvent)
{
    Click(Find(HitStaff, T, 67));
    ASSERT_EQ(Events(), (std::vector<Ev>{{T, CEvent::Note, 67, T}}));
    EXPECT_EQ(clip->GetEventPtr(0, nullptr)->GetVelocity(), 100);
    EXPECT_EQ(Steps(), 1);
    Find(HitNote, T, 67, true); // the view shows it at once

    view->RunIfEnabled(ID_STAFF_CHORD);
    Click(Find(HitChordPlace, 2 * T));
    view->RunIfEnabled(ID_STAFF_HAIRPIN);
    Click(Find(HitHairpinPlace, 2 * T));
    view->RunIfEnabled(ID_STAFF_PEDAL);
    Click(Find(HitPedalPlace, 4 * T));
    const std::vector<Ev> expected = {{T, CEvent::Note, 67, T},        {2 * T, CEvent::Hairpin, 0, 0},
                                      {2 * T, CEvent::Chord, 0, 0},    {4 * T, CEvent::Control, 64, 127},
                                      {6 * T, CEvent::Control, 64, 0}};
    std::vector<Ev> sorted = expected;
    std::sort(sorted.begin(), sorted.end(), [](const Ev& a, const Ev& b) { return std::tie(a.time, a.type, a.a) < std::tie(b.time, b.type, b.a); });
    EXPECT_EQ(Events(), sorted);
    EXPECT_EQ(Steps(), 5); // the pedal and its release are two steps
    Grab(frame, "draw_each_place.png");
    // A click where the palette's kind has no place beeps and makes nothing.
    const QPoint pedalRow = Find(HitPedalPlace, 8 * T);
    int beeps = 0;
    SetBeepHook([&beeps] { ++beeps; });
    view->RunIfEnabled(ID_STAFF_CHORD);
    Click(pedalRow);
    SetBeepHook(nullptr);
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Steps(), 5);
}

// With Triplet on, a quarter at the start of a group brings the group's other two notes, two
// thirds of a quarter apart, each its own step; at the group's second place one note.
TEST_F(StaffDrawToolTest, AQuarterTripletAtAGroupStartInsertsTheWholeGroup)
{
    view->RunIfEnabled(ID_STAFF_QUARTER_NOTE);
    view->RunIfEnabled(ID_STAFF_TRIPLET);
    ASSERT_EQ(view->insertDivision, 48);
    Click(Find(HitStaff, 0, 67));
    const int d = 2 * T / 3;
    EXPECT_EQ(Events(), (std::vector<Ev>{{0, CEvent::Note, 67, d}, {d, CEvent::Note, 67, d}, {2 * d, CEvent::Note, 67, d}}));
    EXPECT_EQ(Steps(), 3);
    Click(Find(HitStaff, 4 * T + d, 72));
    EXPECT_EQ(Events().size(), 4u);
    EXPECT_EQ(Events().back(), (Ev{4 * T + d, CEvent::Note, 72, d}));
}

// Pedal marks: a picked-up pedal mark pressed down (value 100) becomes the template and gives
// its value; Ctrl-dragging it copies it with that value and adds no release.
TEST_F(StaffDrawToolTest, CtrlDraggingAPedalMarkCopiesItWithoutARelease)
{
    CEvent pedal;
    pedal.Init(CEvent::Control, 0);
    pedal.SetParamNumber(64);
    pedal.SetValue(100);
    ASSERT_TRUE(clip->AppendEvent(pedal));
    Changed();
    view->RunIfEnabled(ID_STAFF_PEDAL);
    const QPoint mark = Find(HitPedal, 0, -1, true);
    const QPoint target = Find(HitPedalPlace, 3 * T);
    const int before = Steps();
    Drag(mark, target, Qt::ControlModifier);
    EXPECT_EQ(Events(), (std::vector<Ev>{{0, CEvent::Control, 64, 100}, {3 * T, CEvent::Control, 64, 100}}));
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(StaffPedalTemplate().GetValue(), 100);
}

// A click on a note changes nothing but takes its values: velocity, channel, and the palette's
// note value from its duration (3, 40 and 41 thirty-seconds: dotted sixteenth, whole, dotted
// whole). A drag moves it in one step; Delete during a drag removes it; Esc leaves all as it was.
TEST_F(StaffDrawToolTest, ANoteClickedGivesItsValuesAndADragMovesIt)
{
    const int t32 = T / 8;
    AddNote(0, 60, 3 * t32, 70, 2);
    AddNote(4 * T, 62, 40 * t32);
    AddNote(12 * T, 64, 41 * t32);
    Changed();
    struct Case {
        int32_t time;
        int key, command;
        bool dotted;
    };
    for (const Case& c : {Case{0, 60, ID_STAFF_SIXTEENTH_NOTE, true}, Case{4 * T, 62, ID_STAFF_WHOLE_NOTE, false},
                          Case{12 * T, 64, ID_STAFF_WHOLE_NOTE, true}}) {
        SCOPED_TRACE(c.key);
        if (view->GetLeftTime() > c.time || view->GetPainter()->TimeToX(c.time) == INT32_MIN)
            view->ScrollHorizontally(5, doc->GetSong()->GetMeterKeyMap()->MeasureAt(c.time));
        Click(Find(HitNote, c.time, c.key, true));
        EXPECT_EQ(view->GetPaletteCommand(), c.command);
        EXPECT_EQ(view->insertDotted, c.dotted);
        EXPECT_EQ(Steps(), 0);
    }
    view->ScrollHorizontally(6, 0);
    Click(Find(HitNote, 0, 60, true));
    EXPECT_EQ(view->insertVelocity, 70);
    EXPECT_EQ(view->insertChannel, 2);

    // Up to E, a beat later: one step, the note keeps its own length and velocity.
    const std::vector<Ev> before = Events();
    Drag(Find(HitNote, 0, 60, true), Find(HitStaff, T, 64));
    EXPECT_EQ(Steps(), 1);
    std::vector<Ev> moved = before;
    moved[0] = {T, CEvent::Note, 64, 3 * t32};
    EXPECT_EQ(Events(), moved);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_EQ(Events(), before);

    // Esc during a drag, then Delete during a drag.
    const QPoint c = Find(HitNote, 0, 60, true), to = Find(HitStaff, 2 * T, 67);
    for (const int key : {Qt::Key_Escape, Qt::Key_Delete}) {
        SendMouse(view, QEvent::MouseButtonPress, c, Qt::LeftButton, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        Key(view, key);
        SendMouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_FALSE(view->HasPreviewNote());
    }
    std::vector<Ev> removed(before.begin() + 1, before.end());
    EXPECT_EQ(Events(), removed);
}

// A press on a tied note's second head warns and starts nothing; a clicked chord becomes the
// template that the next click on an empty chord place inserts.
TEST_F(StaffDrawToolTest, ATiedHeadWarnsAndAClickedChordBecomesTheTemplate)
{
    AddNote(3 * T, 67, 2 * T - 10); // over the bar line
    CEvent chord;
    chord.Init(CEvent::Chord, 0);
    chord.SetText("Am7");
    ASSERT_TRUE(clip->InsertEvents(0, chord, 1));
    Changed();
    messages.clear();
    Click(Find(HitTiedNote, 3 * T, 67, true)); // the continuation answers its note's time
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Please click on the first of a series of tied noteheads");
    EXPECT_EQ(Steps(), 0);

    view->RunIfEnabled(ID_STAFF_CHORD);
    Click(Find(HitChord, 0, -1, true));
    EXPECT_STREQ(StaffChordTemplate().GetText(), "Am7");
    EXPECT_EQ(view->GetPaletteCommand(), ID_STAFF_CHORD);
    Click(Find(HitChordPlace, 2 * T));
    int chords = 0;
    for (int i = 0; i < clip->GetEventCount(); ++i)
        if (const CEvent* e = clip->GetEventPtr(i, nullptr); e->GetType() == CEvent::Chord) {
            EXPECT_STREQ(e->GetText(), "Am7");
            ++chords;
        }
    EXPECT_EQ(chords, 2);
}

// The symbol previews frame their rows: a lyric or expression picked up as wide as its text (a
// place 4 or 3 heads), a hairpin from the pointer to its template's end, a chord four spaces
// taller when the template has a grid that is shown; each box takes in the pointer, and the
// view looks as before once a gesture is over.
TEST_F(StaffDrawToolTest, SymbolPreviewsFrameTheirRows)
{
    AddNote(2 * T, 67, T);
    CEvent lyric;
    lyric.Init(CEvent::Lyric, 2 * T);
    lyric.SetText("Hallelujah");
    ASSERT_TRUE(clip->InsertEvents(clip->FindTime(2 * T), lyric, 1));
    CEvent expression;
    expression.Init(CEvent::Expression, 4 * T);
    expression.SetText("poco a poco");
    ASSERT_TRUE(clip->InsertEvents(clip->FindTime(4 * T), expression, 1));
    Changed();
    const QImage before = view->grab().toImage();
    const int U = view->GetLayout()->GetMetrics().headWidth, S = view->GetLayout()->GetMetrics().staffSpace;
    auto press = [&](QPoint at) {
        SendMouse(view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        QApplication::processEvents();
        return view->GetDragRect();
    };
    auto cancel = [&](QPoint at) {
        Key(view, Qt::Key_Escape);
        SendMouse(view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        EXPECT_TRUE(view->GetDragRect().isEmpty());
    };
    auto width = [&](EStaffFont font, const char* text) {
        return QFontMetrics(view->GetTextFont(font)).horizontalAdvance(QString::fromUtf8(text));
    };
    struct Case {
        int command, kind, place;
        int32_t time;
        bool objects;
        int expectedWidth; // 0: not checked
    };
    view->RunIfEnabled(ID_STAFF_LYRIC);
    const Case cases[] = {
        {ID_STAFF_LYRIC, HitLyric, HitLyricPlace, 2 * T, true, width(StaffFontLyric, "Hallelujah")},
        {ID_STAFF_EXPRESSION, HitExpression, HitExpressionPlace, 4 * T, true, width(StaffFontExpr, "poco a poco") + U},
        {ID_STAFF_EXPRESSION, HitExpressionPlace, HitExpressionPlace, 6 * T, false, 3 * U},
        {ID_STAFF_CHORD, HitChordPlace, HitChordPlace, 6 * T, false, 4 * U},
        {ID_STAFF_PEDAL, HitPedalPlace, HitPedalPlace, 6 * T, false, 2 * U},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        view->RunIfEnabled(c.command);
        const QPoint at = Find(c.kind, c.time, -1, c.objects);
        StaffHit hit;
        view->HitTest(at, hit, c.objects, false, true);
        const QRect box = press(at);
        if (c.expectedWidth)
            EXPECT_EQ(box.width(), c.expectedWidth);
        // Across the symbol's x, and on its row: the box's middle is a place of the kind.
        EXPECT_TRUE(box.left() <= hit.x && hit.x <= box.right()) << box.left() << ".." << box.right() << " " << hit.x;
        StaffHit middle;
        const int there = view->HitTest({hit.x, box.center().y()}, middle, false, false, true);
        EXPECT_TRUE(there == c.place || there == c.kind) << there;
        cancel(at);
    }
    // A new lyric's box is four heads wide, centred on the note.
    view->RunIfEnabled(ID_STAFF_LYRIC);
    AddNote(6 * T, 72, T);
    Changed();
    QPoint at = Find(HitLyricPlace, 6 * T);
    QRect box = press(at);
    EXPECT_EQ(box.width(), 4 * U);
    EXPECT_LE(std::abs(box.center().x() - view->TimeToClientX(6 * T, false)), 1);
    cancel(at);

    // The hairpin's box reaches the x of its end, a whole note later.
    view->RunIfEnabled(ID_STAFF_HAIRPIN);
    StaffHairpinTemplate().SetDuration(4 * T);
    at = Find(HitHairpinPlace, 5 * T);
    box = press(at);
    EXPECT_NEAR(box.right(), view->TimeToClientX(9 * T, false), 1);
    cancel(at);

    // A chord with a grid, shown: four spaces taller.
    view->RunIfEnabled(ID_STAFF_CHORD);
    at = Find(HitChordPlace, 6 * T);
    const int plain = press(at).height();
    cancel(at);
    ASSERT_TRUE(StaffChordTemplate().SetChordStringCount(6));
    if (ChordHasGrid(StaffChordTemplate())) {
        EXPECT_EQ(press(at).height(), plain + 4 * S);
        cancel(at);
        view->GetStaffDoc()->showChordGrids = 0;
        EXPECT_EQ(press(at).height(), plain);
        cancel(at);
        view->GetStaffDoc()->showChordGrids = 1;
    } else {
        ADD_FAILURE() << "a chord of six strings has no grid";
    }
    // Nothing of the frames is left: the view as before, the new note and its changes aside.
    ASSERT_TRUE(doc->GetUndoHistory().GetCount() == 0);
    clip->DeleteEvents(clip->FindTime(6 * T), 1);
    Changed();
    EXPECT_TRUE(view->grab().toImage() == before);
}

// The notation under the provisional note is the song's as it is now: a note the song gets while
// the preview stands shows on the screen once the preview moves on and goes, as a fresh paint
// shows it.
TEST_F(StaffDrawToolTest, ThePreviewKeepsNoStaleNotationOnTheScreen)
{
    AddNote(0, 60, T);
    Changed();
    const QPoint a = Find(HitStaff, 2 * T, 67), b = Find(HitStaff, 2 * T, 71);
    auto screen = [&] {
        QApplication::processEvents();
        const QPoint origin = view->mapTo(view->window(), QPoint(0, 0));
        return view->screen()
            ->grabWindow(view->window()->winId(), origin.x(), origin.y(), view->width(), view->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    const QImage first = screen();
    EXPECT_TRUE(first == view->grab().toImage().convertToFormat(QImage::Format_RGB32));
    SendMouse(view, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(view->HasPreviewNote());
    // The song changes under the strip (as another view's edit would), then the preview moves.
    AddNote(2 * T, 64, T);
    Changed();
    SendMouse(view, QEvent::MouseMove, a, Qt::NoButton, Qt::LeftButton);
    SendMouse(view, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    Key(view, Qt::Key_Escape);
    SendMouse(view, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
    const QImage shown = screen();
    EXPECT_FALSE(view->HasPreviewNote());
    EXPECT_FALSE(shown == first);
    EXPECT_TRUE(shown == view->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

} // namespace
