// The audio view in the program: opened from View > Audio on a song holding two of alsa-utils'
// wave files, its rows, title, keys, zoom buttons and history, hints, ruler and label strip,
// the layout record through the frame, and wave files dropped on its pane. Pictures go to
// build/test/test-output/audio.
#include "audio/AudEvent.h"
#include "document/TunemillDoc.h"
#include "editing/AudProgressSinks.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "engine/MidiPorts.h"
#include "platform/sys/File.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "AudioViewFixture.h"
#include "support/AppViewFixture.h"
#include "support/MouseInput.h"
#include "ui/ChkBit.h"
#include "ui/ScreenColors.h"
#include "views/audio/AudioEventPropsDlg.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioMetersView.h"
#include "views/audio/AudioMetersViewFactory.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioView.h"
#include "views/audio/AudioViewFactory.h"
#include "views/audio/AudioViewFrame.h"
#include "views/audio/AudioViewLayout.h"
#include "views/base/AppViews.h"
#include "views/base/CmdUI.h"
#include "views/base/WaveImport.h"
#include "views/track/TrackViewFactory.h"
#include "support/TrackEvents.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// The tests work on the fixture's doc, app, frame and view. OpenAudio points frame and view at the
// window it opened last, so a test that opens two windows must keep the older frame in a variable
// of its own.
class AudioViewTest : public AudioViewFixture {};

} // namespace

TEST_F(AudioViewTest, ViewAudioShowsThePickedTracksAsRowsOfClipBoxes)
{
    // MakeSong returns false when the wave files it builds the song from are missing. The test is
    // then skipped rather than failed, and nothing below may touch the song.
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    ASSERT_EQ(view->Rows().GetRowCount(), 2);
    EXPECT_EQ(view->Rows().GetRow(0).GetClipCount(), 1);
    EXPECT_EQ(view->Rows().GetRow(1).GetClipCount(), 1);
    const SAudViewClip right = view->Rows().GetRow(1).GetClip(0);
    // The expected start is tick 240 converted by the song itself, so the check holds no tempo or
    // sample rate of its own.
    EXPECT_EQ(right.start, doc->GetSong()->TicksToSamples(240));
    EXPECT_EQ(right.event->GetDescription(), "Front_Right");
    EXPECT_TRUE(QString::fromStdString(frame->windowTitle().toStdString()).endsWith("Audio - Multiple tracks"))
        << frame->windowTitle().toStdString();

    // Zoomed so that both clips fill the pane, and looked at.
    ShowBothClips();
    Grab(frame, "two-clips.png");
    const QImage pane = view->GetPane()->grab().toImage();
    const CAudioAxis& h = view->Horizontal();
    const CAudioAxis& v = view->Vertical();
    // Inside the first clip the face colour, in the gap before the second the window colour.
    // Near the rows' bottoms, below the waveforms.
    const int y0 = v.ToPixel(32768) - 3;
    const int y1 = v.ToPixel(65536) - 3;
    // 3000 samples into the first clip, a point taken in song samples so that it follows whatever
    // zoom ShowBothClips has set.
    const int inClip = h.ToPixel(view->Rows().GetRow(0).GetClip(0).start + 3000);
    const int beforeRight = h.ToPixel(right.start) - 3;
    // The gap before the second clip has to be on the pane. With a column of 0 or less there would
    // be no gap to sample, and a negative one would read outside the image.
    ASSERT_GT(beforeRight, 0);
    EXPECT_NE(pane.pixel(inClip, y0), pane.pixel(beforeRight, y1));
    EXPECT_EQ(pane.pixel(inClip, y0), pane.pixel(h.ToPixel(right.start) + 40, y1));
}

TEST_F(AudioViewTest, WaveformsShowEachColumnsExtremesOrAStaircaseThroughTheSamples)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    // A zoom is units per pixel, so a row of 32768 units becomes about 163 pixels high. The
    // waveform needs that height for its columns to be told apart.
    view->Vertical().SetZoom(200.0);
    const SAudViewClip clip = view->Rows().GetRow(0).GetClip(0);
    const CAudEvent* audio = clip.event;
    ASSERT_NE(audio, nullptr);
    const CAudioAxis& h = view->Horizontal();
    const int top = view->Vertical().ToPixel(0), bottom = view->Vertical().ToPixel(CAudioRows::kRowUnits);
    // The engine's own samples of a span, [s0, s1) from the clip's start.
    auto span = [&](int64_t s0, int64_t s1, int64_t& low, int64_t& high) {
        // The span must hold at least one sample, or the minimum and maximum below would be read
        // from an empty range. The callers pass whole pixel columns at 20 samples or more a pixel,
        // so it does.
        std::vector<int32_t> values(static_cast<size_t>(s1 - s0));
        // GetWaveDataLong takes the last sample inclusively while the span is half open, hence s1
        // - 1. A span of 0 to 20 asks for samples 0 to 19 and fills 20 values.
        if (!audio->GetWaveDataLong(s0, s1 - 1, values.data()))
            return false;
        const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
        low = *lo;
        high = *hi;
        return true;
    };
    // Zoomed out: each column is a stroke between its lowest and highest sample.
    for (float zoom : {150.0f, 60.0f, 20.0f}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        view->Horizontal().SetZoom(zoom);
        view->RebuildRows(-1);
        view->Horizontal().ScrollTo(8000, true);
        QApplication::processEvents();
        const QImage pane = view->GetPane()->grab().toImage();
        // For a column the callback gives the extremes of its own samples and of the three columns
        // around it. At 20 samples a pixel that is 20 samples and 60. Taking off clip.start turns
        // a position in the song into one in the clip, which is what the engine reads by.
        ExpectColumnsSpanTheirSamples(pane, top, bottom, 150, 190, [&](int x, SColumnExtremes& e) {
            return span(h.ToValue(x) - clip.start, h.ToValue(x + 1) - clip.start, e.ownLow, e.ownHigh) &&
                   span(h.ToValue(x - 1) - clip.start, h.ToValue(x + 2) - clip.start, e.nearLow, e.nearHigh);
        });
    }
    // Four pixels a sample: the line holds each sample's height over its columns.
    view->Horizontal().SetZoom(0.25f);
    view->RebuildRows(-1);
    view->Horizontal().ScrollTo(20000, true);
    QApplication::processEvents();
    const QImage pane = view->GetPane()->grab().toImage();
    Grab(view->GetPane(), "staircase.png");
    // At 0.25 samples a pixel a step of 4 columns is one sample, so the 80 columns cover 20
    // samples in a row.
    for (int x = 200; x < 280; x += 4) {
        // Columns x..x + 3 show the sample at x (the origin is a whole sample).
        const int64_t sample = h.ToValue(x) - clip.start;
        int32_t value = 0;
        ASSERT_TRUE(audio->GetWaveDataLong(sample, sample, &value));
        // Column x + 2 lies in the middle of the sample's four columns, away from the upright
        // strokes that join one height to the next.
        EXPECT_TRUE(WaveformNear(pane, top, bottom, x + 2, WaveformY(top, bottom, value), 1)) << "sample " << sample;
    }
}

