// Editing an audio event in an outside wave editor: normalize-audio as the "WaveEditor" tool on the
// event of a sox-made file, reloaded at the next activation as one undo step whose audio equals
// normalize-audio run on a copy, the file path with blanks and shell characters arriving as one
// argument (strace), the private folder; the watcher's index tracking, a deleted clip, and the
// Yes/No to All answers over two watchers.
#include "app/GenericTool.h"
#include "app/OutsideWaveEdit.h"
#include "app/ToolFileFolder.h"
#include "app/WaveWatcher.h"
#include "app/Watcher.h"
#include "audio/AudDocument.h"
#include "document/TunemillDoc.h"
#include "editing/ImportWaveFile.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/AudioStoreFixture.h"
#include "support/ModalAnswer.h"
#include "support/TestHome.h"
#include "ui/YesNoAllDlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

#include <deque>
#include <functional>
#include <fstream>

namespace {

// Answers every "reload?" box that opens with the next button of the list, by a real click.
class CYesNoAllAnswers {
public:
    explicit CYesNoAllAnswers(const std::deque<int>& buttons) : m_answers(Steps(buttons)) {}
    QStringList questions;

private:
    std::vector<ModalAnswers<CYesNoAllDlg>::Step> Steps(const std::deque<int>& buttons)
    {
        std::vector<ModalAnswers<CYesNoAllDlg>::Step> steps;
        for (int id : buttons)
            steps.push_back([this, id](CYesNoAllDlg* dlg) {
                questions.push_back(dlg->windowTitle());
                auto* button = qobject_cast<QAbstractButton*>(GetDlgItem(dlg, id));
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
            });
        return steps;
    }
    ModalAnswers<CYesNoAllDlg> m_answers;
};

class OutsideWaveEdit : public AudioStoreFixture {
protected:
    void SetUp() override
    {
        AudioStoreFixture::SetUp();
        CUiApp::Ensure();
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime)
            m_oldRuntime = runtime;
        m_hadRuntime = runtime != nullptr;
        std::filesystem::create_directories(m_root + "/run");
        setenv("XDG_RUNTIME_DIR", (m_root + "/run").c_str(), 1);
        doc = std::make_unique<CTunemillDoc>(16);
        song = doc->GetSong();
    }
    void TearDown() override
    {
        DeleteWatchers();
        doc.reset();
        ResetToolFileFolder();
        if (m_hadRuntime)
            setenv("XDG_RUNTIME_DIR", m_oldRuntime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        AudioStoreFixture::TearDown();
    }
    // A mono event made from a sox file on track number, named description; answers its clip.
    CStream* AddEvent(int number, const std::string& description, const std::string& synth)
    {
        const std::string path = File("source" + std::to_string(number) + ".wav");
        Sh("sox -D -n -r 44100 -c 1 -b 16 '" + path + "' synth " + synth);
        EXPECT_EQ(ImportWaveFile(doc.get(), number, 0, path, -1, false), waveImported);
        CStream* clip = song->GetTrack(number)->GetStreams().GetAt(0);
        clip->GetEventPtr(0, nullptr)->GetAudEvent()->SetDescription(description);
        return clip;
    }
    void Export(CStream* clip, int index, const std::string& path)
    {
        ASSERT_TRUE(clip->GetEventPtr(index, nullptr)->GetAudEvent()->ExportRiffWave(
            song->GetAudDocument()->GetSampleRate(), path.c_str()));
    }
    static QStringList FolderEntries()
    {
        return QDir(GetToolFileFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    std::unique_ptr<CTunemillDoc> doc;
    CSeq* song = nullptr;
    TestHome home;
    std::string m_oldRuntime;
    bool m_hadRuntime = false;
};

}  // namespace

TEST_F(OutsideWaveEdit, NormalizeAudioReloadsAsOneUndoStep)
{
    const char* name = "My Take $(id) `x`; 50%";
    CStream* clip = AddEvent(0, name, "0.5 sine 440 vol 0.2");
    ASSERT_TRUE(doc->GetSelection()->SelectEvent(clip, 0));
    ASSERT_TRUE(SelectionHoldsAudioEvent(*doc));
    // What normalize-audio makes of the event's audio, run on a copy.
    const std::string before = File("before.wav"), expected = File("expected.wav");
    Export(clip, 0, before);
    Sh("cp '" + before + "' '" + expected + "' && normalize-audio -q '" + expected + "'");

    // The editor: normalize-audio under strace, which logs the program's arguments as it got them.
    const std::string log = File("execve.log"), wrapper = File("editor.sh");
    {
        std::ofstream out(wrapper);
        out << "#!/bin/sh\nexec strace -f -s 4096 -e trace=execve -o '" << log << "' normalize-audio -q \"$@\"\n";
    }
    ::chmod(wrapper.c_str(), 0755);
    CGenericTool tool;
    tool.type = CGenericTool::kWaveEditor;
    tool.exePath = QString::fromStdString(wrapper);
    tool.menuText = QStringLiteral("Normalize");
    const size_t undoSteps = doc->GetUndoHistory().GetCount();
    RunWaveEditorTool(tool, *doc);
    ASSERT_EQ(GetWatcherCount(), 1);

    // The private folder: the user's alone, holding the one file named after the event.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(GetToolFileFolder()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const QString file = GetToolFileFolder() + QStringLiteral("/Tool copy 1 of My Take $(id) `x`_ 50%.wav");
    EXPECT_EQ(FolderEntries(), QStringList{QFileInfo(file).fileName()});

    // Wait for the editor to finish (the watcher asks the process as the poll would).
    for (int i = 0; i < 400 && ReadWholeFile(log).find("+++ exited with") == std::string::npos; ++i)
        QTest::qWait(25);
    const std::string trace = ReadWholeFile(log);
    EXPECT_NE(trace.find("[\"normalize-audio\", \"-q\", \"" + file.toStdString() + "\"]"), std::string::npos) << trace;

    // The next activation: Yes reloads; the editor has ended, so the watch ends and the file goes.
    CYesNoAllAnswers answers({IDYES});
    for (int i = 0; i < 200 && GetWatcherCount() > 0; ++i) {
        PollWatchers();
        if (GetWatcherCount() > 0)
            QTest::qWait(25);
    }
    EXPECT_EQ(answers.questions, QStringList{QString::fromLatin1("Audio Event '%1' - Hearthdesk").arg(name)});
    EXPECT_EQ(GetWatcherCount(), 0);
    EXPECT_TRUE(FolderEntries().isEmpty());
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), undoSteps + 1);
    const std::string after = File("after.wav");
    Export(clip, 0, after);
    EXPECT_TRUE(SameSamples(after, expected));

    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    const std::string undone = File("undone.wav");
    Export(clip, 0, undone);
    EXPECT_TRUE(SameSamples(undone, before));
}

