// The File rows: through songcmd --ksp on planetblupi files (saved files compared byte for byte
// and read by python3-mido), and FileNew's templates through a run with a host that makes
// documents.
#include "KspFixture.h"
#include "document/DocFile.h"
#include "settings/UserPath.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"
#include "song/Track.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kFileRowsSongcmd = hd::test::BuildPath() + "/tools/songcmd/songcmd";
const std::string kFileRowsMusic = "/usr/share/planetblupi/music/";

// The notes of a Standard MIDI File or a RIFF MIDI file (the SMF inside its "data" chunk) as
// python3-mido reads them: "format ticks notes-on notes-off".
std::string FileRowsMido(const std::string& path)
{
    return ShellOutput("/usr/bin/python3 -c \"import io, mido, sys\n"
                       "b = open(sys.argv[1], 'rb').read()\n"
                       "f = mido.MidiFile(file=io.BytesIO(b[b.index(b'MThd'):]))\n"
                       "on = sum(1 for t in f.tracks for m in t if m.type == 'note_on' and m.velocity > 0)\n"
                       "off = sum(1 for t in f.tracks for m in t if m.type == 'note_off' or "
                       "(m.type == 'note_on' and m.velocity == 0))\n"
                       "print(f.type, f.ticks_per_beat, on, off, b[:4].decode('latin-1'))\" '" +
                       path + "' 2>&1");
}