TEST_F(AudioViewTest, AClickOnAClipsNameEditsItInPlaceAsOneUndoStep)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    ShowBothClips();
    const SAudViewClip clip = view->Rows().GetRow(0).GetClip(0);
    // Six pixels right of and five below the clip's top left corner, which falls on the name's
    // text.
    const QPoint onName(view->Horizontal().ToPixel(clip.start) + 6, view->Vertical().ToPixel(0) + 5);
    const QPoint rightOfName(onName.x() + 300, onName.y());
    // The second point must still be inside the clip. Otherwise the missing editor would show only
    // that the click missed the clip, not that it missed the text.
    ASSERT_LT(rightOfName.x(), view->Horizontal().ToPixel(clip.end));
    const int steps = doc->GetUndoHistory().GetCount();

    // Each edit types its text and ends with its key while the editor's own loop runs.
    auto edit = [&](QPoint at, const QString& text, Qt::Key end) {
        bool opened = false;
        // The mouse events below do not return while the editor is open, so the typing has to come
        // from a timer that fires inside the editor's loop. It polls every 10 ms until a visible
        // line edit turns up. If none does, the events return at once, the timer ends with this
        // call and opened stays false.
        QTimer driver;
        driver.setInterval(10);
        QObject::connect(&driver, &QTimer::timeout, [&] {
            auto* line = view->GetPane()->findChild<QLineEdit*>();
            if (!line || !line->isVisible())
                return;
            // Stopped before the key goes out, so that a later tick cannot type into the same
            // editor a second time.
            driver.stop();
            opened = true;
            line->setText(text);
            Key(line, end);
        });
        driver.start();
        SendMouse(view->GetPane(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        SendMouse(view->GetPane(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
        return opened;
    };
    auto name = [&] { return view->Rows().GetRow(0).GetClip(0).event->GetDescription(); };

    // Escape leaves the name; a click right of the name line's text opens no editor.
    EXPECT_TRUE(edit(onName, "Dropped", Qt::Key_Escape));
    EXPECT_EQ(name(), "Front_Left");
    EXPECT_FALSE(edit(rightOfName, "Dropped", Qt::Key_Return));
    // Checked after both tries: neither the cancelled edit nor the click beside the text may leave
    // a step in the history.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps);
    // Enter renames the clip as one undoable step; undo brings the old name back.
    EXPECT_TRUE(edit(onName, "Left Take", Qt::Key_Return));
    view->RebuildRows(-1);
    EXPECT_EQ(name(), "Left Take");
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    Grab(frame, "clip-renamed.png");
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    view->RebuildRows(-1);
    EXPECT_EQ(name(), "Front_Left");
}

namespace {

// The rectangles the pane is painted in.
class PaintSpy : public QObject {
public:
    std::vector<QRect> rects;

protected:
    // Returning false passes the event on, so the pane still paints as usual while it is watched.
    // The rectangle kept is the one that bounds the event's whole region, so two distant areas
    // painted at once would count as one large rectangle.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            rects.push_back(static_cast<QPaintEvent*>(e)->rect());
        return false;
    }
};

using EventPropsAnswer = ModalAnswer<CAudioEventPropsDlg>;

} // namespace

TEST_F(AudioViewTest, ClipPropertiesFromShiftRightClickOrTheClipMenuAreOneUndoStep)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    ShowBothClips();
    QWidget* pane = view->GetPane();
    const SAudViewClip clip = view->Rows().GetRow(0).GetClip(0);
    const int top = view->Vertical().ToPixel(0), bottom = view->Vertical().ToPixel(CAudioRows::kRowUnits);
    // QRect takes its two corners as inclusive, while clip.end and bottom are the first pixels
    // outside, hence the - 1 on both. A clip from pixel 10 to 110 gives columns 10 to 109, a width
    // of 100.
    const QRect box(QPoint(view->Horizontal().ToPixel(clip.start), top),
                    QPoint(view->Horizontal().ToPixel(clip.end) - 1, bottom - 1));
    const QPoint inClip(box.center());
    const int steps = doc->GetUndoHistory().GetCount();
    // Fetches the clip anew at each call, since the copy in clip keeps the position from before
    // the edits and serves as the reference.
    auto row0 = [&] { return view->Rows().GetRow(0).GetClip(0); };

    // Shift with the right button: a new name only leaves the clip in place and paints only it.
    PaintSpy spy;
    pane->installEventFilter(&spy);
    {
        // The answer has to be in place before the press, because the dialog is modal and the
        // mouse events do not return until it is closed. The flag answered tells afterwards
        // whether a dialog came up at all.
        EventPropsAnswer answer([](CAudioEventPropsDlg& dlg) {
            dynamic_cast<QLineEdit*>(GetDlgItem(&dlg, CAudioEventPropsDlg::kNameId))->setText("Left Take");
        });
        SendMouse(pane, QEvent::MouseButtonPress, inClip, Qt::RightButton, Qt::RightButton, Qt::ShiftModifier);
        SendMouse(pane, QEvent::MouseButtonRelease, inClip, Qt::RightButton, Qt::NoButton, Qt::ShiftModifier);
        // Runs the repaints that the edit has queued while the spy is still installed. Removing
        // the filter first would lose them.
        QApplication::processEvents();
        ASSERT_TRUE(answer.answered);
    }
    pane->removeEventFilter(&spy);
    EXPECT_EQ(row0().event->GetDescription(), "Left Take");
    EXPECT_EQ(row0().start, clip.start);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);
    // Without this the loop below would pass on an empty list, and a rename that painted nothing
    // would go unnoticed.
    ASSERT_FALSE(spy.rects.empty());
    for (const QRect& r : spy.rects)
        EXPECT_TRUE(box.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();

    // The clip menu's Event Properties on the clip under the mouse: a sample typed moves the clip.
    const int64_t to = clip.start + 44100;
    {
        // The popup menu runs its own loop, as the dialog does, so a timer picks the item. Both
        // the timer and the dialog's answer are set up before the press, because the menu and then
        // the dialog open inside the mouse events.
        QTimer menuDriver;
        menuDriver.setInterval(10);
        QObject::connect(&menuDriver, &QTimer::timeout, [&] {
            // Null while no menu is up, in which case the next tick looks again.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menuDriver.stop();
            for (QAction* a : menu->actions())
                if (a->text() == "E&vent Properties...") {
                    EXPECT_TRUE(a->isEnabled());
                    // Return triggers the menu's active item, so the item is made active first and
                    // the key is sent once the search is over.
                    menu->setActiveAction(a);
                }
            Key(menu, Qt::Key_Return);
        });
        menuDriver.start();
        EventPropsAnswer answer([to](CAudioEventPropsDlg& dlg) {
            auto* sample = dynamic_cast<QLineEdit*>(GetDlgItem(&dlg, CAudioEventPropsDlg::kSampleId));
            // With the old number selected, the typed digits replace it instead of being added to
            // it. Typed keys also make the line edit emit textEdited, which setText does not.
            sample->selectAll();
            QTest::keyClicks(sample, QString::number(to));
        });
        SendMouse(pane, QEvent::MouseButtonPress, inClip, Qt::RightButton, Qt::RightButton);
        SendMouse(pane, QEvent::MouseButtonRelease, inClip, Qt::RightButton, Qt::NoButton);
        QApplication::processEvents();
        ASSERT_TRUE(answer.answered);
    }
    view->RebuildRows(-1);
    // The song places events on ticks, so the clip may land a little off the sample typed. The
    // allowance is one tick's length in samples, plus one for rounding.
    EXPECT_NEAR(static_cast<double>(row0().start), static_cast<double>(to),
                static_cast<double>(doc->GetSong()->TicksToSamples(1) + 1));
    // The name given by the first edit has to survive the move, which shows that the dialog was
    // filled from the event as it now is.
    EXPECT_EQ(row0().event->GetDescription(), "Left Take");
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 2);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    view->RebuildRows(-1);
    EXPECT_EQ(row0().start, clip.start);
}

