// Graphic and Parametric EQ as commands: the records a counting engine receives (band 5 at +6 as
// exactly one record, every band with a gain whether or not it fits the rate, none for all bands
// at 0, which still succeeds), which bands the page enables at a rate, the parametric frequencies
// bound up to half the rate, older presets; and on a sox-made file the song's clip filtered as one
// undo step that Undo takes back.
#include "AudioEditFixture.h"

#include "editing/CmdAudEq.h"
#include "editing/CommandDialogs.h"
#include "platform/sys/File.h"

#include <algorithm>
#include <vector>

namespace {

// What the engine would have been given.
std::vector<std::vector<EqParams>> g_calls;

template <class TCommand>
class Counting : public TCommand {
protected:
    bool RunEq(const std::vector<EqParams>& records) override
    {
        g_calls.push_back(records);
        return true;
    }
};

bool SameRecord(const EqParams& a, const EqParams& b)
{
    return a.kind == b.kind && a.type == b.type && a.f1 == b.f1 && a.f2 == b.f2 && a.quality == b.quality &&
           a.gain == b.gain && a.cut == b.cut;
}

bool Accept(CCommand&, CSelection*) { return true; }

class CmdAudEqTest : public AudioEditFixture {
protected:
    void SetUp() override
    {
        AudioEditFixture::SetUp();
        m_graphic = GetGraphicEqProps();
        m_parametric = GetParametricEqProps();
        g_calls.clear();
        Sh("sox -D -n -r 48000 -c 1 -b 16 '" + File("noise.wav") + "' synth 0.5 whitenoise vol 0.3");
        ClipOf(File("noise.wav"), 1);
    }
    void TearDown() override
    {
        GetGraphicEqProps() = m_graphic;
        GetParametricEqProps() = m_parametric;
        InstallCommandDialog(CCmdAudGraphEq::kCommandId, nullptr);
        AudioEditFixture::TearDown();
    }
    bool RunGraphic(const std::vector<std::string>& gains)
    {
        std::string error;
        return doc->RunCommandFromKsp(new Counting<CCmdAudGraphEq>, gains, error);
    }
    CGraphicEqProps m_graphic;
    CParametricEqProps m_parametric;
};

} // namespace

