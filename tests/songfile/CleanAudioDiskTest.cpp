// Clean Audio Disk's scan: the store files that no project or template under the roots and no
// open song names, matched without regard to case; nothing at all after an unreadable project.
#include "SongFileSupport.h"
#include "support/AudioStoreFixture.h"
#include "support/TestPaths.h"

#include "audio/AudDocument.h"
#include "audio/AudPeaks.h"
#include "song/AudioFileRefs.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <fstream>

namespace {

// Imports one short WAV into songs, saves those songs under a scratch root and checks which files
// of the audio store a scan reports as named by nothing. SetUp makes the WAV for each test, and
// SongWith imports it and appends the resulting store paths to the caller's list, so the tests
// refer to files by their index there. A song counts as a project only once Write has put its
// bytes on disk. A song that is merely open reaches the scan through the separate list of open
// files.
class CleanAudioDisk : public AudioStoreFixture {
protected:
    void SetUp() override
    {
        AudioStoreFixture::SetUp();
        // 0.01 s at 44100 Hz is 441 mono samples, so each import stays quick; -D keeps sox from
        // adding dither noise.
        Sh("sox -D -n -r 44100 -c 1 -b 16 '" + File("w.wav") + "' synth 0.01 sine 300");
    }
    // A song with one clip per store file it imports; the clips' files in import order.
    SongPtr SongWith(int clips, std::vector<std::string>& files)
    {
        SongPtr song = NewSong();
        CTrack* track = CTrack::Create(song.get(), 1);
        CStream* clip = CStream::Create(track, 1, true);
        for (int i = 0; i < clips; ++i) {
            CAudEvent* a = CAudEvent::Create();
            EXPECT_TRUE(a->ImportRiffWave(song->GetAudDocument(), File("w.wav").c_str()));
            // The path comes from the imported material, not from w.wav, because the scan lists
            // the store's files. The expectations rely on each import getting a store file of its
            // own, although the source is the same WAV.
            files.push_back(a->GetMaterial()->GetSegments()[0].file->GetPath());
            CEvent e;
            e.InitAudio(a);
            e.SetTime(i * 100);
            EXPECT_TRUE(clip->InsertEvents(clip->GetEventCount(), e, 1));
        }
        return song;
    }
    void Write(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so the file is closed and complete when the statement ends
        // and a scan can follow at once. An empty vector leaves a file of zero bytes.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    std::string Root() const { return m_root + "/disk"; }
};

} // namespace

TEST_F(CleanAudioDisk, ListsExactlyTheStoreFilesNothingNames)
{
    std::vector<std::string> files;
    SongPtr project = SongWith(2, files);  // files 0, 1
    SongPtr templ = SongWith(1, files);    // 2
    SongPtr open = SongWith(1, files);     // 3: open, never saved
    SongPtr gone = SongWith(2, files);     // 4, 5: their project was deleted
    Write(Root() + "/songs/one.sqp", SaveBytes(project.get(), CSeq::ProjectFile));
    // The template's path is written in capitals: the match ignores case.
    std::vector<uint8_t> t = SaveBytes(templ.get(), CSeq::ProjectFile);
    const std::string lower = files[2], upper = [&] {
        std::string u = files[2];
        std::transform(u.begin(), u.end(), u.begin(), ::toupper);
        return u;
    }();
    auto at = std::search(t.begin(), t.end(), lower.begin(), lower.end());
    // The path stands in the saved bytes as plain text. Capitals keep its length, so it can be
    // overwritten in place without touching a chunk length.
    ASSERT_NE(at, t.end());
    std::copy(upper.begin(), upper.end(), at);
    Write(Root() + "/templates/deep/Band.TPL", t);
    // An empty project file counts neither as a project nor as unreadable: the scans below still
    // give 2 projects and no unreadable file.
    Write(Root() + "/empty.sqp", {});
    Write(Root() + "/notes.txt", {'x'});
    std::filesystem::copy(File("w.wav"), Store() + "/user-take.wav"); // not the store's: never offered

    std::vector<std::string> openFiles;
    ListSongAudioFiles(*open, openFiles);
    // The first root does not exist, and the scan has to pass over it without an error.
    const std::vector<std::string> roots = {Scratch() + "/nothing", Root()};

    struct Case {
        const char* what;
        int first;
        std::vector<size_t> unused;
        int projects;
    } cases[] = {
        {"every root", 0, {4, 5}, 2},
        {"from the second root", 1, {4, 5}, 2},
        {"past the last root", 2, {0, 1, 2, 4, 5}, 0},
    };
    // Starting at root 2 of 2 searches no folder, so only the open song protects its file: 3 is
    // spared and 0, 1, 2, 4 and 5 are listed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SAudioDiskScan scan = FindUnusedAudioFiles(roots, c.first, Store(), openFiles);
        std::vector<std::string> expected;
        for (size_t i : c.unused)
            expected.push_back(files[i]);
        // The scan returns its list sorted by path, which need not be the order of import.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(scan.unused, expected);
        EXPECT_EQ(scan.projects, c.projects);
        EXPECT_TRUE(scan.unreadable.empty());
    }