TEST_F(AudioViewTest, PulseMarksShowAtEachPairsSampleAndGoWhenHidden)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    view->Horizontal().SetZoom(150.0);
    view->RebuildRows(-1);
    view->CentreHorizontal(view->Horizontal().VisibleUnits() / 2, true);
    QApplication::processEvents();
    const CAudioAxis& h = view->Horizontal();
    const SAudioViewMetrics& m = AudioViewMetrics();
    // A stem is looked for a quarter of W5 to the right of the mark's own column and one pixel
    // above the middle of the strip.
    const int q = m.W5 / 4, S = view->PulseStripHeight();
    // {sample, level} pairs: the levels are no positions.
    const int64_t a = h.ToValue(100), b = h.ToValue(400), level = h.ToValue(250);
    const QColor ink = ToQColor(GetScreenColor(scNoteOn));
    auto stemAt = [&](int x) {
        // grab() paints the pane afresh at each call, so the probe sees the present marks without
        // waiting for a queued repaint.
        const QImage pane = view->GetPane()->grab().toImage();
        return QColor(pane.pixel(x + q, S / 2 - 1)) == ink;
    };
    // The ink must be absent here beforehand, or the checks that follow would pass on something
    // other than a mark.
    ASSERT_FALSE(stemAt(h.ToPixel(a)));
    // The second level is itself a sample that lies on the pane, at column 250. If the list were
    // read as plain positions instead of pairs, a stem would show there, and the check at level
    // would catch it.
    view->ShowPulseMarks({a, 8000, b, level});
    EXPECT_TRUE(view->ArePulseMarksShown());
    EXPECT_TRUE(stemAt(h.ToPixel(a)));
    EXPECT_TRUE(stemAt(h.ToPixel(b)));
    EXPECT_FALSE(stemAt(h.ToPixel(level)));
    // A repaint of the pane keeps them; showing again replaces them.
    view->GetPane()->repaint();
    EXPECT_TRUE(stemAt(h.ToPixel(b)));
    Grab(frame, "pulse-marks.png");
    // A list with one pair, so the mark at b has to stay while the one at a goes, which shows that
    // the new list replaces the old one and is not added to it.
    view->ShowPulseMarks({b, 1});
    EXPECT_FALSE(stemAt(h.ToPixel(a)));
    EXPECT_TRUE(stemAt(h.ToPixel(b)));
    view->HidePulseMarks();
    EXPECT_FALSE(view->ArePulseMarksShown());
    EXPECT_FALSE(stemAt(h.ToPixel(b)));
}

TEST_F(AudioViewTest, PanEnvelopeRightOnTopIsReadFromTheAudioViewSection)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    EXPECT_FALSE(view->IsPanRightOnTop());
    // Written after the first view was opened, so it is the second OpenAudio that has to pick it
    // up. The check above covers the ini file with no such entry, where the answer is false.
    ASSERT_TRUE(WritePrivateProfileString("Audio View", "PanEnvelopeRightOnTop", "1", app->GetIniPath().c_str()));
    ASSERT_NE(OpenAudio(), nullptr);
    EXPECT_TRUE(view->IsPanRightOnTop());
}

TEST_F(AudioViewTest, TitleNamesTheOneTrackOrSaysMultipleTracks)
{
    if (!MakeSong({3}))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    ASSERT_EQ(view->Rows().GetRowCount(), 1);
    // Tracks are numbered from 0 in the song and from 1 on the screen, so the picked track 3
    // appears as Track 4.
    EXPECT_TRUE(frame->windowTitle().endsWith("Track 4 Drums")) << frame->windowTitle().toStdString();
    Grab(frame, "empty-row.png");
}