// The watched index follows the clip's inserts, deletes and swaps; an event deleted (also inside a
// deleted run) ends the watch, as does the clip's deletion; either way the file goes.
TEST_F(OutsideWaveEdit, IndexTrackingAndLostEvents)
{
    CStream* clip = AddEvent(0, "Take", "0.1 sine 300");
    ASSERT_TRUE(EnsureToolFileFolder());
    const struct {
        const char* what;
        int start;
        std::function<void(CStream*)> change;
        int index;
    } cases[] = {
        {"insert before", 3, [](CStream* c) { c->FireEventsInserted(1, 2); }, 5},
        {"insert at", 3, [](CStream* c) { c->FireEventsInserted(3, 1); }, 4},
        {"insert after", 3, [](CStream* c) { c->FireEventsInserted(4, 2); }, 3},
        {"delete before", 3, [](CStream* c) { c->FireEventsDeleted(0, 2); }, 1},
        {"delete it", 3, [](CStream* c) { c->FireEventsDeleted(3, 1); }, -1},
        {"delete a run over it", 3, [](CStream* c) { c->FireEventsDeleted(2, 3); }, -1},
        {"delete after", 3, [](CStream* c) { c->FireEventsDeleted(4, 5); }, 3},
        {"swap it", 3, [](CStream* c) { c->FireEventsSwapped(3, 7); }, 7},
        {"swap into it", 3, [](CStream* c) { c->FireEventsSwapped(0, 3); }, 0},
        {"swap others", 3, [](CStream* c) { c->FireEventsSwapped(0, 1); }, 3},
    };
    for (const auto& c : cases) {
        const QString file = CreateToolFile("Take", false);
        ASSERT_FALSE(file.isEmpty());
        auto* watcher = new CWaveWatcher(file, clip, c.start);
        AddWatcher(watcher);
        c.change(clip);
        EXPECT_EQ(watcher->GetIndex(), c.index) << c.what;
        PollWatchers();
        EXPECT_EQ(GetWatcherCount(), c.index < 0 ? 0 : 1) << c.what;
        EXPECT_EQ(QFile::exists(file), c.index >= 0) << c.what;
        DeleteWatchers();
        EXPECT_FALSE(QFile::exists(file)) << c.what;
    }

    // The clip deleted while the editor runs: the next activation ends the watch.
    const QString file = CreateToolFile("Take", true);
    EXPECT_EQ(QFileInfo(file).fileName(), "TOOL0001.wav");
    auto* watcher = new CWaveWatcher(file, clip, 0);
    AddWatcher(watcher);
    CStream::Destroy(clip);
    EXPECT_EQ(watcher->GetClip(), nullptr);
    PollWatchers();
    EXPECT_EQ(GetWatcherCount(), 0);
    EXPECT_FALSE(QFile::exists(file));
}

