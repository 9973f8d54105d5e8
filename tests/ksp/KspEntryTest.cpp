// Program files run by name, by path, through the Open dialog and as AUTOEXEC.KSP; their text is
// code page 437; the settings read at start-up; a document's file round trip.
#include "KspFixture.h"

#include "ksp/KspCodePage.h"
#include "ksp/KspDoc.h"
#include "ksp/KspEntry.h"
#include "settings/UserPath.h"

#include <filesystem>
#include <fstream>
#include <map>

namespace {

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

class KspEntry : public KspFixture {
protected:
    void SetUp() override
    {
        KspFixture::SetUp();
        folder = home.File("ksp");
        elsewhere = home.File("elsewhere");
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(elsewhere);
        host.GetKspFolder().SetDefault(folder, false);
    }
    // The note a program file leaves: each file sets Now to its own number.
    void Program(const std::string& path, int now) { WriteBytes(path, "(= Now " + std::to_string(now) + ")"); }

    std::string folder, elsewhere;
};

TEST_F(KspEntry, NamesPathsAndTheAutoexecRule)
{
    Program(folder + "/x.KSP", 10);
    Program(elsewhere + "/y.KSP", 20);
    Program(elsewhere + "/AUTOEXEC.KSP", 30);
    struct Case {
        std::string name;
        int result;
        int now;           // -1: nothing ran
        size_t warnings;   // "File not found"
    };
    const Case cases[] = {
        {"x.KSP", 1, 10, 0},                         // a plain name: the KSP folder
        {elsewhere + "/y.KSP", 1, 20, 0},            // a path: wherever it lies
        {".x", 0, -1, 0},                            // AUTOEXEC.KSP of the KSP folder, missing: silent
        {elsewhere + "/.anything", 1, 30, 0},        // a path's AUTOEXEC.KSP
        {"missing.KSP", 0, -1, 1},
        {elsewhere + "/missing.KSP", 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        song->SetNow(0);
        host.reports.clear();
        EXPECT_EQ(KspRunFile(doc.get(), c.name), c.result);
        EXPECT_EQ(song->GetNow(), c.now < 0 ? 0 : c.now);
        ASSERT_EQ(host.reports.size(), c.warnings);
        if (c.warnings)
            EXPECT_EQ(host.reports[0], "File not found");
    }
    Program(folder + "/AUTOEXEC.KSP", 40);
    EXPECT_EQ(KspRunFile(doc.get(), ".x"), 1);
    EXPECT_EQ(song->GetNow(), 40);
}

TEST_F(KspEntry, TheDialogStartsInTheKspFolderWhichThenFollowsTheFile)
{
    // Cancel runs nothing.
    EXPECT_EQ(KspRunFile(doc.get(), ""), 0);
    ASSERT_EQ(host.fileDialogs.size(), 1u);
    EXPECT_EQ(host.fileDialogs[0], folder);
    EXPECT_EQ(host.waitCursorsBegun, 0);

    Program(elsewhere + "/y.KSP", 20);
    host.fileAnswer = elsewhere + "/y.KSP";
    EXPECT_EQ(KspRunFile(doc.get(), ""), 1);
    EXPECT_EQ(song->GetNow(), 20);
    EXPECT_EQ(host.GetKspFolder().GetPath(), elsewhere);
    EXPECT_EQ(host.waitCursorsBegun, 1);
    EXPECT_EQ(host.waitDepth, 0);
    // A plain name still means the KSP folder's default, not where the last file was.
    Program(folder + "/x.KSP", 10);
    EXPECT_EQ(KspRunFile(doc.get(), "x.KSP"), 1);
    EXPECT_EQ(song->GetNow(), 10);
}

TEST_F(KspEntry, AFileIsCodePage437UpToItsFirstNul)
{
    // 0x82 is "é" in code page 437 (in the ANSI page it would be a comma-like quote).
    WriteBytes(folder + "/accent.KSP", std::string("(do (= Now 5) \"caf\x82\")\0(= Now 99)", 32));
    char out[32];
    ASSERT_EQ(KspRunFile(doc.get(), "accent.KSP"), 1);
    EXPECT_EQ(song->GetNow(), 5);
    EXPECT_EQ(KspEvaluate(doc.get(), "(do \"caf\xC3\xA9\")", out, sizeof out, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(out), "caf\xC3\xA9");
}

TEST_F(KspEntry, AnErrorEndsTheWaitCursorAndStillAnswersOne)
{
    char out[64];
    EXPECT_EQ(KspEvaluate(doc.get(), "(while 1)", out, sizeof out, nullptr, nullptr), 1);
    EXPECT_EQ(std::string(out), "#ERROR#");
    EXPECT_EQ(host.waitDepth, 0);
    EXPECT_EQ(host.waitCursorsBegun, 1);
}

TEST_F(KspEntry, SettingsAreReadThenClamped)
{
    std::map<std::string, int> ini = {{"MaxEvalStack", 4}, {"HeapInitSize", 1}, {"KspSendMIDIRaw", 1}};
    KspLoadSettings([&](const char* key, int def) { return ini.count(key) ? ini[key] : def; });
    EXPECT_EQ(KspGetSettings().MaxEvalStack, 4);
    EXPECT_EQ(KspGetSettings().HeapInitSize, kKspMinHeapInitSize);
    EXPECT_EQ(KspGetSettings().KspSendMIDIRaw, 1);
    // Depth 4 runs, 5 is error 12.
    EXPECT_EQ(Run("(do (do (do 1)))"), "1 ");
    EXPECT_EQ(Run("(do (do (do (do (do 1)))))"), "#ERROR#");
    EXPECT_EQ(Report().substr(0, 14), "KSP Error 012:");
    KspLoadSettings([](const char*, int def) { return def; });
    EXPECT_EQ(KspGetSettings().MaxEvalStack, 32);
}

TEST_F(KspEntry, ADocumentSavesCrLfInCodePage437AndReadsItBack)
{
    CKspDoc doc;
    EXPECT_EQ(doc.GetText(), ";\n\n(do\n\tNIL\n)\n\n");
    EXPECT_EQ(doc.GetTitle(), "KSP");
    doc.SetText("; caf\xC3\xA9\n(do\r\n\t\"\xC3\xA9\")\n");
    doc.SetModifiedFlag(true);
    std::string error;
    const std::string path = folder + "/saved.KSP";
    ASSERT_TRUE(doc.Save(path, &error)) << error;
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(ReadBytes(path), "; caf\x82\r\n(do\r\n\t\"\x82\")\r\n");
    EXPECT_EQ(doc.GetTitle(), "saved.KSP");

    CKspDoc again;
    ASSERT_TRUE(again.Load(path, &error)) << error;
    EXPECT_EQ(again.GetText(), "; caf\xC3\xA9\n(do\n\t\"\xC3\xA9\")\n");

    // A character the code page lacks is named, and the file keeps what it had.
    doc.SetText("(do \"5 \xE2\x82\xAC\")");
    doc.SetModifiedFlag(true);
    EXPECT_FALSE(doc.Save(path, &error));
    EXPECT_EQ(error, "The character \"\xE2\x82\xAC\" cannot be saved in a KSP file.");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(ReadBytes(path), "; caf\x82\r\n(do\r\n\t\"\x82\")\r\n");

    // A file with a NUL loads up to it; a missing one leaves the document as it was.
    WriteBytes(folder + "/nul.KSP", std::string("(beep)\0rest", 11));
    ASSERT_TRUE(again.Load(folder + "/nul.KSP", &error));
    EXPECT_EQ(again.GetText(), "(beep)");
    EXPECT_FALSE(again.Load(folder + "/none.KSP", &error));
    EXPECT_EQ(again.GetText(), "(beep)");
    // Only CR LF becomes a line end: a lone CR stays, and so does one whose LF lies after the NUL.
    WriteBytes(folder + "/cr.KSP", std::string("a\r\r\nb\rc\r\0\nrest", 13));
    ASSERT_TRUE(again.Load(folder + "/cr.KSP", &error));
    EXPECT_EQ(again.GetText(), "a\r\nb\rc\r");
    // A file over 64 MB is refused before it is read.
    const std::string huge = folder + "/huge.KSP";
    WriteBytes(huge, "(beep)");
    std::filesystem::resize_file(huge, (64u << 20) + 1);
    EXPECT_FALSE(again.Load(huge, &error));
    EXPECT_EQ(error, "KSP file is too large");
    EXPECT_EQ(again.GetText(), "a\r\nb\rc\r");
}

TEST_F(KspEntry, EveryByteDecodesAndComesBack)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string back, missing;
    ASSERT_TRUE(KspEncodeFileText(KspDecodeFileText(all), back, &missing)) << missing;
    EXPECT_EQ(back, all);
}

}  // namespace
