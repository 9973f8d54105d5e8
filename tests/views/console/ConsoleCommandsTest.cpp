// The console's commands through the user's paths: letter keys and the tool bar's checks, the
// strip, control and button menus (joining and leaving groups, Set Start, Snap-To, Hide Module,
// Add Track as one undo step), Update turned on, Edit Automation Data, and the two dialogs.
// Pictures go to build/test/test-output/console.
#include "ConsoleOfDocument.h"

#include "console/ConsoleGroup.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/UndoHistory.h"
#include "platform/ui/MessageBox.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"
#include "views/base/AppViews.h"
#include "ui/FakeEdit.h"
#include "views/console/AuxStrip.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ColorMenu.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/GroupPropertiesDlg.h"
#include "views/console/MidiTrackStrip.h"
#include "views/console/ModuleManagerDlg.h"
#include "views/piano/PianoRollViewFactory.h"
#include "views/track/TrackViewFactory.h"
#include "support/ModalAnswer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace {

// Every action of a menu and its submenus, depth first.
void Walk(QMenu* menu, const std::function<void(QAction*)>& fn)
{
    for (QAction* a : menu->actions()) {
        fn(a);
        if (a->menu())
            Walk(a->menu(), fn);
    }
}

QAction* Find(QMenu* menu, const QString& text)
{
    QAction* found = nullptr;
    Walk(menu, [&](QAction* a) {
        if (!found && a->text() == text)
            found = a;
    });
    return found;
}

QStringList Texts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return out;
}

class ConsoleCommands : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterConsoleViewFactory();
        RegisterPianoRollViewFactory();
    }
    void TearDown() override
    {
        CConsoleView::SetMenuHook(nullptr);
        SetBeepHook(nullptr);
        AppViewFixture::TearDown();
    }
    CConsoleView* Open(std::initializer_list<int> tracks)
    {
        if (!OpenDocument(std::string()))
            return nullptr;
        for (int n : tracks) {
            CTrack* t = CTrack::Create(doc->GetSong(), n);
            t->SetName(("Track " + std::to_string(n)).c_str());
            t->SetChannel(n - 1);
        }
        if (QMdiSubWindow* current = app->GetMainFrame()->GetMdiArea()->currentSubWindow())
            current->showNormal();
        return consoletest::ConsoleOf(doc);
    }
    static CMidiTrackStrip* Strip(CConsoleView* console, int track) { return consoletest::MidiStripOf(console, track); }
    // The next menu is answered with the item of that text (none for an empty text); the menu's
    // texts are kept, and its picture saved under the name when one is given.
    void Answer(const QString& text, const char* picture = nullptr, const QString& submenu = QString())
    {
        CConsoleView::SetMenuHook([this, text, picture, submenu](QMenu* menu, const QPoint& at) -> QAction* {
            shown = Texts(menu);
            if (picture) {
                menu->popup(at);
                QApplication::processEvents();
                QMenu* sub = nullptr;
                if (QAction* s = submenu.isEmpty() ? nullptr : Find(menu, submenu); s && s->menu()) {
                    sub = s->menu();
                    menu->setActiveAction(s);
                    sub->popup(menu->mapToGlobal(menu->actionGeometry(s).topRight()));
                    if (!sub->actions().isEmpty())
                        sub->setActiveAction(sub->actions().at(std::min<int>(7, int(sub->actions().size()) - 1)));
                    QApplication::processEvents();
                    // The menu and its open submenu side by side, as the user sees them.
                    QPixmap both(menu->width() + sub->width(), std::max(menu->height(), sub->height()));
                    both.fill(Qt::white);
                    QPainter painter(&both);
                    painter.drawPixmap(0, 0, menu->grab());
                    painter.drawPixmap(menu->width(), 0, sub->grab());
                    painter.end();
                    const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/console");
                    QDir().mkpath(dir);
                    EXPECT_TRUE(both.save(dir + "/" + picture));
                    sub->hide();
                } else {
                    GrabTo(menu, "console", picture);
                }
                menu->hide();
            }
            return text.isEmpty() ? nullptr : Find(menu, text);
        });
    }
    void RightClick(QWidget* w)
    {
        QTest::mousePress(w, Qt::RightButton, Qt::NoModifier, w->rect().center());
        QTest::mouseRelease(w, Qt::RightButton, Qt::NoModifier, w->rect().center());
        QApplication::processEvents();
    }
    QStringList shown;
};

