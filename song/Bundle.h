// Bundles (".bun"): a project with its audio in one file, a RIFF "WAVE" form holding the waves
// (CAudArchive::PreLoadBundle) followed by the native project image in a top-level chunk "sqp4".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CSeq;

// The project image of the bundle's "sqp4" chunk (the first after the "WAVE" form); false when
// the file is no bundle, has no such chunk, or the chunk runs past the file's end.
bool ReadBundleProject(const std::string& path, std::vector<uint8_t>& image);
// Loads the bundle into an empty song: its audio into the store, then its project image, whose
// clips take the bundle's audio. status gets LoadSong's status (unchanged when the image was not
// read); true exactly when it is success (12).
bool LoadBundle(CSeq* song, const std::string& path, int* status);
// Writes the song as a bundle: its project image in the current native version (whatever kind of
// file the song remembers) and every store file its clips use. A song-file status: success, the
// saver's own, or sfsWriteError with the engine's last error telling why (17 a full disk, 4 a
// cancel in the progress box); the target is then untouched.
int SaveBundle(CSeq* song, const std::string& path);
