// INI files as written by hand and by the program: names without case, atoi numbers, deletes.
#include "SettingsFixture.h"

#include "platform/profile/PrivateProfile.h"

#include <climits>
#include <cstring>
#include <unistd.h>

using ProfileTest = SettingsTest;

namespace {
// Holds the irregular forms the tests below rely on: blanks around names and values, a quoted
// value, a line without "=", a key before any section, and a section that returns in other case.
const char kHandWritten[] =
    "; engine settings\r\n"
    "stray=before any section\r\n"
    "[Options]\r\n"
    "  PumpDataMsec = 250  \r\n"
    "Core=\"my core.so\"\r\n"
    "Neg=-7\r\n"
    "Hex=0x10\r\n"
    "Junk=abc\r\n"
    "Tail=12abc\r\n"
    "Huge=99999999999\r\n"
    "Empty=\r\n"
    "BareWord\r\n"
    "\r\n"
    "[ MIDI Output Devices ]\r\n"
    "0=Synth A\r\n"
    "[options]\r\n"
    "Late=5\r\n";
} // namespace

// Reads the same file through the number, string and section calls, which treat its irregular
// lines differently.
TEST_F(ProfileTest, HandWrittenFileReadsLikeTheProfileFunctions)
{
    WriteFile("RODOVI.INI", kHandWritten);
    struct Case { const char* section; const char* key; int expected; };
    // The default -1 appears only when the section or key is missing. A key that is present but
    // has no digits to read gives 0, as "Empty" and "Junk" do. Digits count up to the first other
    // character, so "12abc" is 12 and "0x10" is 0, and a number too large for int stops at
    // INT_MAX.
    const Case cases[] = {
        {"OPTIONS", "pumpdatamsec", 250}, {"Options", "Neg", -7}, {"Options", "Hex", 0},
        {"Options", "Junk", 0}, {"Options", "Tail", 12}, {"Options", "Huge", INT_MAX},
        {"Options", "Empty", 0}, {"Options", "Missing", -1}, {"Missing", "Neg", -1},
        {"options", "Late", 5},  // a repeated section adds to the first
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPrivateProfileInt(c.section, c.key, -1, "RODOVI.INI"), c.expected) << c.key;
    EXPECT_EQ(GetPrivateProfileInt("Options", "Neg", 3, "MISSING.INI"), 3);

    // A single value loses its surrounding quotes; the section listing further down keeps them.
    EXPECT_EQ(GetPrivateProfileString("Options", "Core", "", "RODOVI.INI"), "my core.so");
    EXPECT_EQ(GetPrivateProfileString("midi output devices", "0", "", "RODOVI.INI"), "Synth A");
    // Trailing blanks are cut from the default too, not only from stored values.
    EXPECT_EQ(GetPrivateProfileString("Options", "None", "dflt  ", "RODOVI.INI"), "dflt");
    // Six bytes take five characters and the terminator, and the returned count leaves the
    // terminator out.
    char buf[6];
    EXPECT_EQ(GetPrivateProfileString("Options", "Core", "", buf, sizeof buf, "RODOVI.INI"), 5);
    EXPECT_STREQ(buf, "my co");

    // The list trims the blanks around "=", leaves out comments and empty lines, keeps the bare
    // word, and appends the keys of the repeated section. The stray key before the first header
    // belongs to no section and is absent.
    EXPECT_EQ(GetPrivateProfileSection("Options", "RODOVI.INI"),
              (std::vector<std::string>{"PumpDataMsec=250", "Core=\"my core.so\"", "Neg=-7",
                                        "Hex=0x10", "Junk=abc", "Tail=12abc", "Huge=99999999999",
                                        "Empty=", "BareWord", "Late=5"}));
}

TEST_F(ProfileTest, ListsComeDoubleTerminatedAndCutToFit)
{
    WriteFile("A.INI", "[One]\nk1=1\nk2=2\n[Two]\n");
    char buf[64];
    // A null section asks for all section names. "One" and "Two" with a terminator each make 8;
    // the extra terminator that ends the list is not counted, so 9 bytes are compared.
    int n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "A.INI");
    EXPECT_EQ(n, 8);
    EXPECT_EQ(std::string(buf, 9), std::string("One\0Two\0\0", 9));
    n = GetPrivateProfileString("one", nullptr, "", buf, sizeof buf, "A.INI");
    EXPECT_EQ(std::string(buf, n + 1), std::string("k1\0k2\0\0", 7));
    n = GetPrivateProfileSection("One", buf, sizeof buf, "A.INI");
    EXPECT_EQ(std::string(buf, n + 1), std::string("k1=1\0k2=2\0\0", 11));
    char small[6];
    // The filler shows that both closing terminators are written by the call. "k1=1" with its
    // terminator takes 5 of the 6 bytes, leaving no room for the second entry; a cut list reports
    // the size less two, here 4.
    std::memset(small, 'x', sizeof small);
    n = GetPrivateProfileSection("One", small, sizeof small, "A.INI");
    EXPECT_EQ(n, 4);
    EXPECT_EQ(std::string(small, 6), std::string("k1=1\0\0", 6));
    // An existing section without keys still yields two terminators, so code walking the list
    // stops at once.
    n = GetPrivateProfileString("Two", nullptr, "", buf, sizeof buf, "A.INI");
    EXPECT_EQ(n, 0);
    EXPECT_EQ(std::string(buf, 2), std::string("\0\0", 2));
}