// Acts on a widget as soon as find gives one: a modal dialog, an editor.
void WhenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> act)
{
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, find, act] {
        if (QWidget* w = find()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

void WhenModal(std::function<void(QWidget*)> act)
{
    AnswerWhenShown(std::move(act), 20);
}

QAction* ToolAction(CConsoleView* console, int id)
{
    for (QToolBar* bar : console->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->data().toInt() == id)
                return a;
    return nullptr;
}

// The letters post their commands; the tool bar's toggles follow. M opens the module manager.
TEST_F(ConsoleCommands, LetterKeysPostCommandsAndTheToolBarFollows)
{
    CConsoleView* console = Open({1, 2});
    ASSERT_NE(console, nullptr);
    console->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    struct Row {
        char key;
        int id;
        std::function<bool()> state;
    };
    const std::vector<Row> table = {
        {'a', ID_CONSOLE_RECORD_AUTOMATION, [&] { return console->GetRecordAutomation(); }},
        {'C', ID_CONSOLE_RECORD_METERS, [&] { return console->GetRecordMeters(); }},
        {'p', ID_CONSOLE_PEAKS_ONLY, [&] { return console->GetPeaksOnly(); }},
        {'U', ID_CONSOLE_UPDATE_AUTOMATION, [&] { return console->GetFollowAutomation(); }},
        {'y', ID_CONSOLE_PLAY_METERS, [&] { return console->GetPlaybackMeters(); }},
    };
    for (const Row& row : table) {
        QAction* action = ToolAction(console, row.id);
        ASSERT_NE(action, nullptr) << row.key;
        const bool before = row.state();
        EXPECT_EQ(action->isChecked(), before) << row.key;
        QTest::keyClick(console, row.key);
        QApplication::processEvents();
        EXPECT_EQ(row.state(), !before) << row.key;
        EXPECT_EQ(action->isChecked(), !before) << row.key;
    }
    GrabTo(console->GetChildFrame(), "console", "toolbar_after_keys.png");

    // S: a snapshot, one undo step.
    const int steps = doc->GetUndoHistory().GetCount();
    QTest::keyClick(console, 's');
    QApplication::processEvents();
    EXPECT_EQ(doc->GetUndoHistory().GetCount(), steps + 1);

    // M: the module manager, cancelled.
    bool opened = false;
    WhenModal([&](QWidget* modal) {
        if (auto* dlg = dynamic_cast<CModuleManagerDlg*>(modal)) {
            opened = true;
            dlg->OnCommand(IDCANCEL, BN_CLICKED, nullptr);
        }
    });
    QTest::keyClick(console, 'm');
    for (int i = 0; i < 50 && !opened; ++i)
        QTest::qWait(20);
    EXPECT_TRUE(opened);

    // A letter typed in a strip control is the strip's: nothing toggles.
    const bool recording = console->GetRecordAutomation();
    CConsoleFader& fader = Strip(console, 1)->VolumeFader();
    fader.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&fader, 'a');
    QApplication::processEvents();
    EXPECT_EQ(console->GetRecordAutomation(), recording);
}

TEST_F(ConsoleCommands, ShowKindsAndHideModule)
{
    CConsoleView* console = Open({1, 2, 3});
    ASSERT_NE(console, nullptr);
    doc->SetModifiedFlag(false);
    console->OnCmdMsg(ID_CONSOLE_SHOW_MIDI, nullptr);
    for (int t : {1, 2, 3})
        EXPECT_FALSE(Strip(console, t)->IsStripVisible()) << t;
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(console->GetTotalWidth(), console->GetAuxContainer() ? console->GetAuxContainer()->width() : 0);
    console->OnCmdMsg(ID_CONSOLE_SHOW_MIDI, nullptr);
    for (int t : {1, 2, 3})
        EXPECT_TRUE(Strip(console, t)->IsStripVisible()) << t;

    // The strip's menu: current-track item on top for a track strip; Hide Module hides it.
    Answer(QStringLiteral("Hide Module"), "strip_menu.png", QStringLiteral("Add Track"));
    RightClick(Strip(console, 2));
    EXPECT_EQ(shown, (QStringList{"Set As Current Track", "-", "Hide Module", "-", "Add Track"}));
    EXPECT_FALSE(Strip(console, 2)->IsStripVisible());
    EXPECT_TRUE(Strip(console, 3)->IsStripVisible());

    // Set As Current Track.
    Answer(QStringLiteral("Set As Current Track"));
    RightClick(Strip(console, 3));
    EXPECT_EQ(doc->GetCurrentTrack(), 3);
}

// Add Track before a strip is one "Insert Track" step; Undo gives back the same song as songdump
// shows it. From the aux container's menu the track goes after the last track strip. With a track
// on the last number the insert is refused. Audio is greyed without audio outputs.
TEST_F(ConsoleCommands, AddTrackInsertsAsOneUndoStep)
{
    CConsoleView* console = Open({1, 2, 4, 5, 6});
    ASSERT_NE(console, nullptr);
    CStream* clip = CStream::Create(doc->GetSong()->GetTrack(5), 16, true);
    CEvent e;
    e.InitWithData(CEvent::Control, 7, 99);
    e.SetTime(120);
    clip->InsertEvents(0, e, 1);
    const std::string before = home.File("before.sqp"), after = home.File("after.sqp");
    ASSERT_TRUE(OnSaveDocument(*doc, before));

    Answer(QStringLiteral("MIDI"), "strip_menu_add_track.png", QStringLiteral("Add Track"));
    RightClick(Strip(console, 5));
    ASSERT_NE(doc->GetSong()->GetTrack(7), nullptr);
    EXPECT_EQ(doc->GetSong()->GetTrack(6)->GetStreams().GetCount(), 1);
    EXPECT_EQ(doc->GetSong()->GetTrack(5)->GetStreams().GetCount(), 0);
    EXPECT_EQ(doc->GetSong()->GetTrack(5)->GetPort(), 0);
    EXPECT_NE(Strip(console, 5), nullptr);
    const CUndoHistory& history = doc->GetUndoHistory();
    ASSERT_GT(history.GetCount(), 0);
    EXPECT_EQ(std::string(history.GetAt(history.GetCount() - 1)->GetName()), "Insert Track");

    ASSERT_TRUE(app->RunCommand(ID_EDIT_UNDO));
    QApplication::processEvents();
    ASSERT_TRUE(OnSaveDocument(*doc, after));
    const std::string dump = hd::test::BuildPath("tools") + "/songdump/songdump '";
    const auto [dumpBefore, statusBefore] = RunCommandLine(dump + before + "'");
    const auto [dumpAfter, statusAfter] = RunCommandLine(dump + after + "'");
    ASSERT_EQ(statusBefore, 0);
    ASSERT_EQ(statusAfter, 0);
    ASSERT_FALSE(dumpBefore.empty());
    EXPECT_EQ(dumpAfter, dumpBefore);

    // From the aux container: after the last track strip, nothing renumbered.
    if (CAuxStripContainer* aux = console->GetAuxContainer()) {
        ASSERT_EQ(doc->GetSong()->GetTrack(7), nullptr);
        Answer(QStringLiteral("MIDI"));
        RightClick(aux);
        EXPECT_EQ(shown, (QStringList{"Hide Module", "-", "Add Track"}));
        ASSERT_NE(doc->GetSong()->GetTrack(7), nullptr);
        EXPECT_NE(Strip(console, 7), nullptr);
        EXPECT_EQ(doc->GetSong()->GetTrack(5)->GetStreams().GetCount(), 1);
        EXPECT_EQ(doc->GetSong()->GetTrack(6)->GetName(), std::string("Track 6"));
    }

    // No audio outputs here: the Audio item is greyed.
    QAction* audio = nullptr;
    CConsoleView::SetMenuHook([&](QMenu* menu, const QPoint&) -> QAction* {
        if (QAction* a = Find(menu, QStringLiteral("Audio")))
            audio = a, shown = QStringList{a->isEnabled() ? "enabled" : "greyed"};
        return nullptr;
    });
    RightClick(Strip(console, 1));
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(shown, QStringList{"greyed"});

    // A track on the last number: refused with the grid's text, nothing changes.
    CTrack::Create(doc->GetSong(), 255);
    const int steps = history.GetCount();
    messages.clear();
    EXPECT_FALSE(console->InsertTrack(1, 0, true));
    EXPECT_FALSE(messages.empty());
    EXPECT_EQ(history.GetCount(), steps);
    EXPECT_NE(doc->GetSong()->GetTrack(1), nullptr);
    EXPECT_EQ(doc->GetSong()->GetTrack(1)->GetName(), std::string("Track 1"));
}

// Control menu: joining group C through its colour item, the others follow; Set Start turns the
// absolute group custom; Snap-To; Ungroup resets. Button menu: mutes flip together.
TEST_F(ConsoleCommands, ControlAndButtonMenusGroupControls)
{
    CConsoleView* console = Open({1, 2, 3});
    ASSERT_NE(console, nullptr);
    CConsoleFader& one = Strip(console, 1)->VolumeFader();
    CConsoleFader& three = Strip(console, 3)->VolumeFader();
    one.SetValue(100, 0);
    three.SetValue(80, 0);

    Answer(QStringLiteral("C"), "control_menu.png", QStringLiteral("&Group"));
    RightClick(&one);
    EXPECT_EQ(shown, (QStringList{"&Group", "Ungroup", "Group Properties...", "-", "Set Start = Current",
                                  "Set End = Current", "Set Snap-To = Current", "-", "Edit Automation Data...",
                                  "Remote Control..."}));
    CConsoleGroupMgr* c = console->GetGroup(2);
    EXPECT_TRUE(c->Contains(&one));
    Answer(QStringLiteral("C"));
    RightClick(&three);
    EXPECT_TRUE(c->Contains(&three));
    EXPECT_TRUE(doc->IsModified());

    // The member's group is checked in its menu.
    bool checked = false;
    CConsoleView::SetMenuHook([&](QMenu* menu, const QPoint&) -> QAction* {
        checked = Find(menu, QStringLiteral("C"))->isChecked() && !Find(menu, QStringLiteral("B"))->isChecked();
        return nullptr;
    });
    RightClick(&three);
    EXPECT_TRUE(checked);

    // The user moves track 1's fader: track 3's follows and its track takes the value.
    one.SetValue(110, 0);
    one.OnValueChanged(110);
    EXPECT_FLOAT_EQ(three.GetValue(), 90);
    EXPECT_EQ(doc->GetSong()->GetTrack(3)->GetVolume(), 90);

    // Set Start = Current on an absolute member: the group turns custom, the pairs stay.
    float s = 0, e = 0;
    three.GetRemoteValues(&s, &e);
    Answer(QStringLiteral("Set Start = Current"));
    RightClick(&three);
    EXPECT_EQ(c->GetType(), CConsoleGroupMgr::groupCustom);
    float s2 = 0, e2 = 0;
    three.GetRemoteValues(&s2, &e2);
    EXPECT_EQ(s2, 90.0f);
    EXPECT_EQ(e2, e);

    // Snap-To takes the value.
    Answer(QStringLiteral("Set Snap-To = Current"));
    RightClick(&three);
    EXPECT_EQ(three.GetDefaultValue(), 90.0f);

    // Ungroup: out, its range back.
    Answer(QStringLiteral("Ungroup"));
    RightClick(&three);
    EXPECT_FALSE(c->Contains(&three));
    three.GetRemoteValues(&s2, &e2);
    EXPECT_EQ(s2, 0.0f);
    EXPECT_EQ(e2, 127.0f);

    // Buttons: the mutes of tracks 1 and 2 in button group B.
    CConsoleButton& mute1 = Strip(console, 1)->MuteButton();
    CConsoleButton& mute2 = Strip(console, 2)->MuteButton();
    Answer(QStringLiteral("B"), "button_menu.png", QStringLiteral("&Group"));
    RightClick(&mute1);
    EXPECT_EQ(shown, (QStringList{"&Group", "Ungroup", "-", "Remote Control..."}));
    Answer(QStringLiteral("B"));
    RightClick(&mute2);
    EXPECT_TRUE(console->GetButtonGroup(1)->Contains(&mute1));
    EXPECT_TRUE(console->GetButtonGroup(1)->Contains(&mute2));
    EXPECT_FALSE(c->Contains(&mute1));
    QTest::mouseClick(&mute1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(mute1.GetValue(), 1.0f);
    EXPECT_EQ(mute2.GetValue(), 1.0f);
    EXPECT_TRUE(doc->GetSong()->GetTrack(2)->IsMuted());
}

TEST_F(ConsoleCommands, ColourItemFramesItsSwatchInTheInverseWhileSelected)
{
    QMenu menu;
    QAction* item = AppendColorItem(&menu, 33063, RGB(255, 128, 0), QStringLiteral("H"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->data().toInt(), 33063);
    EXPECT_TRUE(item->isCheckable());
    const QImage normal = item->icon().pixmap(16, 16, QIcon::Normal).toImage();
    const QImage selected = item->icon().pixmap(16, 16, QIcon::Selected).toImage();
    EXPECT_EQ(QColor(selected.pixel(0, 0)), QColor(0, 127, 255));
    EXPECT_EQ(QColor(selected.pixel(15, 8)), QColor(0, 127, 255));
    EXPECT_EQ(QColor(selected.pixel(8, 8)), QColor(255, 128, 0));
    EXPECT_EQ(QColor(normal.pixel(0, 0)), QColor(255, 128, 0));
    EXPECT_EQ(AppendColorItem(nullptr, 1, 0, QString()), nullptr);
}

// Update turned on: every control takes the automation's value at Now at once.
TEST_F(ConsoleCommands, UpdateOnChasesAtOnceAndEditAutomationOpensThePianoRoll)
{
    CConsoleView* console = Open({1});
    ASSERT_NE(console, nullptr);
    console->OnCmdMsg(ID_CONSOLE_UPDATE_AUTOMATION, nullptr);
    ASSERT_FALSE(console->GetFollowAutomation());
    CStream* clip = CStream::Create(doc->GetSong()->GetTrack(1), 16, true);
    CEvent e;
    e.InitWithData(CEvent::Control, 7, 100);
    e.SetChannel(0);
    e.SetTime(0);
    clip->InsertEvents(0, e, 1);
    doc->NotifyViews(nullptr, hintTrackReplaced, 1);
    doc->GetSong()->SetNow(480);
    CConsoleFader& fader = Strip(console, 1)->VolumeFader();
    fader.SetValue(30, 0);
    console->OnCmdMsg(ID_CONSOLE_UPDATE_AUTOMATION, nullptr);
    EXPECT_TRUE(console->GetFollowAutomation());
    EXPECT_FLOAT_EQ(fader.GetValue(), 100);

    // Edit Automation Data: a piano roll of the song opens for the fader's track and controller.
    const int windows = static_cast<int>(app->GetMainFrame()->GetMdiArea()->subWindowList().size());
    Answer(QStringLiteral("Edit Automation Data..."));
    RightClick(&fader);
    QApplication::processEvents();
    EXPECT_EQ(static_cast<int>(app->GetMainFrame()->GetMdiArea()->subWindowList().size()), windows + 1);
}

// Module Manager: "Toggle &Audio" selects the audio rows, then deselects them; the space bar
// checks the selected rows, or unchecks them when all are checked; OK hands back the checks.
TEST_F(ConsoleCommands, ModuleManagerTogglesSelectAndSpaceChecks)
{
    std::vector<CModuleManagerDlg::SRow> rows = {
        {"Track 1", 0, true}, {"Audio 2", 1, false}, {"Audio 3", 1, true}, {"Aux Buses", 3, true}, {"Main 1", 4, true}};
    CModuleManagerDlg dlg(rows, nullptr);
    dlg.EnsureInitialized();
    dlg.show();
    QListWidget* list = dlg.GetList();
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    dlg.OnCommand(CModuleManagerDlg::kToggleAudioId, BN_CLICKED, nullptr);
    auto selected = [&] {
        std::vector<int> out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->isSelected())
                out.push_back(i);
        return out;
    };
    EXPECT_EQ(selected(), (std::vector<int>{1, 2}));
    GrabTo(&dlg, "console", "module_manager.png");
    // One of them unchecked: space checks both.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    // All checked: space unchecks only the selected.
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(list->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list->item(0)->checkState(), Qt::Checked);
    dlg.OnCommand(CModuleManagerDlg::kToggleAudioId, BN_CLICKED, nullptr);
    EXPECT_TRUE(selected().empty());
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    const std::vector<bool> visible = {true, false, false, true, true};
    for (size_t i = 0; i < visible.size(); ++i)
        EXPECT_EQ(dlg.GetRows()[i].visible, visible[i]) << i;
}

// The module manager from the console: unchecked strips are hidden after OK.
TEST_F(ConsoleCommands, ModuleManagerHidesTheUncheckedStrips)
{
    CConsoleView* console = Open({1, 2});
    ASSERT_NE(console, nullptr);
    WhenModal([&](QWidget* modal) {
        auto* dlg = dynamic_cast<CModuleManagerDlg*>(modal);
        if (!dlg)
            return;
        dlg->GetList()->item(1)->setCheckState(Qt::Unchecked);
        dlg->OnCommand(IDOK, BN_CLICKED, nullptr);
    });
    console->OnCmdMsg(ID_CONSOLE_MODULES, nullptr);
    EXPECT_TRUE(Strip(console, 1)->IsStripVisible());
    EXPECT_FALSE(Strip(console, 2)->IsStripVisible());
}

// A control that only shows a value, for the dialog's copies.
struct Member : CConsoleFader {
    Member(const char* name, float value, float start, float end)
    {
        SetName(name);
        SetRange(0, 127);
        SetRemoteValues(start, end);
        SetValue(value, 0);
    }
};

TEST_F(ConsoleCommands, GroupPropertiesSwapsCustomPairsAndRefitsOnAKindChange)
{
    CConsoleGroupMgr group(0, CConsoleGroupMgr::groupCustom, 0);
    Member a("Volume 1", 30, 0, 127), b("Volume 2", 64, 20, 100);
    group.Add(&a);
    group.Add(&b);
    {
        CGroupPropertiesDlg dlg(&group, nullptr);
        dlg.EnsureInitialized();
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Group A Properties"));
        EXPECT_EQ(dlg.RowText(0), QStringLiteral("Volume 1\t0\t127"));
        EXPECT_EQ(dlg.GetSelectedRow(), 0);
        GrabTo(&dlg, "console", "group_properties.png");
        dlg.OnCommand(CGroupPropertiesDlg::kSwapId, BN_CLICKED, nullptr);
        EXPECT_EQ(dlg.RowText(0), QStringLiteral("Volume 1\t127\t0"));
        EXPECT_FLOAT_EQ(dlg.GetMembers()[0].value, 97);
        // The second member's end typed out of range: OK is refused and nothing changes.
        dlg.SelectRow(1);
        const QList<QLineEdit*> edits = dlg.findChildren<QLineEdit*>();
        ASSERT_EQ(edits.size(), 2);
        QLineEdit* end = edits[1];
        end->selectAll();
        QTest::keyClicks(end, "200");
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_FLOAT_EQ(a.GetValue(), 30);
        end->selectAll();
        QTest::keyClicks(end, "90");
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        EXPECT_FALSE(dlg.isVisible());
        float s = 0, e = 0;
        a.GetRemoteValues(&s, &e);
        EXPECT_EQ(std::make_pair(s, e), std::make_pair(127.0f, 0.0f));
        EXPECT_FLOAT_EQ(a.GetValue(), 97);
        b.GetRemoteValues(&s, &e);
        EXPECT_EQ(std::make_pair(s, e), std::make_pair(20.0f, 90.0f));
        EXPECT_FLOAT_EQ(b.GetValue(), 64);
    }
    // Custom to absolute: only the kind, which refits the members.
    {
        CGroupPropertiesDlg dlg(&group, nullptr);
        dlg.EnsureInitialized();
        dlg.OnCommand(CGroupPropertiesDlg::kAbsoluteId, BN_CLICKED, nullptr);
        EXPECT_EQ(dlg.GetList()->topLevelItemCount(), 0);
        dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
        EXPECT_EQ(group.GetType(), CConsoleGroupMgr::groupAbsolute);
    }
    // An empty group made custom: no rows, nothing selected; OK changes only the kind.
    CConsoleGroupMgr empty(5, CConsoleGroupMgr::groupAbsolute, 0);
    CGroupPropertiesDlg dlg(&empty, nullptr);
    dlg.EnsureInitialized();
    dlg.OnCommand(CGroupPropertiesDlg::kCustomId, BN_CLICKED, nullptr);
    EXPECT_EQ(dlg.GetList()->topLevelItemCount(), 0);
    EXPECT_EQ(dlg.GetSelectedRow(), -1);
    dlg.OnCommand(IDOK, BN_CLICKED, nullptr);
    EXPECT_EQ(empty.GetType(), CConsoleGroupMgr::groupCustom);
    EXPECT_TRUE(empty.GetMembers().empty());
}

TEST(ConsoleGroupDialog, TabStopsFromTheFiftyTwoLetters)
{
    // 52 letters 312 pixels wide: average (312 + 25) / 52 = 6; a list 240 wide is 160 units.
    EXPECT_EQ(CGroupPropertiesDlg::TabStops(240, 312), std::make_pair(80, 120));
}

// Acts on the in-place editor of a strip's name as soon as it shows.
void WhenEditing(QWidget* strip, std::function<void(QLineEdit*)> act)
{
    WhenShown(
        [strip]() -> QWidget* {
            auto* edit = strip->findChild<QLineEdit*>();
            return edit && edit->isVisible() ? edit : nullptr;
        },
        [act](QWidget* w) { act(static_cast<QLineEdit*>(w)); });
}

// A letter on a name display starts the editor with that letter (a capital); Enter names the
// strip and its track. A click edits the whole name and Escape keeps it. An aux strip is bound
// to no track: only its own name changes.
TEST_F(ConsoleCommands, NameEditRenamesTheStripAndItsTrack)
{
    CConsoleView* console = Open({1});
    ASSERT_NE(console, nullptr);
    CMidiTrackStrip* strip = Strip(console, 1);
    auto* display = strip->findChild<CFakeEdit*>();
    ASSERT_NE(display, nullptr);
    display->setFocus(Qt::OtherFocusReason);
    QString first;
    WhenEditing(strip, [&](QLineEdit* edit) {
        first = edit->text();
        QTest::keyClicks(edit, "roove");
        GrabTo(strip, "console", "name_edit.png");
        QTest::keyClick(edit, Qt::Key_Return);
    });
    QTest::keyClick(display, Qt::Key_G, Qt::NoModifier);
    for (int i = 0; i < 100 && strip->GetName() == "Track 1"; ++i)
        QTest::qWait(20);
    EXPECT_EQ(first, QStringLiteral("G"));
    EXPECT_EQ(strip->GetName(), QStringLiteral("Groove"));
    EXPECT_EQ(std::string(doc->GetSong()->GetTrack(1)->GetName()), "Groove");
    EXPECT_EQ(display->GetWindowText(), QStringLiteral("Groove"));
    EXPECT_TRUE(display->isVisible());

    // A click: the whole name; Escape keeps it.
    bool escaped = false;
    WhenEditing(strip, [&](QLineEdit* edit) {
        first = edit->text();
        QTest::keyClicks(edit, "xyz");
        QTest::keyClick(edit, Qt::Key_Escape);
        escaped = true;
    });
    QTest::mouseClick(display, Qt::LeftButton);
    for (int i = 0; i < 100 && !escaped; ++i)
        QTest::qWait(20);
    QApplication::processEvents();
    EXPECT_EQ(first, QStringLiteral("Groove"));
    EXPECT_EQ(strip->GetName(), QStringLiteral("Groove"));
    EXPECT_EQ(std::string(doc->GetSong()->GetTrack(1)->GetName()), "Groove");

    // Other keys do nothing.
    EXPECT_FALSE(strip->BeginNameEdit(Qt::Key_Space));

    // An aux strip: its name only.
    if (CAuxStripContainer* aux = console->GetAuxContainer()) {
        CStrip* bus = aux->GetAux(0);
        WhenEditing(bus, [&](QLineEdit* edit) {
            edit->setText(QStringLiteral("Drums"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        EXPECT_TRUE(bus->BeginNameEdit(Qt::Key_F2));
        EXPECT_EQ(bus->GetName(), QStringLiteral("Drums"));
        EXPECT_EQ(std::string(doc->GetSong()->GetTrack(1)->GetName()), "Groove");
    }
}

} // namespace

// A right-click through the window on a strip's control opens that control's menu and no strip
// menu after it, also for the knobs and buttons that open theirs only after the press; on the
// strip's own ground the strip's menu opens, once.
TEST_F(ConsoleCommands, ARightClickOnAControlOpensOneMenu)
{
    CConsoleView* console = Open({1});
    ASSERT_NE(console, nullptr);
    CMidiTrackStrip* strip = Strip(console, 1);
    ASSERT_NE(strip, nullptr);
    // Room for the whole strip, so that every control is where the pointer goes.
    app->GetMainFrame()->resize(1000, 900);
    static_cast<QWidget*>(console->GetChildFrame())->showMaximized();
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    std::vector<QStringList> menus;
    CConsoleView::SetMenuHook([&](QMenu* menu, const QPoint&) -> QAction* {
        menus.push_back(Texts(menu));
        // Shown for a moment, as the user would see it.
        menu->popup(QPoint(0, 0));
        QApplication::processEvents();
        menu->close();
        return nullptr;
    });
    const auto clickAt = [&](QWidget* w, QPoint at) {
        menus.clear();
        QWidget* top = w->window();
        QTest::mouseClick(top->windowHandle(), Qt::RightButton, {}, w->mapTo(top, at));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    const struct {
        int id;
        const char* what;
    } controls[] = {{537, "chorus knob"}, {539, "mute button"}, {541, "volume fader"}};
    for (const auto& c : controls) {
        auto* w = dynamic_cast<QWidget*>(strip->GetControl(c.id));
        ASSERT_NE(w, nullptr) << c.what;
        clickAt(w, w->rect().center());
        ASSERT_EQ(menus.size(), 1u) << c.what;
        EXPECT_FALSE(menus[0].contains(QStringLiteral("Hide Module"))) << c.what << ": the control's own menu";
    }
    // The strip's ground, right of the name, above the controls: its own menu.
    clickAt(strip, QPoint(strip->width() - 2, 2));
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(menus[0].contains(QStringLiteral("Hide Module")));
}
