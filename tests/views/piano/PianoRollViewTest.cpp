// The piano roll opened from the View menu on a MIDI file another program wrote: its panes, the
// notes drawn where python3-mido puts them, the keyboard, the title.
#include "PianoRollFixture.h"

#include "document/DocFile.h"
#include "editing/UndoHistory.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "resources/CommandIds.h"
#include "platform/ui/InterfaceFont.h"
#include "views/base/EmptyPaneView.h"
#include "views/timeline/ScreenColors.h"

#include <QFontMetrics>
#include <QImage>
#include <QTest>

TEST_F(PianoRollFixture, OpensFromTheViewMenuOnTheCurrentTrackAndDrawsItsNotesWhereMidoPutsThem)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    CPianoRollViewFrame* frame = OpenPianoRoll(kBlupi, 1);
    ASSERT_TRUE(frame);
    CPianoRollView* notes = frame->GetNotePane();
    ASSERT_TRUE(notes);
    ASSERT_TRUE(notes->GetTrack());
    EXPECT_EQ(notes->GetTrackNumber(), 1);
    Grab(frame, "open_track1.png");

    const std::vector<MidoNote> mido = ReadMidoNotes(kBlupi);
    if (mido.empty())
        GTEST_SKIP() << "python3-mido is missing";
    const QImage picture = notes->grab().toImage();
    const int R = notes->RowHeight();
    const int top = notes->GetTopKey();
    const int32_t right = notes->RightTime();
    const int nowX = notes->XOfTime(notes->GetNowTime());
    const int tpq = notes->GetTicksPerQuarter();
    const QColor text = ToQColor(GetScreenColor(kScreenWindowText));
    const QColor fill = ToQColor(GetScreenColor(kScreenEvents));
    int probed = 0;
    for (const MidoNote& n : mido) {
        if (n.track != 1 || n.time < notes->GetLeftTime() || n.time + 2 * tpq >= right || n.key > top ||
            n.key <= top - notes->VisibleRows())
            continue;
        // Shown as long as it lasts, a 32nd at least.
        const int width = std::max(n.duration, tpq / 8);
        bool alone = true;
        for (const MidoNote& o : mido)
            if (&o != &n && o.track == n.track && o.key == n.key && o.time < n.time + width + tpq &&
                o.time + std::max(o.duration, tpq / 8) + tpq > n.time)
                alone = false;
        if (!alone)
            continue;
        const int x1 = notes->XOfTime(n.time), x2 = notes->XOfTime(n.time + width) - 1;
        const int y = R * (top - n.key);
        SCOPED_TRACE("note at " + std::to_string(n.time) + " key " + std::to_string(n.key));
        ASSERT_GE(x2, x1);
        if (x1 != nowX)
            EXPECT_EQ(picture.pixelColor(x1, y + R / 2), text);
        EXPECT_EQ(picture.pixelColor(x2, y + R / 2), text);
        EXPECT_EQ(picture.pixelColor((x1 + x2) / 2, y), text);
        EXPECT_NE(picture.pixelColor((x1 + x2) / 2, y - 1), text);
        // Past the right edge: no more of the note (a rule line may run there).
        EXPECT_NE(picture.pixelColor(x2 + 1, y + R / 2), fill);
        EXPECT_NE(picture.pixelColor(x2 + 1, y + R / 2), text);
        if (x2 - x1 > 4)
            EXPECT_EQ(picture.pixelColor(x1 + 3, y + R / 2), fill);
        ++probed;
    }
    EXPECT_GT(probed, 5);
}