class KspFileRows : public KspFixture {
protected:
    void SetUp() override
    {
        KspFixture::SetUp();
        dir = fs::temp_directory_path() / ("hd-ksp-files-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override
    {
        fs::remove_all(dir);
        KspFixture::TearDown();
    }
    std::string File(const std::string& name) const { return (dir / name).string(); }
    // songcmd on a planetblupi song with the options; its exit status, the error output in err.
    int Songcmd(const std::string& song, const std::string& options, std::string* err = nullptr)
    {
        auto r = RunCommandLine(kFileRowsSongcmd + " " + kFileRowsMusic + song + " " + options + " 2>" + File("err.txt") +
                                " >" + File("out.txt"));
        if (err)
            *err = ReadWholeFile(File("err.txt"));
        return r.second;
    }
    bool Same(const std::string& a, const std::string& b)
    {
        const std::string bytes = ReadWholeFile(File(a));
        return !bytes.empty() && bytes == ReadWholeFile(File(b));
    }
    fs::path dir;
};

TEST_F(KspFileRows, SaveAsTakesTheKindFromTheExtensionInAnyCase)
{
    if (!fs::exists(kFileRowsMusic + "music000.mid"))
        GTEST_SKIP() << "the planetblupi-music-midi files are not installed";
    const std::string source = FileRowsMido(kFileRowsMusic + "music000.mid");
    ASSERT_EQ(source.substr(0, 2), "1 ") << source;
    const std::string notes = source.substr(source.find(' ', 2), source.rfind(' ') - source.find(' ', 2));
    std::string err;
    ASSERT_EQ(Songcmd("music000.mid", "--ksp-text '(do (FileSaveAs \"" + File("x.mid") + "\") (FileSaveAs \"" +
                                          File("y.RMI") + "\"))'",
                      &err),
              0)
        << err;
    EXPECT_EQ(ReadWholeFile(File("out.txt")), "1 \n");
    const std::string mid = FileRowsMido(File("x.mid"));
    const std::string rmi = FileRowsMido(File("y.RMI"));
    EXPECT_EQ(mid, "1 120" + notes + " MThd\n");
    EXPECT_EQ(rmi, "1 120" + notes + " RIFF\n");
    // A project song saved as ".mid" becomes a Standard MIDI File too.
    ASSERT_EQ(Songcmd("music000.mid", "--save " + File("p.sqp")), 0);
    ASSERT_EQ(RunCommandLine(kFileRowsSongcmd + " " + File("p.sqp") + " --ksp-text '(FileSaveAs \"" + File("z.Mid") +
                             "\")' >/dev/null 2>&1")
                  .second,
              0);
    EXPECT_EQ(FileRowsMido(File("z.Mid")), "1 120" + notes + " MThd\n");
}

TEST_F(KspFileRows, OpenMakesLaterRowsActOnTheOpenedSong)
{
    if (!fs::exists(kFileRowsMusic + "music001.mid"))
        GTEST_SKIP() << "the planetblupi-music-midi files are not installed";
    std::string err;
    ASSERT_EQ(Songcmd("music001.mid", "--select 1-3 --do TrackName:Opened,1 --do TrackVolume:64,2 --save " +
                                          File("done.mid")),
              0);
    ASSERT_EQ(Songcmd("music000.mid", "--ksp-text '(do (FileOpen \"" + kFileRowsMusic +
                                          "music001.mid\") (TrackName \"Opened\" 1) (TrackVolume 64 2))' --save " +
                                          File("ksp.mid"),
                      &err),
              0)
        << err;
    EXPECT_TRUE(Same("ksp.mid", "done.mid"));
    // A file that cannot be read: 0, the song stays (saved before and after by one start of the
    // tool, which costs far more than a save under the sanitizers).
    ASSERT_EQ(Songcmd("music001.mid", "--save " + File("untouched.mid") + " --ksp-text '(FileOpen \"" +
                                          File("none.mid") + "\")' --save " + File("kept.mid"),
                      &err),
              0);
    EXPECT_EQ(ReadWholeFile(File("out.txt")), "0 \n");
    EXPECT_NE(err.find("none.mid"), std::string::npos) << err;
    EXPECT_TRUE(Same("kept.mid", "untouched.mid"));
}

TEST_F(KspFileRows, MergeFillsTheClipboardAsLoadClipboardDoesAndExtractWritesIt)
{
    if (!fs::exists(kFileRowsMusic + "music002.mid"))
        GTEST_SKIP() << "the planetblupi-music-midi files are not installed";
    const std::string paste = "EditPaste40:1920,2,0,3,9600,0,1,1,1,1";
    std::string err;
    ASSERT_EQ(Songcmd("music000.mid", "--load-clipboard " + kFileRowsMusic + "music002.mid --do " + paste + " --save " +
                                          File("done.mid"),
                      &err),
              0)
        << err;
    ASSERT_EQ(Songcmd("music000.mid", "--ksp-text '(do (FileMerge \"" + kFileRowsMusic +
                                          "music002.mid\") (EditPaste40 1920 2 0 3 9600 0 1 1 1 1))' --save " +
                                          File("ksp.mid"),
                      &err),
              0)
        << err;
    EXPECT_TRUE(Same("ksp.mid", "done.mid"));

    // Extract: the copied range written as --render-clipboard writes it, a file mido reads.
    ASSERT_EQ(Songcmd("music000.mid", "--select 1-3:480-9599 --do EditCopy40:1,1,1,1 --render-clipboard 'Standard "
                                      "MIDI File:" + File("rendered.mid") + "'",
                      &err),
              0)
        << err;
    ASSERT_EQ(Songcmd("music000.mid",
                      "--select 1-3:480-9599 --ksp-text '(do (EditCopy40 1 1 1 1) (FileExtract \"" + File("x.mid") +
                          "\"))'",
                      &err),
              0)
        << err;
    EXPECT_EQ(ReadWholeFile(File("out.txt")), "1 \n");
    EXPECT_TRUE(Same("x.mid", "rendered.mid"));
    const std::string summary = FileRowsMido(File("x.mid"));
    EXPECT_EQ(summary.substr(0, 2), "1 ") << summary;
    // An extension no kind has, and an empty clipboard: 0 and a warning, no file.
    for (const std::string& program : {"(do (EditCopy40 1 1 1 1) (FileExtract \"" + File("x.txt") + "\"))",
                                       "(FileExtract \"" + File("e.mid") + "\")"}) {
        ASSERT_EQ(Songcmd("music000.mid", "--select 1-3:480-9599 --ksp-text '" + program + "'", &err), 0);
        EXPECT_EQ(ReadWholeFile(File("out.txt")), "0 \n") << program;
        EXPECT_NE(err.find("Cannot write file"), std::string::npos) << err;
    }
    EXPECT_FALSE(fs::exists(File("x.txt")));
    EXPECT_FALSE(fs::exists(File("e.mid")));
    // Merging a file that is not a song: 0, a warning, and the clipboard left empty (the paste
    // after it does nothing).
    std::ofstream(File("junk.sqp")) << "not a song";
    ASSERT_EQ(Songcmd("music000.mid", "--save " + File("plain.mid") + " --ksp-text '(do (FileMerge \"" +
                                          File("junk") + "\") (EditPaste 1920 3 99 1 1 1 1))' --save " +
                                          File("junk.mid"),
                      &err),
              0);
    EXPECT_EQ(ReadWholeFile(File("out.txt")), "NIL\n");
    EXPECT_NE(err.find("junk.sqp"), std::string::npos) << err;
    EXPECT_TRUE(Same("junk.mid", "plain.mid"));
}

// A host that makes the documents FileNew and FileOpen ask for.
struct FileRowsHost : KspTestHost {
    std::vector<std::unique_ptr<CTunemillDoc>> made;
    CTunemillDoc* OpenSongDocument(const std::string& path) override
    {
        made.push_back(std::make_unique<CTunemillDoc>(4));
        CTunemillDoc* doc = made.back().get();
        return (path.empty() ? OnNewDocument(*doc) : OnOpenDocument(*doc, path)) ? doc : nullptr;
    }
};

TEST_F(KspFileRows, NewReadsAPlainTemplateNameAndAMissingNormalIsAnEmptySong)
{
    FileRowsHost documents;
    const std::string templates = CUserPath(0, "TplFolder").GetDefault();
    fs::create_directories(templates);
    CSeq* mine = CSeq::Create();
    CTrack::Create(mine, 3)->SetName("From template");
    mine->SetFileKind(CSeq::ProjectFile);
    ASSERT_EQ(SaveSongToPath(mine, templates + "/Mine.tpl"), sfsSuccess);
    CSeq::Destroy(mine);
    // The name is reduced to "Mine": neither the folder nor ".." leaves the templates folder.
    EXPECT_EQ(Run("(do (FileNew \"../elsewhere/Mine\") (TrackName \"Renamed\" 3))"), "NIL");
    EXPECT_EQ(documents.reports, std::vector<std::string>{});
    ASSERT_EQ(documents.made.size(), 1u);
    CTunemillDoc* made = documents.made[0].get();
    ASSERT_NE(made->GetSong()->GetTrack(3), nullptr);
    // The later row acted on the new document, which stays untitled.
    EXPECT_STREQ(made->GetSong()->GetTrack(3)->GetName(), "Renamed");
    EXPECT_EQ(made->GetPathName(), "");
    EXPECT_EQ(Run("(FileNew \"Mine.sqp\")"), "1 ");
    EXPECT_NE(documents.made.back()->GetSong()->GetTrack(3), nullptr);
    // No "Normal.tpl" in the folder: an empty song all the same, with or without the name.
    for (const char* program : {"(FileNew)", "(FileNew \"Normal\")", "(FileNew \"normal.TPL\")"}) {
        EXPECT_EQ(Run(program), "1 ") << program;
        EXPECT_EQ(documents.made.back()->GetSong()->GetTracks().GetCount(), 0) << program;
    }
    // Another missing template: 0.
    EXPECT_EQ(Run("(FileNew \"Absent\")"), "0 ");
    EXPECT_EQ(doc->GetSong()->GetTracks().GetCount(), 0);
}

TEST_F(KspFileRows, CountsAndAHostThatRefusesFiles)
{
    const struct {
        const char* program;
        const char* report;
    } cases[] = {
        {"(FileOpen \"a\" \"b\")", "KSP Error 003:\n  Wrong number of arguments\nFileOpen"},
        {"(FileNew \"a\" \"b\")", "KSP Error 003:\n  Wrong number of arguments\nFileNew"},
        {"(FileExtract \"a\" 1)", "KSP Error 003:\n  Wrong number of arguments\nFileExtract"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.program), "#ERROR#") << c.program;
        EXPECT_EQ(Report(), c.report) << c.program;
    }
    // A fuzzer's host: no file row reaches the disk.
    host.allowsFiles = false;
    const std::string path = File("never.mid");
    for (const std::string row : {"FileSaveAs", "FileOpen", "FileNew", "FileMerge", "FileExtract"}) {
        EXPECT_EQ(Run("(" + row + " \"" + path + "\")"), "#ERROR#") << row;
        EXPECT_EQ(Report(), "KSP Error 018:\n  Miscellaneous error\n" + row) << row;
    }
    EXPECT_FALSE(fs::exists(path));
}

}  // namespace
