// The audio view's marker strip with real mouse events: a click selects the region between the
// markers (or the loop or punch region after the last one, or beeps), markers are dragged, copied
// with Ctrl or made with Ctrl on empty ground, loop ends are dragged, and a press that does not
// move 3 pixels changes nothing.
#include "AudioViewFixture.h"

#include "audio/AudDocument.h"
#include "editing/AddMarker.h"
#include "editing/UndoHistory.h"
#include "song/Marker.h"
#include "song/MarkerList.h"
#include "support/MouseInput.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioViewMetrics.h"
#include "views/timeline/TimeRulerView.h"

namespace {

class AudioRulerDragTest : public AudioViewFixture {
protected:
    bool Open()
    {
        if (!MakeSong({0, 1}) || !OpenAudio())
            return false;
        ShowBothClips();
        view->GetSnapGrid().Enable(false);
        song = doc->GetSong();
        ruler = view->GetRuler();
        // The marker dialog answers at once: OK with a name, or Cancel when asked to.
        CTimeRulerView::SetMarkerDialog([this](CSeq*, CMarker& m, QWidget*) {
            ++dialogs;
            m.SetName("Dropped");
            return !cancelDialog;
        });
        return ruler && view->Horizontal().GetOrigin() == 0;
    }
    void TearDown() override
    {
        CTimeRulerView::SetMarkerDialog({});
        AudioViewFixture::TearDown();
    }
    void AddMarkerAt(int32_t t, const char* name)
    {
        CMarker m;
        song->GetMarkers()->SetTime(m, t);
        m.SetName(name);
        ASSERT_TRUE(AddMarkerUndoable(song, m, nullptr));
        Settle();
    }
    // The rows made again after a hint, as the next paint does (a press waits for that).
    void Settle()
    {
        QApplication::processEvents();
        if (view->RowsNeedRebuild())
            view->RebuildRows(-1);
    }
    void SetLoop(int32_t from, int32_t thru)
    {
        CSeq::Loop loop = song->GetLoop();
        loop.loopContinuously = 1;
        loop.start = from;
        loop.end = thru;
        song->SetLoop(loop);
        song->GetAudDocument()->SetLoop(song->TicksToSamples(from), song->TicksToSamples(thru));
        ruler->update();
        Settle();
    }
    // The strip's x of a tick, and the tick a strip x stands for.
    int X(int32_t t) { return view->Horizontal().ToPixel(song->TicksToSamples(t)); }
    int32_t T(int x) { return song->SamplesToTicks(view->Horizontal().ToValue(x)); }
    int StripY() { return AudioViewMetrics().MS / 2; }
    // The tick at a tenth of the pane's width times n: the positions the tests use, all in sight.
    int32_t At(int n) { return T(view->GetPane()->width() * n / 10); }
    void Drag(int x0, int x1, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        Settle();
        SendMouse(ruler, QEvent::MouseButtonPress, QPoint(x0, StripY()), Qt::LeftButton, Qt::LeftButton, mods);
        SendMouse(ruler, QEvent::MouseMove, QPoint((x0 + x1) / 2, StripY()), Qt::NoButton, Qt::LeftButton, mods);
        SendMouse(ruler, QEvent::MouseMove, QPoint(x1, StripY()), Qt::NoButton, Qt::LeftButton, mods);
        SendMouse(ruler, QEvent::MouseButtonRelease, QPoint(x1, StripY()), Qt::LeftButton, Qt::NoButton, mods);
        QApplication::processEvents();
    }
    std::vector<std::pair<int32_t, std::string>> Markers()
    {
        std::vector<std::pair<int32_t, std::string>> out;
        const CMarkerList* list = song->GetMarkers();
        for (int i = 0; i < list->GetCount(); ++i)
            out.push_back({list->GetTime(list->GetEntry(i)), list->GetEntry(i).GetName()});
        return out;
    }

    CSeq* song = nullptr;
    QWidget* ruler = nullptr;
    int dialogs = 0;
    bool cancelDialog = false;
};

} // namespace

// Between two markers: from the first up to a tick before the second; before the first: from 0;
// after the last: a beep, unless the loop holds the click, which then selects the loop.
TEST_F(AudioRulerDragTest, AClickInTheStripSelectsTheRegionAroundIt)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const int32_t verse = At(2), chorus = At(4);
    AddMarkerAt(verse, "Verse");
    AddMarkerAt(chorus, "Chorus");
    CTrkEvtSelection* sel = doc->GetSelection();
    struct Case {
        int32_t click;
        bool loop;
        int32_t from, thru;
        bool beep;
    };
    const Case cases[] = {
        {At(3), false, verse, chorus - 1, false},
        {At(1), false, 0, verse - 1, false},
        {At(7), false, -1, -1, true},
        {At(7), true, At(6), At(8), false},
    };
    for (const Case& c : cases) {
        if (c.loop)
            SetLoop(At(6), At(8));
        sel->SelectTimeRange(10, 20);
        const int before = beeps;
        const int x = X(c.click);
        Settle();
        SendMouse(ruler, QEvent::MouseButtonPress, QPoint(x, StripY()), Qt::LeftButton, Qt::LeftButton);
        SendMouse(ruler, QEvent::MouseButtonRelease, QPoint(x, StripY()), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(beeps - before, c.beep ? 1 : 0) << c.click;
        EXPECT_EQ(sel->GetFrom(), c.beep ? 10 : c.from) << c.click;
        EXPECT_EQ(sel->GetThru(), c.beep ? 20 : c.thru) << c.click;
        EXPECT_EQ(view->GetRulerDrag(), CAudioView::kRulerIdle);
    }
    EXPECT_EQ(Markers().size(), 2u);
}