// The pointer's place over the notes: its time and, below it, the pitch's name with its number
// ("E 5 (64)"), the pitch texts being the ones the program registers at start-up. Both lines are
// drawn, the second below the first.
TEST_F(PianoRollFixture, ThePointerReadoutShowsTimeAndPitchNameOnTwoLines)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    CPianoRollViewFrame* frame = OpenPianoRoll(kBlupi, 1);
    ASSERT_TRUE(frame);
    CPianoRollView* notes = frame->GetNotePane();
    ASSERT_TRUE(notes);
    const int top = notes->GetTopKey();
    const int R = notes->RowHeight();
    ASSERT_LE(top - 64, notes->VisibleRows() - 1) << "key 64 is not in view";
    ASSERT_GE(top, 64);
    const QPoint at(notes->width() / 3, R * (top - 64) + R / 2);
    QTest::mouseMove(notes->window()->windowHandle(), InWindow(notes, at));
    QApplication::processEvents();
    const QStringList lines = frame->GetReadoutText().split('\n');
    ASSERT_EQ(lines.size(), 2) << frame->GetReadoutText().toStdString();
    EXPECT_EQ(lines[1].toStdString(), "E 5 (64)");
    EXPECT_TRUE(lines[0].contains(':')) << "a time: " << lines[0].toStdString();

    CEmptyPaneView* pane = frame->GetReadoutPane();
    ASSERT_TRUE(pane);
    const QImage picture = pane->grab().toImage();
    Grab(pane, "readout.png");
    // Text rows (dark on the button face): the ink of the second line lies below the first line's
    // height.
    const int lineHeight = QFontMetrics(CInterfaceFont::Normal()).height();
    int lowest = -1;
    for (int y = 1; y < picture.height() - 1; ++y)
        for (int x = 2; x < picture.width() - 2; ++x)
            if (qGray(picture.pixel(x, y)) < 96)
                lowest = y;
    EXPECT_GT(lowest, lineHeight) << "one line of text only";
    EXPECT_GE(pane->height(), 2 * lineHeight) << "the pane cuts the second line";
}

// Note edits of every tool on a file of another program, each undone: the saved file holds the
// original's notes for mido, in every track.
TEST_F(PianoRollFixture, AfterUndoingEveryNoteEditTheSavedFileHoldsTheOriginalNotes)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    const std::vector<MidoNote> original = ReadMidoNotes(kBlupi);
    if (original.empty())
        GTEST_SKIP() << "python3-mido is missing";
    CPianoRollViewFrame* frame = OpenPianoRoll(kBlupi, 1);
    ASSERT_TRUE(frame);
    CPianoRollView* notes = frame->GetNotePane();
    const int R = notes->RowHeight();
    // The notes of track 1 in view, at the middle of their rows.
    std::vector<QPoint> shown;
    for (const MidoNote& n : original)
        if (n.track == 1 && n.time > notes->GetLeftTime() && notes->XOfTime(n.time + n.duration) < notes->width() &&
            n.key <= notes->GetTopKey() && n.key > notes->GetTopKey() - notes->VisibleRows() + 1)
            shown.emplace_back(notes->XOfTime(n.time) + 1, R * (notes->GetTopKey() - n.key) + R / 2);
    ASSERT_GE(shown.size(), 3u);
    // Empty space: a row and time with no note.
    QPoint empty(-1, -1);
    for (int y = R / 2; y < notes->height() && empty.x() < 0; y += R)
        for (int x = 10; x < notes->width() - 40 && empty.x() < 0; x += 20)
            if (notes->HitTest(x, y).zone == 0 && notes->HitTest(x + 30, y).zone == 0)
                empty = QPoint(x, y);
    ASSERT_GE(empty.x(), 0);
    CTunemillDoc* d = doc;
    const int before = d->GetUndoHistory().GetCount();

    frame->OnCmdMsg(ID_TOOL_DRAW, nullptr);
    DragLeft(notes, {empty});
    DragLeft(notes, {shown[0], shown[0] + QPoint(40, -R)});
    frame->OnCmdMsg(ID_TOOL_ERASE, nullptr);
    DragLeft(notes, {shown[1]});
    frame->OnCmdMsg(ID_TOOL_SELECT, nullptr);
    DragLeft(notes, {shown[2], shown[2] + QPoint(60, 2 * R)});
    QApplication::processEvents();
    ASSERT_GE(d->GetUndoHistory().GetCount(), before + 3);
    while (d->GetUndoHistory().CanUndo())
        ASSERT_TRUE(d->GetUndoHistory().Undo());

    const std::string saved = home.Path() + "/undone.mid";
    ASSERT_TRUE(OnSaveDocument(*d, saved));
    const std::vector<MidoNote> back = ReadMidoNotes(saved);
    auto key = [](const MidoNote& n) { return std::tie(n.track, n.time, n.channel, n.key, n.velocity, n.duration); };
    std::vector<MidoNote> a = original, b = back;
    auto less = [&](const MidoNote& x, const MidoNote& y) { return key(x) < key(y); };
    std::sort(a.begin(), a.end(), less);
    std::sort(b.begin(), b.end(), less);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        ASSERT_TRUE(key(a[i]) == key(b[i])) << "note " << i << " at " << a[i].time << " key " << a[i].key;
}

