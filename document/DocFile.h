// What the song document does around the song loaders and savers: new songs and templates,
// opening (a zero-length file is a named empty song), saving with the file statistics, and the
// warnings a load may leave.
#pragma once

#include <string>

class CSeq;
class CTunemillDoc;

// An empty song with the user's author and copyright texts; unmodified and untitled.
bool OnNewDocument(CTunemillDoc& doc);
// Reads the file into the document; reports failures and warnings itself. False leaves the
// document as it was.
bool OnOpenDocument(CTunemillDoc& doc, const std::string& path);
// Writes the song to path (through a temporary file renamed into place) and takes the path;
// reports failures itself.
bool OnSaveDocument(CTunemillDoc& doc, const std::string& path);
// A new song filled from a template file; it stays untitled.
bool LoadTemplate(CTunemillDoc& doc, const std::string& path);
// Author from the user's "User Name", copyright from the year and the author, where empty.
void NewSongDefaults(CSeq& song);
// The file kind a save to path writes: the extension chooses between project, MIDI and RIFF
// MIDI files; any other name keeps the song's kind.
int FileKindForPath(const CSeq& song, const std::string& path);
