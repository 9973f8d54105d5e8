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