TEST_F(AudioViewTest, PageKeysStopAtTheEndsAndZoomKeysStepAndUndo)
{
    if (!MakeSong({0, 1, 2, 3}))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    ASSERT_EQ(view->Rows().GetRowCount(), 4);
    view->setFocus();
    EXPECT_EQ(view->GetFocusRow(), 0);
    Key(view, Qt::Key_PageUp);
    EXPECT_EQ(view->GetFocusRow(), 0);
    // One page key moves the focus by one row. From row 0 three presses reach row 3, the last of
    // the four, and the other two must leave it there.
    for (int i = 0; i < 5; ++i)
        Key(view, Qt::Key_PageDown);
    EXPECT_EQ(view->GetFocusRow(), 3);
    Key(view, Qt::Key_PageDown);
    EXPECT_EQ(view->GetFocusRow(), 3);
    Key(view, Qt::Key_PageUp);
    EXPECT_EQ(view->GetFocusRow(), 2);

    // I zooms in both ways (posted, as the key posts the buttons' commands), O out, U undoes.
    const float h0 = view->Horizontal().GetZoom(), v0 = view->Vertical().GetZoom();
    Key(view, Qt::Key_I);
    QApplication::processEvents();
    // A step in divides the zoom by 1.2 and a step out multiplies it by 1.2, because a smaller
    // value means fewer units to a pixel.
    EXPECT_FLOAT_EQ(view->Horizontal().GetZoom(), h0 / 1.2f);
    EXPECT_FLOAT_EQ(view->Vertical().GetZoom(), v0 / 1.2f);
    Key(view, Qt::Key_O);
    Key(view, Qt::Key_O);
    QApplication::processEvents();
    // One step in and two out leave h0 / 1.2 * 1.2 * 1.2, which is h0 * 1.2. The tolerance takes
    // up the rounding of the float steps.
    EXPECT_NEAR(view->Horizontal().GetZoom(), h0 * 1.2f, 0.01);
    // Three keys with a horizontal and a vertical entry for each make six.
    EXPECT_EQ(view->ZoomHistorySize(), 6u);
    // One U takes back one entry, not one key. These two undo the vertical and horizontal parts of
    // the last O, so the horizontal zoom drops from h0 * 1.2 to h0, and four entries remain.
    Key(view, Qt::Key_U);
    Key(view, Qt::Key_U);
    EXPECT_NEAR(view->Horizontal().GetZoom(), h0, 0.01);
    // Four of these presses use up the history and the other six find it empty, which must do no
    // harm. The zooms are then back at their starting values.
    for (int i = 0; i < 10; ++i)
        Key(view, Qt::Key_U);
    EXPECT_EQ(view->ZoomHistorySize(), 0u);
    EXPECT_FLOAT_EQ(view->Horizontal().GetZoom(), h0);
    EXPECT_FLOAT_EQ(view->Vertical().GetZoom(), v0);

    // The horizontal zoom-in button is disabled at the minimum; one zoom out enables it again.
    view->Horizontal().SetZoom(view->Horizontal().GetMinZoom());
    // The zoom was set directly on the axis, so it is this command that meets the limit and leaves
    // the button disabled. The direct call after it reports with false that there was nothing left
    // to zoom.
    view->OnCommand(ID_ZOOM_IN_H, CChkBit::kPressed, nullptr);
    EXPECT_FALSE(view->GetControl(ID_ZOOM_IN_H)->isEnabled());
    EXPECT_FALSE(view->ZoomHorizontal(true, 1, false));
    view->OnCommand(ID_ZOOM_OUT_H, CChkBit::kPressed, nullptr);
    EXPECT_TRUE(view->GetControl(ID_ZOOM_IN_H)->isEnabled());
}

TEST_F(AudioViewTest, TheProgramRoutesTheViewsCommandsFromAnyOfItsChildren)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    // The focus in the ruler: the program's router (menus, key bindings) still reaches the view.
    view->GetRuler()->setFocus();
    QApplication::processEvents();
    struct Case {
        int id;
        int format;
        int tool;
    };
    // The cases run in order and build on one another: a format command must leave the tool alone
    // and a tool command the format. That is why the third case still expects the SMPTE format set
    // by the second.
    const Case cases[] = {
        {ID_DISPLAY_SAMPLES, CAudioView::kFormatSamples, CAudioView::kToolSelect},
        {ID_DISPLAY_SMPTE, CAudioView::kFormatSmpte, CAudioView::kToolSelect},
        {ID_TOOL_SPLIT_SELECTION, CAudioView::kFormatSmpte, CAudioView::kToolScissors},
        {ID_DISPLAY_MBT, CAudioView::kFormatMbt, CAudioView::kToolScissors},
        {ID_TOOL_SELECT, CAudioView::kFormatMbt, CAudioView::kToolSelect},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(app->RunCommand(c.id)) << c.id;
        EXPECT_EQ(view->GetTimeFormat(), c.format) << c.id;
        EXPECT_EQ(view->GetToolKind(), c.tool) << c.id;
        // Routing the command with a CCmdUI asks for its menu state instead of running it, so the
        // check mark is compared with what RunCommand has just done.
        CCmdUI ui(c.id);
        ASSERT_TRUE(app->RouteCommand(c.id, &ui)) << c.id;
        EXPECT_EQ(ui.GetCheck(), 1) << c.id;
    }
    // The toggles flip their check marks; zero-crossing snapping is the view's snap grid's.
    const bool zero = view->GetSnapGrid().IsZeroCrossing();
    EXPECT_TRUE(app->RunCommand(ID_SNAP_ZERO_CROSSING));
    EXPECT_NE(view->GetSnapGrid().IsZeroCrossing(), zero);
    for (int id : {ID_SHOW_VOLUME_ENVELOPES, ID_SHOW_PAN_ENVELOPES}) {
        // The two states are compared with each other and not with fixed values, so the test does
        // not depend on whether the envelopes are shown at the start.
        CCmdUI before(id), after(id);
        ASSERT_TRUE(app->RouteCommand(id, &before));
        EXPECT_TRUE(app->RunCommand(id));
        ASSERT_TRUE(app->RouteCommand(id, &after));
        EXPECT_NE(before.GetCheck(), after.GetCheck()) << id;
    }
    // The tool bar's tips come from the command table.
    QStringList tips;
    // The tips are gathered first and then searched. Further buttons on the tool bar do not fail
    // the test, a missing tip does.
    for (QAction* a : frame->GetToolBar()->actions())
        tips << a->toolTip();
    for (const char* tip : {"Split Select [C]", "Snap to Zero Crossing", "PickTracks [T]", "Display M:B:T [M]",
                            "Display H:M:S:F [H]", "Display Samples [A]", "Show Volume Envelopes", "Show Pan Envelopes"})
        EXPECT_TRUE(tips.contains(QString::fromLatin1(tip))) << tip;
}

