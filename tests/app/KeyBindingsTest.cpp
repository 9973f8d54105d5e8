// Key bindings: the fixed command table, the key slots, running a binding through a host,
// the stored list, the action list with its atoms, and a bound key in the running program.
#include "app/BindingListCombo.h"
#include "app/AppTrace.h"
#include "app/MainFrame.h"
#include "app/MarkMidiDlg.h"
#include "app/TunemillApp.h"
#include "document/GlobalAtoms.h"
#include "document/KeyBindings.h"
#include "document/TunemillDoc.h"
#include "document/WindowLayout.h"
#include "platform/registry/Registry.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/UiApp.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Follows a binding from key to effect: a key maps to a slot, the slot holds a code, and running
// the code asks a host to post a command, press a button or open a file. The low part of a code is
// a command's index or a file kind, and for files the high part is an atom that holds the name.
// FakeHost stands for the program in the run tests, answering from its fields and recording each
// request. The last test writes a key list, starts the real program on it and checks its menus, a
// dialog and the command trace. Atoms are reference counted and shared by the whole process, so
// tests release those they still own.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Records what a binding asked of the program.
class FakeHost : public IBindingHost {
public:
    // The probe is recorded whatever the answer, and only ids a test has put in enabled may run.
    bool CanRunCommand(int id) override
    {
        probed.push_back(id);
        return enabled.count(id) > 0;
    }
    // onPost is called while RunBinding() is still on the stack, which lets a test start a second
    // binding from inside the first. The id is recorded before that, so an outer command stands
    // ahead of an inner one.
    void PostCommand(int id) override
    {
        posted.push_back(id);
        if (onPost)
            onPost();
    }
    // A press is recorded even when no dialog is open; the answer alone tells the two cases apart.
    bool PressDialogButton(int id) override
    {
        pressed.push_back(id);
        return dialogOpen;
    }
    bool RunKspFile(const std::string& path) override { opened.push_back("ksp:" + path); return true; }
    // The path is noted before the answer is given, so a layout that fails to open still shows up
    // in opened.
    bool OpenLayoutFile(const std::string& path) override { opened.push_back("layout:" + path); return layoutOpens; }
    bool OpenPanelFile(const std::string& path) override { opened.push_back("panel:" + path); return true; }
    // Builds the folder from the setting's name, so a recorded path shows which setting was asked
    // for.
    std::string ConfiguredFolder(const char* valueName) override { return std::string("/folders/") + valueName; }
    void Beep() override { ++beeps; }

    std::set<int> enabled;
    bool dialogOpen = false;
    bool layoutOpens = true;
    std::vector<int> probed, posted, pressed;
    std::vector<std::string> opened;
    std::function<void()> onPost;
    int beeps = 0;
};

// An id that is not in the table has index 0, which gives the code for "nothing" and not an error.
BindingCode Cmd(int id) { return MakeBindingCode(uint32_t(CKeyBindings::CommandIndex(id))); }

} // namespace

