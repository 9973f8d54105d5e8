// The plug-in popups in real menus: the placeholder replaced once, removed without plug-ins, the
// families as submenus; pictures under test-output/plugins.
#include "PlugInFixture.h"

#include "platform/ui/UiApp.h"
#include "plugins/ui/PlugInMenus.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPixmap>

namespace {

// A MIDI list with given names whose scanning state a test can switch by hand. The flag does not
// touch the entries: they are in the list from construction on, even while IsScanning returns
// true.
class CListedManager : public CMidiPlugInManager {
public:
    explicit CListedManager(std::vector<std::string> names) : m_names(std::move(names)) { Enumerate(); }
    bool IsScanning() const override { return scanning; }
    bool scanning = false;
    bool Enumerate() override
    {
        Destroy();
        uint32_t n = 0;
        for (const std::string& name : m_names) {
            auto e = std::make_unique<CMidiPlugIn>(MfxGuid{++n, 0, 0, {}}, name);
            e->offline = e->realTime = true;
            // The key is the bare name here, without the dots that CNamedManager adds; the menu
            // texts still get theirs from the popup's kind.
            InsertSorted(std::move(e), name);
        }
        GroupEntries();
        return true;
    }

private:
    std::vector<std::string> m_names;
};

// Makes a menu comparable as a list of strings: "-" for a separator and a trailing ">" for an
// entry that opens a submenu. Separators are tested first because they carry no text of their own.
QStringList Texts(const QMenu* menu)
{
    QStringList texts;
    for (QAction* a : menu->actions())
        texts << (a->isSeparator() ? QString("-") : a->menu() ? a->text() + ">" : a->text());
    return texts;
}

class PlugInMenus : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Qt needs its application object before any widget, and QMenu is one, so this runs before
        // the first test of the suite.
        CUiApp::Ensure();
    }
    // The middle text is the placeholder AddPlugInPopup looks for. The entries around it show that
    // the popup takes exactly its place and that the neighbours stay.
    void Fill(QMenu& menu)
    {
        menu.addAction("&Paste");
        menu.addAction("MIDI PLUGIN ROOT");
        menu.addAction("Select &All");
    }
};

TEST_F(PlugInMenus, ThePlaceholderBecomesThePopupOnce)
{
    CListedManager m({"Tunemill Chorus", "Tunemill Delay", "Zed"});
    QMenu menu;
    Fill(menu);
    QMenu* popup = AddPlugInPopup(m, &menu, false);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Texts(&menu), (QStringList{"&Paste", "&MIDI Effects>", "-", "Select &All"}));
    EXPECT_EQ(Texts(popup), (QStringList{"Zed...", "-", "Tunemill>"}));
    // Families come after the singles and the separator, so the only family is the last action.
    QMenu* family = popup->actions().last()->menu();
    EXPECT_EQ(Texts(family), (QStringList{"Chorus...", "Delay..."}));
    // Ids follow the sorted list, not the place in the menu. The list is Chorus, Delay, Zed from
    // 56832 on, so Delay has 56833, and Zed has 56834 although the popup shows it first.
    EXPECT_EQ(family->actions()[1]->data().toInt(), 56833);
    EXPECT_EQ(popup->actions()[0]->data().toInt(), 56834);

    // Null here means that no new popup was made, not that the menu has none.
    EXPECT_EQ(AddPlugInPopup(m, &menu, false), nullptr) << "the popup is there already";
    EXPECT_EQ(Texts(&menu), (QStringList{"&Paste", "&MIDI Effects>", "-", "Select &All"}));

    // Pictures of the popup and the family, as the menu shows them.
    const std::string out = hd::test::BuildPath("test-output/plugins");
    std::filesystem::create_directories(out);
    // popup() returns at once, where exec() would wait for a choice and hold up the test. The
    // events are then processed so that both menus are laid out and shown before they are grabbed.
    popup->popup(QPoint(0, 0));
    family->popup(QPoint(0, 0));
    QApplication::processEvents();
    EXPECT_TRUE(popup->grab().save(QString::fromStdString(out + "/midi-effects-popup.png")));
    EXPECT_TRUE(family->grab().save(QString::fromStdString(out + "/midi-effects-family.png")));
    family->close();
    popup->close();
}

TEST_F(PlugInMenus, RealTimeMenusCarryNoDots)
{
    CListedManager m({"Arpeggiator", "Echo"});
    QMenu menu;
    Fill(menu);
    QMenu* popup = AddPlugInPopup(m, &menu, true);
    ASSERT_NE(popup, nullptr);
    // The names share no first word, so there is neither a submenu nor a separator.
    EXPECT_EQ(Texts(popup), (QStringList{"Arpeggiator", "Echo"}));
}

TEST_F(PlugInMenus, WithoutPlugInsThePlaceholderGoes)
{
    CListedManager m({});
    QMenu menu;
    Fill(menu);
    // With an empty list the placeholder goes and no separator is left behind; the second call
    // then finds nothing to replace.
    EXPECT_EQ(AddPlugInPopup(m, &menu, false), nullptr);
    EXPECT_EQ(Texts(&menu), (QStringList{"&Paste", "Select &All"}));
    EXPECT_EQ(AddPlugInPopup(m, &menu, false), nullptr);
    EXPECT_EQ(Texts(&menu), (QStringList{"&Paste", "Select &All"})) << "a second opening changes nothing";
}

