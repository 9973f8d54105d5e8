// The song document's command handlers, driven the user's way: the application routes a command
// id to the active document, and the results are read back from the song. The engine runs on the
// virtual core, so "playing" and "recording" are the engine's own states.
#include "resources/CommandIds.h"
#include "support/ModalAnswer.h"
#include "support/TestPaths.h"
#include "views/base/ChildFrame.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "app/MainFrame.h"
#include "app/MainStatusBar.h"
#include "app/MdiClient.h"
#include "app/TunemillApp.h"
#include "document/DocServices.h"
#include "document/TunemillDoc.h"
#include "editing/ClipboardSong.h"
#include "editing/KspRecordText.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "editing/dialogs/CloneDlg.h"
#include "editing/dialogs/FitToTimeDlg.h"
#include "editing/dialogs/InsertTimeDlg.h"
#include "editing/dialogs/SeriesOfControllersDlg.h"
#include "editing/dialogs/SeriesOfTemposDlg.h"
#include "editing/dialogs/TransposeDlg.h"
#include "editing/dialogs/UndoHistoryDlg.h"
#include "engine/Engine.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/registry/Registry.h"
#include "platform/sys/File.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"
#include "support/TestHome.h"
#include "support/TrackEvents.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The handlers ask their document's transport whether a song plays or records; the fixture's
// documents are handed one that answers from the engine's own play state, which the transport
// commands start and stop in the program.
class EnginePlayStateTransport : public IPlayTransport {
public:
    explicit EnginePlayStateTransport(CEngine& engine) : m_engine(engine) {}
    CSeq* GetPlaySong() const override { return m_engine.GetPlaySong(); }
    bool IsRunning() const override { return m_engine.IsPlaying(); }
    bool IsRecording() const override { return m_engine.IsRecording(); }

private:
    CEngine& m_engine;
};

class DocCommandsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegUnloadAll();
        CUiApp::Ensure();
        setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
        const std::string ini = "[Options]\nCore=virtual\nSendLocalOff=0\n"
                                "[MIDI Output Devices]\n0=virtual:out_a\n";
        ASSERT_TRUE(WriteWholeFileSafely(home.File("RODOVI.INI"), ini.data(), ini.size()));
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned type) {
            boxes.push_back(text.toStdString());
            return (type & 0xF) == MB_YESNOCANCEL ? IDNO : IDOK;
        });
        SetKspRecordSink([this](const std::string& text) { recorded.push_back(text); });
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        QApplication::processEvents();
        ASSERT_NE(app.GetEngine(), nullptr);
        transport = std::make_unique<EnginePlayStateTransport>(*app.GetEngine());
        services = std::make_unique<CDocServices>(*transport);
        doc = app.GetActiveTunemillDoc();
        ASSERT_NE(doc, nullptr);
        doc->SetServices(*services);
        song = doc->GetSong();
        measure = song->GetMeterKeyMap()->NextMeasureStart(0);
        ASSERT_GT(measure, 0);
        CTrack* track = song->GetTrack(0) ? song->GetTrack(0) : CTrack::Create(song, 0);
        ASSERT_NE(track, nullptr);
        clip = CStream::Create(track, 16, true);
        ASSERT_NE(clip, nullptr);
        for (int i = 0; i < 3; ++i)
            AddNote(clip, 100 + i * 480, 60 + 2 * i);
        // A changed song stays open when another is opened.
        doc->SetModifiedFlag(true);
    }
    void TearDown() override
    {
        StopSong();
        app.ExitInstance();
        SetKspRecordSink(nullptr);
        SetMessageBoxHook(nullptr);
        RegUnloadAll();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    }

    static void AddNote(CStream* to, int tick, int key)
    {
        CEvent e;
        e.Init(CEvent::Note, tick);
        e.SetKey(key);
        e.SetVelocity(100);
        e.SetDuration(60);
        to->AppendEvent(e);
    }
    std::vector<int> Keys() const
    {
        std::vector<int> keys;
        CEvent e;
        for (int i = 0; clip->GetEvent(e, i); ++i)
            keys.push_back(e.GetKey());
        return keys;
    }
    CTrkEvtSelection* Selection() const { return doc->GetSelection(); }
    void Activate(CTunemillDoc* d)
    {
        app.GetMainFrame()->GetMdiArea()->setActiveSubWindow(app.GetFrameOf(d));
        QApplication::processEvents();
        ASSERT_EQ(app.GetActiveTunemillDoc(), d);
    }
    // Enabled and check state as the menus and bars see them.
    std::pair<bool, int> Probe(int id)
    {
        CCmdUI ui(id);
        const bool handled = app.RouteCommand(id, &ui);
        return {handled && ui.IsEnabled(), ui.GetCheck()};
    }
    // The engine plays (or records) the song on the virtual core.
    bool PlaySong(CSeq* which, bool record)
    {
        CEngine* engine = app.GetEngine();
        if (!engine || !engine->SetPlaySong(which))
            return false;
        return record ? engine->Record(nullptr, nullptr, nullptr) : engine->Play(nullptr, nullptr, nullptr);
    }
    void StopSong()
    {
        if (app.GetEngine() && app.GetEngine()->IsPlaying()) {
            EXPECT_TRUE(app.GetEngine()->Stop(nullptr, true));
        }
    }
    // Runs a command whose modal dialog `answer` fills and closes.
    bool RunWithDialog(int id, const std::function<void(QWidget*)>& answer)
    {
        bool seen = false;
        AnswerNextModal([&](QWidget* dialog) {
            seen = true;
            answer(dialog);
            // A dialog the answer left open would hold the test forever.
            if (dialog->isVisible()) {
                QWidget* focus = dialog->focusWidget();
                ADD_FAILURE() << "still open: " << dialog->windowTitle().toStdString() << " "
                              << (boxes.empty() ? std::string() : boxes.back()) << " focus "
                              << (focus ? GetDlgCtrlID(focus) : -1);
                static_cast<QDialog*>(dialog)->reject();
            }
        });
        const bool ran = app.RunCommand(id);
        EXPECT_TRUE(seen);
        return ran;
    }
    void Grab(QWidget* w, const char* name)
    {
        const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + "/" + name));
    }

    TestHome home;
    CTunemillApp app;
    std::unique_ptr<EnginePlayStateTransport> transport;
    std::unique_ptr<CDocServices> services;
    CTunemillDoc* doc = nullptr;
    CSeq* song = nullptr;
    CStream* clip = nullptr;
    int measure = 0;
    std::vector<std::string> boxes;
    std::vector<std::string> recorded;
};

} // namespace

