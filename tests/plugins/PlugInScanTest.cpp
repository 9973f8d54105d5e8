// The LV2 plug-ins are read on a thread of their own: the Edit menu opens at once while they are
// read, its audio popup says it is scanning, and fills in with the same commands once the reading
// has ended, the menu still open. The reading is held on a bundle whose manifest is a pipe, as a
// slow disk would hold it. The program in-process.
#include "PlugInFixture.h"

#include "support/AppViewFixture.h"

#include "editing/TrkEvtSelection.h"
#include "plugins/PlugInClassId.h"
#include "plugins/ui/PlugInMenus.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/track/TrackViewFactory.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// An LV2 bundle whose manifest is a pipe: reading the plug-ins stops there until Release, then
// every opening of the pipe is answered. A watchdog releases it after a minute, so that a caller
// that waited for the reading fails the test (Held turns false) instead of hanging it.
class CHeldBundle {
public:
    explicit CHeldBundle(const std::string& lv2Folder) : m_manifest(lv2Folder + "/held.lv2/manifest.ttl")
    {
        std::filesystem::create_directories(lv2Folder + "/held.lv2");
        m_made = mkfifo(m_manifest.c_str(), 0600) == 0;
        m_feeder = std::thread([this] { Feed(); });
    }
    ~CHeldBundle()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_released = m_ended = true;
        }
        m_wake.notify_all();
        m_feeder.join();
    }
    bool Made() const { return m_made; }
    // How many times a reader was answered.
    int Openings() const { return m_openings; }
    bool Held() const { return !m_released; }
    void Release()
    {
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_released = true;
        }
        m_wake.notify_all();
    }

private:
    void Feed()
    {
        std::unique_lock<std::mutex> guard(m_lock);
        if (!m_wake.wait_for(guard, 60s, [this] { return m_released.load(); }))
            m_released = true;
        while (!m_ended) {
            guard.unlock();
            // Succeeds only while a reader has the pipe open (or waits to).
            const int fd = open(m_manifest.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                const char text[] = "# a bundle read slowly\n";
                (void)!write(fd, text, sizeof text - 1);
                ++m_openings;  // before the reader sees the end
                close(fd);
            }
            guard.lock();
            m_wake.wait_for(guard, 10ms, [this] { return m_ended; });
        }
    }

    std::string m_manifest;
    bool m_made = false;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::atomic<bool> m_released{false};
    bool m_ended = false;
    std::atomic<int> m_openings{0};
    std::thread m_feeder;
};

QMenu* TopMenu(QMenuBar* bar, const QString& title)
{
    for (QAction* top : bar->actions())
        if (top->text() == title)
            return top->menu();
    return nullptr;
}

QMenu* PopupOf(const QMenu* menu, const QString& title)
{
    for (QAction* a : menu->actions())
        if (a->menu() && a->text() == title)
            return a->menu();
    return nullptr;
}

// Text and command id of every item, families' items after their title.
std::vector<std::pair<QString, int>> Items(const QMenu* menu)
{
    std::vector<std::pair<QString, int>> items;
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        items.emplace_back(a->text(), a->data().toInt());
        if (a->menu())
            for (const auto& item : Items(a->menu()))
                items.push_back(item);
    }
    return items;
}

class PlugInScan : public AppViewFixture {
protected:
    void RegisterFactories() override { RegisterTrackViewFactory(); }
    void PrepareHome() override
    {
        std::filesystem::create_directories(home.File("mfx"));
        std::filesystem::copy_file(hd::test::BuildPath(HD_TEST_MFX), home.File("mfx/hd_test_mfx.so"));
        CMidiFxRegistry::Rescan();
        if (!plugtest::PackageInstalled("swh-lv2"))
            GTEST_SKIP() << "swh-lv2 is not installed";
        lv2 = std::make_unique<plugtest::Lv2Path>(home.File("lv2"), std::vector<std::string>{"swh-lv2"});
        held = std::make_unique<CHeldBundle>(home.File("lv2"));
        ASSERT_TRUE(held->Made());
        // Nothing read yet, as at the program's start.
        ResetPlugInDiscovery(true);
    }
    void TearDown() override
    {
        if (held)
            held->Release();  // the program's exit waits for its reading
        AppViewFixture::TearDown();
        ResetPlugInDiscovery(true);
        held.reset();
        lv2.reset();
        CMidiFxRegistry::Rescan();
    }

    std::unique_ptr<plugtest::Lv2Path> lv2;
    std::unique_ptr<CHeldBundle> held;
};

