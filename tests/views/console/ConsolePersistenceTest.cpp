// The console kept with its song through the real saver and loader: strips shown and hidden,
// meter settings, snap-to values and aux names come back; each item's bytes follow its layout;
// saving twice keeps one item of each; a song of the older version restores hidden and visible
// without meter settings and skips records of tracks it no longer has; the layout record is 92
// bytes and brings back the view options.
#include "ConsoleOfDocument.h"

#include "console/AuxCustomNames.h"
#include "console/ConsoleControl.h"
#include "console/ConsoleGroup.h"
#include "console/ConsoleItems.h"
#include "document/DocFile.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqBag.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "views/base/AppViews.h"
#include "views/console/AuxStrip.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ConsoleEventObserver.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MainStrip.h"
#include "views/console/MidiTrackStrip.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <cstring>

namespace {

class ConsolePersistence : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterConsoleViewFactory();
    }
    CConsoleView* Console() { return consoletest::ConsoleOf(doc); }
    // Saves the song as the program does (views first), closes it and opens the file again.
    bool SaveAndReopen(const std::string& path)
    {
        StoreViewsInSong(doc);
        if (!OnSaveDocument(*doc, path) || !app->CloseDocument(doc))
            return false;
        QApplication::processEvents();
        return OpenDocument(path) != nullptr;
    }
    std::vector<uint8_t> Item(const char* name)
    {
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (!GetConsoleItem(doc->GetSong(), name, &data, &size))
            return {};
        return std::vector<uint8_t>(data, data + size);
    }
    int ItemCount(const char* name)
    {
        int n = 0;
        const CSeqBagList& bags = doc->GetSong()->GetBags();
        for (int i = 0; i < bags.GetCount(); ++i)
            n += std::strcmp(bags.GetAt(i)->GetName(), name) == 0 ? 1 : 0;
        return n;
    }
    void Tracks(std::initializer_list<int> numbers)
    {
        for (int n : numbers) {
            CTrack* t = CTrack::Create(doc->GetSong(), n);
            t->SetName(("Track " + std::to_string(n)).c_str());
        }
    }
    CStrip* StripOf(CConsoleView* console, int kind, int identity)
    {
        for (int i = 0; i < console->GetStripCount(); ++i)
            if (console->GetStrip(i)->GetKind() == kind && console->GetStrip(i)->GetIdentity() == identity)
                return console->GetStrip(i);
        return nullptr;
    }
};

