// SoundFont banks on the virtual core's ports with a fake synthesizer behind the operations: the
// device pairs with the first matching port, a song's bank files are found (as stored, against the
// project's folder, in the search folders, or beside the project), loaded once per file version,
// and their preset names become the "SoundFont Device" instrument's patch lists.
#include "EngineFixture.h"

#include "engine/MidiPorts.h"
#include "engine/SoundFontBanks.h"
#include "engine/SoundFontOps.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "song/Seq.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

namespace {

class FakeOps : public ISoundFontOps {
public:
    std::vector<std::string> names{"virtual:out_b"};
    std::set<int> opened;
    std::map<int, std::string> banks;      // bank -> file
    std::vector<std::pair<int, std::string>> loads;
    std::map<std::string, int> failWith;   // file -> error code
    bool hold = false;                      // keep the answers for the test to give
    std::vector<std::function<void(int)>> held;
    int GetDeviceCount() override { return int(names.size()); }
    std::string GetDeviceName(int d) override { return names[d]; }
    bool OpenDevice(int d) override { return opened.insert(d), true; }
    void CloseDevice(int d) override { opened.erase(d); }
    void SetSynthEmulation(int, uint32_t) override {}
    bool IsBankLoaded(int, int bank) override { return banks.count(bank) > 0; }
    void LoadBank(int, int bank, const std::string& path, std::function<void(int)> done) override
    {
        loads.emplace_back(bank, path);
        if (hold) {
            held.push_back(std::move(done));
            return;
        }
        const int code = failWith.count(path) ? failWith[path] : 0;
        if (code == 0)
            banks[bank] = path;
        done(code);
    }
    void ClearBank(int, int bank) override { banks.erase(bank); }
    int GetPresetName(int, int bank, int preset, std::string* name) override
    {
        // Preset 0 has a real name, 1 a single letter, 2 none.
        *name = preset == 0 ? "Bright " + std::to_string(bank) : preset == 1 ? "X" : "";
        return int(name->size());
    }
};

class Host : public ISoundFontHost {
public:
    std::vector<std::string> status;
    std::vector<int> warnings;
    std::string search;
    void SetStatusText(const std::string& text) override { status.push_back(text); }
    void Warning(int id) override { warnings.push_back(id); }
    std::string GetSearchFolders() override { return search; }
};

class SoundFontBanksFixture : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        WriteIni("[Options]\nCore=virtual\nSendLocalOff=0\n"
                 "[MIDI Output Devices]\n0=virtual:out_a\n1=virtual:out_b\n");
        ASSERT_EQ(engine->Open("virtual"), 0);
        ISoundFontHost::Install(&host);
        song = CSeq::Create();
        dir = home + "/project";
        std::filesystem::create_directories(dir);
        project = dir + "/Song.sqp";
    }
    void TearDown() override
    {
        banks.Stop();
        ISoundFontHost::Install(nullptr);
        CSeq::Destroy(song);
        EngineFixture::TearDown();
    }
    std::string File(const std::string& path)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "sfbk";
        return path;
    }
    CInstrument* Device()
    {
        CInstrument* instrument = nullptr;
        GetInstruments().FindByName("SoundFont Device", instrument);
        return instrument;
    }
    FakeOps ops;
    CSoundFontBanks banks;
    Host host;
    CSeq* song = nullptr;
    std::string dir, project;
};

}  // namespace

TEST_F(SoundFontBanksFixture, TheDeviceGoesToTheFirstPortInPortOrderWhoseNameMatchesWithoutCase)
{
    ops.names = {"virtual:out_b", "VIRTUAL:OUT_A"};
    ASSERT_TRUE(banks.Start(&ops, engine->GetMidiPorts()));
    EXPECT_EQ(banks.GetPort(), 0);
    EXPECT_EQ(ops.opened, (std::set<int>{1}));
    // No song yet: the instrument comes with the first hardware-state send.
    EXPECT_FALSE(banks.LoadSongSoundFonts(project, song));
    ASSERT_NE(Device(), nullptr);
    EXPECT_TRUE(Device()->IsTransient());
    EXPECT_EQ(Device()->GetBankSelMethod(), CInstrument::Controller0);
    for (int ch = 0; ch < 16; ++ch)
        EXPECT_EQ(GetAssignedInstrument(0, ch), Device()) << ch;
    banks.Stop();
    EXPECT_EQ(Device(), nullptr);
    // No port of a device's name: everything stays inert.
    ops.names = {"virtual:elsewhere"};
    EXPECT_FALSE(banks.Start(&ops, engine->GetMidiPorts()));
    EXPECT_FALSE(banks.LoadSongSoundFonts(project, song));
    EXPECT_TRUE(ops.loads.empty());
    EXPECT_EQ(Device(), nullptr);
    // The song noted for a later device is forgotten at the stop all the same.
    EXPECT_EQ(banks.GetSong(), song);
    banks.Stop();
    EXPECT_EQ(banks.GetSong(), nullptr);
}

