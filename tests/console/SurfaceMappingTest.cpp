// The control surface's configuration without its dialog: the choice lists by the aux count, one
// console control per column row, the settings kept under "PeaveyMappings" (round trip, a changed
// aux count, a port beyond the ports), the output port list, and the queries with positions and
// numbers outside their lists.
#include "console/SurfaceMapping.h"

#include "document/KeyBindings.h"
#include "platform/registry/Registry.h"
#include "settings/RegKey.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

namespace {

using M = CSurfaceMapping;

class SurfaceMappingTest : public ::testing::Test {
protected:
    void SetUp() override { RegUnloadAll(); }
    void TearDown() override { RegUnloadAll(); }
    TestHome home;
};

std::vector<std::string> Texts(const M& m, int entry)
{
    std::vector<std::string> out;
    for (const SSurfaceChoice& c : m.GetList(entry))
        out.push_back(M::ChoiceText(c));
    return out;
}

BindingCode CodeOf(int command)
{
    return MakeBindingCode(uint32_t(CKeyBindings::CommandIndex(command)));
}

TEST_F(SurfaceMappingTest, ListsAreLaidOutByTheAuxCount)
{
    M m(3);
    EXPECT_EQ(Texts(m, M::entryMidiUpper), (std::vector<std::string>{"None", "Level", "Pan", "Chorus", "Reverb"}));
    EXPECT_EQ(Texts(m, M::entryAudioUpper),
              (std::vector<std::string>{"None", "Level", "Pan", "Aux send 1", "Aux send 2", "Aux send 3"}));
    EXPECT_EQ(m.GetList(M::entryAudioButton).size(), 8u);
    EXPECT_EQ(m.GetList(M::entryAudioButton).back().value, 521);
    const std::vector<std::string> main = Texts(m, M::entryMainUpper);
    ASSERT_EQ(main.size(), 15u);
    EXPECT_EQ(main[6], "Master aux return 1");
    EXPECT_EQ(m.GetList(M::entryMainUpper)[6].value, 700);
    EXPECT_EQ(main[14], "Aux pan return 3");
    EXPECT_EQ(Texts(m, M::entryMainButton),
              (std::vector<std::string>{"None", "Write Fader", "Aux pre/post 1", "Aux pre/post 2", "Aux pre/post 3"}));
    EXPECT_EQ(m.GetList(M::entryJog).size(), 6u);
    // More than 16 buses are laid out as 16.
    EXPECT_EQ(M(40).GetList(M::entryMainUpper).size(), 4u * 16 + 3);
    // Defaults: Reverb, Pan, Mute, Level on MIDI strips; the main fader on the left level.
    EXPECT_EQ(m.GetChosenValue(M::entryMidiUpper, 0), 538);
    EXPECT_EQ(m.GetChosenValue(M::entryMidiFader, 0), 541);
    EXPECT_EQ(m.GetChosenValue(M::entryAudioUpper, 0), 503);
    EXPECT_TRUE(m.IsMasterFaderLeft());
    EXPECT_FALSE(m.IsMasterFaderRight());
}

// One console control per column row: the row given keeps its choice, the other rows of every
// column that chose the same control go to None.
TEST_F(SurfaceMappingTest, AChoiceTakesTheControlFromTheOtherRowsOfEachColumn)
{
    struct Case {
        int entry, position, row;
        std::vector<int> cleared;
    } cases[] = {
        // Level for the MIDI upper rotaries while the fader row shows Level: the fader row goes.
        {M::entryMidiUpper, 1, 0, {M::entryMidiFader}},
        // Audio upper on Level as well: the audio fader row goes; the main column by the same row.
        {M::entryAudioUpper, 1, 0, {M::entryAudioFader}},
        {M::entryMainUpper, 1, 0, {M::entryMainFader}},
        // A unique choice clears nothing; a row index outside 0..3 does nothing.
        {M::entryMidiLower, 3, 1, {}},
        {M::entryMidiFader, 1, -1, {}},
    };
    for (const Case& c : cases) {
        M m(2);
        m.SetPosition(c.entry, c.position);
        const std::vector<int> cleared = m.ExcludeRow(c.row);
        EXPECT_EQ(cleared, c.cleared) << "entry " << c.entry;
        EXPECT_EQ(m.GetPosition(c.entry), c.position);
        for (int e : c.cleared)
            EXPECT_EQ(m.GetPosition(e), 0);
    }
}

TEST_F(SurfaceMappingTest, SettingsRoundTripAndAChangedAuxCountResetsTheMainColumn)
{
    {
        M none(3);
        EXPECT_FALSE(none.LoadSettings()) << "no key yet";
        EXPECT_EQ(none.GetPosition(M::entryMidiUpper), 4);
    }
    M saved(3);
    saved.SetPortNames({"a", "b", "c"});
    const int positions[M::kEntryCount] = {1, 2, 3, 4, 3, 4, 5, 0, 6, 9, 3, 2, 0, 1, 2, 3, 4, 1, 5, 2, 0};
    for (int i = 0; i < M::kEntryCount; ++i)
        saved.SetPosition(i, positions[i]);
    saved.StoreTrackSelection(17);
    saved.m_reduced = true;
    saved.m_lastX = 40;
    saved.m_lastY = 50;
    ASSERT_TRUE(saved.SaveSettings(true));
    RegUnloadAll(); // read back from the settings file

    M same(3);
    same.SetPortNames({"a", "b", "c"});
    ASSERT_TRUE(same.LoadSettings());
    for (int i = 0; i < M::kEntryCount; ++i)
        EXPECT_EQ(same.GetPosition(i), positions[i]) << M::kEntries[size_t(i)].name;
    EXPECT_EQ(same.GetStoredTrackSelection(), 17);
    EXPECT_TRUE(same.m_reduced);
    EXPECT_EQ(same.m_lastX, 40);
    EXPECT_EQ(same.m_lastY, 50);

    // Two buses now: the main rotaries and button to None, the fader to Left(mono) Level. One
    // port now: the stored port 2 is beyond it.
    M fewer(2);
    fewer.SetPortNames({"a"});
    fewer.LoadSettings();
    EXPECT_EQ(fewer.GetPosition(M::entryMainUpper), 0);
    EXPECT_EQ(fewer.GetPosition(M::entryMainLower), 0);
    EXPECT_EQ(fewer.GetPosition(M::entryMainButton), 0);
    EXPECT_EQ(fewer.GetPosition(M::entryMainFader), 1);
    EXPECT_EQ(fewer.GetPosition(M::entryMidiUpper), 1);
    EXPECT_EQ(fewer.GetPosition(M::entryPort), 0);

    // Saving without all keeps the positions stored and writes the layout flags.
    fewer.SetPosition(M::entryMidiUpper, 3);
    fewer.m_reduced = false;
    fewer.SaveSettings(false);
    EXPECT_EQ(CRegKey("PeaveyMappings").GetDword("PV_MIDI_UPPER_KNOB", 99), 1u);
    EXPECT_EQ(CRegKey("PeaveyMappings").GetDword("Reduced", 99), 0u);
}

TEST_F(SurfaceMappingTest, ThePortListKeepsThePortByNameAndShowsNoneWithoutPorts)
{
    M m(0);
    EXPECT_EQ(Texts(m, M::entryPort), std::vector<std::string>{"None"});
    EXPECT_EQ(m.GetOutputPort(), -1);
    m.SetPortNames({"synth", "surface"});
    m.SetPosition(M::entryPort, 1);
    EXPECT_EQ(m.GetOutputPort(), 1);
    m.SetPortNames({"other", "more", "surface"});
    EXPECT_EQ(m.GetPosition(M::entryPort), 2);
    EXPECT_EQ(m.GetOutputPort(), 2);
    m.SetPortNames({"other"});
    EXPECT_EQ(m.GetOutputPort(), 0);
    m.SetPortNames({});
    EXPECT_EQ(m.GetOutputPort(), -1);
}

// Queries answer from the lists: a position outside reads as no choice, a number outside its
// range as nothing.
TEST_F(SurfaceMappingTest, QueriesCheckPositionsAndNumbers)
{
    M m(2);
    // The first track: outside 1..249 it is 1; the property shows the eight.
    struct TrackCase {
        int typed, stored;
        const char* text;
    } tracks[] = {{300, 1, "1 - 8"}, {9, 9, "9 - 16"}, {0, 1, "1 - 8"}, {249, 249, "249 - 256"}};
    for (const TrackCase& c : tracks) {
        m.StoreTrackSelection(c.typed);
        std::string text;
        m.m_trackRange.Format(text, nullptr);
        EXPECT_EQ(m.GetStoredTrackSelection(), c.stored);
        EXPECT_EQ(text, c.text);
    }

    // Fader send times: 3500-3507 and 4503 only.
    struct SendCase {
        int parameter;
        bool stored;
    } sends[] = {{3500, true}, {3507, true}, {4503, true}, {3508, false}, {3499, false}, {4502, false}};
    for (const SendCase& c : sends) {
        EXPECT_EQ(m.SetFaderSendTime(c.parameter, 1000 + c.parameter), c.stored) << c.parameter;
        int64_t t = -1;
        EXPECT_EQ(m.GetFaderSendTime(c.parameter, &t), c.stored);
        EXPECT_EQ(t, c.stored ? 1000 + c.parameter : -1);
    }
    int64_t first = 0;
    m.GetFaderSendTime(3500, &first);
    EXPECT_EQ(first, 4500) << "4503 has a place of its own";

    // Positions outside the lists.
    m.SetPosition(M::entryMainFader, 99);
    EXPECT_EQ(m.GetChoice(M::entryMainFader), nullptr);
    EXPECT_FALSE(m.IsMasterFaderLeft());
    m.SetPosition(M::entryMainFader, 2);
    EXPECT_TRUE(m.IsMasterFaderRight());
    m.SetPosition(M::entryRotary, 7);
    EXPECT_EQ(m.GetRotaryResolution(), 2);
    m.SetPosition(M::entryRotary, 1);
    EXPECT_EQ(m.GetRotaryResolution(), 1);
    m.SetPosition(M::entryJog, 9);
    EXPECT_EQ(m.GetJogResolution(), 0);
    m.SetPosition(M::entryJog, 5);
    EXPECT_EQ(m.GetJogResolution(), 5);
    m.SetPosition(M::entryMidiButton, 4);
    m.SetPosition(M::entryAudioButton, -3);
    m.SetPosition(M::entryMainButton, 1);
    EXPECT_TRUE(m.IsWriteFaderButton(0));
    EXPECT_FALSE(m.IsWriteFaderButton(1));
    EXPECT_TRUE(m.IsWriteFaderButton(4));
    EXPECT_FALSE(m.IsWriteFaderButton(2));

    // Which control a parameter drives, by strip kind.
    M d(2);
    struct ControlCase {
        int parameter, kind, control, strip;
    } controls[] = {
        {3500, 0, 541, 0}, {3507, 1, 541, 7}, {2503, 0, 539, 3}, {500, 0, 538, 0}, {500, 1, 503, 0},
        {3508, 0, -1, -1}, {4503, 4, 541, -1}, {4503, 0, -1, -1}, {4502, 4, 1100, -1}, {7000, 0, -1, -1},
    };
    for (const ControlCase& c : controls) {
        int strip = 99;
        EXPECT_EQ(d.ControlForParameter(c.parameter, c.kind, &strip), c.control) << c.parameter << " kind " << c.kind;
        EXPECT_EQ(strip, c.strip) << c.parameter;
    }
}

TEST_F(SurfaceMappingTest, ButtonCommandsAndDefaultBindings)
{
    M m(0);
    // No binding list before the dialog first opens: the assignable buttons run nothing.
    EXPECT_EQ(m.GetButtonCommand(5000, 1), -1);
    const int play = CKeyBindings::CommandIndex(32797);
    ASSERT_GT(play, 0);
    struct Case {
        int parameter, value, command;
    } transport[] = {
        {6003, 1, play},
        {6003, 0, play},
        {6003, 2, -1},
        {6000, 1, CKeyBindings::CommandIndex(32908)},
        {6004, 1, CKeyBindings::CommandIndex(32796)},
        {6006, 1, -1},
        {4999, 1, -1},
    };
    for (const Case& c : transport)
        EXPECT_EQ(m.GetButtonCommand(c.parameter, c.value), c.command) << c.parameter << "/" << c.value;

    // The defaults: Move 8 right and left (no bindable command: no choice), Big Time, Marker,
    // Reset; a command no target carries shows no choice; "RoughMix.ksp" takes the third row.
    ASSERT_EQ(CKeyBindings::CommandAt(CKeyBindings::CommandIndex(33260)), -1);
    std::vector<SBindingEntry> targets = {
        {"View | Console", CodeOf(32809)},     {"Window | Big Time", CodeOf(32886)},
        {"Transport | Reset", CodeOf(32822)}, {"--- header ---", kBindingEmpty},
    };
    m.SetBindingTargets(targets);
    const int past = static_cast<int>(targets.size());
    EXPECT_EQ(m.GetPosition(M::entryBinding1), past);
    EXPECT_EQ(m.GetPosition(M::entryBinding1 + 1), past);
    EXPECT_EQ(m.GetPosition(M::entryBinding1 + 2), 1);
    EXPECT_EQ(m.GetPosition(M::entryBinding1 + 3), past) << "no Marker target";
    EXPECT_EQ(m.GetPosition(M::entryBinding1 + 4), 2);
    EXPECT_EQ(m.GetButtonCommand(5000, 1), -1);
    EXPECT_EQ(m.GetButtonCommand(5002, 1), int(CodeOf(32886)));
    EXPECT_EQ(m.GetButtonCommand(5004, 0), int(CodeOf(32822)));
    EXPECT_EQ(m.GetButtonCommand(6005, 1), -1) << "Transmit MMC is not bindable";
    m.SetPosition(M::entryBinding1, 0);
    EXPECT_EQ(m.GetButtonCommand(5000, 1), -1) << "View | Console runs nothing";
    m.SetPosition(M::entryBinding1, 3);
    EXPECT_EQ(m.GetButtonCommand(5000, 1), -1) << "a header runs nothing";

    targets.push_back({"RoughMix.ksp", MakeBindingCode(kBindKspFile, 0)});
    m.SetBindingTargets(targets);
    EXPECT_EQ(m.GetPosition(M::entryBinding1 + 2), past);
}

} // namespace
