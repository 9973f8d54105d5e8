// Whether two paths name one file: every other name of a file (a link, "./", "..", a hard link)
// is the file, another file never is, and a deleted file still answers to its own path.
#include "platform/sys/SameFile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace {

struct SameFileFolder {
    std::filesystem::path root;
    SameFileFolder()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "hd-same-XXXXXX").string();
        root = mkdtemp(tmpl.data());
        std::filesystem::create_directories(root / "songs" / "sub");
        std::ofstream(root / "songs" / "bach.mid") << "a";
        std::ofstream(root / "songs" / "other.mid") << "a";
        std::filesystem::create_symlink(root / "songs" / "bach.mid", root / "link.mid");
        std::filesystem::create_directory_symlink(root / "songs", root / "folder");
        std::filesystem::create_hard_link(root / "songs" / "bach.mid", root / "hard.mid");
    }
    ~SameFileFolder() { std::filesystem::remove_all(root); }
    std::string operator()(const std::string& relative) const { return (root / relative).string(); }
};

} // namespace

TEST(SameFile, EveryNameOfAFileIsThatFileAndNoOther)
{
    SameFileFolder at;
    const std::string bach = at("songs/bach.mid");
    struct Case {
        std::string other;
        bool same;
    } cases[] = {
        {bach, true},
        {at("songs/./bach.mid"), true},
        {at("songs/sub/../bach.mid"), true},
        {at("link.mid"), true},              // a symbolic link to the file
        {at("folder/bach.mid"), true},       // through a linked folder
        {at("hard.mid"), true},              // a second hard link
        {at("songs/other.mid"), false},      // same contents, another file
        {at("songs/Bach.mid"), false},       // names differ in case on Linux
        {at("songs/missing.mid"), false},
        {at("songs"), false},
        {std::string(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameFile(bach, c.other), c.same) << c.other;
        EXPECT_EQ(IsSameFile(c.other, bach), c.same) << c.other;
    }
    EXPECT_FALSE(IsSameFile(std::string(), std::string()));

    // Relative to the current folder.
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(at("songs"));
    EXPECT_TRUE(IsSameFile("./bach.mid", bach));
    EXPECT_TRUE(IsSameFile("bach.mid", at("link.mid")));
    std::filesystem::current_path(before);
}

TEST(SameFile, ADeletedFileAnswersToItsPathResolvedAndToNoOtherFile)
{
    SameFileFolder at;
    const std::string gone = at("songs/gone.mid");
    EXPECT_TRUE(IsSameFile(gone, at("songs/./gone.mid")));
    EXPECT_TRUE(IsSameFile(gone, at("folder/gone.mid")));
    EXPECT_FALSE(IsSameFile(gone, at("songs/other.mid")));
    EXPECT_FALSE(IsSameFile(gone, at("songs/gone2.mid")));
}
