// The Settings rows store into the song as the option pages' OK does; the song goes through a
// project file and the real loader before its settings are read back.
#include "KspFixture.h"
#include "options/fields/MetroFields.h"
#include "options/fields/MidiInputFields.h"
#include "options/fields/MidiOutFields.h"
#include "props/ScriptArgument.h"
#include "settings/RegKey.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Serves two purposes: it offers four output ports, the count that rows and option pages check
// port numbers against, and it keeps what a settings row hands to the host instead of the song.
// That is the local-on port and the recording defaults, so the tests read those from here and the
// rest from the reloaded song.
struct PortsHost : KspTestHost {
    int ports = 4;
    // No row is expected to pass -99, while -1 is a real value meaning no port. A field still at
    // -99 therefore proves that SetLocalOnPort was not called.
    int localOn = -99;
    uint32_t kinds = 0, channels = 0;
    bool sysx = false;
    int buffers = 0;
    int GetMidiOutPortCount() override { return ports; }
    void SetLocalOnPort(int port, const CMidiEcho&) override { localOn = port; }
    void SetRecordDefaults(uint32_t kindMask, uint32_t channelMask, bool sysxRecord, int sysxBuffers) override
    {
        kinds = kindMask;
        channels = channelMask;
        sysx = sysxRecord;
        buffers = sysxBuffers;
    }
};

class KspSettingsRows : public KspFixture {
protected:
    void SetUp() override
    {
        KspFixture::SetUp();
        // Installed after the base set-up so that this host, not the fixture's own, answers the
        // rows. Reports then land in ports.reports.
        IKspHost::Install(&ports);
    }
    void TearDown() override
    {
        // The fixture's host goes back in before the base tears down. The destructor of ports
        // later installs null, so no pointer to it is left behind.
        IKspHost::Install(&host);
        KspFixture::TearDown();
    }
    // The run's song after a save to a project file and a load of it.
    CSeq* Reloaded()
    {
        // The process id keeps test processes running side by side from writing the same file.
        const std::string path =
            (std::filesystem::temp_directory_path() / ("hd-ksp-settings-" + std::to_string(getpid()) + ".sqp")).string();
        song->SetFileKind(CSeq::ProjectFile);
        // EXPECT, not ASSERT: a fatal assertion returns without a value, which a function
        // returning CSeq* cannot do.
        EXPECT_EQ(SaveSongToPath(song, path), sfsSuccess);
        // The fixture owns the loaded document, so the returned song lives on after this method. A
        // second call replaces the document and leaves a song pointer from the first one dangling.
        reloaded = std::make_unique<CTunemillDoc>(4);
        EXPECT_EQ(LoadSongFromPath(reloaded->GetSong(), path), sfsSuccess);
        std::filesystem::remove(path);
        return reloaded->GetSong();
    }
    // Errors of a program; reports the one it showed.
    std::string Refused(const std::string& program)
    {
        EXPECT_EQ(Run(program), "#ERROR#") << program;
        // Gives the newest report without removing it. A caller that runs several programs has to
        // clear the list in between.
        return ports.reports.empty() ? "" : ports.reports.back();
    }
    PortsHost ports;
    std::unique_ptr<CTunemillDoc> reloaded;
};