    // A script's answer from outside: the store's files that no segment songdump lists for the
    // projects and templates under the roots names (any case), nor the open song.
    {
        std::ofstream(File("unused.py")) << R"(import json, os, re, subprocess, sys
dump, store, opened, roots = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
used = set(l.strip().lower() for l in open(opened) if l.strip())
for root in roots:
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            if name.lower().endswith(('.sqp', '.tpl')) and os.path.getsize(path):
                song = json.loads(subprocess.run([dump, path], capture_output=True, text=True, check=True).stdout)
                for t in song['tracks']:
                    for c in t['clips']:
                        for e in c['events']:
                            used.update(s[0].lower() for s in e.get('segments') or [] if s[0])
for name in sorted(os.listdir(store)):
    if re.fullmatch(r'hd-[0-9a-f]{8}\.wav', name, re.I) and os.path.join(store, name).lower() not in used:
        print(os.path.join(store, name))
)";
        // This stream closes at the end of the inner block, before the script runs and reads the
        // file.
        std::ofstream opened(File("opened.txt"));
        for (const std::string& f : openFiles)
            opened << f << "\n";
    }
    // 2>&1 puts the script's error text into the output, so a failed run shows its reason in the
    // assertion below.
    auto [listed, status] = RunCommandLine("/usr/bin/python3 '" + File("unused.py") + "' '" + hd::test::BuildPath() + "/tools/songdump/songdump' '" + Store() + "' '" + File("opened.txt") +
                                           "' '" + Root() + "' 2>&1");
    ASSERT_EQ(status, 0) << listed;
    std::string joined;
    for (const std::string& f : FindUnusedAudioFiles(roots, 0, Store(), openFiles).unused)
        joined += f + "\n";
    EXPECT_EQ(joined, listed);

    // Deleting: only store files of the audio folder, with their peak levels; peak files are never listed.
    std::ofstream(CAudPeaks::PeakPath(files[4])) << "levels";
    EXPECT_EQ(FindUnusedAudioFiles(roots, 2, Store(), openFiles).unused.size(), 5u);
    // Being in the store folder is not enough: the name has to be one the store gives. The next
    // call tries a file outside the folder.
    EXPECT_FALSE(DeleteUnusedAudioFile(Store(), Store() + "/user-take.wav"));
    EXPECT_FALSE(DeleteUnusedAudioFile(Store(), File("w.wav")));
    EXPECT_TRUE(DeleteUnusedAudioFile(Store(), files[4]));
    EXPECT_FALSE(std::filesystem::exists(files[4]));
    EXPECT_FALSE(std::filesystem::exists(CAudPeaks::PeakPath(files[4])));
    EXPECT_TRUE(std::filesystem::exists(Store() + "/user-take.wav"));
}

TEST_F(CleanAudioDisk, AnUnreadableProjectListsNothing)
{
    std::vector<std::string> files;
    SongPtr project = SongWith(1, files);
    // No project names this song's file, so a scan that carried on after the broken project would
    // offer it for deletion.
    SongPtr other = SongWith(1, files);
    std::vector<uint8_t> bytes = SaveBytes(project.get(), CSeq::ProjectFile);
    Write(Root() + "/good.sqp", bytes);
    bytes.resize(30); // cut inside a chunk before the archive
    Write(Root() + "/broken.sqp", bytes);
    SAudioDiskScan scan = FindUnusedAudioFiles({Root()}, 0, Store(), {});
    EXPECT_TRUE(scan.unused.empty());
    ASSERT_EQ(scan.unreadable.size(), 1u);
    EXPECT_EQ(scan.unreadable[0], Root() + "/broken.sqp");

    std::vector<std::string> names;
    Write(Root() + "/other.sqp", {'n', 'o', 't', ' ', 'a', ' ', 's', 'o', 'n', 'g', '.', '.'});
    // A file that is no song and a file that is missing give different statuses, and neither adds
    // a name.
    EXPECT_EQ(ReadAudioFileRefs(Root() + "/other.sqp", names), sfsBadFormat);
    EXPECT_EQ(ReadAudioFileRefs(Root() + "/none.sqp", names), sfsCannotOpen);
    EXPECT_TRUE(names.empty());
}