// A marker dragged moves (one undo step); with Ctrl it is copied where it is dropped and stays;
// Ctrl on empty ground makes a new marker through the marker dialog, whose Cancel makes none.
TEST_F(AudioRulerDragTest, MarkersAreMovedCopiedOrMadeByDragging)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const int32_t verse = At(2);
    AddMarkerAt(verse, "Verse");
    CUndoHistory& history = doc->GetUndoHistory();
    const int steps = history.GetCursor();
    Drag(X(verse) + 1, X(At(5)), Qt::ControlModifier);
    const int32_t copied = T(X(At(5)));
    EXPECT_EQ(Markers(), (std::vector<std::pair<int32_t, std::string>>{{verse, "Verse"}, {copied, "Dropped"}}));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(view->GetRulerDragLine(), -1) << "no line after the drop";
    EXPECT_EQ(history.GetCursor(), steps + 1);
    ASSERT_TRUE(history.Undo());
    EXPECT_EQ(Markers().size(), 1u);

    Drag(X(verse) + 1, X(At(5)));
    EXPECT_EQ(Markers(), (std::vector<std::pair<int32_t, std::string>>{{T(X(At(5))), "Verse"}}));
    EXPECT_EQ(history.GetCursor(), steps + 1);
    ASSERT_TRUE(history.Undo());

    // Ctrl-click on empty ground: a new marker at the click; cancelled, none.
    Drag(X(At(1)), X(At(1)), Qt::ControlModifier);
    EXPECT_EQ(Markers(), (std::vector<std::pair<int32_t, std::string>>{{T(X(At(1))), "Dropped"}, {verse, "Verse"}}));
    ASSERT_TRUE(history.Undo());
    cancelDialog = true;
    Drag(X(At(1)), X(At(1)), Qt::ControlModifier);
    EXPECT_EQ(Markers().size(), 1u);
    EXPECT_EQ(dialogs, 3);

    // While dragged, the line shows down the ruler and the pane at the drop.
    Settle();
    SendMouse(ruler, QEvent::MouseButtonPress, QPoint(X(verse) + 1, StripY()), Qt::LeftButton, Qt::LeftButton);
    SendMouse(ruler, QEvent::MouseMove, QPoint(X(At(5)), StripY()), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view->GetRulerDrag(), CAudioView::kRulerMarkerDragged);
    EXPECT_EQ(view->GetRulerDragLine(), X(At(5)));
    Grab(frame, "ruler-marker-drag.png");
    Key(view, Qt::Key_Escape);
    EXPECT_EQ(view->GetRulerDrag(), CAudioView::kRulerIdle);
    EXPECT_EQ(view->GetRulerDragLine(), -1);
    SendMouse(ruler, QEvent::MouseButtonRelease, QPoint(X(At(5)), StripY()), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Markers(), (std::vector<std::pair<int32_t, std::string>>{{verse, "Verse"}})) << "Esc cancelled the drag";

    // Released within 2 pixels, a plain press on a marker changes nothing.
    Drag(X(verse) + 1, X(verse) + 3);
    EXPECT_EQ(Markers(), (std::vector<std::pair<int32_t, std::string>>{{verse, "Verse"}}));
    EXPECT_EQ(history.GetCursor(), steps);
}

// The loop's start dragged past its end moves both ends there (ticks and samples); a press on a
// loop flag let go within 3 pixels changes nothing; the end is stored a tick before its drop.
TEST_F(AudioRulerDragTest, LoopEndsAreDraggedAndAShortPressChangesNothing)
{
    if (!Open())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    const int32_t start = At(2);
    SetLoop(start, At(4));
    const CSeq::Loop before = song->GetLoop();
    Drag(X(start) + 1, X(start) + 3);
    EXPECT_EQ(song->GetLoop(), before);
    EXPECT_EQ(song->GetAudDocument()->GetLoopFrom(), song->TicksToSamples(start));

    Drag(X(start) + 1, X(At(6)));
    const int to = X(At(6));
    const int32_t t = T(to);
    EXPECT_EQ(song->GetLoop().start, t);
    EXPECT_EQ(song->GetLoop().end, t);
    EXPECT_EQ(song->GetAudDocument()->GetLoopFrom(), view->Horizontal().ToValue(to));
    EXPECT_EQ(song->GetAudDocument()->GetLoopThru(), view->Horizontal().ToValue(to));

    // The end, dragged beyond the start: a tick before the drop.
    Drag(X(t), X(At(8)));
    const int32_t end = T(X(At(8)));
    EXPECT_EQ(song->GetLoop().start, t);
    EXPECT_EQ(song->GetLoop().end, end - 1);
    EXPECT_EQ(song->GetAudDocument()->GetLoopThru(), song->TicksToSamples(end - 1));
}