TEST_F(ConsolePersistence, SavedSongBringsBackStripsMetersSnapToAndAuxNames)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Tracks({1, 2, 3});
    CConsoleView* console = Console();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(console->GetAuxContainer(), nullptr);
    ASSERT_EQ(console->GetAuxContainer()->GetAuxCount(), 2);
    console->SetStripShown(StripOf(console, IConsoleStrip::kMidiTrack, 2), false);
    auto* track3 = dynamic_cast<CMidiTrackStrip*>(StripOf(console, IConsoleStrip::kMidiTrack, 3));
    ASSERT_NE(track3, nullptr);
    track3->VolumeFader().SetDefaultValue(90);
    console->GetAuxContainer()->GetAux(0)->SetName("Drums");
    auto* main = dynamic_cast<CMainStrip*>(StripOf(console, IConsoleStrip::kMainBus, 0));
    if (main) {
        main->SetMeterRange(60);
        main->SetMeterTickStep(6);
    }
    const std::string path = home.File("console.sqp");
    ASSERT_TRUE(SaveAndReopen(path));

    // The items as saved: version, strips (24-byte records in display order), aux names,
    // groups (12 and 12), remote control (none), control configs.
    EXPECT_EQ(Item(kConsoleVersionItem), WriteConsoleVersion());
    const std::vector<uint8_t> stripBytes = Item(kConsoleStripsItem);
    const std::vector<SStripRecord> strips = ReadStripRecords(stripBytes.data(), stripBytes.size(), true);
    ASSERT_EQ(stripBytes.size(), strips.size() * 24);
    ASSERT_GE(strips.size(), 4u);
    EXPECT_EQ(strips[0], (SStripRecord{1, 0, 0, 1, 24, 2}));
    EXPECT_EQ(strips[1], (SStripRecord{2, 0, 0, 0, 24, 2}));
    EXPECT_EQ(strips[2], (SStripRecord{3, 0, 0, 1, 24, 2}));
    EXPECT_EQ(strips[3], (SStripRecord{-1, 3, 0, 1, 24, 2}));
    if (main)
        EXPECT_EQ(strips[4], (SStripRecord{0, 4, 0, 1, 60, 6}));
    const std::vector<uint8_t> names = Item(kAuxCustomNamesItem);
    EXPECT_EQ(ReadAuxCustomNames(names.data(), names.size()), (std::vector<std::string>{"Drums", "Aux  2"}));
    const std::vector<uint8_t> groups = Item(kConsoleGroupsItem);
    ASSERT_GE(groups.size(), 8u);
    const std::vector<uint8_t> configBytes = Item(kConsoleConfigsItem);
    const std::vector<SControlConfig> configs = ReadControlConfigs(configBytes.data(), configBytes.size());
    ASSERT_EQ(configBytes.size(), 4 + configs.size() * 16);
    bool found = false;
    for (const SControlConfig& c : configs)
        if (c.kind == 0 && c.identity == 3 && c.controlId == CStrip::idVolume)
            found = c.snapTo == 90.0f;
    EXPECT_TRUE(found) << "the volume fader's snap-to value of track 3";
    EXPECT_EQ(Item(kConsoleRemoteItem).size(), 20u);

    // And the console shows them.
    console = Console();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(StripOf(console, IConsoleStrip::kMidiTrack, 2)->IsStripVisible());
    EXPECT_TRUE(StripOf(console, IConsoleStrip::kMidiTrack, 1)->IsStripVisible());
    track3 = dynamic_cast<CMidiTrackStrip*>(StripOf(console, IConsoleStrip::kMidiTrack, 3));
    EXPECT_EQ(track3->VolumeFader().GetDefaultValue(), 90.0f);
    EXPECT_EQ(console->GetAuxContainer()->GetAux(0)->GetName().toStdString(), "Drums");
    EXPECT_EQ(console->GetAuxContainer()->GetAux(1)->GetName().toStdString(), "Aux  2");
    if ((main = dynamic_cast<CMainStrip*>(StripOf(console, IConsoleStrip::kMainBus, 0)))) {
        EXPECT_EQ(main->GetMeterRange(), 60);
        EXPECT_EQ(main->GetMeterTickStep(), 6);
    }
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "console", "restored_console.png");

    // Saved again: one item of each name.
    StoreViewsInSong(doc);
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    for (const char* name : {kConsoleVersionItem, kConsoleStripsItem, kConsoleGroupsItem, kAuxCustomNamesItem,
                             kConsoleRemoteItem, kConsoleConfigsItem})
        EXPECT_EQ(ItemCount(name), 1) << name;
}

// A song of the older version: no version item and 16-byte strip records. Hidden and visible
// come back, meter settings stay at their defaults, and a record of a track the song no longer
// has is skipped.
TEST_F(ConsolePersistence, OlderVersionRestoresHiddenAndVisibleOnly)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Tracks({1, 2});
    std::vector<uint8_t> older;
    auto put = [&older](std::initializer_list<int32_t> words) {
        for (int32_t v : words)
            for (int b = 0; b < 4; ++b)
                older.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
    };
    put({1, 0, 0, 0});   // track 1 hidden
    put({9, 0, 0, 0});   // a track the song lacks
    put({2, 0, 0, 1});   // track 2 shown
    put({0, 4, 0, 1});   // main bus 0
    put({77});           // a part of a record: ignored
    ASSERT_TRUE(PutConsoleItem(doc->GetSong(), kConsoleStripsItem, older));
    ASSERT_TRUE(SaveAndReopen(home.File("older.sqp")));
    ASSERT_TRUE(Item(kConsoleVersionItem).empty());
    CConsoleView* console = Console();
    ASSERT_NE(console, nullptr);
    EXPECT_FALSE(StripOf(console, IConsoleStrip::kMidiTrack, 1)->IsStripVisible());
    EXPECT_TRUE(StripOf(console, IConsoleStrip::kMidiTrack, 2)->IsStripVisible());
    if (auto* main = dynamic_cast<CMainStrip*>(StripOf(console, IConsoleStrip::kMainBus, 0)))
        EXPECT_EQ(main->GetMeterRange(), 24);
}

