// Every enabled item of every menu of a song window does something the user can see: it changes
// the song, the selection, the transport, the clipboard, the windows or a checked state, or it
// opens a window. Each item runs on a freshly opened song, through the menu's own action, with
// any window it opens answered and closed.
#include "TrackViewFixture.h"

#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "document/DocFile.h"
#include "editing/ClipboardSong.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "engine/Engine.h"
#include "platform/profile/PrivateProfile.h"
#include "plugins/Lv2World.h"
#include "plugins/PlugInManager.h"
#include "platform/sys/File.h"
#include "song/Event.h"
#include "song/MarkerList.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/TempoMap.h"
#include "song/Track.h"

#include <QAction>
#include <QDialog>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <set>
#include <sstream>

namespace {

// Exit ends the program; the virtual piano is another program; Port asks the sound system; the
// tilings of the walk's one song window may leave it where it already is.
const std::set<int> kSkipped = {ID_APP_EXIT, ID_TOOLS_VIRTUAL_PIANO, ID_TRACK_PORT, ID_WINDOW_TILE_HORZ,
                                ID_WINDOW_TILE_VERT};
// Items whose effect a song window cannot show: Reset sends its resets to the MIDI outputs only,
// Search Next on a freshly opened song has no search to repeat, and the first recent file is the
// song open and active already, which choosing it only brings forward.
const std::set<int> kNoVisibleEffect = {ID_TRANSPORT_RESET, ID_GO_SEARCH_NEXT, ID_FILE_MRU_FILE1};

class MenuWalkTest : public TrackViewFixture {
protected:
    void SetUp() override
    {
        // The engine plays on the virtual core: Play and Record run without a sound server.
        const std::string ini = "[Options]\nCore=virtual\nSendLocalOff=0\n[MIDI Output Devices]\n0=virtual:out_a\n";
        ASSERT_TRUE(WriteWholeFileSafely(home.File("RODOVI.INI"), ini.data(), ini.size()));
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
        TrackViewFixture::SetUp();
        // The machine's LV2 plug-ins stay out of the menus: hundreds of entries, each opening its
        // dialog, and libraries that keep memory the leak checker would blame on the test.
        setenv("LV2_PATH", home.Path().c_str(), 1);
        ResetPlugInDiscovery(true);
        CLv2World::Get();  // read, as the program's start has read them by the time a menu opens
        SetMessageBoxHook([this](const QString& text, const QString&, unsigned type) {
            boxes.push_back(text.toStdString());
            // Closing a changed song: not saved.
            return (type & 0xF) == MB_YESNOCANCEL || (type & 0xF) == MB_YESNO ? IDNO : IDOK;
        });
        song = home.File("walk.sqp");
        ASSERT_TRUE(MakeSong());
    }
    void TearDown() override
    {
        if (app && app->IsTransportRunning())
            app->StopTransport();
        TrackViewFixture::TearDown();
        WritePrivateProfileString(nullptr, nullptr, nullptr, nullptr);
    }