TEST(KeyBindingTable, IndexesOfCommandsAreTheFirstOfTheFixedTable)
{
    // A command that stands in the table several times answers with its lowest index: Project
    // Options is at 89, 93 and 96 and gives 89. The ids 1, 6, 7 and 2 are the dialog buttons OK,
    // Yes, No and Cancel. Ids without an entry, ID_FILE_NEW among them, give 0.
    const struct { int id; int index; } cases[] = {
        {ID_TOOLS_PROJECT_OPTIONS, 89}, {ID_EDIT_REDO, 152}, {ID_TOOLS_GLOBAL_OPTIONS, 94}, {ID_VIEW_CONSOLE,
         106}, {ID_FILE_NEW_FROM_TEMPLATE, 1}, {ID_FILE_EXPORT_VIDEO, 195},
        {1, 114}, {6, 115}, {7, 116}, {2, 117}, {-1, 0}, {0, 0}, {12345, 0}, {ID_FILE_NEW, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKeyBindings::CommandIndex(c.id), c.index) << c.id;
    // The way back accepts the later copies too, so 93 and 96 both give Project Options. Empty
    // places such as 5 and 77, and indexes outside the table, give -1.
    const struct { int index; int id; } at[] = {
        {0, -1}, {5, -1}, {77, -1}, {83, -1}, {93, ID_TOOLS_PROJECT_OPTIONS}, {96, ID_TOOLS_PROJECT_OPTIONS}, {97,
         ID_TOOLS_GLOBAL_OPTIONS}, {148, ID_VIEW_CONSOLE},
        {153, ID_TOOLS_GLOBAL_OPTIONS}, {160, ID_TOOLS_GLOBAL_OPTIONS}, {191, ID_HELP_TIP_OF_THE_DAY}, {195,
         ID_FILE_EXPORT_VIDEO}, {196, -1}, {-1, -1},
    };
    for (const auto& c : at)
        EXPECT_EQ(CKeyBindings::CommandAt(c.index), c.id) << c.index;
}

TEST(KeyBindingSlots, KeysFindTheirSlotsAndSlotsGiveTheirKeysBack)
{
    // Slots 0 to 25 are Ctrl+A to Ctrl+Z. From 26 on each function key has three: plain, Ctrl,
    // Shift. Shift+F12 is therefore 26 + 3 * 11 + 2 = 61, and Ctrl+Shift+F2 counts as Ctrl and
    // gives 26 + 3 + 1 = 30. Alt makes no difference to Ctrl+F1.
    const struct { SAccelKey key; int slot; } cases[] = {
        {{FVIRTKEY | FSHIFT, VK_F12}, 61},
        {{FVIRTKEY | FCONTROL, VK_F1}, 27},
        {{FVIRTKEY | FCONTROL | FALT, VK_F1}, 27},
        {{FVIRTKEY, VK_F1}, 26},
        {{FVIRTKEY | FCONTROL | FSHIFT, uint16_t(VK_F1 + 1)}, 30},  // Ctrl wins over Shift
        {{FCONTROL, 'A'}, 0},
        {{FVIRTKEY | FCONTROL, 'Z'}, 25},
        {{0, 'A'}, -1},
        {{FVIRTKEY, 'A'}, -1},
        {{FVIRTKEY, 0x87}, -1},  // F24
        {{0, VK_F1}, -1},        // the character "p", not F1
    };
    for (const auto& c : cases)
        EXPECT_EQ(CKeyBindings::SlotOfKey(c.key), c.slot) << int(c.key.flags) << " " << c.key.key;
    // Only this direction can be exact for every slot: several keys may share one, as Ctrl+F1 and
    // Ctrl+Alt+F1 do, and SlotKey() can give back just one of them.
    for (int slot = 0; slot < kKeySlotCount; ++slot)
        EXPECT_EQ(CKeyBindings::SlotOfKey(CKeyBindings::SlotKey(slot)), slot);
}

TEST(KeyBindingSlots, CommandAndKeyLookUpsFollowTheSlots)
{
    CKeyBindings bindings;
    // The loop also passes the table's empty places, so -1 must not match an unset slot.
    for (int i = 0; i < kBindableCommandCount; ++i)
        EXPECT_FALSE(bindings.KeyForCommand(CKeyBindings::CommandAt(i), nullptr));
    EXPECT_FALSE(bindings.CommandForKey({FCONTROL, 'A'}));

    // The higher slot is filled first, so the answer Ctrl+D below shows that the search goes by
    // slot number and not by the order of setting.
    bindings.SetSlot(61, Cmd(ID_EDIT_REDO));  // Shift+F12
    bindings.SetSlot(3, Cmd(ID_EDIT_REDO));   // Ctrl+D, an earlier slot
    bindings.SetSlot(26, MakeBindingCode(0));  // "nothing"
    SAccelKey key;
    ASSERT_TRUE(bindings.KeyForCommand(ID_EDIT_REDO, &key));
    EXPECT_EQ(key, (SAccelKey{FCONTROL, 'D'}));
    int id = 0;
    EXPECT_TRUE(bindings.CommandForKey({FVIRTKEY | FSHIFT, VK_F12}, &id));
    EXPECT_EQ(id, ID_EDIT_REDO);
    // F1's slot is filled, but with index 0, which stands for no command, so the key counts as
    // unbound.
    EXPECT_FALSE(bindings.CommandForKey({FVIRTKEY, VK_F1}, &id));
    // A second entry of a doubled command runs the same command.
    bindings.SetSlot(4, MakeBindingCode(96));
    // Index 96 is a later copy of Project Options. The code is kept as given, and the look-up
    // turns it into the command's id.
    EXPECT_TRUE(bindings.CommandForKey({FCONTROL, 'E'}, &id));
    EXPECT_EQ(id, ID_TOOLS_PROJECT_OPTIONS);
}

TEST(KeyBindingRun, AnswersAndEffectsOfEachKindOfCode)
{
    // RunBinding() answers 0 when the code names nothing that can be run, 1 when the host or a
    // check turned it down, and 2 when it was carried out.
    FakeHost host;
    CKeyBindings bindings;
    bindings.SetHost(&host);
    host.enabled = {ID_FILE_SAVE};
    // A layout's or panel's atom holds the bare file name, to which the extension is added, while
    // a KSP name already carries its own.
    const ATOM layout = GlobalAddAtom("Mixing");
    const ATOM ksp = GlobalAddAtom("humanize.KSP");
    const ATOM climbing = GlobalAddAtom("../../etc/passwd");

    EXPECT_EQ(bindings.RunBinding(Cmd(ID_FILE_SAVE)), 2);        // enabled: posted
    EXPECT_EQ(bindings.RunBinding(Cmd(ID_FILE_SAVE_AS)), 1);        // disabled: not posted
    // Virtual Piano is not in enabled, yet it is posted: this command does not depend on the
    // probe's answer.
    EXPECT_EQ(bindings.RunBinding(Cmd(ID_TOOLS_VIRTUAL_PIANO)), 2);        // Virtual Piano whatever its state
    EXPECT_EQ(host.posted, (std::vector<int>{ID_FILE_SAVE, ID_TOOLS_VIRTUAL_PIANO}));
    EXPECT_EQ(bindings.RunBinding(Cmd(1)), 1);            // OK without a dialog
    host.dialogOpen = true;
    EXPECT_EQ(bindings.RunBinding(Cmd(2)), 2);
    // Both presses reached the host. The first was answered 1 only because dialogOpen was still
    // false.
    EXPECT_EQ(host.pressed, (std::vector<int>{1, 2}));
    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(0)), 0);
    EXPECT_EQ(bindings.RunBinding(kBindingEmpty), 0);
    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(kBindLayoutFile)), 0);  // a file code without a name
    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(0x1234, layout)), 0);   // no such kind

    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(kBindLayoutFile, layout)), 2);
    host.layoutOpens = false;
    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(kBindLayoutFile, layout)), 1);
    // Run KSP's command state decides over KSP files too, so the host is not asked to open one
    // until that command is enabled.
    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(kBindKspFile, ksp)), 1);  // Run KSP disabled
    host.enabled.insert(ID_TOOLS_RUN_KSP);
    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(kBindKspFile, ksp)), 2);
    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(kBindPanelFile, layout)), 2);
    // A name that climbs out of its folder never reaches a file.
    EXPECT_EQ(bindings.RunBinding(MakeBindingCode(kBindPanelFile, climbing)), 1);
    // Two layouts are listed because the host was asked both times, even when it refused. The KSP
    // file appears once, for the run after its command was enabled, and the climbing name left no
    // entry.
    EXPECT_EQ(host.opened, (std::vector<std::string>{
                               "layout:/folders/LayoutFolder/Mixing.TunemillWindowLayout",
                               "layout:/folders/LayoutFolder/Mixing.TunemillWindowLayout",
                               "ksp:/folders/KspFolder/humanize.KSP",
                               "panel:/folders/PanelFolder/Mixing.TunemillPanelcraft"}));
    // The atom table outlives this test, so each name added above gives back its reference.
    for (ATOM a : {layout, ksp, climbing})
        GlobalDeleteAtom(a);
}