TEST_F(CmdAudEqTest, GraphicBandsBecomeRecords)
{
    // Band 5 at +6: exactly one record.
    ASSERT_TRUE(RunGraphic({"0", "0", "0", "0", "0", "6", "0", "0", "0", "0"}));
    ASSERT_EQ(g_calls.size(), 1u);
    ASSERT_EQ(g_calls[0].size(), 1u);
    EXPECT_TRUE(SameRecord(g_calls[0][0], {1, 3, 689, 1378, 1, 0, 6}));
    EXPECT_EQ(UndoName(), "Graphic EQ");

    // All at 0: no engine call, yet a successful command.
    const int steps = doc->GetUndoHistory().GetCursor();
    ASSERT_TRUE(RunGraphic({"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}));
    EXPECT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(doc->GetUndoHistory().GetCursor(), steps + 1);

    // The outer bands are shelves of quality 2; a band the rate leaves out still has its record.
    GetGraphicEqProps().enabled[9] = 0;
    ASSERT_TRUE(RunGraphic({"-3", "0", "0", "0", "0", "0", "0", "0", "0", "24"}));
    ASSERT_EQ(g_calls.size(), 2u);
    ASSERT_EQ(g_calls[1].size(), 2u);
    EXPECT_TRUE(SameRecord(g_calls[1][0], {1, 0, 43, 0, 2, 0, -3}));
    EXPECT_TRUE(SameRecord(g_calls[1][1], {1, 1, 11025, 0, 2, 0, 24}));

    // Out of range or the wrong count: nothing runs.
    EXPECT_FALSE(RunGraphic({"0", "0", "0", "0", "0", "25", "0", "0", "0", "0"}));
    EXPECT_FALSE(RunGraphic({"6"}));
    EXPECT_EQ(g_calls.size(), 2u);
}

TEST_F(CmdAudEqTest, ThePageEnablesTheBandsBelowHalfTheRate)
{
    InstallCommandDialog(CCmdAudGraphEq::kCommandId, Accept);
    struct Case {
        int rate;
        std::vector<int> disabled;
    } cases[] = {{48000, {}}, {22050, {}}, {11025, {8, 9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        song->GetAudDocument()->SetSampleRate(c.rate);
        auto* command = new Counting<CCmdAudGraphEq>;
        EXPECT_TRUE(command->Execute(Sel()));
        delete command;
        for (int j = 0; j < CGraphicEqProps::kBands; ++j) {
            const bool disabled = std::find(c.disabled.begin(), c.disabled.end(), j) != c.disabled.end();
            EXPECT_EQ(GetGraphicEqProps().enabled[j], disabled ? 0 : 1) << "band " << j;
        }
    }
}

TEST_F(CmdAudEqTest, ParametricRecordAndItsRange)
{
    std::string error;
    // Low-pass: F2 travels in the record though the filter does not use it.
    ASSERT_TRUE(doc->RunCommandFromKsp(new Counting<CCmdAudParamEq>, {"3000", "5000", "7", "1", "2", "-20"}, error))
        << error;
    ASSERT_EQ(g_calls.size(), 1u);
    ASSERT_EQ(g_calls[0].size(), 1u);
    EXPECT_TRUE(SameRecord(g_calls[0][0], {2, 1, 3000, 5000, 7, 2, -20}));
    EXPECT_EQ(UndoName(), "Parametric EQ");
    // F1 above half the song's rate (48 kHz) is refused, as is a type past notch.
    EXPECT_FALSE(doc->RunCommandFromKsp(new Counting<CCmdAudParamEq>, {"24001", "5000", "7", "1", "2", "-20"}, error));
    EXPECT_FALSE(doc->RunCommandFromKsp(new Counting<CCmdAudParamEq>, {"3000", "5000", "7", "4", "2", "-20"}, error));
    EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(CmdAudEqTest, TheEnginesFilterIsOneUndoStep)
{
    const int64_t before = Audio(1)->GetDuration();
    const std::string source = File("noise.wav");
    std::string error;
    ASSERT_TRUE(doc->RunCommandFromKsp(new CCmdAudParamEq, {"2000", "4000", "4", "3", "0", "-96"}, error)) << error;
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("notched.wav").c_str()));
    Sh("sox -D '" + source + "' '" + File("sox.wav") + "' bandreject 2000 4q");
    EXPECT_LE(Difference(File("notched.wav"), File("sox.wav"), true), 2.0);
    EXPECT_EQ(Audio(1)->GetDuration(), before);
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    ASSERT_TRUE(Audio(1)->ExportRiffWave(48000, File("undone.wav").c_str()));
    EXPECT_EQ(Difference(File("undone.wav"), source, true), 0.0);
}

TEST_F(CmdAudEqTest, OlderPresets)
{
    // Graphic: ten records, what is missing is 0.
    std::vector<uint8_t> legacy(20 * 6, 0);
    legacy[20 * 5 + 8] = 6;
    legacy[20 * 2 + 8] = 0xFD; // -3
    legacy[20 * 2 + 9] = legacy[20 * 2 + 10] = legacy[20 * 2 + 11] = 0xFF;
    CMemFile out;
    GetGraphicEqProps().gain[9].m_value = 12;
    ASSERT_TRUE(CCmdAudGraphEq().ConvertLegacyPreset(legacy.data(), legacy.size(), out));
    const int expected[10] = {0, 0, -3, 0, 0, 6, 0, 0, 0, 0};
    for (int j = 0; j < 10; ++j)
        EXPECT_EQ(GetGraphicEqProps().gain[j].m_value, expected[j]) << j;
    // Parametric: six records over the defaults 2000, 4000, 2, 0, 0, -96.
    std::vector<uint8_t> two(40, 0);
    two[8] = 0xE8;
    two[9] = 0x03; // F1 1000
    two[28] = 50;  // F2 50
    CMemFile out2;
    ASSERT_TRUE(CCmdAudParamEq().ConvertLegacyPreset(two.data(), two.size(), out2));
    const CParametricEqProps& p = GetParametricEqProps();
    EXPECT_EQ(p.f1.m_value, 1000);
    EXPECT_EQ(p.f2.m_value, 50);
    EXPECT_EQ(p.quality.m_value, 2);
    EXPECT_EQ(int(p.type.GetValue()), 0);
    EXPECT_EQ(p.gain.m_value, 0);
    EXPECT_EQ(p.cut.m_value, -96);
}
