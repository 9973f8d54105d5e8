// Window layouts: the views open on a song with their places and states, and the song's current
// track, as one stream of identified chunks. The same bytes live in the song (the named item
// "WindowInstanceData") and in ".TunemillWindowLayout" files of the layout folder.
//
// Stream: the 16-byte signature, then chunks of a 20-byte header (identifier, body length) and a
// body: the current track (4 bytes), one chunk per view (its kind's identifier; the view's
// state), and the end chunk (no body).
#pragma once

#include "document/Guid.h"

#include <string>

class CFile;
class CTunemillDoc;

extern const GUID kLayoutSignature;
extern const GUID kLayoutCurrentTrackChunk;
extern const GUID kLayoutEndChunk;

inline constexpr const char* kWindowInstanceData = "WindowInstanceData";
inline constexpr const char* kLayoutExtension = ".TunemillWindowLayout";
// A panel file: a layout holding one panel view.
inline constexpr const char* kLayoutPanelExtension = ".TunemillPanelcraft";

// How the layout being read came: with its song, as a panel file the user opened, or as a
// layout file. Views whose state depends on it (the panel view) ask while they read.
enum ELayoutReadMode : int { kLayoutReadSong = 0, kLayoutReadPanelFile = 1, kLayoutReadFile = 2 };
int GetLayoutReadMode();
// The name of the layout or panel file being read (without folder and extension); empty for a
// song's layout.
std::string GetLayoutReadName();

// Writes the layout of the document's views at the file's position; false on any failure.
bool WriteLayout(CTunemillDoc* doc, CFile& file);
// Applies a layout read from the file's position. From a file the current track is kept and
// every known view is made; from the song, views are made as the option "LoadFromSqpFiles" says.
// Stops at the first failure, keeping the views made so far.
bool LoadLayout(CTunemillDoc* doc, CFile& file, bool fromFile);

// Replaces the song's "WindowInstanceData" with the layout of the document's views; on failure the
// song keeps no layout.
bool StoreLayoutInSong(CTunemillDoc* doc);
// Applies the song's stored layout, if any, as not from a file.
bool RestoreLayoutFromSong(CTunemillDoc* doc);

// Writes the layout into the file through a temporary file renamed into place: a failure leaves
// an existing file as it was.
bool SaveLayoutFile(CTunemillDoc* doc, const std::string& path);
// Applies a layout file onto the document; a panel file (by its extension) is read in the panel
// mode.
bool LoadLayoutFile(CTunemillDoc* doc, const std::string& path);

// Trims blanks at both ends (the caller's text changes); valid when something is left and none
// of the characters *?[]\:/+=|".,;<> is in it.
bool IsValidLayoutName(std::string& name);
// A name that may stand for a file in its folder: not empty, without "/" or "..".
bool IsSafeFileName(const std::string& name);
