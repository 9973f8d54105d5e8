// Inside the native project file: chunk ids, the state of one load, and the chunk readers and
// writers that the loader and the savers call.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "song/SongFileStatus.h"

class CAudArchive;
class CChunkScope;
class CFile;
class CSeq;
class CStream;
class CTrack;

enum ENativeChunk : uint8_t {
    chunkTrackOld = 1, chunkEventsCompact = 2, chunkSettings = 3, chunkTempoWhole = 4,
    chunkMeterOld = 5, chunkSysxCompact = 6, chunkInfo = 8, chunkTimeOffset16 = 9,
    chunkTimebase = 10, chunkSmpte = 11, chunkLoopCount = 12, chunkPatch = 14, chunkTempo = 15,
    chunkEcho = 16, chunkMetronomeNote = 17, chunkEventsExtended = 18, chunkVolumePan = 19,
    chunkSysxExtended = 20, chunkMarkers = 21, chunkKindNames = 22, chunkMeterKey = 23,
    chunkTrackName = 24, chunkFaders = 25, chunkNamedItem = 26, chunkTimeOffset32 = 27,
    chunkMidiFileOption = 28, chunkStoredPair = 29, chunkBank = 30, chunkMmc = 31,
    chunkAudioArchive = 33, chunkClipPlain35 = 35, chunkTrack = 36, chunkMetronome14 = 43,
    chunkSysx = 44, chunkClipPlain = 45, chunkSyncPort = 46, chunkMetronome = 47,
    chunkClipPlain48 = 48, chunkClipFull = 49, chunkPercussion = 50, chunkFxLoops = 51,
    chunkVolumeScale = 52, chunkBankMethod = 54, chunkStringTable = 55, chunkFxMasters = 56,
    chunkAudioInputs = 57, chunkMidiInputs = 58, chunkCtrlValues = 59, chunkMixAutomation = 60,
    chunkAuxBuses = 62, chunkMidiFx = 63, chunkCountIn = 64, chunkEnvelopes = 65, chunkVideo = 66,
    chunkAnchors = 67, chunkEnd = 255,
};

inline constexpr char kNativeSignature[8] = {'T', 'U', 'N', 'E', 'M', 'I', 'L', 'L'};
enum { kNativeVersion = 0x0300, kNativeVersionOld = 0x0200 };

// What one load keeps between chunks.
struct SeqLoadState {
    std::string path;               // the project file's path, empty for images in memory
    bool missingAudio = false;
    bool missingVideo = false;
    bool loopsCut = false;
    bool effectsCleared = false;        // an effect chunk's effect could not be made or restored
    bool monoEffectsReplaced = false;   // an effect of the loops was replaced or dropped
    bool engineError16 = false;
    uint32_t volumeScale = 0;       // chunk 52: audio volumes are on the current scale
    std::vector<std::pair<int, int>> loopedTracks; // track number, loop count (chunk 12)
    std::map<uint32_t, CStream*> storages;         // storage id to the first clip read with it
    int oldMeterKey = 0;            // key of meter records without keys (settings byte 12)
    int kindText = 255, kindLyric = 255, kindMci = 255, kindWave = 255; // chunk 22
    std::shared_ptr<CAudArchive> audio; // chunk 33 when the engine's own: the store files listed
};

struct NativeReader {
    NativeReader(CFile& f, CSeq& s, SeqLoadState& st) : file(f), song(s), state(st) {}
    CFile& file;
    CSeq& song;
    SeqLoadState& state;
    int status = sfsSuccess;
};

using ChunkReadFn = void (*)(NativeReader&, CChunkScope&);
struct ChunkReader {
    uint8_t id;
    ChunkReadFn read;
};

// The readers of each group of chunks; the loader searches them in this order.
const ChunkReader* SongChunkReaders(int& count);
const ChunkReader* TrackChunkReaders(int& count);
const ChunkReader* AudioChunkReaders(int& count);

struct NativeWriter {
    NativeWriter(CFile& f, CSeq& s) : file(f), song(s) {}
    CFile& file;
    CSeq& song;
    bool older = false;             // the 0x0200 version
    int status = sfsSuccess;
    std::map<const void*, uint32_t> storageIds; // storages written in this file
    std::shared_ptr<CAudArchive> audio;          // the store files chunk 33 listed, for the records
    bool Ok() const { return status == sfsSuccess; }
};

// Song-wide chunks in the order of each version.
void WriteSongChunksHead(NativeWriter& w);     // up to and with the named items and chunk 8
void WriteSongChunksMaps(NativeWriter& w);     // the rest, after chunk 33 (or 22 in the older)
// One track's chunks and clips (current) or its older-form chunks.
void WriteTrackChunks(NativeWriter& w, CTrack& track);
void WriteTrackChunksOld(NativeWriter& w, CTrack& track, CStream& scratch);
void WriteSysxBankChunks(NativeWriter& w);
// Audio and per-track chunks of the current version: chunk 33 before the tracks, the tail after.
void WriteAudioArchiveChunk(NativeWriter& w);
void WriteTailChunks(NativeWriter& w);
// The MIDI-effect insert of one track (chunk 63).
void ReadMidiFxChunk(NativeReader& r, CChunkScope& scope);
void WriteMidiFxChunk(NativeWriter& w, CTrack& track);
// Tail chunks that belong to the song-wide group.
void WriteStringTableChunks(NativeWriter& w);
void WriteCountInChunk(NativeWriter& w);

// Helpers shared by the groups.
CTrack* FindOrCreateTrack(NativeReader& r, int number);
void WriteFixedChunk(NativeWriter& w, uint8_t id, const std::vector<uint8_t>& body);

// Bytes the program does not interpret yet (the audio engine's archive, envelopes, video, effect
// states) are kept with the song as named data items under reserved names, so that a load and a
// save give them back unchanged. These items are never written as named items themselves.
inline constexpr char kKeptPrefix = '\x01';
std::string KeptName(uint8_t chunk, int track = -1);
bool IsKeptName(const char* name);
bool KeepBytes(CSeq& song, const std::string& name, const std::vector<uint8_t>& bytes);
bool GetKeptBytes(CSeq& song, const std::string& name, std::vector<uint8_t>& bytes);
void DropKeptBytes(CSeq& song, const std::string& name);