TEST_F(SoundFontBanksFixture, BankFilesAreFoundLoadedOnceAndNamedInTheirPatchLists)
{
    ASSERT_TRUE(banks.Start(&ops, engine->GetMidiPorts()));
    ASSERT_EQ(banks.GetPort(), 1);
    const std::string elsewhere = home + "/fonts";
    host.search = "/nonexistent;" + elsewhere;
    File(dir + "/sub/Strings.sf2");
    File(elsewhere + "/Moved.sf2");
    File(home + "/abs/Abs.sf2");
    song->GetStringTable().Set(1, "sub/Strings.sf2");                  // relative: the project's folder
    song->GetStringTable().Set(3, "/gone/folder/Moved.sf2");           // moved: found in a search folder
    song->GetStringTable().Set(5, (home + "/abs/Abs.sf2").c_str());    // absolute, as stored
    song->GetStringTable().Set(7, "/gone/Nowhere.sf2");                // found nowhere: skipped quietly
    EXPECT_TRUE(banks.LoadSongSoundFonts(project, song));
    EXPECT_EQ(ops.loads, (std::vector<std::pair<int, std::string>>{
                             {1, dir + "/sub/Strings.sf2"}, {3, elsewhere + "/Moved.sf2"}, {5, home + "/abs/Abs.sf2"}}));
    EXPECT_TRUE(host.warnings.empty());
    EXPECT_EQ(GetSongSoundFont(*song, 1), "sub/Strings.sf2");
    EXPECT_EQ(GetSongSoundFont(*song, 3), elsewhere + "/Moved.sf2") << "the found name is stored back";
    EXPECT_EQ(GetSongSoundFont(*song, 7), "/gone/Nowhere.sf2");
    EXPECT_NE(std::find(host.status.begin(), host.status.end(),
                        "Loading SoundFonts and patch names from " + dir + "/sub/Strings.sf2..."), host.status.end());
    EXPECT_EQ(host.status.back(), "");

    // Each loaded bank is a marked list "SF:  [n]": real names kept, short ones keep the default.
    ASSERT_NE(Device(), nullptr);
    for (int bank : {1, 3, 5}) {
        CNameList* list = nullptr;
        ASSERT_TRUE(GetPatchNameLists().FindByName("SF:  [" + std::to_string(bank) + "]", list)) << bank;
        EXPECT_TRUE(list->IsTransient());
        EXPECT_EQ(Device()->GetPatchNames(bank), list);
        EXPECT_STREQ(list->LookupItem(0), ("Bright " + std::to_string(bank)).c_str());
        EXPECT_STREQ(list->LookupItem(1), "");
        EXPECT_STREQ(list->LookupItem(2), "");
    }

    // The same files again (another song with the same banks): nothing loads.
    ops.loads.clear();
    EXPECT_TRUE(banks.LoadSongSoundFonts(project, song));
    EXPECT_TRUE(ops.loads.empty());
    // A file written since loads again; a bank no longer named is cleared with its list.
    std::filesystem::last_write_time(home + "/abs/Abs.sf2",
                                     std::filesystem::last_write_time(home + "/abs/Abs.sf2") + std::chrono::seconds(5));
    song->GetStringTable().Remove(3);
    EXPECT_TRUE(banks.LoadSongSoundFonts(project, song));
    EXPECT_EQ(ops.loads, (std::vector<std::pair<int, std::string>>{{5, home + "/abs/Abs.sf2"}}));
    EXPECT_EQ(ops.banks.count(3), 0u);
    CNameList* gone = nullptr;
    EXPECT_FALSE(GetPatchNameLists().FindByName("SF:  [3]", gone));

    // A load error shows its message and leaves the bank empty.
    ops.failWith[dir + "/sub/Strings.sf2"] = 203;
    banks.ClearBank(1);
    ops.loads.clear();
    EXPECT_TRUE(banks.LoadSongSoundFonts(project, song));
    EXPECT_EQ(host.warnings, (std::vector<int>{17119}));
    CNameList* failed = nullptr;
    EXPECT_FALSE(GetPatchNameLists().FindByName("SF:  [1]", failed));
}