// Each command's enabled (and check) state over the five situations the handlers tell apart.
TEST_F(DocCommandsFixture, EnableAndCheckMatrixOverSelectionAndTransportStates)
{
    enum { kNone, kEvents, kThisPlays, kOtherPlays, kRecording, kStates };
    struct Row {
        int id;
        const char* what;
        const char* enabled;  // one '1' or '0' per state, in the order above
        int check;            // expected check in every state; -1 when the command has none
    };
    const Row rows[] = {
        {ID_EDIT_UNDO, "Undo, empty history", "00000", -1},
        {ID_EDIT_HISTORY, "History, empty history", "00000", -1},
        {ID_EDIT_COPY, "Copy", "01111", -1},
        {ID_EDIT_CUT, "Cut", "11111", -1},
        {ID_EDIT_DELETE, "Delete", "11111", -1},
        {ID_EDIT_PASTE, "Paste, empty clipboard", "00000", -1},
        {ID_SELECT_BY_FILTER, "Select by Filter", "01111", -1},
        {ID_SELECT_BY_TIME, "Select by Time", "11111", -1},
        {ID_SELECT_THRU_NOW, "Thru = Now", "11111", -1},
        {ID_EDIT_SLIDE, "Slide", "01111", -1},
        {ID_EDIT_QUANTIZE, "Quantize", "01111", -1},
        {ID_EDIT_RETROGRADE, "Retrograde", "01111", -1},
        {ID_EDIT_FIT_TO_TIME, "Fit to Time", "01111", -1},
        {ID_EDIT_CREATE_CLIPS, "Create Clips (track view, not built)", "00000", -1},
        {ID_AUDIO_COMBINE, "Audio Combine, no audio events", "00000", -1},
        {56832, "MIDI plug-in menu (not built)", "00000", -1},
        {ID_INSERT_BANK_PATCH, "Insert Bank/Patch", "11000", -1},
        {ID_INSERT_TIME, "Insert Time", "11000", -1},
        {ID_INSERT_CONTROLLERS, "Series of Controllers", "11111", -1},
        {ID_INSERT_TEMPO_CHANGE, "Insert Tempo", "11111", -1},
        {ID_UPDATE_PATCH_CACHE, "Update Patch Cache without a caching port", "00000", -1},
        {ID_GO_SEARCH, "Search", "11000", -1},
        {ID_GO_SEARCH_NEXT, "Search Next", "11000", -1},
        {ID_TRACK_NAME, "Track Name", "11111", -1},
        {ID_TRACK_PORT, "Track Port", "11111", -1},
        {ID_TRACK_MUTE, "Mute", "11111", 0},
        {ID_TRACK_SOLO, "Solo", "11111", 0},
        {ID_TRACK_ARCHIVE, "Archive", "11000", 0},
        {ID_TRACK_ARM, "Arm", "11000", 0},
        {ID_TRACK_KILL, "Kill", "11111", -1},
        {ID_TRACK_SORT, "Sort", "11000", -1},
        {ID_SYNC_INTERNAL, "Sync Internal", "11010", 1},
        {ID_SYNC_MIDI, "Sync MIDI", "11010", 0},
        {ID_SEND_MMC, "Transmit MMC", "11010", 0},
        {ID_FILE_CLOSE, "Close", "11010", -1},
        {ID_METRONOME_PLAY, "Metronome during playback", "11000", 0},
        {ID_METRONOME_RECORD, "Metronome during record", "11000", 1},
        {ID_COUNT_IN_MEASURES, "Count-in measures", "11000", 1},
        {ID_COUNT_IN_BEATS, "Count-in beats", "11000", 0},
        {ID_SELECT_LOOP_REGION, "Select Loop Region", "11111", -1},
        {ID_SELECT_PUNCH_REGION, "Select Punch Region", "11111", -1},
        {ID_SURFACE_BANK8_RIGHT, "Control surface command", "11111", -1},
    };

    CTunemillDoc* other = app.OpenDocumentFile(std::string());
    ASSERT_NE(other, nullptr);
    other->SetServices(*services);
    Activate(doc);
    // Now away from the maps' entries at 0, so an empty selection has nothing in its range either.
    song->SetNow(50);

    for (int state = kNone; state < kStates; ++state) {
        SCOPED_TRACE(state);
        if (state == kNone)
            Selection()->SelectNone();
        else
            Selection()->SelectAll();
        if (state == kThisPlays || state == kRecording) {
            ASSERT_TRUE(PlaySong(song, state == kRecording));
        } else if (state == kOtherPlays) {
            ASSERT_TRUE(PlaySong(other->GetSong(), false));
        }
        ASSERT_EQ(doc->Transport().IsRunning(), state >= kThisPlays);
        for (const Row& row : rows) {
            const auto [enabled, check] = Probe(row.id);
            EXPECT_EQ(enabled, row.enabled[state] == '1') << row.id << " " << row.what;
            if (row.check >= 0) {
                EXPECT_EQ(check, row.check) << row.id << " " << row.what;
            }
        }
        StopSong();
    }
}

// From = Now, Thru = Now, From = Start and Thru = End: the new range, and what is recorded for the
// script language.
// The program's transport, which every document it opens is handed and the views' host offers: an
// edit pauses the engine only while it plays the edited song, nested pauses resume once, and the
// song plays on from where it was after the outer one.
TEST_F(DocCommandsFixture, TheProgramsTransportPausesOnlyThePlayingSongAndPlaysItOnAfter)
{
    ASSERT_NE(IViewHost::GetInstalled(), nullptr);
    IPlayTransport& transport = IViewHost::GetInstalled()->Transport();
    ASSERT_NE(&transport, &IPlayTransport::None());
    CTunemillDoc* other = app.OpenDocumentFile(std::string());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(&other->Transport(), &transport);
    CEngine& engine = *app.GetEngine();
    EXPECT_FALSE(transport.Pause(song)) << "nothing plays";

    ASSERT_TRUE(PlaySong(song, false));
    EXPECT_EQ(transport.GetPlaySong(), song);
    {
        CPlayPause pause(transport, other->GetSong());
        EXPECT_TRUE(engine.IsPlaying()) << "another song's edit pauses nothing";
    }
    {
        CPlayPause pause(transport, song);
        EXPECT_FALSE(engine.IsPlaying());
        {
            CPlayPause inner(transport, song);
        }
        EXPECT_FALSE(engine.IsPlaying()) << "the inner pause resumes nothing";
    }
    EXPECT_TRUE(engine.IsPlaying());
    EXPECT_EQ(transport.GetPlaySong(), song);
}

