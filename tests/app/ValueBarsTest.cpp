// The toolbars' value fields, the large transport bar and the console toolbar in the running
// application, offscreen: in-place edits typed as the user types them, the live tempo spin and
// its one undo step, the slider's range, the field texts after meter and display changes, the
// record mode list, the console's value texts, and pictures of every bar.
#include "resources/CommandIds.h"
#include "support/TestPaths.h"
#include "views/base/ChildFrame.h"
#include "app/bars/FlatBar.h"
#include "app/MainFrame.h"
#include "app/bars/ToolBarConsole.h"
#include "app/bars/ToolBarLoop.h"
#include "app/bars/ToolBarMarkers.h"
#include "app/bars/ToolBarMetronome.h"
#include "app/bars/ToolBarNow.h"
#include "app/bars/ToolBarRecord.h"
#include "app/bars/ToolBarSelect.h"
#include "app/bars/ToolBarSync.h"
#include "app/bars/ToolBarTempo.h"
#include "app/bars/TransportBar.h"
#include "app/TunemillApp.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "instruments/RealNameList.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "song/Event.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"
#include "support/TestHome.h"
#include "props/DisplayOptions.h"

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

class ValueBarsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDOK; });
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        frame = app.GetMainFrame();
        frame->showNormal();
        frame->resize(1400, 700);
        QApplication::processEvents();
        song = app.GetActiveSong();
        ASSERT_TRUE(song);
        doc = app.GetActiveTunemillDoc();
        measure = song->GetMeterKeyMap()->NextMeasureStart(0);
        beat = song->GetMeterKeyMap()->TicksPerBeatAt(0);
    }
    void TearDown() override
    {
        DisplayTimeMBT = 1;
        app.ExitInstance();
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
    }
    template <class T>
    T* Bar()
    {
        T* bar = frame->FindBar<T>();
        EXPECT_TRUE(bar);
        if (bar && bar->isHidden()) {
            bar->show();
            QApplication::processEvents();
        }
        return bar;
    }
    void Grab(QWidget* w, const QString& name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }
    // Adds a note at the tick on track 1.
    void AddNote(int32_t tick)
    {
        CTrack* track = song->GetTrack(1);
        if (!track)
            track = CTrack::Create(song, 1);
        CStream* clip = CStream::Create(track, 16, true);
        CEvent e;
        e.Init(CEvent::Note, tick);
        e.SetKey(60);
        e.SetVelocity(100);
        e.SetDuration(10);
        clip->AppendEvent(e);
    }

    TestHome home;
    CTunemillApp app;
    CMainFrame* frame = nullptr;
    CSeq* song = nullptr;
    CTunemillDoc* doc = nullptr;
    int measure = 0;
    int beat = 0;
};

// Plays the user's part in the in-place edits that a click on a field opens: each step gets the
// next edit box that appears in the bar, in turn.
class EditScript {
public:
    using Step = std::function<void(QLineEdit*)>;
    EditScript(QWidget* bar, std::vector<Step> steps) : m_bar(bar), m_steps(std::move(steps))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
        m_timer.start();
    }
    // Clicks the field and runs the edits it opens; the number of boxes seen.
    int ClickAndRun(QWidget* field)
    {
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(5, field->height() / 2));
        for (int i = 0; i < 200 && (m_done < m_steps.size() || Open()); ++i)
            QTest::qWait(5);
        QApplication::processEvents();
        return int(m_done);
    }

private:
    QLineEdit* Open() const
    {
        for (QLineEdit* edit : m_bar->findChildren<QLineEdit*>())
            if (edit->isVisible() && edit->objectName().isEmpty())
                return edit;
        return nullptr;
    }
    void Poll()
    {
        QLineEdit* edit = Open();
        if (!edit || m_done >= m_steps.size())
            return;
        edit->setObjectName(QStringLiteral("seen"));
        m_steps[m_done++](edit);
    }

    QWidget* m_bar;
    std::vector<Step> m_steps;
    size_t m_done = 0;
    QTimer m_timer;
};

EditScript::Step Type(const char* text, Qt::Key end)
{
    return [text, end](QLineEdit* edit) {
        QTest::keyClicks(edit, QString::fromUtf8(text));
        QTest::keyClick(edit, end);
    };
}

EditScript::Step Press(Qt::Key key)
{
    return [key](QLineEdit* edit) { QTest::keyClick(edit, key); };
}

} // namespace