TEST_F(SoundFontBanksFixture, ASoundFontBesideTheProjectBecomesBankOne)
{
    ASSERT_TRUE(banks.Start(&ops, engine->GetMidiPorts()));
    File(dir + "/Song.SF2");
    EXPECT_TRUE(banks.LoadSongSoundFonts(project, song));
    EXPECT_EQ(GetSongSoundFont(*song, 1), "Song.SF2");
    EXPECT_EQ(ops.banks[1], dir + "/Song.SF2");
    // A song that names banks of its own does not take it.
    CSeq* other = CSeq::Create();
    other->GetStringTable().Set(2, File(dir + "/Other.sf2").c_str());
    EXPECT_TRUE(banks.LoadSongSoundFonts(project, other));
    EXPECT_EQ(GetSongSoundFont(*other, 1), "");
    banks.ForgetSong(other);
    EXPECT_EQ(banks.GetSong(), nullptr);
    CSeq::Destroy(other);
}

// The banks are an object's: another one leaves the fixture's alone, and a load that ends after its
// object has gone reaches nothing.
TEST_F(SoundFontBanksFixture, EachObjectKeepsItsOwnSongAndALoadEndingAfterItsObjectAnswersNothing)
{
    ops.hold = true;
    song->GetStringTable().Set(1, File(dir + "/A.sf2").c_str());
    {
        CSoundFontBanks other;
        ASSERT_TRUE(other.Start(&ops, engine->GetMidiPorts()));
        EXPECT_TRUE(other.LoadSongSoundFonts(project, song));
        EXPECT_EQ(other.GetSong(), song);
        EXPECT_EQ(other.GetPendingLoads(), 1);
        EXPECT_EQ(banks.GetSong(), nullptr);
        EXPECT_EQ(banks.GetPort(), -1);
        EXPECT_EQ(banks.GetPendingLoads(), 0);
    }
    ASSERT_EQ(ops.held.size(), 1u);
    const size_t told = host.status.size();
    ops.held[0](0);
    EXPECT_EQ(host.status.size(), told) << "no status cleared for a load of an object gone";
    EXPECT_EQ(Device(), nullptr) << "nor an instrument built";

    // The fixture's object, stopped while its load runs, ignores the answer as well.
    ops.held.clear();
    ASSERT_TRUE(banks.Start(&ops, engine->GetMidiPorts()));
    EXPECT_TRUE(banks.LoadSongSoundFonts(project, song));
    ASSERT_EQ(ops.held.size(), 1u);
    banks.Stop();
    ops.held[0](0);
    EXPECT_EQ(banks.GetPendingLoads(), 0);
    EXPECT_EQ(Device(), nullptr);
}

TEST_F(SoundFontBanksFixture, AttachStoresNamesBelowTheProjectRelativeOnWholeComponentsAndDetachForgetsThem)
{
    struct Case {
        const char* project;
        const char* chosen;
        const char* stored;
    } cases[] = {
        {"/a/b/Song.sqp", "/a/b/x.sf2", "x.sf2"},
        {"/a/b/Song.sqp", "/a/b/c/d/x.sf2", "c/d/x.sf2"},
        {"/a/b/Song.sqp", "/a/bc/x.sf2", "/a/bc/x.sf2"},    // a longer name is not the folder
        {"/a/b/Song.sqp", "/a/x.sf2", "/a/x.sf2"},
        {"/a/b/Song.sqp", "/A/B/x.sf2", "/A/B/x.sf2"},      // another folder on this system
        {"Untitled", "/a/x.sf2", "/a/x.sf2"},               // a project not saved yet
        {"/a/b/Song.sqp", "/a/b/../b/x.sf2", "x.sf2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StoredSoundFontName(c.project, c.chosen), c.stored) << c.project << " " << c.chosen;
    EXPECT_EQ(ResolveSoundFontName("/a/b/Song.sqp", "c/x.sf2"), "/a/b/c/x.sf2");
    EXPECT_EQ(ResolveSoundFontName("/a/b/Song.sqp", "/z/x.sf2"), "/z/x.sf2");

    ASSERT_TRUE(banks.Start(&ops, engine->GetMidiPorts()));
    const std::string font = File(dir + "/fonts/Pad.sf2");
    ASSERT_TRUE(banks.Attach(song, project, 4, font));
    EXPECT_EQ(GetSongSoundFont(*song, 4), "fonts/Pad.sf2");
    EXPECT_EQ(ops.banks[4], font) << "loaded against the project's folder, whatever the current folder";
    CNameList* list = nullptr;
    EXPECT_TRUE(GetPatchNameLists().FindByName("SF:  [4]", list));
    ASSERT_TRUE(banks.Detach(song, 4));
    EXPECT_EQ(GetSongSoundFont(*song, 4), "");
    EXPECT_EQ(ops.banks.count(4), 0u);
    EXPECT_FALSE(GetPatchNameLists().FindByName("SF:  [4]", list));
}