TEST(KeyBindingRun, ABindingStartedFromInsideAnotherOnlyBeeps)
{
    FakeHost host;
    CKeyBindings bindings;
    bindings.SetHost(&host);
    host.enabled = {ID_FILE_SAVE, ID_FILE_SAVE_AS};
    // RunBinding() answers 0, 1 or 2, so a -1 left here would show that the inner call was never
    // made.
    int inner = -1;
    bool first = true;
    host.onPost = [&] {
        // The hook is still set for the last call of the test, which posts as well; without this
        // guard it would start another nested binding.
        if (first) {
            first = false;
            inner = bindings.RunBinding(Cmd(ID_FILE_SAVE_AS));
        }
    };
    EXPECT_EQ(bindings.RunBinding(Cmd(ID_FILE_SAVE)), 2);
    // Both commands are enabled, so the 0 comes from the nesting alone and not from the probe.
    EXPECT_EQ(inner, 0);
    EXPECT_EQ(host.beeps, 1);
    EXPECT_EQ(host.posted, (std::vector<int>{ID_FILE_SAVE}));
    // Once it has ended, the next binding runs again.
    EXPECT_EQ(bindings.RunBinding(Cmd(ID_FILE_SAVE_AS)), 2);
}

TEST(KeyBindingFile, SlotsComeBackAndUnsafeNamesAreRefused)
{
    TestHome home;
    const std::string path = home.File("KeyBindings.txt");
    {
        CKeyBindings bindings;
        bindings.SetSlot(0, Cmd(ID_FILE_SAVE));
        bindings.SetSlot(61, Cmd(ID_TOOLS_PROJECT_OPTIONS));
        // The name has a space in it, so it must come back whole and not as its first word.
        bindings.SetSlot(30, MakeBindingCode(kBindLayoutFile, GlobalAddAtom("Mixing desk")));
        bindings.SetSlot(31, MakeBindingCode(kBindPanelFile, GlobalAddAtom("Faders")));
        bindings.SetSlot(32, MakeBindingCode(kBindKspFile, GlobalAddAtom("a.KSP")));
        ASSERT_TRUE(bindings.Save(path));
        // The old list stays whole until the new one replaces it: a link to it keeps its text.
        std::filesystem::create_hard_link(path, home.File("old.txt"));
        // Both names now lead to the same file on disk. Writing into it in place would change
        // old.txt too, so its unchanged text shows that Save() puts a new file under the path.
        const std::string before = ReadText(path);
        bindings.SetSlot(0, kBindingEmpty);
        ASSERT_TRUE(bindings.Save(path));
        EXPECT_EQ(ReadText(home.File("old.txt")), before);
        EXPECT_NE(ReadText(path), before);
    }
    CKeyBindings loaded;
    ASSERT_TRUE(loaded.Load(path));
    // The second Save() wrote the list with slot 0 emptied, and that is the state to come back.
    EXPECT_EQ(loaded.GetSlot(0), kBindingEmpty);
    EXPECT_EQ(loaded.GetSlot(61), Cmd(ID_TOOLS_PROJECT_OPTIONS));
    // File codes are compared by kind and name, because an atom's number is only a handle into
    // this process's table and the list stores the name as text.
    EXPECT_EQ(GlobalGetAtomName(BindingAtom(loaded.GetSlot(30))), "Mixing desk");
    EXPECT_EQ(BindingLow(loaded.GetSlot(30)), kBindLayoutFile);
    EXPECT_EQ(BindingLow(loaded.GetSlot(31)), kBindPanelFile);
    EXPECT_EQ(GlobalGetAtomName(BindingAtom(loaded.GetSlot(32))), "a.KSP");

    // A hand-edited or damaged list: bad lines, unknown commands and names that leave the folder.
    std::ofstream(path) << "# comment\n1 command 152\n2 layout ../outside\n3 panel a/b\n4 ksp ..\n"
                           "5 command 5\n70 command 1\nnonsense\n6 layout Good one\n7 weird x\n8 command\n";
    // Bad lines do not make Load() fail; they are passed over. The slots filled by the earlier
    // load, such as 30 and 61, must be empty again, so a load replaces the whole list.
    ASSERT_TRUE(loaded.Load(path));
    // Of the lines above only 1 and 6 hold. Slots 2, 3 and 4 have names that leave the folder, 5
    // names an empty place of the table, 70 is beyond the last slot, 7 has an unknown kind and 8
    // lacks its number.
    for (int slot = 0; slot < kKeySlotCount; ++slot) {
        if (slot == 1)
            EXPECT_EQ(loaded.GetSlot(slot), Cmd(ID_EDIT_REDO));
        else if (slot == 6)
            EXPECT_EQ(GlobalGetAtomName(BindingAtom(loaded.GetSlot(slot))), "Good one");
        else
            EXPECT_EQ(loaded.GetSlot(slot), kBindingEmpty) << slot;
    }
    EXPECT_FALSE(loaded.Load(home.File("missing.txt")));
}

