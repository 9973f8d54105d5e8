// A song saved as a project file and a project file's bytes loaded into a song, both through the
// song files' own save and load at a path of the test's.
#pragma once

#include "platform/sys/File.h"
#include "song/Seq.h"
#include "song/SeqFile.h"
#include "song/SongFileStatus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hd::test {

inline std::vector<uint8_t> SaveProjectBytes(CSeq* song, const std::string& path)
{
    song->SetFileKind(CSeq::ProjectFile);
    EXPECT_EQ(SaveSongToPath(song, path), sfsSuccess);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
}

// Loads into song and expects the status.
inline void LoadProjectBytes(CSeq* song, const std::vector<uint8_t>& bytes, const std::string& path, int expect)
{
    EXPECT_TRUE(WriteWholeFileSafely(path, bytes.data(), bytes.size()));
    EXPECT_EQ(LoadSongFromPath(song, path), expect);
}

}  // namespace hd::test