TEST_F(ProfileTest, WritesKeepTheRestOfTheFile)
{
    WriteFile("TUNEMILL.INI", kHandWritten);
    // The key is found without regard to case, but the file keeps its own spelling: the check
    // below looks for "PumpDataMsec=100".
    EXPECT_TRUE(WritePrivateProfileInt("OPTIONS", "pumpdatamsec", 100, "TUNEMILL.INI"));
    EXPECT_TRUE(WritePrivateProfileString("WINTUNE", "AudExtDLL", "dx.so", "TUNEMILL.INI"));
    // A null value deletes the key, and a null key deletes the whole section. Deleting from a
    // section that isn't there counts as success.
    EXPECT_TRUE(WritePrivateProfileString("Options", "Junk", nullptr, "TUNEMILL.INI"));
    EXPECT_TRUE(WritePrivateProfileString("MIDI output devices", nullptr, nullptr, "TUNEMILL.INI"));
    EXPECT_TRUE(WritePrivateProfileString("Nowhere", "x", nullptr, "TUNEMILL.INI"));

    std::string text = ReadFile("TUNEMILL.INI");
    EXPECT_EQ(text.find("Junk"), std::string::npos);
    EXPECT_EQ(text.find("Synth A"), std::string::npos);
    EXPECT_NE(text.find("; engine settings\r\n"), std::string::npos);
    // The newline directly before the name shows that a rewritten line loses its leading blanks.
    // The new section below takes the CRLF ends used by the rest of the file.
    EXPECT_NE(text.find("\nPumpDataMsec=100\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n[WINTUNE]\r\nAudExtDLL=dx.so\r\n"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileInt("Options", "PumpDataMsec", 0, "TUNEMILL.INI"), 100);
    EXPECT_EQ(GetPrivateProfileString("wintune", "audextdll", "", "TUNEMILL.INI"), "dx.so");

    // A change made behind the cache's back is seen.
    WriteFile("TUNEMILL.INI", "[Options]\nPumpDataMsec=77\n");
    EXPECT_EQ(GetPrivateProfileInt("Options", "PumpDataMsec", 0, "TUNEMILL.INI"), 77);
}

TEST_F(ProfileTest, UntouchedLinesKeepTheirBytes)
{
    // Mixed line ends, an odd "\r\r\n" line and a last line without a newline: a writer that
    // normalised the text would alter bytes it was not asked to change.
    WriteFile("M.INI", "[A]\nx=1\r\n\r\r\n  ; note \ny=2");
    EXPECT_TRUE(WritePrivateProfileInt("A", "X", 5, "M.INI"));
    EXPECT_EQ(ReadFile("M.INI"), "[A]\nx=5\r\n\r\r\n  ; note \ny=2");
    // The last line has no newline, so one must be added before the new key; otherwise the file
    // would end in "y=2z=3".
    EXPECT_TRUE(WritePrivateProfileInt("a", "z", 3, "M.INI"));
    EXPECT_EQ(ReadFile("M.INI"), "[A]\nx=5\r\n\r\r\n  ; note \ny=2\nz=3\n");
}

TEST_F(ProfileTest, InputThatWouldBreakTheFileIsRefused)
{
    struct Case { const char* section; const char* key; const char* value; };
    // Each entry would read back as something else: a line break starts a new line, "=" in a key
    // moves the split, "]" ends the header early, and a key starting with "[" looks like a header.
    const Case cases[] = {
        {"Opt", "k", "two\nlines"}, {"Opt", "k=x", "v"}, {"Op]t", "k", "v"},
        {"Opt", "", "v"}, {"Opt", "[k", "v"}, {"Opt\n[Evil]", "k", "v"},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, "B.INI")) << c.key;
    // A refused write must not create the file either.
    EXPECT_FALSE(std::filesystem::exists(Path("B.INI")));
    EXPECT_FALSE(WritePrivateProfileString("Opt", "k", "v", nullptr));
    EXPECT_EQ(GetPrivateProfileInt(nullptr, "k", 4, "B.INI"), 4);
    // Paths with a folder are taken as they are; plain names land in the program-data folder.
    EXPECT_TRUE(WritePrivateProfileInt("S", "k", 1, Path("sub.ini").c_str()));
    EXPECT_EQ(ResolveProfileWritePath("X.INI"), Path("X.INI"));
    EXPECT_EQ(ResolveProfileWritePath("../X.INI"), "../X.INI");  // has a "/": as given
}

TEST_F(ProfileTest, ShippedFileIsReadAndCopiedOnFirstWrite)
{
    // The share folder beside the running program (the build tree's, for tests).
    std::filesystem::path share =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "share" / "hearthdesk";
    std::filesystem::create_directories(share);
    // The share folder is common to all runs of this build, so the process id keeps tests running
    // at the same time off each other's file.
    std::string name = "SHIPPED-" + std::to_string(getpid()) + ".INI";
    std::ofstream(share / name) << "[Ports]\nA=1\nB=2\n";
    // The program-data folder has no file of this name yet, so reading falls back to the shipped
    // one.
    EXPECT_EQ(ResolveProfilePath(name.c_str()), (share / name).string());
    EXPECT_EQ(GetPrivateProfileInt("Ports", "B", 0, name.c_str()), 2);
    EXPECT_TRUE(WritePrivateProfileInt("Ports", "B", 3, name.c_str()));
    // A=1 is there although only B was written: the whole shipped file is copied first, then
    // changed. From then on the copy is the one read.
    EXPECT_EQ(ReadFile(name), "[Ports]\nA=1\nB=3\n");
    EXPECT_EQ(GetPrivateProfileInt("Ports", "B", 0, name.c_str()), 3);
    std::ifstream shipped(share / name);
    std::string first, second, third;
    shipped >> first >> second >> third;
    EXPECT_EQ(third, "B=2");  // the shipped file is never written
    // This file lies beside the program and not in m_dir, so the test removes it itself.
    std::filesystem::remove(share / name);
}