// A drag held outside the pane keeps scrolling with no further move, whichever tool drags; the
// release stops it. Through the window system, which knows the button is held.
TEST_F(AudioViewTest, ADragHeldOutsideThePaneKeepsScrollingUntilTheRelease)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    QWidget* pane = view->GetPane();
    // The native window exists only once the top-level widget has been created, so it is checked
    // before use. Its events take window coordinates, which inWindow works out from pane
    // coordinates by way of the screen.
    QWindow* window = pane->window()->windowHandle();
    ASSERT_NE(window, nullptr);
    auto inWindow = [&](QPoint pt) { return window->mapFromGlobal(pane->mapToGlobal(pt)); };
    // Keeps the event loop turning for the given time. A plain sleep would hold up the timers as
    // well, and a view that scrolls from a timer would stand still.
    auto wait = [](int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
    };
    // The select tool bands below the rows (a press on a clip would move it); the others work in
    // the first row.
    for (const int tool : {CAudioView::kToolSelect, CAudioView::kToolScissors, CAudioView::kToolLine}) {
        // Zooms and origin are set anew for each tool, because the drag before has scrolled the
        // view and the checks below count from an origin of 0.
        view->Horizontal().SetZoom(20.0);
        view->Vertical().SetZoom(300.0);
        view->RebuildRows(-1);
        view->Horizontal().ScrollTo(0, true);
        QApplication::processEvents();
        ASSERT_TRUE(view->SelectToolByKind(tool));
        const int rows = view->Rows().GetRowCount() * CAudioRows::kRowUnits;
        // At 300 units a pixel a row is about 109 pixels high. With two rows the select tool
        // starts at about pixel 232, an eighth of a row below the last one, and the others at
        // about pixel 81, three quarters down the first.
        const int y = view->Vertical().ToPixel(tool == CAudioView::kToolSelect ? rows + CAudioRows::kRowUnits / 8
                                                                                 : CAudioRows::kRowUnits * 3 / 4);
        ASSERT_LT(y, pane->height());
        const QPoint start(pane->width() / 2, y), outside(pane->width() + 4, y);
        QTest::mousePress(window, Qt::LeftButton, {}, inWindow(start));
        // The first move stays inside the pane and gets the drag going; the second crosses the
        // right edge by 4 pixels and causes the first scroll.
        QTest::mouseMove(window, inWindow(start + QPoint(10, 0)));
        QTest::mouseMove(window, inWindow(outside));
        // The origin was 0, so this is the length of the first scroll. If it were 1000, the origin
        // would have to reach 3000 during the wait, two more scrolls with the mouse at rest.
        const int64_t once = view->Horizontal().GetOrigin();
        EXPECT_GT(once, 0) << "tool " << tool;
        wait(700);
        const int64_t held = view->Horizontal().GetOrigin();
        // Several more lines, each as far as the first.
        EXPECT_GE(held, 3 * once) << "tool " << tool;
        QTest::mouseRelease(window, Qt::LeftButton, {}, inWindow(outside));
        const int64_t released = view->Horizontal().GetOrigin();
        // Long enough for a scroll still running after the release to show as a changed origin.
        wait(300);
        EXPECT_EQ(view->Horizontal().GetOrigin(), released) << "tool " << tool;
    }
}

TEST_F(AudioViewTest, HoldingZGivesATemporaryLasso)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    auto* lasso = static_cast<CChkBit*>(view->GetControl(ID_LASSO));
    // Scrub is chosen because the lasso switches to the select tool. Starting from select, the
    // return to the former tool could not be seen.
    view->SelectToolByKind(CAudioView::kToolScrub);
    Key(view, Qt::Key_Z);
    Key(view, Qt::Key_Z, true, Qt::NoModifier, true);  // the key's auto-repeat changes nothing
    QApplication::processEvents();
    EXPECT_TRUE(view->IsLassoActive());
    EXPECT_EQ(lasso->GetCheck(), 1);
    EXPECT_EQ(view->GetToolKind(), CAudioView::kToolSelect);
    Key(view, Qt::Key_Z, false);
    QApplication::processEvents();
    EXPECT_FALSE(view->IsLassoActive());
    EXPECT_EQ(lasso->GetCheck(), 0);
    EXPECT_EQ(view->GetToolKind(), CAudioView::kToolScrub);

    // Released while the button is down: the lasso stays until the click ends. The click is away
    // from the clips (a press on a clip's name would edit the name instead).
    Key(view, Qt::Key_Z);
    QApplication::processEvents();
    const QPoint empty(view->GetPane()->width() - 20, view->GetPane()->height() - 20);
    // HitTestClip fills the hit that GetHit returns, so the call has to come first. The spot must
    // be clear of the clips for the press to begin a lasso.
    ASSERT_FALSE(view->HitTestClip(empty.x(), empty.y()) && view->GetHit().inside);
    SendMouse(view->GetPane(), QEvent::MouseButtonPress, empty, Qt::LeftButton, Qt::LeftButton);
    Key(view, Qt::Key_Z, false);
    QApplication::processEvents();
    EXPECT_TRUE(view->IsLassoActive());
    // The key was let go while the button was down, so it is this release that ends the lasso.
    SendMouse(view->GetPane(), QEvent::MouseButtonRelease, empty + QPoint(10, 2), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_FALSE(view->IsLassoActive());
    EXPECT_EQ(lasso->GetCheck(), 0);
}

TEST_F(AudioViewTest, TrackHintsRenumberTheShownTracks)
{
    if (!MakeSong({0, 1, 2, 3}))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    CSeq* song = doc->GetSong();
    // The two extra tracks go straight into the view's map, so that the shift has entries on both
    // sides of track 3 and several to move.
    for (int n : {4, 5})
        view->PickedTracks()[n] = CTrack::Create(song, n);
    // Hint 17: two tracks inserted at 3 move 3, 4, 5 to 5, 6, 7; 0 to 2 stay.
    view->OnUpdate(nullptr, hintTracksShifted, MakeShiftHintArg(3, 2));
    std::vector<int> numbers;
    for (const auto& [n, t] : view->PickedTracks())
        numbers.push_back(n);
    // All six must survive. Track 3 moves to 5 while the old 5 has still to move to 7, so
    // renumbering the map in place from the lowest up would overwrite entries.
    EXPECT_EQ(numbers, (std::vector<int>{0, 1, 2, 5, 6, 7}));
    // Hint 16 drops a shown track.
    view->OnUpdate(nullptr, hintTrackLeaving, 6);
    EXPECT_EQ(view->PickedTracks().count(6), 0u);
    // The hint only marks the rows as out of date, and the next paint rebuilds them. Between the
    // two the rows may still show the track that has left.
    EXPECT_TRUE(view->RowsNeedRebuild());
    view->GetPane()->repaint();
    EXPECT_FALSE(view->RowsNeedRebuild());
}