TEST(KeyBindingList, StandardButtonsThenMenuCommandsWithTheirPaths)
{
    // Covers the ways a menu text becomes an entry: "&", "..." and the key after the tab are cut
    // off, and submenus add to the path. The recent file entry gets a text of its own, and 40000
    // has no place in the table, so it is left out.
    const std::vector<SMenuNode> menu = {
        {"&File", 0,
         {{"&Open...\tCtrl+O", ID_FILE_OPEN, {}}, {"Recent", ID_FILE_MRU_FILE2, {}}, {"&Nowhere", 40000, {}}}},
        {"&Track", 0, {{"&Name", ID_TRACK_NAME, {}}, {"&More", 0, {{"&Clone...", ID_TRACK_CLONE, {}}}}}},
    };
    const std::vector<SBindingEntry> list = BuildBindingList(menu);
    std::vector<std::pair<std::string, BindingCode>> got;
    for (const SBindingEntry& e : list)
        got.emplace_back(e.text, e.data);
    // Commands are listed with their table index and not their id, so Open is 2. The two headings
    // carry 0xFFFF, as they name no command.
    const std::vector<std::pair<std::string, BindingCode>> want = {
        {"--- Standard Buttons ---", 0xFFFF}, {"OK", 114}, {"Yes", 115}, {"No", 116}, {"Cancel", 117},
        {"--- Menu Commands ----", 0xFFFF}, {"File | Open", 2}, {"Last file 2", 13},
        {"Track | Name", 56}, {"Track | More | Clone", 68},
    };
    EXPECT_EQ(got, want);
}