// While the plug-ins are read the popup says so; the list takes its place afterwards with one
// separator, or, without plug-ins, both go.
TEST_F(PlugInMenus, TheScanningPopupGivesWayToTheList)
{
    for (const bool empty : {false, true}) {
        CListedManager m(empty ? std::vector<std::string>{} : std::vector<std::string>{"Echo", "Zed"});
        m.scanning = true;
        QMenu menu;
        Fill(menu);
        // The result is null although a popup was put in: only a popup with the list is returned.
        // The separator comes in already at this stage.
        EXPECT_EQ(AddPlugInPopup(m, &menu, false), nullptr);
        EXPECT_EQ(Texts(&menu), (QStringList{"&Paste", "&MIDI Effects>", "-", "Select &All"}));
        QMenu* scanning = menu.actions()[1]->menu();
        EXPECT_EQ(Texts(scanning), QStringList{"Scanning for plug-ins…"});
        EXPECT_FALSE(scanning->actions()[0]->isEnabled());
        EXPECT_EQ(AddPlugInPopup(m, &menu, false), nullptr) << "still scanning";
        // Four entries as before: a repeated call during the scan adds neither a second popup nor
        // a second separator.
        EXPECT_EQ(Texts(&menu).size(), 4);

        // From here the same menu is used again, so the next call has to find the scanning popup,
        // as the placeholder's text is gone.
        m.scanning = false;
        QMenu* popup = AddPlugInPopup(m, &menu, false);
        if (empty) {
            EXPECT_EQ(popup, nullptr);
            // The separator that came with the scanning popup has to go with it.
            EXPECT_EQ(Texts(&menu), (QStringList{"&Paste", "Select &All"}));
        } else {
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(Texts(&menu), (QStringList{"&Paste", "&MIDI Effects>", "-", "Select &All"}));
            EXPECT_EQ(Texts(popup), (QStringList{"Echo...", "Zed..."}));
            EXPECT_EQ(AddPlugInPopup(m, &menu, false), nullptr) << "the list stays";
        }
    }
}

TEST_F(PlugInMenus, PlugInsLeftOutAreToldAtTheEnd)
{
    // The names have no blank, so they form no family and stay singles. The list holds 255 entries
    // at most, which leaves out 260 - 255 = 5, the number at the end of the last, disabled entry.
    std::vector<std::string> names;
    for (int i = 0; i < 260; ++i)
        names.push_back("Fx" + std::to_string(1000 + i));
    CListedManager m(names);
    QMenu menu;
    Fill(menu);
    QMenu* popup = AddPlugInPopup(m, &menu, false);
    ASSERT_NE(popup, nullptr);
    QAction* last = popup->actions().last();
    EXPECT_FALSE(last->isEnabled());
    EXPECT_TRUE(last->text().endsWith(": 5")) << last->text().toStdString();
}

}  // namespace

namespace {

using AudioPopup = plugtest::PlugInFixture;

TEST_F(AudioPopup, MdasPlugInsAreOneFamily)
{
    // Sets LV2_PATH before Enumerate below, so the list comes from these two packages and not from
    // whatever else the machine has.
    if (!UsePackages({"mda-lv2", "swh-lv2"}))
        GTEST_SKIP() << "mda-lv2 and swh-lv2 are not installed (scripts/deps)";
    // PlugInFixture does not set up Qt, so the test does it before its first menu.
    CUiApp::Ensure();
    CAudioPlugInManager& m = CAudioPlugInManager::GetInstance();
    ASSERT_TRUE(m.Enumerate());
    QMenu menu;
    menu.addAction("AUDIO PLUGIN ROOT");
    QMenu* popup = AddPlugInPopup(m, &menu, false);
    ASSERT_NE(popup, nullptr);
    QMenu* mda = nullptr;
    // The family is searched by title, as its place depends on the other plug-ins. A single entry
    // named "MDA" would not count, since it has no submenu.
    for (QAction* a : popup->actions())
        if (a->menu() && a->text() == "MDA")
            mda = a->menu();
    ASSERT_NE(mda, nullptr);
    QStringList items;
    for (QAction* a : mda->actions())
        items << a->text();
    // One known plug-in is enough; a full list would tie the test to the installed package's
    // contents.
    EXPECT_TRUE(items.contains("Detune...")) << items.join(",").toStdString();
    const std::string out = hd::test::BuildPath("test-output/plugins");
    std::filesystem::create_directories(out);
    popup->popup(QPoint(0, 0));
    mda->popup(QPoint(0, 0));
    QApplication::processEvents();
    EXPECT_TRUE(popup->grab().save(QString::fromStdString(out + "/audio-effects-popup.png")));
    EXPECT_TRUE(mda->grab().save(QString::fromStdString(out + "/audio-effects-mda.png")));
    mda->close();
    popup->close();
    // The manager is a shared instance that outlives the test, so its entries are dropped before
    // TearDown removes the folder of links.
    m.Destroy();
}

}  // namespace