TEST_F(KspSettingsRows, MetronomeStoresPortAndChannelFromZeroAndKeepsTheCountInUnit)
{
    // The row has no argument for the unit, so it is set beforehand and must come back unchanged
    // after the run and the reload.
    song->GetMetronome().countInUnit = CMetronome::Beats;
    // Thirteen arguments. Port and channel, the fifth and sixth, count from one here and from zero
    // in the song: 3 becomes port 2 and 10 becomes channel 9. The other values are stored as
    // written.
    EXPECT_EQ(Run("(SettingsMetronome 1 0 1 2 3 10 37 90 12 0 1 76 120)"), "1 ");
    const CMetronome& m = Reloaded()->GetMetronome();
    EXPECT_EQ(m.soundDuringPlayback, 1);
    EXPECT_EQ(m.soundDuringRecording, 0);
    EXPECT_EQ(m.accentFirstBeat, 1);
    EXPECT_EQ(m.countInLength, 2);
    EXPECT_EQ(m.countInUnit, CMetronome::Beats);
    EXPECT_EQ(m.port, 2);
    EXPECT_EQ(m.channel, 9);
    EXPECT_EQ(m.otherBeatsKey, 37);
    EXPECT_EQ(m.otherBeatsVelocity, 90);
    EXPECT_EQ(m.noteDuration, 12);
    EXPECT_EQ(m.usePcSpeaker, 0);
    EXPECT_EQ(m.useMidiNote, 1);
    EXPECT_EQ(m.firstBeatKey, 76);
    EXPECT_EQ(m.firstBeatVelocity, 120);
}

TEST_F(KspSettingsRows, MidiThruChannelZeroIsAnyChannel)
{
    // Port, channel and local-on port are each stored one lower: 2 gives port 1, 0 gives channel
    // -1, which stands for any channel, and 3 gives local-on port 2.
    EXPECT_EQ(Run("(SettingsMidiThru 1 2 0 -12 5 3)"), "1 ");
    const CMidiEcho& echo = Reloaded()->GetMidiEcho();
    EXPECT_EQ(echo.GetMode(), CMidiEcho::Manual);
    EXPECT_EQ(echo.GetPort(), 1);
    EXPECT_EQ(echo.GetChannel(), -1);
    EXPECT_EQ(echo.GetKeyOffset(), -12);
    EXPECT_EQ(echo.GetVelocityOffset(), 5);
    // The local-on port is read from the host, as the row passes it to SetLocalOnPort.
    EXPECT_EQ(ports.localOn, 2);
    // The other ends of the ranges: channel 16 becomes 15, and a local-on port of 0 becomes -1, no
    // port.
    EXPECT_EQ(Run("(SettingsMidiThru 2 1 16 0 0 0)"), "1 ");
    EXPECT_EQ(song->GetMidiEcho().GetChannel(), 15);
    EXPECT_EQ(ports.localOn, -1);
}

TEST_F(KspSettingsRows, MidiOutSetsEveryWordAndThePortFromZero)
{
    // Only the last argument is shifted: sync port 2 is stored as 1. The delay of 250 and the unit
    // id 17 stay as they are.
    EXPECT_EQ(Run("(SettingsMidiOut 1 1 0 250 0 1 1 17 2)"), "1 ");
    const CSeq::MidiOutSettings& s = Reloaded()->GetMidiOutSettings();
    EXPECT_EQ(s.sendClock, 1);
    EXPECT_EQ(s.startNeverContinue, 1);
    EXPECT_EQ(s.sendSongPosition, 0);
    EXPECT_EQ(s.locateDelay, 250);
    EXPECT_EQ(s.zeroControllers, 0);
    EXPECT_EQ(s.searchback, 1);
    EXPECT_EQ(s.sendMmc, 1);
    EXPECT_EQ(s.mmcUnitId, 17);
    EXPECT_EQ(s.syncPort, 1);
}