TEST(KeyBindingList, ReadingTheListReleasesEveryNameButTheChosenOne)
{
    CUiApp::Ensure();
    QComboBox list;
    // Each name is added once, so each atom starts with a single reference, which the list takes
    // over along with the code.
    const ATOM ksp = GlobalAddAtom("one.KSP"), layout = GlobalAddAtom("Two"), panel = GlobalAddAtom("Three");
    const ATOM chosen = GlobalAddAtom("Chosen");
    AddBindingEntries(&list, {{"ksp", MakeBindingCode(kBindKspFile, ksp)},
                              {"layout", MakeBindingCode(kBindLayoutFile, layout)},
                              {"panel", MakeBindingCode(kBindPanelFile, panel)},
                              {"chosen panel", MakeBindingCode(kBindPanelFile, chosen)},
                              {"command", 3}});
    list.setCurrentIndex(3);
    BindingCode code = 0;
    // Reading hands the chosen name's reference on to the caller and drops the others. The file
    // codes still in the list then refer to released names, so they must not be used again.
    EXPECT_EQ(ReadBindingList(&list, &code), 5);
    EXPECT_EQ(code, MakeBindingCode(kBindPanelFile, chosen));
    EXPECT_EQ(GlobalAtomRefCount(ksp), 0);
    EXPECT_EQ(GlobalAtomRefCount(layout), 0);
    EXPECT_EQ(GlobalAtomRefCount(panel), 0);  // panel names are released as well
    EXPECT_EQ(GlobalAtomRefCount(chosen), 1);  // kept for the code that was read
    EXPECT_EQ(GlobalGetAtomName(chosen), "Chosen");
    GlobalDeleteAtom(chosen);
}