TEST_F(AudioViewTest, RulerCyclesItsFormatAndSpacesItsLabels)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    CAudioRulerWnd* ruler = view->GetRuler();
    // Three double clicks go once round the formats and end on M:B:T, which the measure and beat
    // checks below depend on.
    const int formats[] = {CAudioView::kFormatSmpte, CAudioView::kFormatSamples, CAudioView::kFormatMbt};
    for (int want : formats) {
        SendMouse(ruler, QEvent::MouseButtonDblClick, QPoint(30, 25), Qt::LeftButton, Qt::LeftButton);
        EXPECT_EQ(view->GetTimeFormat(), want);
    }
    // Measures narrower than 2 x W5: every n-th numbered, no beat lines.
    const SAudioViewMetrics& m = AudioViewMetrics();
    view->Horizontal().SetZoom(10000.0);
    view->RebuildRows(-1);
    const std::vector<CAudioRulerWnd::SLabel> wide = ruler->ScaleMarks();
    ASSERT_GE(wide.size(), 2u);
    for (const auto& mark : wide) {
        EXPECT_TRUE(mark.longLine);
        EXPECT_FALSE(mark.text.isEmpty());
    }
    // The numbers of neighbouring labels differ by more than 1, which shows that measures were
    // left out between them.
    EXPECT_GT(wide[1].text.toInt() - wide[0].text.toInt(), 1);
    EXPECT_GT(wide[1].x - wide[0].x, m.W5);
    // Zoomed in, every beat: short lines between the numbered measure starts.
    view->Horizontal().SetZoom(200.0);
    const std::vector<CAudioRulerWnd::SLabel> beats = ruler->ScaleMarks();
    int shortLines = 0;
    for (const auto& mark : beats)
        shortLines += mark.longLine ? 0 : 1;
    EXPECT_GT(shortLines, 0);
    // Samples: a major step of 200 pixels or more gets a label every quarter of it.
    view->SetTimeFormat(CAudioView::kFormatSamples);
    view->Horizontal().SetZoom(0.5);  // major 100 samples = 200 pixels
    const std::vector<CAudioRulerWnd::SLabel> fine = ruler->ScaleMarks();
    std::vector<int> labelled;
    for (const auto& mark : fine)
        if (!mark.text.isEmpty())
            labelled.push_back(mark.text.toInt());
    ASSERT_GE(labelled.size(), 3u);
    // A quarter of the major step of 100 samples is 25, which is 50 pixels at this zoom.
    EXPECT_EQ(labelled[1] - labelled[0], 25);
    EXPECT_EQ(labelled[2] - labelled[1], 25);
    view->SetTimeFormat(CAudioView::kFormatMbt);
    view->Horizontal().SetZoom(150.0);
    view->update();
    QApplication::processEvents();
    Grab(frame, "ruler-mbt.png");
}

TEST_F(AudioViewTest, LabelStripScalesByUnit)
{
    if (!MakeSong())
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    CAudioLabelWnd* labels = view->GetLabels();
    // One case gives a unit and a row height, the n and J that ScaleOf must return for them, and
    // the texts of the first marks in the upper and lower half. In these cases n is 2 * J + 1, as
    // 5 goes with 2 and 301 with 150.
    struct Case {
        int unit;
        int h;
        int n, J;
        std::vector<std::string> above, below;
    } const cases[] = {
        {CAudioLabelWnd::kPercent, 100, 5, 2, {"50 %"}, {"-50 %"}},
        {CAudioLabelWnd::kDecibels, 300, 9, 4, {"-6 dB", "-12 dB", "-18 dB"}, {"-6 dB", "-12 dB", "-18 dB"}},
        {CAudioLabelWnd::kSampleValues, 100, 5, 2, {"16384"}, {"-16384"}},
        // Taller than 5000 pixels: one decimal (checked below).
        {CAudioLabelWnd::kPercent, 6000, 301, 150, {}, {}},
        {CAudioLabelWnd::kPercent, 20, 1, 0, {}, {}},
    };
    for (const Case& c : cases) {
        // The unit commands follow one another in the order of the units, so adding the unit to
        // the first command selects it.
        labels->OnCommand(CAudioLabelWnd::kCmdPercent + c.unit);
        ASSERT_EQ(labels->GetUnit(), c.unit);
        const CAudioLabelWnd::SScale s = labels->ScaleOf(c.h);
        EXPECT_EQ(s.n, c.n) << c.unit << " " << c.h;
        EXPECT_EQ(s.J, c.J) << c.unit << " " << c.h;
        if (c.h > 5000) {
            // In percent, mark k of J reads k / J of the full scale. With J at 150 the first mark
            // is 0.67 %, shown as 0.7 %, while J at 2 gives the 50 % of the first case.
            EXPECT_EQ(labels->MarkText(1, s.J, c.h, false), "0.7 %");
            continue;
        }
        for (size_t k = 0; k < c.above.size(); ++k) {
            // Marks are counted from 1, hence k + 1. The last argument picks the lower half, where
            // percent and sample values turn negative and decibels read the same as above.
            EXPECT_EQ(labels->MarkText(static_cast<int>(k + 1), s.J, c.h, false), c.above[k]);
            EXPECT_EQ(labels->MarkText(static_cast<int>(k + 1), s.J, c.h, true), c.below[k]);
        }
    }
    labels->OnCommand(CAudioLabelWnd::kCmdDecibels);
    view->Vertical().SetZoom(100.0);  // 327-pixel rows
    view->RebuildRows(-1);
    QApplication::processEvents();
    Grab(frame, "labels-db.png");
}