TEST_F(DocCommandsFixture, NowAndEdgeCommandsSetTheRange)
{
    const int m = measure;
    const int end = song->GetEndTime();
    struct Case {
        const char* what;
        int id, from, thru, now;
        int wantFrom, wantThru;
        std::string text;
    };
    const Case cases[] = {
        {"Thru = Now on a bar line ends with the bar before", ID_SELECT_THRU_NOW, 0, 10, 4 * m, 0, 4 * m - 1,
         "(= Thru " + std::to_string(4 * m - 1) + ")"},
        {"Thru = Now inside a bar", ID_SELECT_THRU_NOW, 0, 10, 4 * m + 7, 0, 4 * m + 7,
         "(= Thru " + std::to_string(4 * m + 7) + ")"},
        {"Thru = Now at 0", ID_SELECT_THRU_NOW, 0, 10, 0, 0, 0, "(= Thru 0)"},
        {"Thru = Now on a bar line where the range starts", ID_SELECT_THRU_NOW, 2 * m, 3 * m, 2 * m, 2 * m, 2 * m,
         "(= Thru " + std::to_string(2 * m) + ")"},
        {"Thru = Now before the range pulls From back", ID_SELECT_THRU_NOW, 3 * m, 3 * m + 5, m + 3, m + 3, m + 3,
         "(= Thru " + std::to_string(m + 3) + ")"},
        {"From = Now after Thru collapses the range", ID_SELECT_FROM_NOW, 0, 10, 900, 900, 900, "(= From 900)"},
        {"From = Now before Thru keeps Thru", ID_SELECT_FROM_NOW, 0, 1000, 300, 300, 1000, "(= From 300)"},
        {"From = Start keeps Thru", ID_SELECT_FROM_START, 400, 700, 50, 0, 700, "(= From 0)"},
        {"Thru = End", ID_SELECT_THRU_END, 400, 700, 50, 400, end, "(= Thru End)"},
        {"Thru = End before From pulls From back", ID_SELECT_THRU_END, end + 50, end + 60, 50, end, end,
         "(= Thru End)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Selection()->SelectTimeRange(c.from, c.thru);
        song->SetNow(c.now);
        recorded.clear();
        ASSERT_TRUE(app.RunCommand(c.id));
        EXPECT_EQ(Selection()->GetFrom(), c.wantFrom);
        EXPECT_EQ(Selection()->GetThru(), c.wantThru);
        EXPECT_EQ(recorded, std::vector<std::string>{c.text});
        // The views hear of it through the holder.
        EXPECT_EQ(doc->GetSelectionHolder()->GetSummaries().current.from, c.wantFrom);
        EXPECT_EQ(doc->GetSelectionHolder()->GetSummaries().current.thru, c.wantThru);
    }
}

TEST_F(DocCommandsFixture, SelectAllNoneAndLoopRegion)
{
    ASSERT_TRUE(app.RunCommand(ID_SELECT_ALL));
    EXPECT_TRUE(Selection()->CanEditEvents());
    EXPECT_EQ(recorded, (std::vector<std::string>{"(TrackSelect 1 -1)", "(= From 0)", "(= Thru End)"}));
    recorded.clear();
    ASSERT_TRUE(app.RunCommand(ID_SELECT_NONE));
    EXPECT_TRUE(Selection()->IsEmpty());
    EXPECT_EQ(recorded, (std::vector<std::string>{"(TrackSelect 0 -1)", "(= From 0)", "(= Thru 0)"}));

    CSeq::Loop loop;
    loop.start = 960;
    loop.end = 1900;
    song->SetLoop(loop);
    ASSERT_TRUE(app.RunCommand(ID_SELECT_LOOP_REGION));
    EXPECT_EQ(Selection()->GetFrom(), 960);
    EXPECT_EQ(Selection()->GetThru(), 1900);
    // An end before the start selects the single point at the start.
    loop.end = 100;
    song->SetLoop(loop);
    ASSERT_TRUE(app.RunCommand(ID_SELECT_LOOP_REGION));
    EXPECT_EQ(Selection()->GetFrom(), 960);
    EXPECT_EQ(Selection()->GetThru(), 960);
}

// A command without a dialog runs through the document's runner and becomes one undo step, which
// the Edit menu names and takes back.
TEST_F(DocCommandsFixture, RetrogradeIsOneUndoStepThatTheMenuNames)
{
    auto text = [&](int id) {
        CCmdUI ui(id);
        EXPECT_TRUE(app.RouteCommand(id, &ui));
        return ui.GetText();
    };
    EXPECT_EQ(text(ID_EDIT_UNDO), "&Undo \tCtrl+Z");
    ASSERT_TRUE(app.RunCommand(ID_SELECT_ALL));
    recorded.clear();
    ASSERT_TRUE(app.RunCommand(ID_EDIT_RETROGRADE));
    // The selection it ran on first (Select All's own forms came before it), then the command.
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded.front(), "(TrackSelect 0 -1)");
    EXPECT_EQ(recorded.back(), "(EditRetrograde40)");
    EXPECT_EQ(Keys(), (std::vector<int>{64, 62, 60}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    EXPECT_EQ(text(ID_EDIT_UNDO), "&Undo Retrograde\tCtrl+Z");
    EXPECT_TRUE(Probe(ID_EDIT_HISTORY).first);

    ASSERT_TRUE(app.RunCommand(ID_EDIT_UNDO));
    EXPECT_EQ(Keys(), (std::vector<int>{60, 62, 64}));
    EXPECT_FALSE(Probe(ID_EDIT_UNDO).first);
    EXPECT_EQ(text(ID_EDIT_REDO), "&Redo Retrograde\tCtrl+A");
    ASSERT_TRUE(app.RunCommand(ID_EDIT_REDO));
    EXPECT_EQ(Keys(), (std::vector<int>{64, 62, 60}));
}

// A command with a dialog: OK changes the song as one step, Cancel changes nothing.
TEST_F(DocCommandsFixture, TransposeRunsThroughItsDialog)
{
    ASSERT_TRUE(app.RunCommand(ID_SELECT_ALL));
    auto answer = [](int amount, int button) {
        return [amount, button](QWidget* dialog) {
            auto* transpose = dynamic_cast<CTransposeDlg*>(dialog);
            ASSERT_NE(transpose, nullptr);
            static_cast<QLineEdit*>(GetDlgItem(transpose, CTransposeDlg::kAmountId))->setText(QString::number(amount));
            transpose->OnCommand(button, BN_CLICKED, nullptr);
        };
    };
    RunWithDialog(ID_EDIT_TRANSPOSE, answer(12, IDOK));
    EXPECT_EQ(Keys(), (std::vector<int>{72, 74, 76}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
    RunWithDialog(ID_EDIT_TRANSPOSE, answer(5, IDCANCEL));
    EXPECT_EQ(Keys(), (std::vector<int>{72, 74, 76}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);
}

TEST_F(DocCommandsFixture, CopyThenPastePutsTheEventsAgain)
{
    ASSERT_TRUE(app.RunCommand(ID_SELECT_ALL));
    ASSERT_FALSE(Probe(ID_EDIT_PASTE).first);
    ASSERT_TRUE(RunWithDialog(ID_EDIT_COPY, [](QWidget* dialog) { static_cast<CDialog*>(dialog)->OnCommand(IDOK, BN_CLICKED, nullptr); }));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);  // Copy changes nothing
    ASSERT_TRUE(Probe(ID_EDIT_PASTE).first);
    song->SetNow(4 * measure);
    ASSERT_TRUE(RunWithDialog(ID_EDIT_PASTE, [](QWidget* dialog) { static_cast<CDialog*>(dialog)->OnCommand(IDOK, BN_CLICKED, nullptr); }));
    int notes = 0;
    const CWArray<CStream*>& clips = song->GetTrack(0)->GetStreams();
    for (int i = 0; i < clips.GetCount(); ++i)
        notes += clips.GetAt(i)->GetEventCount();
    EXPECT_EQ(notes, 6);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);

    // The clipboard's song goes with the program: a start after this one finds nothing to paste.
    app.ExitInstance();
    EXPECT_FALSE(CClipboardSong::Get().HasData());
}

// The toolbar settings change the song (and mark it changed, since the file keeps them); the
// sync buttons refuse while this song plays but not while another does.
TEST_F(DocCommandsFixture, SyncMetronomeAndMmcChangeTheSong)
{
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(app.RunCommand(ID_SYNC_MIDI));
    EXPECT_EQ(song->GetClock(), CSeq::MidiClock);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Probe(ID_SYNC_MIDI).second, 1);
    EXPECT_EQ(Probe(ID_SYNC_INTERNAL).second, 0);
    // Back to the internal clock: the song plays below without waiting for a master.
    ASSERT_TRUE(app.RunCommand(ID_SYNC_INTERNAL));
    EXPECT_EQ(song->GetClock(), CSeq::Internal);

    const CMetronome before = song->GetMetronome();
    ASSERT_TRUE(app.RunCommand(ID_METRONOME_PLAY));
    ASSERT_TRUE(app.RunCommand(ID_METRONOME_RECORD));
    ASSERT_TRUE(app.RunCommand(ID_COUNT_IN_BEATS));
    EXPECT_EQ(song->GetMetronome().soundDuringPlayback, !before.soundDuringPlayback);
    EXPECT_EQ(song->GetMetronome().soundDuringRecording, !before.soundDuringRecording);
    EXPECT_EQ(song->GetMetronome().countInUnit, CMetronome::Beats);
    ASSERT_TRUE(app.RunCommand(ID_SEND_MMC));
    EXPECT_EQ(song->GetMidiOutSettings().sendMmc, 1);

    ASSERT_TRUE(PlaySong(song, false));
    EXPECT_FALSE(app.RunCommand(ID_SYNC_SMPTE));
    EXPECT_FALSE(app.RunCommand(ID_COUNT_IN_MEASURES));
    EXPECT_EQ(song->GetClock(), CSeq::Internal);
    EXPECT_EQ(song->GetMetronome().countInUnit, CMetronome::Beats);
    StopSong();

    CTunemillDoc* other = app.OpenDocumentFile(std::string());
    ASSERT_NE(other, nullptr);
    other->SetServices(*services);
    ASSERT_TRUE(PlaySong(song, false));
    ASSERT_EQ(app.GetActiveTunemillDoc(), other);
    EXPECT_TRUE(app.RunCommand(ID_SYNC_SMPTE));
    EXPECT_EQ(other->GetSong()->GetClock(), CSeq::Smpte);
    EXPECT_EQ(song->GetClock(), CSeq::Internal);
}

TEST_F(DocCommandsFixture, TrackFlagsToggleTheCurrentTrackAndArmWaitsForStop)
{
    CTrack* track = song->GetTrack(0);
    ASSERT_TRUE(app.RunCommand(ID_TRACK_MUTE));
    EXPECT_TRUE(track->IsMuted());
    EXPECT_EQ(Probe(ID_TRACK_MUTE).second, 1);
    ASSERT_TRUE(app.RunCommand(ID_TRACK_MUTE));
    EXPECT_FALSE(track->IsMuted());
    ASSERT_TRUE(PlaySong(song, false));
    EXPECT_FALSE(app.RunCommand(ID_TRACK_ARM));
    EXPECT_FALSE(track->IsRecordArmed());
    EXPECT_TRUE(app.RunCommand(ID_TRACK_SOLO));  // solo goes on while playing
    EXPECT_TRUE(track->IsSoloed());
}

// Edit > History: the list from the newest step down to "<start>"; choosing "<start>" undoes
// every step, Clear (confirmed) empties the history.
TEST_F(DocCommandsFixture, HistoryDialogStepsToTheChosenLineAndClears)
{
    ASSERT_TRUE(app.RunCommand(ID_SELECT_ALL));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(app.RunCommand(ID_EDIT_RETROGRADE));
    ASSERT_EQ(doc->GetUndoHistory().GetCount(), 3);
    EXPECT_EQ(Keys(), (std::vector<int>{64, 62, 60}));

    ASSERT_TRUE(RunWithDialog(ID_EDIT_HISTORY, [this](QWidget* dialog) {
        auto* history = dynamic_cast<CUndoHistoryDlg*>(dialog);
        ASSERT_NE(history, nullptr);
        auto* list = static_cast<QListWidget*>(GetDlgItem(history, CUndoHistoryDlg::kListId));
        ASSERT_EQ(list->count(), 4);
        EXPECT_EQ(list->item(0)->text(), "Retrograde");
        EXPECT_EQ(list->item(3)->text(), "<start>");
        EXPECT_EQ(list->currentRow(), 0);
        Grab(history, "undo-history.png");
        list->setCurrentRow(3);
        history->OnCommand(IDOK, BN_CLICKED, nullptr);
    }));
    EXPECT_EQ(Keys(), (std::vector<int>{60, 62, 64}));
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), 0);
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 3);

    ASSERT_TRUE(RunWithDialog(ID_EDIT_HISTORY, [](QWidget* dialog) {
        static_cast<CDialog*>(dialog)->OnCommand(CUndoHistoryDlg::kClearId, BN_CLICKED, nullptr);
    }));
    EXPECT_EQ(boxes.back(), "Zap undo history?");
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 0);
    EXPECT_FALSE(Probe(ID_EDIT_HISTORY).first);
}