    // A song with notes on two tracks, a marker and a tempo change, saved once through the
    // program so that every item starts from the same file.
    bool MakeSong()
    {
        CTunemillDoc* d = app->OpenDocumentFile(std::string());
        if (!d)
            return false;
        CSeq* s = d->GetSong();
        for (int number : {0, 1}) {
            CTrack* track = s->GetTrack(number) ? s->GetTrack(number) : CTrack::Create(s, number);
            CStream* clip = CStream::Create(track, 16, true);
            for (int i = 0; i < 8; ++i) {
                CEvent note;
                note.Init(CEvent::Note, i * 480);
                note.SetKey(60 + i + number);
                note.SetVelocity(90);
                note.SetDuration(240);
                clip->AppendEvent(note);
            }
        }
        const bool saved = OnSaveDocument(*d, song);
        d->SetModifiedFlag(false);
        app->CloseDocument(d);
        return saved;
    }
    CTunemillDoc* Fresh()
    {
        if (app->IsTransportRunning())
            app->StopTransport();
        while (!app->GetDocuments().empty())
            if (!app->CloseDocument(app->GetDocuments().back()))
                return nullptr;
        CTunemillDoc* d = app->OpenDocumentFile(song);
        if (!d)
            return nullptr;
        // Now and a selection away from the song's edges, so that Go and Select items move them.
        d->GetSong()->SetNow(960);
        d->SetCurrentTrack(1);
        CTrkEvtSelection* sel = d->GetSelection();
        sel->SelectTrack(1, true);
        sel->SelectTimeRange(480, 1919);
        CClipboardSong::Get().Clear();
        QApplication::processEvents();
        return d;
    }
    // What an item may change, as one text.
    std::string State()
    {
        std::ostringstream out;
        out << "docs " << app->GetDocuments().size() << " windows " << app->GetMainFrame()->GetMdiArea()->subWindowList().size();
        for (QMdiSubWindow* w : app->GetMainFrame()->GetMdiArea()->subWindowList())
            out << " [" << w->geometry().x() << "," << w->geometry().y() << "," << w->geometry().width() << ","
                << w->geometry().height() << "," << int(w->windowState()) << "," << w->isVisible() << "]";
        int visible = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            visible += w->isVisible() ? 1 : 0;
        out << " top " << visible;
        out << " playing " << app->IsTransportRunning() << " clipboard " << CClipboardSong::Get().HasData();
        // Saving writes the song's file again.
        std::error_code ec;
        out << " file " << std::filesystem::last_write_time(song, ec).time_since_epoch().count();
        if (CTunemillDoc* d = app->GetActiveTunemillDoc()) {
            CSeq* s = d->GetSong();
            CTrkEvtSelection* sel = d->GetSelection();
            out << " changes " << d->GetChangeCount() << " undo " << d->GetUndoHistory().GetCount() << "/"
                << d->GetUndoHistory().GetCursor() << " now " << s->GetNow() << " sel " << sel->GetFrom() << "-"
                << sel->GetThru() << " " << sel->GetSampleFrom() << "-" << sel->GetSampleThru() << " tracks "
                << sel->GetTracks().GetCount() << " clips " << sel->GetStreamCount() << " current "
                << d->GetCurrentTrack() << " tempos " << s->GetTempoMap()->GetCount() << " meters "
                << s->GetMeterKeyMap()->GetCount() << " markers " << s->GetMarkers()->GetCount() << " end "
                << s->GetEndTime();
            for (int i = 0; i < s->GetTracks().GetCount(); ++i) {
                const CTrack* t = s->GetTracks().GetValueAt(i);
                out << " t" << t->GetNumber() << ":" << t->GetStreams().GetCount() << "," << t->GetEventCount() << ","
                    << t->IsMuted() << t->IsSoloed() << t->IsRecordArmed();
            }
        }
        // Every item's checked state: toggles show what they changed there.
        for (QAction* top : app->GetMainFrame()->menuBar()->actions())
            if (QMenu* menu = top->menu())
                ForEachItem(menu, [&](QAction* action, int id) {
                    CCmdUI ui(id);
                    if (app->RouteCommand(id, &ui) && ui.GetCheck())
                        out << " check " << id << "=" << ui.GetCheck();
                    (void)action;
                });
        return out.str();
    }
    // Opens the menu as the user would (its update runs, places fill in), then each item.
    void ForEachItem(QMenu* menu, const std::function<void(QAction*, int)>& fn)
    {
        emit menu->aboutToShow();
        for (QAction* action : menu->actions()) {
            if (action->menu())
                ForEachItem(action->menu(), fn);
            else if (const int id = action->data().toInt())
                fn(action, id);
        }
    }
    // The menu items of the song window, by menu path.
    std::vector<std::pair<std::string, int>> Items()
    {
        std::vector<std::pair<std::string, int>> items;
        for (QAction* top : app->GetMainFrame()->menuBar()->actions())
            if (QMenu* menu = top->menu())
                ForEachItem(menu, [&](QAction* action, int id) {
                    items.emplace_back((QString(top->text()).remove('&') + " > " + QString(action->text()).remove('&').section('\t', 0, 0)).toStdString(), id);
                });
        return items;
    }
    // The item's action in a freshly opened menu bar, enabled as its menu shows it.
    QAction* FindEnabled(int id)
    {
        QAction* found = nullptr;
        for (QAction* top : app->GetMainFrame()->menuBar()->actions())
            if (QMenu* menu = top->menu())
                ForEachItem(menu, [&](QAction* action, int item) {
                    if (item == id && !found)
                        found = action;
                });
        return found && found->isEnabled() ? found : nullptr;
    }

    std::string song;
    std::vector<std::string> boxes;
};

} // namespace

TEST_F(MenuWalkTest, EveryEnabledItemOfEverySongMenuDoesSomething)
{
    ASSERT_TRUE(Fresh());
    const auto items = Items();
    ASSERT_GT(items.size(), 100u);
    std::vector<std::string> idle, ran;
    for (const auto& [path, id] : items) {
        if (kSkipped.count(id))
            continue;
        if (!Fresh()) {
            ADD_FAILURE() << "cannot reopen the song before " << path;
            break;
        }
        QAction* action = FindEnabled(id);
        if (!action || kNoVisibleEffect.count(id))
            continue;
        // Choosing the choice already made (a checked item of a group) changes nothing.
        CCmdUI probe(id);
        if (app->RouteCommand(id, &probe) && probe.GetCheck())
            continue;
        const std::string before = State();
        const size_t boxesBefore = boxes.size();
        std::vector<std::string> opened;
        // Any window the item opens is noted and closed; a window may open another.
        QTimer closer;
        closer.setInterval(5);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened.push_back(modal->windowTitle().toStdString());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        closer.start();
        action->trigger();
        QApplication::processEvents();
        closer.stop();
        const std::string after = State();
        ran.push_back(path);
        if (opened.empty() && boxes.size() == boxesBefore && after == before)
            idle.push_back(path + " (" + std::to_string(id) + ")");
    }
    std::string list;
    for (const std::string& item : idle)
        list += "\n  " + item;
    EXPECT_TRUE(idle.empty()) << idle.size() << " of " << ran.size() << " enabled items did nothing:" << list;
    EXPECT_GT(ran.size(), 60u);
}
