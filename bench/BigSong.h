// The large song the file benchmarks share: a format-1 MIDI file of 16 tracks, 200 000 notes and
// 25 000 controllers as another program would write it, and a scratch folder for files on disk.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kBigSongTracks = 16;
constexpr int kBigSongNotes = 200000;
constexpr int kBigSongControllers = 25000;

const std::vector<uint8_t>& BigSongSmf();

// Pieces of a MIDI file for the benchmarks that build their own songs: a variable-length
// quantity, and a chunk with its identifier and length.
void AppendVarLen(std::vector<uint8_t>& out, uint32_t v);
void AppendChunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& body);

// A folder under /tmp that lives as long as the benchmark program; the path of a file in it.
std::string BenchFilePath(const char* name);

// The benchmarks' program-data folder, a folder in the scratch folder, as $HEARTHDESK_HOME (set once).
void UseBenchHome();
// The bytes written as a file of the scratch folder; its path.
std::string WriteBenchFile(const char* name, const std::vector<uint8_t>& bytes);