// Tab in a From box commits it and opens the Thru box at once; a From after Thru drags Thru along,
// and a Thru before From drags From. The same for the loop, the punch points and the selection.
TEST_F(ValueBarsFixture, TabInAFromFieldCommitsAndOpensThru)
{
    struct Case {
        const char* name;
        std::function<CValueBar*()> bar;
        std::function<CFakeEdit*(CValueBar*)> from, thru;
        std::function<std::pair<int, int>()> range;
    };
    auto* loopBar = Bar<CToolBarLoop>();
    auto* recordBar = Bar<CToolBarRecord>();
    auto* selectBar = Bar<CToolBarSelect>();
    ASSERT_TRUE(loopBar && recordBar && selectBar);
    const std::vector<Case> cases = {
        {"loop", [&] { return loopBar; }, [&](CValueBar*) { return loopBar->GetFromField(); },
         [&](CValueBar*) { return loopBar->GetThruField(); },
         [&] { return std::make_pair(song->GetLoop().start, song->GetLoop().end); }},
        {"punch", [&] { return recordBar; }, [&](CValueBar*) { return recordBar->GetPunchInField(); },
         [&](CValueBar*) { return recordBar->GetPunchOutField(); },
         [&] { return std::make_pair(app.GetTransportState().punchIn, app.GetTransportState().punchOut); }},
        {"selection", [&] { return selectBar; }, [&](CValueBar*) { return selectBar->GetFromField(); },
         [&](CValueBar*) { return selectBar->GetThruField(); },
         [&] { return std::make_pair(doc->GetSelection()->GetFrom(), doc->GetSelection()->GetThru()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CValueBar* bar = c.bar();
        frame->OnIdleUpdate();
        // "3:1:000" and Tab: From is two measures in, Thru follows it, and the Thru box opens.
        EditScript tab(bar, {Type("3:1:000", Qt::Key_Tab), Press(Qt::Key_Escape)});
        EXPECT_EQ(tab.ClickAndRun(c.from(bar)), 2);
        EXPECT_EQ(c.range(), std::make_pair(2 * measure, 2 * measure));
        frame->OnIdleUpdate();
        EXPECT_EQ(c.from(bar)->GetWindowText(), "3:01:000");
        EXPECT_TRUE(c.from(bar)->isVisible());

        // Enter commits without moving on.
        EditScript enter(bar, {Type("5:1:000", Qt::Key_Return)});
        EXPECT_EQ(enter.ClickAndRun(c.thru(bar)), 1);
        EXPECT_EQ(c.range(), std::make_pair(2 * measure, 4 * measure));

        // A Thru before From moves From; Escape leaves the value alone.
        EditScript earlier(bar, {Type("2:1:000", Qt::Key_Return)});
        earlier.ClickAndRun(c.thru(bar));
        EXPECT_EQ(c.range(), std::make_pair(measure, measure));
        EditScript cancel(bar, {Type("9:1:000", Qt::Key_Escape)});
        cancel.ClickAndRun(c.from(bar));
        EXPECT_EQ(c.range(), std::make_pair(measure, measure));
        frame->OnIdleUpdate();
        EXPECT_EQ(c.thru(bar)->GetWindowText(), "2:01:000");
    }
}

// A text the property refuses keeps the box open with a beep; the next good text is taken.
TEST_F(ValueBarsFixture, ARefusedCountInKeepsTheBoxOpen)
{
    auto* bar = Bar<CToolBarMetronome>();
    ASSERT_TRUE(bar);
    frame->OnIdleUpdate();
    EditScript script(bar, {[](QLineEdit* edit) {
                                edit->setText(QStringLiteral("100"));
                                QTest::keyClick(edit, Qt::Key_Return);
                                // Still open once the refusal is seen: the text is typed over.
                                QTimer::singleShot(30, edit, [edit] {
                                    QTest::keyClicks(edit, QStringLiteral("12"));
                                    QTest::keyClick(edit, Qt::Key_Return);
                                });
                            }});
    script.ClickAndRun(bar->GetCountInField());
    EXPECT_EQ(song->GetMetronome().countInLength, 12);
    frame->OnIdleUpdate();
    EXPECT_EQ(bar->GetCountInField()->GetWindowText(), "12");
}

// Spinning the tempo applies each step live; Enter leaves one undo step with the spun tempo,
// Escape leaves the tempo map as it was and no step.
TEST_F(ValueBarsFixture, TempoSpinsLiveAndLeavesOneUndoStep)
{
    auto* bar = Bar<CToolBarTempo>();
    ASSERT_TRUE(bar);
    CTempoMap* map = song->GetTempoMap();
    const int before = map->GetEntry(0).tempo;
    CUndoHistory& history = doc->GetUndoHistory();
    const int steps = history.GetCount();
    frame->OnIdleUpdate();

    int liveTempo = 0;
    auto spinThrice = [&](Qt::Key end) {
        return [&, end](QLineEdit* edit) {
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
            liveTempo = map->GetEntry(0).tempo;
            QTest::keyClick(edit, end);
        };
    };
    EditScript accept(bar, {spinThrice(Qt::Key_Return)});
    accept.ClickAndRun(bar->GetTempoField());
    EXPECT_EQ(liveTempo, before + 300);  // heard while spinning
    EXPECT_EQ(map->GetEntry(0).tempo, before + 300);
    EXPECT_EQ(history.GetCount(), steps + 1);
    frame->OnIdleUpdate();
    EXPECT_EQ(bar->GetTempoField()->GetWindowText().toStdString(),
              std::to_string((before + 300) / 100) + "." + std::to_string((before + 300) % 100 / 10) +
                  std::to_string((before + 300) % 10));

    EditScript cancel(bar, {spinThrice(Qt::Key_Escape)});
    cancel.ClickAndRun(bar->GetTempoField());
    EXPECT_EQ(liveTempo, before + 600);
    EXPECT_EQ(map->GetEntry(0).tempo, before + 300);
    EXPECT_EQ(history.GetCount(), steps + 1);
    // Nor can Redo bring the spun tempos back.
    EXPECT_FALSE(history.CanRedo());

    // The one step takes the tempo back to where it was before the first edit.
    EXPECT_TRUE(history.Undo());
    EXPECT_EQ(map->GetEntry(0).tempo, before);
}

// The slider spans the measure of the last event plus one (at least 1 to 3); the thumb stops at
// the last measure; without a song it rests at 0 with range 0 to 0. Both Now bars agree.
TEST_F(ValueBarsFixture, SliderRangesFollowTheLastEvent)
{
    auto* now = Bar<CToolBarNow>();
    CTransportBar* large = frame->GetLargeTransportBar();
    ASSERT_TRUE(now && large);
    large->show();
    QApplication::processEvents();
    struct Case {
        int32_t lastEvent;
        int32_t now;
        int min, max, position;
    };
    const Case cases[] = {
        {-1, 0, 1, 3, 1},                                 // empty song: measure count 2
        {9 * measure + 5, 3 * measure, 1, 11, 4},         // last event in measure 10
        {9 * measure + 5, 11 * measure + 1, 1, 11, 10},   // Now beyond measure 10: thumb at 10
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastEvent);
        if (c.lastEvent >= 0)
            AddNote(c.lastEvent);
        song->SetNow(c.now);
        frame->OnIdleUpdate();
        for (QSlider* slider : {now->GetSlider(), large->GetSlider()}) {
            EXPECT_EQ(slider->minimum(), c.min);
            EXPECT_EQ(slider->maximum(), c.max);
            EXPECT_EQ(slider->value(), c.position);
        }
    }
    EXPECT_EQ(now->GetMbtField()->GetWindowText(), "12:01:001");

    // Scrolling moves Now: by beats and measures, to the thumb's measure, to the ends.
    song->SetNow(2 * measure + 1);
    QSlider* slider = now->GetSlider();
    slider->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(song->GetNow(), 2 * measure);
    slider->triggerAction(QAbstractSlider::SliderSingleStepSub);  // on a beat: the one before
    EXPECT_EQ(song->GetNow(), 2 * measure - beat);
    slider->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(song->GetNow(), 2 * measure);
    slider->setSliderPosition(7);
    slider->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(song->GetNow(), 6 * measure);
    slider->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(song->GetNow(), song->GetLastEventTime());
    large->GetSlider()->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_EQ(song->GetNow(), 0);

    // No song: fields off, slider at rest.
    EXPECT_TRUE(app.RunCommand(ID_FILE_CLOSE));
    frame->OnIdleUpdate();
    for (QSlider* s : {now->GetSlider(), large->GetSlider()}) {
        EXPECT_EQ(s->minimum(), 0);
        EXPECT_EQ(s->maximum(), 0);
        EXPECT_EQ(s->value(), 0);
        EXPECT_FALSE(s->isEnabled());
    }
    EXPECT_FALSE(now->GetMbtField()->isEnabled());
    EXPECT_FALSE(large->GetSmpteField()->isEnabled());
}

// Now typed into either Now field of either bar moves Now; the SMPTE field reads hours to frames.
TEST_F(ValueBarsFixture, NowFieldsMoveNow)
{
    auto* position = Bar<CToolBarNow>();
    CTransportBar* large = frame->GetLargeTransportBar();
    ASSERT_TRUE(position && large);
    large->show();
    QApplication::processEvents();
    frame->OnIdleUpdate();
    const int threeSeconds = 5 * beat;  // 100 beats per minute
    ASSERT_EQ(song->GetTempoMap()->GetEntry(0).tempo, 10000);
    struct Case {
        QWidget* bar;
        CFakeEdit* field;
        const char* text;
        int32_t now;
    };
    const Case cases[] = {
        {position, position->GetMbtField(), "4:1:000", 3 * measure},
        {large, large->GetMbtField(), "2:3:000", measure + 2 * beat},
        {position, position->GetSmpteField(), "00:00:03:00", threeSeconds},
        {large, large->GetSmpteField(), "00:00:06:00", 2 * threeSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EditScript script(c.bar, {Type(c.text, Qt::Key_Return)});
        EXPECT_EQ(script.ClickAndRun(c.field), 1);
        EXPECT_EQ(song->GetNow(), c.now);
    }
    frame->OnIdleUpdate();
    EXPECT_EQ(large->GetSmpteField()->GetWindowText(), "00:00:06:00");
}

// A whole time typed as the user types it: ":" comes with Shift and moves on within the field,
// a beat may carry its leading zero, and Ctrl+A selects the field's text to type over.
TEST_F(ValueBarsFixture, AWholeTimeTypedIntoATimeFieldIsThatTime)
{
    auto* position = Bar<CToolBarNow>();
    ASSERT_TRUE(position);
    frame->OnIdleUpdate();
    auto typeWithShiftedColons = [](QLineEdit* edit, const QString& text) {
        for (QChar c : text) {
            if (c == ':')
                QTest::keyClick(edit, Qt::Key_Colon, Qt::ShiftModifier);
            else
                QTest::keyClicks(edit, QString(c));
        }
    };
    const int threeSeconds = 5 * beat;  // 100 beats per minute
    ASSERT_EQ(song->GetTempoMap()->GetEntry(0).tempo, 10000);
    struct Case {
        const char* text;
        bool ctrlA;     // Ctrl+A first, then the text over the whole field
        bool smpte;     // the SMPTE field, hours to frames
        int32_t now;
    };
    const Case cases[] = {
        {"4:04:191", false, false, 3 * measure + 3 * beat + 191},
        {"2:1:010", true, false, measure + 10},
        {"7:2:0", false, false, 6 * measure + beat},
        {"00:00:03:00", true, true, threeSeconds},
        {"00:00:06:00", false, true, 2 * threeSeconds},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool stillOpen = false;
        QString typed;
        EditScript script(position, {[&](QLineEdit* edit) {
                              if (c.ctrlA) {
                                  edit->deselect();
                                  edit->end(false);
                                  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                                  EXPECT_EQ(edit->selectedText(), edit->text()) << "Ctrl+A selects the text";
                              }
                              typeWithShiftedColons(edit, QString::fromUtf8(c.text));
                              stillOpen = edit->isVisible();
                              typed = edit->text();
                              QTest::keyClick(edit, Qt::Key_Return);
                          }});
        EXPECT_EQ(script.ClickAndRun(c.smpte ? position->GetSmpteField() : position->GetMbtField()), 1);
        EXPECT_TRUE(stillOpen) << "the colons did not end the edit";
        EXPECT_EQ(typed, QString::fromUtf8(c.text));
        EXPECT_EQ(song->GetNow(), c.now);
    }
}

// The Loop, Position and Record fields keep the system's colours in high contrast; the
// Metronome, Tempo and transport bar fields stay cyan on black.
TEST_F(ValueBarsFixture, FieldColoursFollowHighContrast)
{
    struct Case {
        IEditColorTarget* bar;
        COLORREF text;
        bool inHighContrast;
    };
    const Case cases[] = {
        {Bar<CToolBarLoop>(), RGB(0, 255, 255), false},   {Bar<CToolBarNow>(), RGB(0, 255, 255), false},
        {Bar<CToolBarRecord>(), RGB(255, 128, 128), false}, {Bar<CToolBarSelect>(), RGB(0, 255, 0), false},
        {Bar<CToolBarMetronome>(), RGB(0, 255, 255), true}, {Bar<CToolBarTempo>(), RGB(0, 255, 255), true},
        {frame->GetLargeTransportBar(), RGB(0, 255, 255), true},
    };
    for (bool highContrast : {false, true}) {
        frame->SetHighContrast(highContrast);
        for (const Case& c : cases) {
            COLORREF text = 1, background = 1;
            const bool own = c.bar->OnCtlColorEdit(nullptr, text, background);
            EXPECT_EQ(own, !highContrast || c.inHighContrast) << c.text;
            if (own) {
                EXPECT_EQ(text, c.text);
                EXPECT_EQ(background, RGB(0, 0, 0));
            }
        }
    }
    // The Markers bar keeps the library's colours.
    COLORREF text = 1, background = 1;
    frame->SetHighContrast(false);
    EXPECT_FALSE(Bar<CToolBarMarkers>()->OnCtlColorEdit(nullptr, text, background));
}

// A time field shows what its value means now: after a meter change under an unchanged loop
// start, and after the display switched to SMPTE, at the next idle update.
TEST_F(ValueBarsFixture, TimeFieldsFollowTheMeterAndTheDisplayMode)
{
    auto* loop = Bar<CToolBarLoop>();
    ASSERT_TRUE(loop);
    CSeq::Loop range = song->GetLoop();
    range.start = 2 * measure;
    song->SetLoop(range);
    frame->OnIdleUpdate();
    EXPECT_EQ(loop->GetFromField()->GetWindowText(), "3:01:000");

    MeterKeyEntry threeFour;
    threeFour.measure = 1;
    threeFour.beats = 3;
    ASSERT_TRUE(song->GetMeterKeyMap()->SetEntry(0, threeFour, true));
    frame->OnIdleUpdate();
    EXPECT_EQ(loop->GetFromField()->GetWindowText(), "3:03:000");

    DisplayTimeMBT = 0;
    frame->OnIdleUpdate();
    EXPECT_EQ(loop->GetFromField()->GetWindowText().count(':'), 3);
    DisplayTimeMBT = 1;
    frame->OnIdleUpdate();
    EXPECT_EQ(loop->GetFromField()->GetWindowText(), "3:03:000");
}

// Auto Punch sets Overwrite too; Sound On Sound afterwards clears both.
TEST_F(ValueBarsFixture, RecordModeListSetsTheModePair)
{
    auto* bar = Bar<CToolBarRecord>();
    ASSERT_TRUE(bar);
    STransportState& state = app.GetTransportState();
    struct Step {
        int item;
        int overwrite, autoPunch;
    };
    for (const Step& s : {Step{2, 1, 1}, Step{0, 0, 0}, Step{1, 1, 0}, Step{2, 1, 1}, Step{1, 1, 0}}) {
        bar->OnRecordModeChosen(s.item);
        EXPECT_EQ(state.overwriteMode, s.overwrite) << s.item;
        EXPECT_EQ(state.autoPunch, s.autoPunch) << s.item;
        frame->OnIdleUpdate();
        EXPECT_EQ(bar->GetRecordModeList()->currentIndex(), s.item);
    }
}

// The SMPTE list shows and sets the frame format of the song's tempo map.
TEST_F(ValueBarsFixture, SyncListSetsTheSmpteFormat)
{
    auto* bar = Bar<CToolBarSync>();
    ASSERT_TRUE(bar);
    for (int format : {smpte24, smpte30Drop, smpte25, smpte30}) {
        bar->OnFormatChosen(format);
        EXPECT_EQ(song->GetTempoMap()->GetSmpteFormat(), format);
        frame->OnIdleUpdate();
        EXPECT_EQ(bar->GetSmpteList()->currentIndex(), format);
    }
    EXPECT_EQ(bar->GetSmpteList()->itemText(2), "30D");
}

// Closing the song while one of its fields is edited (or its tempo spun) ends the edit first; the
// song closes afterwards, and nothing of it is touched once it has gone.
TEST_F(ValueBarsFixture, ASongClosedDuringAnEditClosesAfterIt)
{
    auto* loop = Bar<CToolBarLoop>();
    auto* tempo = Bar<CToolBarTempo>();
    ASSERT_TRUE(loop && tempo);
    frame->OnIdleUpdate();
    EditScript closeThenEnter(loop, {[this](QLineEdit* edit) {
                                         QTest::keyClicks(edit, QStringLiteral("3:1:000"));
                                         QTimer::singleShot(0, [this] { app.CloseDocument(doc); });
                                         QTimer::singleShot(20, edit, [edit] { QTest::keyClick(edit, Qt::Key_Tab); });
                                     }});
    closeThenEnter.ClickAndRun(loop->GetFromField());
    EXPECT_EQ(app.GetActiveSong(), nullptr);

    ASSERT_TRUE(app.OpenDocumentFile(std::string()));
    song = app.GetActiveSong();
    doc = app.GetActiveTunemillDoc();
    frame->OnIdleUpdate();
    EditScript spinThenClose(tempo, {[this](QLineEdit* edit) {
                                         QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
                                         QTimer::singleShot(0, [this] { app.CloseDocument(doc); });
                                         QTimer::singleShot(20, edit, [edit] {
                                             QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
                                             QTest::keyClick(edit, Qt::Key_Return);
                                         });
                                     }});
    spinThenClose.ClickAndRun(tempo->GetTempoField());
    EXPECT_EQ(app.GetActiveSong(), nullptr);
    frame->OnIdleUpdate();
    EXPECT_FALSE(tempo->GetTempoField()->isEnabled());
}

// The marker list follows Now and the markers; picking one moves Now to it.
TEST_F(ValueBarsFixture, MarkerListFollowsNowAndMovesIt)
{
    auto* bar = Bar<CToolBarMarkers>();
    ASSERT_TRUE(bar);
    frame->OnIdleUpdate();
    EXPECT_EQ(bar->GetMarkerList()->count(), 0);
    EXPECT_EQ(bar->GetMarkerList()->currentIndex(), -1);
    song->GetMarkers()->Insert(CMarker(measure, false, "Verse"));
    song->GetMarkers()->Insert(CMarker(3 * measure, false, "Chorus"));
    song->SetNow(3 * measure + 1);
    frame->OnIdleUpdate();
    ASSERT_EQ(bar->GetMarkerList()->count(), 2);
    EXPECT_EQ(bar->GetMarkerList()->currentIndex(), 1);
    bar->OnMarkerChosen(0);
    EXPECT_EQ(song->GetNow(), measure);
}

// The large bar: its six buttons carry the transport command ids and tips; the Meter/Key
// button repaints when the meter at Now changes, not when Now moves within it.
TEST_F(ValueBarsFixture, TransportBarButtonsAndMeterKeyStaff)
{
    CTransportBar* bar = frame->GetLargeTransportBar();
    ASSERT_TRUE(bar);
    bar->show();
    QApplication::processEvents();
    const std::pair<int, const char*> tips[] = {{ID_TRANSPORT_STOP, "Stop [Spacebar]"},
                                                {ID_TRANSPORT_PLAY, "Play [Spacebar]"},
                                                {ID_TRANSPORT_RECORD, "Record [R]"},      {ID_TRANSPORT_RESET, "Reset"},
                                                {ID_TRANSPORT_REWIND, "Rewind [W]"},      {ID_GO_END, "Go to End"}};
    for (const auto& [id, tip] : tips) {
        QWidget* button = bar->GetButtonWidget(id);
        ASSERT_TRUE(button) << id;
        EXPECT_EQ(bar->GetToolTips().TextAt(button, QPoint(2, 2)), tip);
    }
    EXPECT_EQ(bar->GetPanel()->size(), QSize(CTransportBar::DluX(236), CTransportBar::DluY(36)));

    MeterKeyEntry change;
    change.measure = 5;
    change.beats = 3;
    change.key = -2;
    ASSERT_TRUE(song->GetMeterKeyMap()->InsertEntry(change));
    frame->OnIdleUpdate();
    QApplication::processEvents();
    const int paints = bar->GetMeterKeyPaints();
    song->SetNow(2 * measure);
    frame->OnIdleUpdate();
    QApplication::processEvents();
    EXPECT_EQ(bar->GetMeterKeyPaints(), paints);
    song->SetNow(4 * measure + 10);
    frame->OnIdleUpdate();
    QApplication::processEvents();
    EXPECT_EQ(bar->GetMeterKeyPaints(), paints + 1);
    Grab(bar, "transport-bar.png");
}

// The console's value texts: gains in whole decibels or two decimals, controllers by the part of
// their name after the hyphen or by number.
TEST_F(ValueBarsFixture, ConsoleValueTexts)
{
    const std::pair<double, const char*> gains[] = {
        {1.0, "0 dB"},     {0.0, "-INF"},       {0.5, "-6 dB"},  {2.0, "6 dB"},  {1000.0, "60 dB"},
        {0.9, "-0.91 dB"}, {1.1, "0.82 dB"},    {0.99, "-0.08 dB"}, {1.0001, "0 dB"},
        {-1.0, "-INF"},    {1e300, "6000 dB"},
    };
    for (const auto& [gain, text] : gains)
        EXPECT_EQ(CToolBarConsole::GainText(gain), text) << gain;

    const std::tuple<const char*, int, const char*> names[] = {
        {"7-Volume Coarse", 7, "Volume"}, {"1-ModulationWheel", 1, "Modulatio"}, {"Volume", 7, "CC#7"},
        {nullptr, 64, "CC#64"},           {"10-", 10, ""},                       {"a-b-c d", 3, "b-c"},
    };
    for (const auto& [name, number, text] : names)
        EXPECT_EQ(CToolBarConsole::ControllerText(name, number), text) << (name ? name : "null");

    CToolBarConsole bar;
    ASSERT_TRUE(bar.Create());
    bar.ShowGain(0.5);
    EXPECT_EQ(bar.GetValueField()->GetWindowText(), "-6 dB");
    // A port and channel with an instrument whose controller names carry numbers.
    CInstrument instrument("Named");
    CRealNameList controlNames(128, "controls");
    instrument.SetControllerNames(&controlNames);
    ASSERT_TRUE(controlNames.SetItem(7, "7-Volume Coarse"));
    AssignInstrument(3, 2, &instrument);
    bar.ShowControlValue(100, 7, 3, 2);
    EXPECT_EQ(bar.GetValueField()->GetWindowText(), "Volume=100");
    UnassignInstrument(&instrument);
    instrument.SetControllerNames(nullptr);
    bar.ShowControlValue(64, 10, 5, 0);
    EXPECT_EQ(bar.GetValueField()->GetWindowText(), "CC#10=64");

    CToolBarConsole::SetSurfaceKindSource([] { return 542; });
    bar.ShowBank(9, 3);
    EXPECT_EQ(bar.GetBankText(), "9-16 : 3(R)");
    CToolBarConsole::SetSurfaceKindSource([] { return 541; });
    bar.ShowBank(1, 0);
    EXPECT_EQ(bar.GetBankText(), "1-8 : 0(L)");
    CToolBarConsole::SetSurfaceKindSource(nullptr);
    bar.ShowBank(17, 2);
    EXPECT_EQ(bar.GetBankText(), "17-24");
    bar.show();
    QApplication::processEvents();
    EXPECT_GT(bar.GetTotalWidth(), 0);
    Grab(&bar, "console-toolbar.png");
}

// Pictures of every bar with a song open, fields filled.
TEST_F(ValueBarsFixture, PicturesOfEveryBar)
{
    AddNote(9 * measure);
    song->SetNow(2 * measure + beat + 7);
    CSeq::Loop range = song->GetLoop();
    range.start = measure;
    range.end = 4 * measure;
    song->SetLoop(range);
    song->GetMarkers()->Insert(CMarker(measure, false, "Verse"));
    song->GetMetronome().countInLength = 2;
    app.GetTransportState().punchIn = measure;
    app.GetTransportState().punchOut = 2 * measure;
    for (CFlatBar* bar : frame->GetBars())
        bar->show();
    frame->GetLargeTransportBar()->show();
    QApplication::processEvents();
    frame->OnIdleUpdate();
    QApplication::processEvents();
    for (CFlatBar* bar : frame->GetBars())
        Grab(bar, QStringLiteral("bar-%1.png").arg(bar->windowTitle().section(' ', 0, 0).toLower()));
    Grab(frame->GetLargeTransportBar(), "transport-bar-song.png");
    Grab(frame, "main-window-bars.png");
}