TEST(KeyBindingInProgram, ABoundKeyRunsOnlyWhatTheProbeAllowsAndShowsInTheMenu)
{
    TestHome home;
    RegUnloadAll();
    CUiApp::Ensure();
    setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
    const std::string trace = home.File("trace.txt");
    // AppTraceReset() follows each change of this variable, here and at the end, so the trace does
    // not go on with the earlier setting.
    setenv("HEARTHDESK_TRACE", trace.c_str(), 1);
    AppTraceReset();
    // Each message box is answered No at once, so none can wait for a user during the run.
    SetMessageBoxHook([](const QString&, const QString&, unsigned) { return IDNO; });
    // F2: Undo, with nothing to undo; Shift+F2: Close; Ctrl+N: taken from File New's accelerator.
    // F4: the OK button of the active dialog.
    std::ofstream(home.File("KeyBindings.txt")) << "29 command 41\n31 command 173\n13 command 8\n35 command 114\n";
    {
        // The list is in place before the program starts. By the slot numbering F2 is 26 + 3 = 29,
        // Shift+F2 is 31, F4 is 26 + 9 = 35, and Ctrl+N is 13, counting from A as 0.
        CTunemillApp app;
        ASSERT_TRUE(app.InitApplication({}));
        ASSERT_TRUE(app.InitInstance());
        CMainFrame* frame = app.GetMainFrame();
        frame->show();
        frame->activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(app.GetDocuments().size(), 1u);

        const QStringList dump = frame->DumpActionTexts();
        EXPECT_TRUE(dump.contains("File|&Close\tShift+F2")) << dump.join("\n").toStdString();
        // contains() compares whole strings, so this holds only if no key text follows the name.
        EXPECT_TRUE(dump.contains("File|&New")) << "the bound Ctrl+N hides New's accelerator";
        EXPECT_TRUE(dump.contains("File|&Print...\tCtrl+N"));
        for (QAction* top : frame->menuBar()->actions())
            if (top->text() == "&File") {
                QMenu* menu = top->menu();
                emit menu->aboutToShow();
                // popup() returns at once, so the open menu can be drawn into a picture and hidden
                // again.
                menu->popup(frame->mapToGlobal(QPoint(10, 30)));
                QApplication::processEvents();
                const QString dir = QString::fromStdString(hd::test::BuildPath() + "/test-output/app");
                QDir().mkpath(dir);
                EXPECT_TRUE(menu->grab().save(dir + "/FileMenuWithBoundKeys.png"));
                menu->hide();
            }

        // With no dialog open F4 has nothing to press; in a dialog of the main window it presses OK.
        QTest::keyClick(frame, Qt::Key_F4);
        CMarkMidiDlg dlg(frame);
        // open() does not block, so the test itself can send F4 to the dialog. Index 114 is OK,
        // which closes the dialog with IDOK.
        dlg.open();
        QApplication::processEvents();
        QTest::keyClick(&dlg, Qt::Key_F4);
        QApplication::processEvents();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), IDOK);

        QTest::keyClick(frame, Qt::Key_F2);
        QApplication::processEvents();
        // 57643 is Undo's id as the trace writes it, and 57602 below is Close's. Undo is checked
        // first, with nothing yet done that could be undone.
        EXPECT_EQ(ReadText(trace).find("command 57643"), std::string::npos) << "a disabled command is never posted";
        QTest::keyClick(frame, Qt::Key_F2, Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_NE(ReadText(trace).find("command 57602"), std::string::npos);
        EXPECT_TRUE(app.GetDocuments().empty());

        // A bound layout opens on the active song from the layout folder; a missing one does not.
        CTunemillDoc* doc = app.OpenDocumentFile(std::string());
        ASSERT_NE(doc, nullptr);
        QApplication::processEvents();
        // Saved under the full file name, while the atom below holds just "Saved": the binding has
        // to add the folder and the extension itself.
        ASSERT_TRUE(SaveLayoutFile(doc, home.File("Saved.TunemillWindowLayout")));
        CKeyBindings* bindings = app.GetKeyBindings();
        const ATOM saved = GlobalAddAtom("Saved"), missing = GlobalAddAtom("Missing");
        EXPECT_EQ(bindings->RunBinding(MakeBindingCode(kBindLayoutFile, saved)), 2);
        EXPECT_EQ(bindings->RunBinding(MakeBindingCode(kBindPanelFile, missing)), 1);
        EXPECT_EQ(bindings->RunBinding(MakeBindingCode(kBindKspFile, saved)), 1) << "no KSP runner yet";
        GlobalDeleteAtom(saved);
        GlobalDeleteAtom(missing);
    }
    // Taken away only after the block has destroyed the program, so a box raised during its
    // shutdown is still answered.
    SetMessageBoxHook(nullptr);
    unsetenv("HEARTHDESK_TRACE");
    AppTraceReset();
    RegUnloadAll();
}