TEST_F(PlugInScan, TheEditMenuOpensWhileThePlugInsAreReadAndFillsInAfter)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    CTrack* track = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
    CStream* clip = CStream::Create(track, 4, true);
    clip->AppendEvent(plugtest::NoteAt(0, 60));
    app->GetMainFrame()->OnIdleUpdate();
    QMenu* edit = TopMenu(app->GetMainFrame()->menuBar(), "&Edit");
    ASSERT_NE(edit, nullptr);

    // As the program does at its start.
    CLv2World::StartLoading();
    edit->popup(app->GetMainFrame()->mapToGlobal(QPoint(40, 30)));
    QApplication::processEvents();
    ASSERT_TRUE(held->Held()) << "the menu waited for the reading";
    EXPECT_FALSE(CLv2World::IsLoaded());
    ASSERT_TRUE(edit->isVisible());
    QMenu* midi = PopupOf(edit, "&MIDI Effects");
    ASSERT_NE(midi, nullptr) << "the MIDI effects need no reading";
    EXPECT_EQ(Items(midi).size(), 4u);
    QMenu* scanning = PopupOf(edit, "A&udio Effects");
    ASSERT_NE(scanning, nullptr);
    ASSERT_EQ(scanning->actions().size(), 1);
    EXPECT_EQ(scanning->actions()[0]->text(), QStringLiteral("Scanning for plug-ins…"));
    EXPECT_FALSE(scanning->actions()[0]->isEnabled());
    scanning->popup(edit->mapToGlobal(edit->actionGeometry(scanning->menuAction()).topRight()));
    QApplication::processEvents();
    GrabTo(edit, "plugins", "edit-menu-scanning.png");
    GrabTo(scanning, "plugins", "edit-menu-scanning-popup.png");

    held->Release();
    QMenu* audio = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            audio = PopupOf(edit, "A&udio Effects");
            return audio && !audio->actions().empty() && audio->actions()[0]->text() != QStringLiteral("Scanning for plug-ins…");
        },
        60000));
    EXPECT_TRUE(edit->isVisible()) << "filled in while open";
    EXPECT_EQ(PopupOf(edit, "&MIDI Effects"), midi);
    int separatorsAfterAudio = 0;
    const QList<QAction*> actions = edit->actions();
    for (qsizetype i = actions.indexOf(audio->menuAction()) + 1; i < actions.size() && actions[i]->isSeparator(); ++i)
        ++separatorsAfterAudio;
    EXPECT_EQ(separatorsAfterAudio, 1);

    // The same items and command ids as a menu made after the reading.
    QMenu reference;
    reference.addAction("AUDIO PLUGIN ROOT");
    QMenu* expected = AddPlugInPopup(CAudioPlugInManager::GetInstance(), &reference, false);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(Items(audio), Items(expected));
    EXPECT_GT(Items(audio).size(), 10u);

    // Wired as the others: audio filters need a selection.
    const CAudioPlugInManager& manager = CAudioPlugInManager::GetInstance();
    int ampId = 0;
    for (int i = 0; i < manager.GetCount(); ++i)
        if (manager.GetEntry(i)->GetClassId() == ClassIdFromUri(plugtest::kAmpUri))
            ampId = manager.FirstCommandId() + i;
    QAction* amp = nullptr;
    QList<QMenu*> menus = audio->findChildren<QMenu*>();
    menus << audio;
    for (QMenu* m : menus)
        for (QAction* a : m->actions())
            if (!a->menu() && a->data().toInt() == ampId)
                amp = a;
    ASSERT_NE(amp, nullptr);
    QMenu* ampMenu = qobject_cast<QMenu*>(amp->parent());
    ASSERT_NE(ampMenu, nullptr);
    emit ampMenu->aboutToShow();
    EXPECT_FALSE(amp->isEnabled());
    doc->GetSelection()->SelectStream(clip);
    emit ampMenu->aboutToShow();
    EXPECT_TRUE(amp->isEnabled());
    edit->hide();

    // Opened again: nothing more.
    emit edit->aboutToShow();
    int audioPopups = 0;
    for (QAction* a : edit->actions())
        audioPopups += a->menu() && a->text() == "A&udio Effects";
    EXPECT_EQ(audioPopups, 1);
}

// Code that needs the plug-ins while they are read waits for that reading instead of reading
// them a second time beside it (which would open the held manifest again).
TEST_F(PlugInScan, GetWaitsForTheReadingUnderWay)
{
    CLv2World::StartLoading();
    std::thread release([this] {
        std::this_thread::sleep_for(100ms);
        held->Release();
    });
    const SLv2PlugInInfo* amp = CLv2World::Get().Find(ClassIdFromUri(plugtest::kAmpUri));
    release.join();
    EXPECT_NE(amp, nullptr);
    EXPECT_TRUE(CLv2World::IsLoaded());
    EXPECT_EQ(held->Openings(), 1) << "one reading, the one started";
}

}  // namespace
