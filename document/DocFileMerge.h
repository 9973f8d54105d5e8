// File Merge and File Extract: a song file read into the clipboard song for a paste, and the
// clipboard song written to a file.
#pragma once

#include <string>

class CTunemillDoc;

// Reads the file (".sqp" appended to a name without a song-file extension) into the clipboard
// song at the document's timebase, with its length and measure count for a paste; the songs'
// folder's current folder follows the file. Failures are reported (the clipboard is left empty)
// and answer false.
bool MergeFileIntoClipboard(CTunemillDoc& doc, const std::string& path);
// Writes the clipboard song to the file, its kind by the extension (".sqp" project, ".mid" Standard
// MIDI File format 1, ".rmi" RIFF MIDI, any case) through a temporary file renamed into place.
// An empty clipboard, another extension and a failed write are reported and answer false.
bool ExtractClipboardToFile(const std::string& path);