TEST_F(AudioViewTest, LayoutRecordStoresTheViewAndReadsItBack)
{
    if (!MakeSong({0, 1, 3}))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    view->SetTimeFormat(CAudioView::kFormatSamples);
    view->Horizontal().SetZoom(42.0);
    view->Vertical().SetZoom(512.0);
    view->GetLabels()->SetUnit(CAudioLabelWnd::kDecibels);
    const std::string path = home.Path() + "/audio-view.rec";
    {
        // The block closes the file before it is opened again for reading; the other blocks around
        // a CFile in this test do the same.
        CFile out;
        ASSERT_TRUE(out.Open(path, CFile::modeCreate | CFile::modeWrite));
        ASSERT_TRUE(frame->SaveState(out));
    }
    std::vector<uint8_t> bytes;
    {
        CFile in;
        ASSERT_TRUE(in.Open(path, CFile::modeRead));
        bytes.resize(static_cast<size_t>(in.GetLength()));
        ASSERT_EQ(in.Read(bytes.data(), static_cast<uint32_t>(bytes.size())), bytes.size());
    }
    SAudioViewLayout layout;
    ASSERT_TRUE(DecodeAudioViewLayout(bytes.data(), bytes.size(), layout));
    // A fixed part of 84 bytes and 4 bytes for each track number: three tracks make 96.
    EXPECT_EQ(bytes.size(), 84u + 12u);
    EXPECT_EQ(layout.tracks, (std::vector<int32_t>{0, 1, 3}));
    EXPECT_EQ(layout.timeFormat, CAudioView::kFormatSamples);
    EXPECT_FLOAT_EQ(layout.horizontalZoom, 42.0f);
    EXPECT_FLOAT_EQ(layout.verticalZoom, 512.0f);
    EXPECT_EQ(layout.labelUnit, CAudioLabelWnd::kDecibels);
    EXPECT_EQ(layout.snapTimebase, doc->GetSong()->GetTimebase());

    // Read into a second view: same zooms, format and rows; a track the song lacks is skipped.
    layout.tracks = {1, 3, 77};
    // A zoom other than the 42 saved above, so the value found in the second view can have come
    // only from the changed record.
    layout.horizontalZoom = 7.5f;
    const std::vector<uint8_t> changed = EncodeAudioViewLayout(layout);
    {
        CFile out;
        ASSERT_TRUE(out.Open(path, CFile::modeCreate | CFile::modeWrite));
        out.Write(changed.data(), static_cast<uint32_t>(changed.size()));
    }
    CAudioViewFrame* first = frame;
    ASSERT_NE(OpenAudio(), nullptr);
    // The second call must have opened a new window. Loading into the first one would prove
    // little, since it already holds most of these settings.
    ASSERT_NE(frame, first);
    {
        CFile in;
        ASSERT_TRUE(in.Open(path, CFile::modeRead));
        EXPECT_TRUE(frame->LoadState(in, CAudioViewFactory::kGuid, static_cast<uint32_t>(changed.size()), true));
    }
    EXPECT_FLOAT_EQ(view->Horizontal().GetZoom(), 7.5f);
    EXPECT_EQ(view->GetTimeFormat(), CAudioView::kFormatSamples);
    // Track 77 is not in the song and gets no row, and the load still succeeds with the two tracks
    // that are.
    ASSERT_EQ(view->Rows().GetRowCount(), 2);
    EXPECT_EQ(view->Rows().GetRow(0).GetNumber(), 1);
    EXPECT_EQ(view->Rows().GetRow(1).GetNumber(), 3);
    // A record of the wrong size is refused before anything changes.
    {
        CFile in;
        ASSERT_TRUE(in.Open(path, CFile::modeRead));
        // The file is unchanged and only the size passed in is short: 92 bytes instead of 96, too
        // few for the three tracks it lists.
        EXPECT_FALSE(frame->LoadState(in, CAudioViewFactory::kGuid, static_cast<uint32_t>(changed.size() - 4), true));
    }
    EXPECT_FLOAT_EQ(view->Horizontal().GetZoom(), 7.5f);
}

TEST_F(AudioViewTest, AudioMetersViewIsActivatedOnASecondUse)
{
    ASSERT_NE(OpenDocument(std::string()), nullptr);
    // The song's command, through the program's router as a key binding sends it.
    ASSERT_TRUE(app->RunCommand(ID_VIEW_AUDIO_METERS));
    QApplication::processEvents();
    CAudioMetersView* meters = CAudioMetersView::FindFor(doc);
    ASSERT_NE(meters, nullptr);
    QMdiArea* area = GetAppMdiArea();
    // Counted after the meters view has opened, so a second one would show as a larger number.
    const qsizetype before = area->subWindowList().size();
    // Another window active, then the command again: the same view comes to the front.
    for (QMdiSubWindow* w : area->subWindowList())
        if (w != meters->GetChildFrame()) {
            area->setActiveSubWindow(w);
            break;
        }
    QApplication::processEvents();
    // The meters window must not be the active one here, or the check that the command brings it
    // forward would pass without any effect.
    ASSERT_NE(area->activeSubWindow(), meters->GetChildFrame());
    EXPECT_TRUE(app->RunCommand(ID_VIEW_AUDIO_METERS));
    QApplication::processEvents();
    EXPECT_EQ(area->subWindowList().size(), before);
    EXPECT_EQ(CAudioMetersView::FindFor(doc), meters);
    EXPECT_EQ(area->activeSubWindow(), meters->GetChildFrame());
}

namespace {

// Files dropped on the pane at a point, as the window system delivers a drop.
void DropFiles(QWidget* pane, const std::vector<std::string>& paths, QPoint at)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    data.setUrls(urls);
    // The event holds only a pointer to data, so data has to live until the delivery is over. The
    // cast is there because event() is public in QObject and protected in QWidget; being virtual,
    // it still reaches the pane's own handler.
    QDropEvent e(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Straight to the pane: the application routes a drop only inside a drag the system runs.
    static_cast<QObject*>(pane)->event(&e);
    QApplication::processEvents();
}

// An audio event as found on a track: its name, and where it starts and ends in the song's
// samples.
struct SDropped {
    std::string name;
    int64_t start, end;
};

// Collects a track's audio events straight from the song, in the track's order, so it also works
// for tracks the view has no row for. Events with no sample span or with no audio are left out.
std::vector<SDropped> AudioOf(const CSeq* song, int number)
{
    std::vector<SDropped> out;
    for (const TrackEvent& te : EventsOnTrack(song->GetTrack(number))) {
        int64_t s = 0, e = 0;
        const CEvent* ev = te.clip->GetEventSamples(te.index, &s, &e);
        if (ev && ev->GetAudEvent())
            out.push_back({ev->GetAudEvent()->GetDescription(), s, e});
    }
    return out;
}

// The percent-done box's reports during a drop.
std::vector<std::pair<int64_t, int64_t>> g_percent;
// The hook is passed no pointer to the test, so the reports go into a global list, which the test
// has to clear before it starts.
int RecordPercent(int64_t done, int64_t total, const char*, bool)
{
    g_percent.emplace_back(done, total);
    return 1;
}

} // namespace

