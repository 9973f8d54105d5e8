// Options of the MIDI file reader and writer as read from the engine's settings file.
#include "song/SmfOptions.h"

#include "platform/profile/PrivateProfile.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Writes each settings text to RODOVI.INI in a test home, drops the cached profile, reads the
// options afresh and compares all seven with the expected values.
TEST(SmfOptions, ReadFromTheSettingsFileWithDefaultsAndLimits)
{
    TestHome home;

    struct Case {
        const char* ini;
        // Expected results, not raw settings: ForceGMSystem=7 must read as 1, LyricTrack=300 as
        // 255 and -5 as 0. The lower-case row shows that section and key names match in any case.
        int roland, gm, banksInSetup, sameBeat, forceGm, cable, lyricTrack;
    } cases[] = {
        {"", 1, 1, 1, 1, 0, 1, 3},
        {"[Options]\nRolandStyleLyrics=0\nGeneralMidiSMFs=0\nUseSysxBanksInSetup=0\nBankSysxInSameBeat=0\n"
         "ForceGMSystem=7\nUseCableMetaEvents=0\nLyricTrack=1\n",
         0, 0, 0, 0, 1, 0, 0},
        {"[options]\nlyrictrack=300\n", 1, 1, 1, 1, 0, 1, 255},
        {"[Options]\nLyricTrack=-5\n", 1, 1, 1, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        {
            // The inner block closes the stream, so the text is flushed to disk before the options
            // are read.
            std::ofstream f(home.File("RODOVI.INI"), std::ios::trunc);
            f << c.ini;
        }
        WritePrivateProfileString(nullptr, nullptr, nullptr, "RODOVI.INI"); // forget what was cached
        SmfOptions o = SmfOptions::Read();
        EXPECT_EQ(o.rolandStyleLyrics, c.roland);
        EXPECT_EQ(o.generalMidiSmfs, c.gm);
        EXPECT_EQ(o.useSysxBanksInSetup, c.banksInSetup);
        EXPECT_EQ(o.bankSysxInSameBeat, c.sameBeat);
        EXPECT_EQ(o.forceGmSystem, c.forceGm);
        EXPECT_EQ(o.useCableMetaEvents, c.cable);
        EXPECT_EQ(o.lyricTrack, c.lyricTrack);
    }
}

} // namespace