TEST_F(KspSettingsRows, MidiInAndRecordFilterShareTheSongsFilter)
{
    // One flag for each of the sixteen channels, the first being bit 0. Flags 1, 10 and 16 are
    // set, which gives 0x0001 + 0x0200 + 0x8000 = 0x8201.
    EXPECT_EQ(Run("(SettingsMidiIn 1 0 0 0 0 0 0 0 0 1 0 0 0 0 0 1)"), "1 ");
    // The first flag stands for two bits, 3, and the next five for 4, 8, 0x10, 0x20 and 0x40.
    // Flags one, three and six give 3 + 8 + 0x40 = 0x4B. The seventh is system exclusive and the
    // eighth the number of buffers.
    EXPECT_EQ(Run("(SettingsRecordFilter 1 0 1 0 0 1 1 8)"), "1 ");
    const CSeq::RecordFilter& f = Reloaded()->GetRecordFilter();
    EXPECT_EQ(f.channelMask, 0x8201u);
    EXPECT_EQ(f.kindMask, 3u | 8u | 0x40u);
    // The kind mask is also written to the settings store. The default of 0 in this read makes a
    // missing value fail the check.
    EXPECT_EQ(CRegKey(nullptr).GetDword("RxEventMask", 0), 0x4Bu);
    EXPECT_EQ(ports.kinds, 0x4Bu);
    // The channels came from the earlier SettingsMidiIn row, so the host gets the song's whole
    // filter and not just what the last row named.
    EXPECT_EQ(ports.channels, 0x8201u);
    EXPECT_TRUE(ports.sysx);
    EXPECT_EQ(ports.buffers, 8);
    // Notes off leave both note bits off; the channels stay.
    EXPECT_EQ(Run("(SettingsRecordFilter 0 1 0 1 1 0 0 2)"), "1 ");
    EXPECT_EQ(song->GetRecordFilter().kindMask, 4u | 0x10u | 0x20u);
    EXPECT_EQ(song->GetRecordFilter().channelMask, 0x8201u);
}

TEST_F(KspSettingsRows, CountsAndRangesAreRefusedAndNothingIsStored)
{
    // A copy, so that the comparison at the end sees a change to any compared member.
    const CMetronome before = song->GetMetronome();
    const struct {
        const char* program;
        const char* report;
    } cases[] = {
        {"(SettingsMetronome 1 0 1 2 3 10 37 90 12 0 1 76)", "KSP Error 003:\n  Wrong number of arguments\nSettingsMetronome"},
        {"(SettingsMetronome 1 0 1 2 5 10 37 90 12 0 1 76 120)", "KSP Error 014:\n  Value out of range\n5"},
        {"(SettingsMetronome 1 0 1 2 1 17 37 90 12 0 1 76 120)", "KSP Error 014:\n  Value out of range\n17"},
        {"(SettingsMetronome 1 0 1 2 1 10 37 0 12 0 1 76 120)", "KSP Error 014:\n  Value out of range\n0"},
        {"(SettingsMidiThru 3 1 0 0 0 0)", "KSP Error 014:\n  Value out of range\n3"},
        {"(SettingsMidiThru 1 1 17 0 0 0)", "KSP Error 014:\n  Value out of range\n17"},
        {"(SettingsMidiThru 1 1 0 128 0 0)", "KSP Error 014:\n  Value out of range\n128"},
        {"(SettingsMidiThru 1 1 0 0 0 5)", "KSP Error 014:\n  Value out of range\n5"},
        {"(SettingsMidiOut 1 1 0 250 0 1 1 17 0)", "KSP Error 014:\n  Value out of range\n0"},
        {"(SettingsRecordFilter 1 0 1 0 0 1 1 1)", "KSP Error 014:\n  Value out of range\n1"},
        {"(SettingsMidiIn 1 0)", "KSP Error 003:\n  Wrong number of arguments\nSettingsMidiIn"},
    };
    // A wrong count is reported with the row's name, a bad value with the value itself. Limits
    // depend on the argument: port 5 is too high for four ports, and 0 is refused as a sync port
    // though it is valid as a local-on port.
    for (const auto& c : cases) {
        EXPECT_EQ(Refused(c.program), c.report) << c.program;
        // Without this, a program that showed no report would be compared with the text of the
        // case before it.
        ports.reports.clear();
    }
    EXPECT_EQ(song->GetMetronome(), before);
    // The song is new and no row succeeded, so its echo must still equal a default one.
    EXPECT_EQ(song->GetMidiEcho(), CMidiEcho());
    EXPECT_EQ(ports.localOn, -99);
}

}  // namespace