TEST_F(AudioViewTest, DroppedWaveFilesLieEndToEndOnTheDroppedRow)
{
    if (!MakeSong({2, 3}))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    // The names differ in case, in the stem and in the extension. Both files must be accepted, and
    // the clips are called Kick and Snare.
    const std::string a = home.Path() + "/KICK.wav", b = home.Path() + "/snare.WAV";
    // Makes two mono files of a quarter second, 11025 samples at 44100 a second. The echo runs
    // only if sox succeeds, so the text that Run returns tells whether the file was made.
    for (const auto& [path, freq] : {std::pair{a, "220"}, std::pair{b, "330"}})
        ASSERT_EQ(Run("sox -D -n -r 44100 -c 1 -b 16 '" + path + "' synth 0.25 sine " + freq + " >/dev/null 2>&1 && echo ok"),
                  "ok\n");
    CSeq* song = doc->GetSong();
    const int steps = doc->GetUndoHistory().GetCount();
    const int y = view->Vertical().ToPixel(CAudioRows::kRowUnits / 2);  // row 0: track 3
    const int x = 40;
    g_percent.clear();
    const AudPercentDoneHook oldHook = SetAudPercentDoneHook(RecordPercent);
    DropFiles(view->GetPane(), {a, b}, QPoint(x, y));
    // Put back straight after the drop and before the first ASSERT, since a failing ASSERT leaves
    // the test at once and the recording hook would stay in place for the tests that follow.
    SetAudPercentDoneHook(oldHook);
    // The two reads fill one box, closed once at the end; the single sink is back afterwards.
    ASSERT_GE(g_percent.size(), 3u);
    // The loop stops before the last report, the closing pair of zeros checked further down. The
    // reports before it share one total, and the amount done may not fall when the second file
    // begins.
    for (size_t i = 0; i + 1 < g_percent.size(); ++i) {
        EXPECT_EQ(g_percent[i].second, g_percent[0].second) << i;
        if (i > 0) {
            EXPECT_GE(g_percent[i].first, g_percent[i - 1].first) << i;
        }
    }
    EXPECT_GE(g_percent[g_percent.size() - 2].first, g_percent[0].second / 2);
    EXPECT_EQ(g_percent.back(), (std::pair<int64_t, int64_t>{0, 0}));
    EXPECT_EQ(AudGetProgressAdvise(), GetSingleAudAdvise());
    const std::vector<SDropped> clips = AudioOf(song, 2);
    ASSERT_EQ(clips.size(), 2u) << (messages.empty() ? "" : messages.back());
    EXPECT_EQ(clips[0].name, "Kick");
    EXPECT_EQ(clips[1].name, "Snare");
    // The second begins where the first ends, within the tick the song places events on.
    const int64_t tick = song->TicksToSamples(1) + 1;
    // The first clip starts at the sample under the column where the files were dropped.
    EXPECT_NEAR(static_cast<double>(clips[0].start), static_cast<double>(view->Horizontal().ToValue(x)), tick);
    EXPECT_NEAR(static_cast<double>(clips[1].start), static_cast<double>(clips[0].end), tick);
    EXPECT_TRUE(AudioOf(song, 3).empty());
    // Two steps, one for each file, so undoing once would take back just the second clip.
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 2);
    EXPECT_EQ(song->GetTrack(2)->GetPort(), doc->Transport().AudioChannelToPort(0));
    EXPECT_EQ(song->GetClock(), CSeq::AudioClock);
    EXPECT_EQ(view->Rows().GetRow(0).GetClipCount(), 2);
    Grab(frame, "dropped.png");

    // One file of a drop that is no wave: the warning, and none of the drop's files.
    const std::string text = home.Path() + "/notes.txt";
    ASSERT_EQ(Run("echo hello > '" + text + "' && echo ok"), "ok\n");
    // Emptied so that the count below covers this drop alone.
    messages.clear();
    DropFiles(view->GetPane(), {a, text}, QPoint(x + 200, y));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Not a wave file");
    // The first file of the pair is a good wave and still must not be placed, so neither the clips
    // nor the history may have grown.
    EXPECT_EQ(AudioOf(song, 2).size(), 2u);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 2);
}

TEST_F(AudioViewTest, StereoFileOnTheLastRowFillsThatTrackAndTheNextPannedApart)
{
    if (!MakeSong({0, 2}))
        GTEST_SKIP() << "alsa-utils' wave files are not installed";
    ASSERT_NE(OpenAudio(), nullptr);
    const std::string stereo = home.Path() + "/pad.wav";
    // Two channels of a fifth of a second with a different tone in each.
    ASSERT_EQ(Run("sox -D -n -r 44100 -c 2 -b 16 '" + stereo + "' synth 0.2 sine 220 sine 440 >/dev/null 2>&1 && echo ok"),
              "ok\n");
    CSeq* song = doc->GetSong();
    ASSERT_EQ(view->Rows().GetRowCount(), 2);
    // The middle of the second row. The view shows tracks 0 and 2, so this row is the song's track
    // 2, and the next track, 3, has no row here. The second channel has to go by the song's order
    // and not by the rows.
    const int y = view->Vertical().ToPixel(CAudioRows::kRowUnits + CAudioRows::kRowUnits / 2);  // last row: track 3
    DropFiles(view->GetPane(), {stereo}, QPoint(10, y));
    const std::vector<SDropped> left = AudioOf(song, 2), right = AudioOf(song, 3);
    ASSERT_EQ(left.size(), 1u) << (messages.empty() ? "" : messages.back());
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(left[0].name, "Pad");
    EXPECT_EQ(right[0].start, left[0].start);
    // 0 and 127 are the ends of the MIDI pan range: the first channel lies fully left, the second
    // fully right.
    EXPECT_EQ(song->GetTrack(2)->GetPan(), 0);
    EXPECT_EQ(song->GetTrack(3)->GetPan(), 127);
    EXPECT_EQ(song->GetTrack(3)->GetPort(), doc->Transport().AudioChannelToPort(0));
    // Below the last row a drop does nothing.
    DropFiles(view->GetPane(), {stereo}, QPoint(10, view->Vertical().ToPixel(3 * CAudioRows::kRowUnits) + 5));
    // The point was three row heights down and the view has two rows, so the drop was clear of
    // both, and the track keeps its one clip.
    EXPECT_EQ(AudioOf(song, 2).size(), 1u);
}
