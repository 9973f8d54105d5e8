// The program's words for a song file it cannot read or write: its message boxes and the
// command-line tools say the same thing for the same file.
#pragma once

#include <string>

// The text of a load or save status from the string table ("Cannot read file"); empty for
// success, and for a status of no text of its own "Unknown file error (N)".
std::string SongFileStatusText(int status);

// "Cannot read file '/x/y.mid': cannot read file (unexpected end of the file at byte 40)": which
// file, and why, with what the reader found when it could tell (detail, from LoadSongFromPath). A
// file that would not open says what the system said of it ("no such file or directory"); a file
// of no bytes says that it is empty.
std::string SongReadErrorText(const std::string& path, int status, const std::string& detail = {});

// "Cannot write file '/x/y.sqp': cannot write file -- disk may be full".
std::string SongWriteErrorText(const std::string& path, int status);