// Remote records as a damaged or older song may hold them: a missing track's record and one of an
// unknown type are skipped, numbers outside their ranges are clamped, a part of a record is not
// read; the controls found are listed in the stored order.
TEST_F(ConsolePersistence, RemoteRecordsOfMissingControlsAreSkippedAndBadNumbersClamped)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Tracks({1, 2});
    auto record = [](int type, int channel, int controller, int track, int controlId) {
        SRemoteRecord r;
        r.words[0] = type;
        r.words[8] = controller;
        r.words[24] = channel;
        r.words[27] = track;
        r.words[28] = IConsoleStrip::kMidiTrack;
        r.words[29] = controlId;
        return r;
    };
    std::vector<uint8_t> item = WriteRemoteRecords({
        record(CConsoleControl::remoteController, 40, 500, 2, CStrip::idVolume),  // channel and number too high
        record(CConsoleControl::remoteController, 0, 7, 9, CStrip::idVolume),     // track 9 is not there
        record(12, 0, 7, 1, CStrip::idPan),                                       // no such type
        record(CConsoleControl::remoteWheel, -3, 0, 1, CStrip::idVolume),
    });
    item.resize(item.size() + 60);  // a part of a fifth record
    item[0] += 1;                   // which the count claims
    ASSERT_TRUE(PutConsoleItem(doc->GetSong(), kConsoleRemoteItem, item));
    CConsoleView* console = Console();
    ASSERT_NE(console, nullptr);
    auto* one = dynamic_cast<CMidiTrackStrip*>(StripOf(console, IConsoleStrip::kMidiTrack, 1));
    auto* two = dynamic_cast<CMidiTrackStrip*>(StripOf(console, IConsoleStrip::kMidiTrack, 2));
    ASSERT_TRUE(one && two);
    std::vector<CConsoleControl*> listed;
    for (CConsoleControl* c : CConsoleEventObserver::Get().GetControls())
        if (c == &one->VolumeFader() || c == &two->VolumeFader() || c == &one->PanSlider())
            listed.push_back(c);
    ASSERT_EQ(listed, (std::vector<CConsoleControl*>{&two->VolumeFader(), &one->VolumeFader()}));
    EXPECT_EQ(two->VolumeFader().m_remoteChannel.m_value, 15);
    EXPECT_EQ(two->VolumeFader().m_remoteController.m_value, 119);
    EXPECT_EQ(one->VolumeFader().m_remoteType.GetValue(), CConsoleControl::remoteWheel);
    EXPECT_EQ(one->VolumeFader().m_remoteChannel.m_value, 0);
    EXPECT_EQ(one->PanSlider().m_remoteType.GetValue(), CConsoleControl::remoteNone);
    // Written back: the two found, 20 + 2 x 120 bytes.
    console->StoreStateInSong();
    EXPECT_EQ(Item(kConsoleRemoteItem).size(), 260u);
}

// The layout record: the 44-byte placement and twelve words, read back into the view options.
TEST_F(ConsolePersistence, LayoutRecordKeepsItsNinetyTwoBytes)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Tracks({1});
    CConsoleView* console = Console();
    ASSERT_NE(console, nullptr);
    console->SetMeterOptions(false, true, true);
    CMemFile out;
    ASSERT_TRUE(console->SaveState(out));
    ASSERT_EQ(out.GetLength(), 92);
    std::vector<uint8_t> bytes(92);
    out.SeekToBegin();
    ASSERT_EQ(out.Read(bytes.data(), 92), 92u);
    auto word = [&bytes](size_t at) {
        return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24);
    };
    const int32_t expected[12] = {1, 1, 1, 1, 0, 1, 1, 40, 1, console->GetStripCount(), 12, 12};
    for (size_t i = 0; i < 12; ++i)
        EXPECT_EQ(word(44 + 4 * i), expected[i]) << "word at " << 44 + 4 * i;

    // Read into the console with other options: they become the stored ones.
    console->SetMeterOptions(true, false, false);
    bytes[44] = 0;  // MIDI modules hidden
    CMemFile in;
    in.Write(bytes.data(), 92);
    in.SeekToBegin();
    ASSERT_TRUE(console->LoadState(in, GUID{}, 92, true));
    EXPECT_FALSE(console->GetPlaybackMeters());
    EXPECT_TRUE(console->GetRecordMeters());
    EXPECT_TRUE(console->GetPeaksOnly());
    EXPECT_FALSE(StripOf(console, IConsoleStrip::kMidiTrack, 1)->IsStripVisible());
    // A short record is refused and changes nothing.
    CMemFile shortFile;
    shortFile.Write(bytes.data(), 60);
    shortFile.SeekToBegin();
    EXPECT_FALSE(console->LoadState(shortFile, GUID{}, 60, true));
}