TEST_F(DocCommandsFixture, StatusBarFollowsTheDiskEverySecondWhileRecordingAndLightsTheLocks)
{
    CMainStatusBar* bar = app.GetMainFrame()->GetStatusBar();
    qint64 now = 100000;
    int queries = 0;
    SKeyLocks locks;
    bar->SetClock([&] { return now; });
    bar->SetDiskQuery([&](uint64_t& total, uint64_t& free) {
        ++queries;
        total = 100ull << 20;
        free = 25ull << 20;
        return true;
    });
    bar->SetLockQuery([&] { return locks; });
    app.GetMainFrame()->OnIdleUpdate();
    const int first = queries;
    EXPECT_EQ(bar->GetDiskText(), "Disk space: 25MB (25%)");
    now += 1500;
    app.GetMainFrame()->OnIdleUpdate();
    EXPECT_EQ(queries, first) << "not recording: every 5 s";
    ASSERT_TRUE(PlaySong(song, true));
    now += 100;
    app.GetMainFrame()->OnIdleUpdate();
    EXPECT_EQ(queries, first + 1) << "recording: every second";
    now += 400;
    app.GetMainFrame()->OnIdleUpdate();
    EXPECT_EQ(queries, first + 1);
    now += 700;
    app.GetMainFrame()->OnIdleUpdate();
    EXPECT_EQ(queries, first + 2);
    StopSong();

    EXPECT_FALSE(bar->IsLockShown(0));
    locks.caps = locks.scroll = true;
    now += 300;
    app.GetMainFrame()->OnIdleUpdate();
    EXPECT_TRUE(bar->IsLockShown(0));
    EXPECT_FALSE(bar->IsLockShown(1));
    EXPECT_TRUE(bar->IsLockShown(2));
    Grab(bar, "status-bar-locks.png");
    bar->SetClock(nullptr);
    bar->SetDiskQuery(nullptr);
    bar->SetLockQuery(nullptr);
}