// A track whose port and channel have a drum instrument shows its notes as diamonds a 32nd long,
// whatever their stored length.
TEST_F(PianoRollFixture, ADrumTrackShowsItsNotesAsDiamondsAThirtySecondLong)
{
    doc = app->OpenDocumentFile(std::string());
    ASSERT_TRUE(doc);
    CTrack* track = doc->EnsureTrackWithStream(2);
    ASSERT_TRUE(track);
    track->SetChannel(9);
    CInstrument* drums = new CInstrument("Test Drums");
    drums->SetDrumPatch(-1, -1, true);
    ASSERT_TRUE(GetInstruments().Add(drums));
    AssignInstrument(track->GetPort(), 9, drums);
    const int tpq = doc->GetSong()->GetTimebase();
    CStream* clip = track->GetStreams().GetAt(0);
    for (auto [t, key, d] : {std::tuple{tpq / 4, 38, 4 * tpq}, {3 * tpq / 4, 42, 10}}) {
        CEvent e;
        e.Init(CEvent::Note, t);
        e.SetKey(key);
        e.SetVelocity(100);
        e.SetDuration(d);
        ASSERT_TRUE(clip->InsertEvents(clip->FindTime(t + 1), e, 1));
    }
    doc->SetCurrentTrack(2);
    ASSERT_TRUE(OpenView(doc, CPianoRollViewFactory::kCommand));
    QApplication::processEvents();
    auto* frame = dynamic_cast<CPianoRollViewFrame*>(GetAppMdiArea()->activeSubWindow());
    ASSERT_TRUE(frame);
    frame->showMaximized();
    frame->SetVerticalZoom(2);
    frame->GetTimeRuler()->RestoreZoom(100, 0);  // the most: a 32nd 12 pixels wide
    frame->GetTimeRuler()->SyncPanes();
    frame->SetTopKey(48);
    QApplication::processEvents();
    CPianoRollView* notes = frame->GetNotePane();
    ASSERT_TRUE(notes->IsDrumMode());
    EXPECT_EQ(notes->GetDrawDuration(), tpq / 8);
    Grab(frame, "drum_diamonds.png");
    const QImage picture = notes->grab().toImage();
    const QColor text = ToQColor(GetScreenColor(kScreenWindowText));
    const QColor fill = ToQColor(GetScreenColor(kScreenEvents));
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        const QRect r = notes->NoteRect(clip, i);
        CEvent e;
        ASSERT_TRUE(clip->GetEvent(e, i));
        SCOPED_TRACE("key " + std::to_string(e.GetKey()));
        ASSERT_EQ(r.right(), notes->XOfTime(e.GetTime() + tpq / 8));
        ASSERT_GT(r.width(), 8);
        const int mx = (r.left() + r.right()) / 2, my = (r.top() + r.bottom()) / 2;
        // The points of the diamond are drawn, its corners' box is not.
        EXPECT_EQ(picture.pixelColor(mx, r.top()), text);
        EXPECT_EQ(picture.pixelColor(r.left(), my), text);
        EXPECT_EQ(picture.pixelColor(r.right(), my), text);
        EXPECT_EQ(picture.pixelColor(mx, my), fill);
        for (QPoint corner : {r.topLeft(), r.topRight(), QPoint(r.left(), r.bottom() - 1)}) {
            EXPECT_NE(picture.pixelColor(corner), fill);
            EXPECT_NE(picture.pixelColor(corner), text);
        }
        // Nothing of the stored length beyond the 32nd.
        EXPECT_NE(picture.pixelColor(r.right() + 3, my), fill);
    }
}