// Groups come back with the song: a custom control group with its members' starts and ends, a
// relative one, and a button group; the item holds 12 and 12 records, 28 bytes and 20 a member.
TEST_F(ConsolePersistence, GroupsComeBackWithTheirKindsMembersAndPairs)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    Tracks({1, 2, 3});
    CConsoleView* console = Console();
    ASSERT_NE(console, nullptr);
    auto strip = [&](int t) { return dynamic_cast<CMidiTrackStrip*>(StripOf(console, IConsoleStrip::kMidiTrack, t)); };
    strip(1)->VolumeFader().SetValue(40, 0);
    strip(3)->VolumeFader().SetValue(90, 0);
    CConsoleGroupMgr* c = console->GetGroup(2);
    c->SetTypeOnly(CConsoleGroupMgr::groupCustom);
    strip(1)->VolumeFader().SetRemoteValues(10, 70);
    strip(3)->VolumeFader().SetRemoteValues(127, 50);
    c->Add(&strip(1)->VolumeFader());
    c->Add(&strip(3)->VolumeFader());
    console->GetGroup(11)->SetType(CConsoleGroupMgr::groupRelative);
    console->GetGroup(11)->Add(&strip(2)->VolumeFader());
    console->GetButtonGroup(0)->Add(&strip(1)->MuteButton());
    console->GetButtonGroup(0)->Add(&strip(2)->MuteButton());
    ASSERT_TRUE(SaveAndReopen(home.File("groups.sqp")));

    const std::vector<uint8_t> bytes = Item(kConsoleGroupsItem);
    SConsoleGroups groups;
    ASSERT_TRUE(ReadConsoleGroups(bytes.data(), bytes.size(), &groups));
    ASSERT_EQ(groups.control.size(), 12u);
    ASSERT_EQ(groups.button.size(), 12u);
    EXPECT_EQ(bytes.size(), 8u + 24 * 28 + 5 * 20);
    EXPECT_EQ(groups.control[2].kind, 2);
    EXPECT_EQ(groups.control[2].members,
              (std::vector<SGroupMember>{{CStrip::idVolume, 1, 0, 10, 70}, {CStrip::idVolume, 3, 0, 127, 50}}));
    EXPECT_EQ(groups.button[0].kind, 3);

    console = Console();
    ASSERT_NE(console, nullptr);
    c = console->GetGroup(2);
    EXPECT_EQ(c->GetType(), CConsoleGroupMgr::groupCustom);
    ASSERT_EQ(c->GetMembers().size(), 2u);
    EXPECT_EQ(c->GetMembers()[0], &strip(1)->VolumeFader());
    float s = 0, e = 0;
    strip(3)->VolumeFader().GetRemoteValues(&s, &e);
    EXPECT_EQ(std::make_pair(s, e), std::make_pair(127.0f, 50.0f));
    EXPECT_EQ(console->GetGroup(11)->GetType(), CConsoleGroupMgr::groupRelative);
    EXPECT_TRUE(console->GetGroup(11)->Contains(&strip(2)->VolumeFader()));
    EXPECT_TRUE(console->GetButtonGroup(0)->Contains(&strip(2)->MuteButton()));
    // And they work: track 1's fader at the top of its span sends track 3's to the bottom of its.
    strip(1)->VolumeFader().SetValue(70, 0);
    strip(1)->VolumeFader().OnValueChanged(70);
    EXPECT_FLOAT_EQ(strip(3)->VolumeFader().GetValue(), 50);
}

} // namespace