// The Insert menu's dialogs, Fit to Time and Clone, each from its menu item through its dialog.
TEST_F(DocCommandsFixture, InsertFitAndCloneRunThroughTheirDialogs)
{
    // The notes of track 0 in time order, whichever clips hold them after each command.
    auto times = [this] {
        std::vector<int> out;
        for (const TrackEvent& te : EventsOnTrack(song->GetTrack(0)))
            if (te.event->GetType() == CEvent::Note)
                out.push_back(te.Copy().GetTime());
        std::sort(out.begin(), out.end());
        return out;
    };
    auto setText = [](QWidget* dialog, int id, const QString& text) {
        auto* edit = dynamic_cast<QLineEdit*>(GetDlgItem(dialog, id));
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(text);
    };
    auto ok = [](QWidget* dialog) { static_cast<CDialog*>(dialog)->OnCommand(IDOK, BN_CLICKED, nullptr); };

    // Insert > Time/Measures: one measure at Now 0 moves every note a measure later.
    Selection()->SelectNone();
    song->SetNow(0);
    RunWithDialog(ID_INSERT_TIME, [&](QWidget* dialog) {
        ASSERT_NE(dynamic_cast<CInsertTimeDlg*>(dialog), nullptr);
        Grab(dialog, "insert-time.png");
        ok(dialog);
    });
    EXPECT_EQ(times(), (std::vector<int>{100 + measure, 580 + measure, 1060 + measure}));
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), 1);

    // Insert > Series of Controllers: controller 7 from 0 to 127 over the first measure of track 0.
    Selection()->SelectNone();
    Selection()->SelectTrack(0, true);
    Selection()->SelectTimeRange(0, measure - 1);
    RunWithDialog(ID_INSERT_CONTROLLERS, [&](QWidget* dialog) {
        ASSERT_NE(dynamic_cast<CSeriesOfControllersDlg*>(dialog), nullptr);
        setText(dialog, CSeriesOfControllersDlg::kEndId, "127");
        ok(dialog);
    });
    int controllers = 0;
    for (const TrackEvent& e : EventsOnTrack(song->GetTrack(0)))
        controllers += e.event->GetType() == CEvent::Control && e.event->GetParamNumber() == 7;
    EXPECT_EQ(controllers, 128);

    // Insert > Series of Tempos: 100.00 to 110.00 by 1.00 over the selection.
    RunWithDialog(ID_INSERT_TEMPOS, [&](QWidget* dialog) {
        ASSERT_NE(dynamic_cast<CSeriesOfTemposDlg*>(dialog), nullptr);
        setText(dialog, CSeriesOfTemposDlg::kEndId, "110.00");
        ok(dialog);
    });
    // Eleven values over the range; Insert Time's change at the measure stays where the range ends.
    const CTempoMap* tempos = song->GetTempoMap();
    EXPECT_EQ(tempos->GetEntry(tempos->IndexAtTick(0)).tempo, 10000);
    EXPECT_EQ(tempos->GetEntry(tempos->IndexAtTick(measure - 1)).tempo, 11000);
    EXPECT_EQ(tempos->GetEntry(tempos->IndexAtTick(measure / 2)).tempo, 10500);

    // Edit > Fit to Time by event times: the first two measures into one.
    Selection()->SelectNone();
    Selection()->SelectTrack(0, true);
    Selection()->SelectTimeRange(0, 2 * measure);
    const std::vector<int> before = times();
    // The dialog opens in its remembered format, SMPTE at first: the new thru is typed in measures.
    const bool smpte = CFitToTimeDlg::GetRememberedFormat() == 1;
    RunWithDialog(ID_EDIT_FIT_TO_TIME, [&](QWidget* dialog) {
        auto* fit = dynamic_cast<CFitToTimeDlg*>(dialog);
        ASSERT_NE(fit, nullptr);
        if (smpte)
            fit->OnCommand(CFitToTimeDlg::kFormatId, BN_CLICKED, nullptr);
        dynamic_cast<QAbstractButton*>(GetDlgItem(fit, CFitToTimeDlg::kEventTimesId))->setChecked(true);
        setText(fit, CFitToTimeDlg::kNewThruId, QString::fromStdString(song->GetMeterKeyMap()->FormatMBT(measure, false)));
        ok(fit);
    });
    EXPECT_EQ(times()[0], before[0] / 2);

    // Track > Clone: the current track's clips and settings to the first free track.
    doc->SetCurrentTrack(0);
    RunWithDialog(ID_TRACK_CLONE, [&](QWidget* dialog) {
        ASSERT_NE(dynamic_cast<CCloneDlg*>(dialog), nullptr);
        ok(dialog);
    });
    ASSERT_NE(song->GetTrack(1), nullptr);
    EXPECT_EQ(song->GetTrack(1)->GetEventCount(), song->GetTrack(0)->GetEventCount());
}