// Two changed files in one pass: "Yes to All" and "No to All" answer for the rest of the pass, "Yes"
// and "No" for one file; the next pass asks again.
TEST_F(OutsideWaveEdit, YesAndNoToAllOverTwoWatchers)
{
    CStream* first = AddEvent(0, "First", "0.2 sine 300 vol 0.1");
    CStream* second = AddEvent(1, "Second", "0.2 sine 500 vol 0.1");
    ASSERT_TRUE(EnsureToolFileFolder());
    const std::string louder = File("louder.wav");
    Sh("sox -D -n -r 44100 -c 1 -b 16 '" + louder + "' synth 0.3 sine 700 vol 0.8");
    const struct {
        const char* what;
        std::deque<int> buttons;
        int questions;
        bool firstReloaded, secondReloaded;
    } cases[] = {
        {"yes to all", {IDC_YES_ALL}, 1, true, true},
        {"no to all", {IDC_NO_ALL}, 1, false, false},
        {"no, yes", {IDNO, IDYES}, 2, true, false},
        {"yes, no to all", {IDYES, IDC_NO_ALL}, 2, false, true},
    };
    const int64_t short1 = first->GetEventPtr(0, nullptr)->GetAudEvent()->GetDuration();
    for (const auto& c : cases) {
        // The newest watcher is asked first: the second clip's.
        std::vector<QString> files;
        for (CStream* clip : {first, second}) {
            files.push_back(CreateToolFile(clip == first ? "First" : "Second", false));
            Export(clip, 0, files.back().toStdString());
            AddWatcher(new CWaveWatcher(files.back(), clip, 0));
        }
        QTest::qWait(20);
        for (const QString& f : files)
            Sh("cp '" + louder + "' '" + f.toStdString() + "'");
        doc->GetUndoHistory().Clear();
        CYesNoAllAnswers answers(c.buttons);
        PollWatchers();
        EXPECT_EQ(answers.questions.size(), c.questions) << c.what;
        const bool firstReloaded = first->GetEventPtr(0, nullptr)->GetAudEvent()->GetDuration() != short1;
        const bool secondReloaded = second->GetEventPtr(0, nullptr)->GetAudEvent()->GetDuration() != short1;
        EXPECT_EQ(firstReloaded, c.firstReloaded) << c.what;
        EXPECT_EQ(secondReloaded, c.secondReloaded) << c.what;
        EXPECT_EQ(doc->GetUndoHistory().GetCount(), int(c.firstReloaded) + int(c.secondReloaded)) << c.what;
        // Without an editor process the watch goes on; nothing changed since, nothing is asked.
        EXPECT_EQ(GetWatcherCount(), 2);
        CYesNoAllAnswers none({});
        PollWatchers();
        EXPECT_TRUE(none.questions.isEmpty()) << c.what;
        DeleteWatchers();
        for (const auto& e : {first, second})
            while (e->GetEventPtr(0, nullptr)->GetAudEvent()->GetDuration() != short1 && doc->GetUndoHistory().Undo()) {
            }
    }
}
