// Loading and saving songs: the native project file in its current and older versions, with the
// detection of Standard MIDI and RIFF MIDI files. Results are ESongFileStatus values.
#pragma once

#include <string>

class CFile;
class CSeq;

// Fills an empty song from a file positioned at the start of its data; path (or null for an image
// in memory) is the project file's own. File exceptions pass to the caller. When the load fails,
// detail (when given) says what the reader found wrong, if it can tell ("unexpected end of the
// file at byte 120"), and is left empty otherwise.
int LoadSong(CSeq* song, CFile& file, const char* path, std::string* detail = nullptr);
// Opens the file and loads it; sfsCannotOpen when it cannot be opened, sfsReadError when the file
// fails while it is read.
int LoadSongFromPath(CSeq* song, const std::string& path, std::string* detail = nullptr);

// Writes the song in the kind of file it remembers (CSeq::GetFileKind). File exceptions pass to
// the caller.
int SaveSong(CSeq* song, CFile& file);
// Saves through a temporary file in the target's folder, renamed into place only when every
// write succeeded; otherwise the old file stays as it was.
int SaveSongToPath(CSeq* song, const std::string& path);

// The version word of a native project file, 0 when the file does not begin with the signature.
int ReadNativeHeader(CFile& file, int& status);
// Both leave the file at position 0 whatever they find.
bool IsSmfFile(CFile& file, int& format, int& status);
bool IsRmidFile(CFile& file, int& status);
