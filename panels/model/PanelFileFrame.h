// ".TunemillPanelcraft" files: a window layout holding one view chunk, the panel body, between
// the current-track chunk and the end chunk. Saving goes through a temporary file renamed into
// place, so a failed save leaves an existing file as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CFile;
class CPanel;

inline constexpr const char* kPanelFileExtension = ".TunemillPanelcraft";

bool WritePanelFile(CPanel& panel, CFile& file, int currentTrack);
// Reads the framing and the body (with the panel mode given); the file's current track is
// answered, never applied. False with the reason in error when the file is not a panel file
// or its body is malformed.
bool ReadPanelFile(CPanel& panel, CFile& file, int mode, int* currentTrack, std::string* error = nullptr);

// Every panel body of a window layout (a panel file is a layout with one), in order: body gets
// the file at the body's start and the body's length, and answers false to stop with an error.
// The layout's current track is answered, never applied. False with the reason in error when the
// stream is not a layout or a chunk is malformed.
bool ReadLayoutPanelBodies(CFile& file, const std::function<bool(CFile&, int64_t)>& body, int* currentTrack,
                           std::string* error = nullptr);

bool SavePanelFile(CPanel& panel, const std::string& path, int currentTrack, std::string* error = nullptr);
bool LoadPanelFile(CPanel& panel, const std::string& path, int mode, int* currentTrack, std::string* error = nullptr);
