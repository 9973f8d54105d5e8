// The managers' lists without any plug-in installed: sorted insertion, families, the popups'
// contents, the command ids' cap, enabling and running, on entries with synthetic names.
#include "PlugInFixture.h"

#include "document/TunemillDoc.h"
#include "plugins/CmdPlugIn.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInUiHost.h"
#include "settings/RegKey.h"

#include <gtest/gtest.h>

namespace {

// An entry that cannot be created, as a plug-in whose library went missing.
class CFakePlugIn : public CPlugIn {
public:
    using CPlugIn::CPlugIn;
    // The comma expression clears *out before false is returned, so a caller that looks at the
    // pointer after the failure finds null.
    bool Create(int, CCommand** out) override { return *out = nullptr, false; }
    std::unique_ptr<CPlugInObject> CreateObject() override { return nullptr; }
};

// Only the first field varies, so entries made with different n have different class ids.
MfxGuid Guid(uint32_t n)
{
    return {n, 0x1111, 0x2222, {1, 2, 3, 4, 5, 6, 7, 8}};
}

// An audio manager listing the given names as offline effects (both flags set, as LV2 entries).
class CNamedManager : public CAudioPlugInManager {
public:
    // Both members are filled before the body calls Enumerate, which reads them. A virtual call in
    // a constructor runs this class's version, not an override in a class derived from it.
    explicit CNamedManager(std::vector<std::string> names, CPlugIn::ECreateAs as = CPlugIn::createAudioFilter)
        : m_names(std::move(names)), m_as(as)
    {
        Enumerate();
    }
    bool Enumerate() override
    {
        Destroy();
        // Ids count from 1 in the order the names were given, whatever place sorting gives the
        // entry, so a second enumeration hands out the same ids.
        uint32_t n = 0;
        for (const std::string& name : m_names) {
            auto e = std::make_unique<CFakePlugIn>(Guid(++n), m_as, DisplayName(name));
            e->offline = e->realTime = true;
            // The key is the plain name with the dots of an offline menu text, while the entry
            // itself holds the display name.
            InsertSorted(std::move(e), name + "...");
        }
        // Grouping waits until the list is complete, because a family depends on the names of
        // several entries.
        GroupEntries();
        return true;
    }

private:
    std::vector<std::string> m_names;
    CPlugIn::ECreateAs m_as;
};

// Writes a model as one line: each single ends in "|", and a family is its title with its items in
// brackets. The model keeps singles and families in separate lists, so their order and the "-" are
// put in here; the tests in PlugInMenusTest.cpp check both in a real menu.
std::string Describe(const SPlugInMenuModel& m)
{
    std::string s;
    for (const auto& item : m.singles)
        s += item.text + "|";
    if (!m.singles.empty() && !m.families.empty())
        s += "-|";
    for (const auto& f : m.families) {
        s += f.title + "[";
        for (const auto& item : f.items)
            s += item.text + ",";
        s += "]|";
    }
    return s;
}

TEST(PlugInManager, PopupsShowSinglesThenFamilies)
{
    struct Case {
        std::vector<std::string> names;
        bool realTime;
        std::string popup;
    };
    // The first two cases hold the same names in different order, and the second asks for the
    // real-time texts, which have no dots. "MDA Detune" and "MDA Delay" share "MDA De", but a
    // title ends at a blank, so it is "MDA". "Amp Sim Bass" and "Amp Sim Lead" alone would share
    // "Amp Sim"; "Amp Tone" shortens the title to "Amp" and the items keep "Sim".
    const Case cases[] = {
        {{"Tunemill Chorus", "Tunemill Delay", "Zed"}, false, "Zed...|-|Tunemill[Chorus...,Delay...,]|"},
        {{"Zed", "Tunemill Delay", "Tunemill Chorus"}, true, "Zed|-|Tunemill[Chorus,Delay,]|"},
        // No blank before the shorter name ends: no family.
        {{"Echo", "Echo Delay"}, false, "Echo...|Echo Delay...|"},
        // Equal names are no family either.
        {{"Big Room", "Big Room"}, false, "Big Room...|Big Room...|"},
        // Two families and a single between them; the family is cut at the last shared word.
        {{"MDA Detune", "MDA Delay", "Plate", "Tunemill Stereo Chorus", "Tunemill Flanger"}, false,
         "Plate...|-|MDA[Delay...,Detune...,]|Tunemill[Chorus (Stereo)...,Flanger...,]|"},
        {{"Amp Sim Bass", "Amp Sim Lead", "Amp Tone"}, false, "Amp[Sim Bass...,Sim Lead...,Tone...,]|"},
    };
    for (const Case& c : cases) {
        CNamedManager m(c.names);
        EXPECT_EQ(Describe(m.BuildMenuModel(c.realTime)), c.popup) << c.names.front();
    }
}

TEST(PlugInManager, FamilyMembersShareOneGroupObject)
{
    CNamedManager m({"Tunemill Chorus", "Tunemill Delay", "Zed"});
    ASSERT_EQ(m.GetCount(), 3);
    EXPECT_EQ(m.GetEntry(0)->GetGroup(), m.GetEntry(1)->GetGroup());
    EXPECT_EQ(m.GetEntry(0)->GetGroupName(), "Tunemill");
    EXPECT_EQ(m.GetEntry(0)->GetMenuName(), "Chorus");
    // An entry outside any family keeps its whole name as the menu name.
    EXPECT_EQ(m.GetEntry(2)->GetMenuName(), "Zed");
    CNamedManager same({"Big Room", "Big Room"});
    EXPECT_NE(same.GetEntry(0)->GetGroup(), same.GetEntry(1)->GetGroup());
}

TEST(PlugInManager, DisplayNamesMoveStereoToTheEnd)
{
    // The word moves only in names that begin with "Tunemill" and only when another word follows
    // it: "Tunemill Stereo" has nothing after it and stays, and so does the name that begins with
    // "Other".
    const std::pair<const char*, const char*> cases[] = {
        {"Tunemill Stereo Chorus", "Tunemill Chorus (Stereo)"},
        {"Tunemill Stereo Reverb", "Tunemill Reverb (Stereo)"},
        {"Tunemill Stereo", "Tunemill Stereo"},
        {"Other Stereo Chorus", "Other Stereo Chorus"},
        {"Tunemill Big Stereo Hall", "Tunemill Big Hall (Stereo)"},
    };
    for (const auto& [name, shown] : cases)
        EXPECT_EQ(CAudioPlugInManager::DisplayName(name), shown);
}

TEST(PlugInManager, SortKeysPutOfflineEntriesAfterEqualNames)
{
    CNamedManager m({});
    // Name and key are passed separately, so the dots that mark an offline entry can be set for
    // each call. GroupEntries is not called here, and GetGroupName then gives the whole name.
    auto add = [&](const char* name, uint32_t n, const std::string& key) {
        m.InsertSorted(std::make_unique<CFakePlugIn>(Guid(n), CPlugIn::createEngineOnly, name), key);
    };
    add("reverb", 1, "reverb...");
    add("Reverb", 2, "Reverb");  // an engine-only entry goes before an equal name
    add("Chorus", 3, "Chorus...");
    add("delay", 4, "delay");
    ASSERT_EQ(m.GetCount(), 4);
    EXPECT_EQ(m.GetEntry(0)->GetGroupName(), "Chorus");
    // Case does not count in the order: by character codes "Reverb" would come before "delay".
    EXPECT_EQ(m.GetEntry(1)->GetGroupName(), "delay");
    // The two reverbs are told apart by class id. "Reverb" came second but stands first, since its
    // key ends where "reverb..." goes on with dots.
    EXPECT_EQ(m.GetEntry(2)->GetClassId(), Guid(2));
    EXPECT_EQ(m.GetEntry(3)->GetClassId(), Guid(1));
}

TEST(PlugInManager, CommandIdsEndAt255EntriesAndTheRestIsCounted)
{
    std::vector<std::string> names;
    // Counting from 1000 keeps the numbers at four digits, so text order is also number order. The
    // shared word "Plug" puts the entries in a family.
    for (int i = 0; i < 300; ++i)
        names.push_back("Plug " + std::to_string(1000 + i));
    CNamedManager m(names);
    EXPECT_EQ(m.GetCount(), 255);
    EXPECT_EQ(m.GetLeftOutCount(), 45);
    // Both lists of the model are walked, so the count and the highest id hold however the entries
    // are grouped.
    int highest = 0, items = 0;
    const SPlugInMenuModel model = m.BuildMenuModel(false);
    for (const auto& f : model.families)
        for (const auto& item : f.items)
            highest = std::max(highest, item.id), ++items;
    for (const auto& item : model.singles)
        highest = std::max(highest, item.id), ++items;
    EXPECT_EQ(items, 255);
    // The first id is 57088, so entry 255 has 57088 + 254 = 57342. The checks below take the ids
    // just outside the range at either end.
    EXPECT_EQ(highest, 57342);
    EXPECT_TRUE(m.IsPlugInCommand(57342));
    EXPECT_FALSE(m.IsPlugInCommand(57343));
    EXPECT_FALSE(m.IsPlugInCommand(57087));
    EXPECT_EQ(m.GetPlugIn(57343), nullptr);
}

TEST(PlugInManager, EnablingFollowsTheKindAndTheSelection)
{
    CNamedManager audio({"Echo"});
    CNamedManager engineOnly({"Echo"}, CPlugIn::createEngineOnly);
    CNamedManager midi({"Arp"}, CPlugIn::createMidiFilter);
    // The three managers are of the same class and so begin at 57088; the kind passed to the
    // constructor makes the difference. An audio filter needs a selection, a MIDI filter does not,
    // and an engine-only entry stays disabled even with one.
    struct Case {
        CPlugInManager* m;
        bool emptySelection, enabled;
    } cases[] = {{&audio, true, false}, {&audio, false, true},  {&midi, true, true},
                 {&midi, false, true},  {&engineOnly, false, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.m->UpdateCommandUI(57088, c.emptySelection), c.enabled);
    EXPECT_FALSE(audio.UpdateCommandUI(57089, false)) << "not a command of the list";
}

TEST(PlugInManager, APlugInThatCannotStartIsReportedByName)
{
    CNamedManager m({"Tunemill Chorus", "Tunemill Delay"});
    CTunemillDoc doc(10);
    // The default host is shared, so a report left by an earlier test could otherwise satisfy the
    // check below.
    IPlugInUiHost::GetDefault().ClearLastReport();
    // 57089 is the second entry, "Tunemill Delay". Its Create fails, and the report quotes the
    // menu name, without the family's title.
    EXPECT_FALSE(m.RunCommand(57089, &doc));
    EXPECT_NE(IPlugInUiHost::GetDefault().LastReport().find("\"Delay\""), std::string::npos)
        << IPlugInUiHost::GetDefault().LastReport();
    EXPECT_FALSE(m.RunCommand(57090, &doc)) << "no entry: nothing";
}

TEST(PlugInManager, SettingsOverrideDescriptionAndHelp)
{
    TestHome home;
    // Drops what earlier tests loaded, so that the settings are read and written with this test's
    // home in place.
    RegUnloadAll();
    const MfxGuid id = Guid(7);
    {
        // The key is named by the class id's text. The inner block closes it before
        // ReadClassSettings looks the values up.
        CRegKey key(CRegKey::AbsolutePath{}, ("TunemillPlugIns\\" + ClassIdText(id)).c_str(), CRegKeyBase::modeCreate,
                    REG_ROOT_CLASSES);
        ASSERT_TRUE(key.IsOpen());
        key.SetString("Description", "Our own words");
        key.SetDword("HelpFileTopic", 12);
    }
    CFakePlugIn e(id, CPlugIn::createAudioFilter, "X");
    e.description = "from the metadata";
    e.helpPage = "http://example.org/doc";
    CPlugInManager::ReadClassSettings(id, e);
    EXPECT_EQ(e.description, "Our own words");
    EXPECT_EQ(e.helpPage, "http://example.org/doc") << "no value: the metadata's page stays";
    EXPECT_EQ(e.helpTopic, 12);
    // Must come before home is destroyed at the end of the function, the same order as in
    // PlugInFixture::TearDown.
    RegUnloadAll();
}

TEST(PlugInManager, ClassIdsAreNameBasedUuidsOfTheUri)
{
    // The third group starts with 5, the version digit of a name-based SHA-1 UUID. Settings are
    // stored under this text, so another derivation would no longer find those saved for a
    // plug-in.
    EXPECT_EQ(ClassIdText(ClassIdFromUri("http://plugin.org.uk/swh-plugins/amp")), "{98FB3B8B-9AE9-5EE4-BE50-BC266EB177E7}");
    EXPECT_EQ(ClassIdText(ClassIdFromUri("http://drobilla.net/plugins/mda/Detune")), "{02FDD9E9-1E4D-54F9-B0D4-EF5BF2D2CF73}");
}

TEST(PlugInManager, LongNamesAreCutWithoutSplittingACharacter)
{
    // The 127th byte is the first half of a two-byte UTF-8 character. A cut right after it would
    // leave half a character, so the whole character goes and 126 bytes remain.
    const std::string name = std::string(126, 'a') + "\xC3\xA9" + "tail";
    const std::string cut = CPlugInManager::CutName(name);
    EXPECT_EQ(cut, std::string(126, 'a'));
    EXPECT_EQ(CPlugInManager::CutName("short"), "short");
}

}  // namespace