namespace {

// The form a recording writes for a page: the row and the fields in its order.
std::string RecordedForm(const char* row, const std::vector<CProperty*>& fields)
{
    std::vector<std::string> args;
    // Turns the field values into argument texts in the order of the list, which must be the order
    // the row reads them in. The row's name marks which page failed.
    EXPECT_TRUE(ScriptArguments(fields, args)) << row;
    std::string form = std::string("(") + row;
    for (const std::string& a : args)
        form += " " + a;
    return form + ")";
}

}  // namespace

TEST_F(KspSettingsRows, APagesRecordedFormStoresWhatThePageHeld)
{
    CMetroFields metro;
    metro.Load(song->GetMetronome(), ports.ports);
    // Fields hold numbers as the page shows them, with ports and channels from one, which is also
    // how the rows take them.
    metro.m_playback.m_value = 1;
    metro.m_countIn.m_value = 2;
    metro.m_port.m_value = 3;
    metro.m_channel.m_value = 10;
    metro.m_firstKey.m_value = 37;
    metro.m_otherVelocity.m_value = 55;
    CMidiInputFields input;
    // The 0 for the local-on port has no effect on the result, as m_localOn is set below.
    input.Load(*song, 0, ports.ports);
    input.m_channels[0].m_value = 1;
    input.m_channels[9].m_value = 1;
    input.m_mode.SetValue(static_cast<CMidiEcho::Mode>(2));
    input.m_port.m_value = 2;
    input.m_channel.m_value = 4;
    input.m_key.m_value = -12;
    input.m_localOn.m_value = 3;
    CMidiOutFields out;
    out.Load(song->GetMidiOutSettings());
    out.m_sendClock.m_value = 1;
    out.m_locateDelay.m_value = 250;
    out.m_mmcUnit.m_value = 17;
    out.m_syncPort.m_value = 2;
    // All four rows run in one program, so they must work after each other on the same song.
    const std::string program = "(do " + RecordedForm("SettingsMetronome", metro.ScriptOrder()) + " " +
                                RecordedForm("SettingsMidiIn", input.ChannelScriptOrder()) + " " +
                                RecordedForm("SettingsMidiThru", input.EchoScriptOrder()) + " " +
                                RecordedForm("SettingsMidiOut", out.ScriptOrder()) + ")";
    Run(program);
    // Judged by the reports rather than by the result of the run. The message is evaluated only on
    // failure, so back() is not called on an empty list.
    ASSERT_TRUE(ports.reports.empty()) << ports.reports.back();

    CSeq* back = Reloaded();
    CMetroFields metroBack;
    metroBack.Load(back->GetMetronome(), ports.ports);
    CMidiInputFields inputBack;
    // The local-on port is taken from the host, where the run left it: 3 on the page was passed on
    // as 2, and loading has to show 3 again.
    inputBack.Load(*back, ports.localOn, ports.ports);
    CMidiOutFields outBack;
    outBack.Load(back->GetMidiOutSettings());
    // Comparing the written forms covers every field a row carries, including those this test left
    // at their loaded values.
    EXPECT_EQ(RecordedForm("SettingsMetronome", metroBack.ScriptOrder()),
              RecordedForm("SettingsMetronome", metro.ScriptOrder()));
    EXPECT_EQ(RecordedForm("SettingsMidiIn", inputBack.ChannelScriptOrder()),
              RecordedForm("SettingsMidiIn", input.ChannelScriptOrder()));
    EXPECT_EQ(RecordedForm("SettingsMidiThru", inputBack.EchoScriptOrder()),
              RecordedForm("SettingsMidiThru", input.EchoScriptOrder()));
    EXPECT_EQ(RecordedForm("SettingsMidiOut", outBack.ScriptOrder()), RecordedForm("SettingsMidiOut", out.ScriptOrder()));
}
