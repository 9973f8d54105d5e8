// Reads Standard MIDI Files (formats 0, 1 and 2) and RIFF MIDI files into a new, empty song:
// format 0 split by channel, notes paired, the set-up phase turned into track settings, system
// exclusive into events and banks, the first track chunk into the song-wide data.
#pragma once

#include <cstddef>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "song/RpnParserSet.h"
#include "song/SmfOptions.h"
#include "song/TempoMap.h"

class CFile;
class CSeq;
class CSmfByteReader;
class CStream;
class CTrack;

// The status (ESongFileStatus) starts at success; 0 out of memory, 2 not a MIDI file (or a format
// above 2), 4 a read error or a file that ends early. The file is read from its current position.
// On failure, detail (when given) says what the reader found wrong and where, as a user reads it.
void ReadSmf(CFile& file, CSeq* song, int& status, std::string* detail = nullptr);
void ReadRmid(CFile& file, CSeq* song, int& status, std::string* detail = nullptr);
// The same from bytes in memory.
void ReadSmfBytes(const uint8_t* data, size_t size, CSeq* song, int& status, std::string* detail = nullptr);
void ReadRmidBytes(const uint8_t* data, size_t size, CSeq* song, int& status, std::string* detail = nullptr);

// Tempo limits of tempo meta events, in hundredths of BPM.
constexpr int SmfMinTempo = 800;
constexpr int SmfMaxTempo = 25000;

class CSmfReader {
public:
    CSmfReader(CSeq* song, int& status);
    CSmfReader(const CSmfReader&) = delete;
    CSmfReader& operator=(const CSmfReader&) = delete;

    // base: where the data start in the file, so that the positions told are the file's own;
    // inRiff: the data are the "data" chunk of a RIFF MIDI file.
    void ReadFile(const uint8_t* data, size_t size, size_t base = 0, bool inRiff = false);
    // Why the read failed, empty when it did not or when there is nothing more to say.
    const std::string& GetDetail() const { return m_detail; }

private:
    // Pending note-ons, oldest first per channel and key; unbounded, so any number of
    // overlapping notes pairs correctly.
    class CNoteOnTable {
    public:
        void Clear();
        void AddNoteOn(int channel, int key, CStream* clip, int index, int32_t time);
        // The oldest pending note of channel and key, removed from the table; false when none.
        bool TakeOldest(int channel, int key, CStream*& clip, int& index, int32_t& time);
        int GetCount() const { return m_count; }
        void ShiftIndexes(CStream* clip, int from, int delta);
        template <class F>
        void ForEachPending(F f) const
        {
            for (int slot = 0; slot < 16 * 128; ++slot)
                for (int n = m_head[slot]; n >= 0; n = m_pool[n].next)
                    f(m_pool[n].clip, m_pool[n].index, m_pool[n].time);
        }

    private:
        struct Node {
            CStream* clip;
            int index;
            int32_t time;
            int next;
        };
        std::vector<Node> m_pool;
        int m_free = -1;
        int m_head[16 * 128];
        int m_tail[16 * 128];
        int m_count = 0;
    };

    struct PendingSysx {
        std::vector<uint8_t> bytes;
        int64_t fileTime = 0;
        int32_t time = 0;
        bool joined = false;
        bool setup = false;
        bool active = false;
    };

    // State of the track chunk being read.
    struct ChunkState {
        int index = -1;
        int trackNumber = 0;
        int64_t fileTime = 0;
        bool setup = true;
        bool resetSeen = false;
        int runningStatus = 0;
        int channelSeen = -1; // -1 none, 0..15 one channel, 16 several
        int port = 0xFF;
        int32_t earliest = INT32_MAX;
        PendingSysx sysx;
        CStream* lastLyricClip = nullptr;
        int lastLyricIndex = -1;
        uint16_t channelsUsed = 0; // format 0: the channel tracks this chunk filled
        bool usedChunkTrack = false;
        // The set-up messages this chunk made track settings of, as events (format 1).
        std::vector<CEvent> settings;
    };

    void ReadFileBody(const uint8_t* data, size_t size);
    void ReadChunks(CSmfByteReader& in);
    void DescribeFault(const CSmfByteReader& in);
    // Tempo events of the chunks after the first, used when the first holds none.
    bool InsertLaterTempos();
    bool ReadTrackChunk(CSmfByteReader& in, int chunkIndex, uint32_t length);
    bool AtTrackEnd(const CSmfByteReader& in) const;
    bool ReadChannelMessage(CSmfByteReader& in, int status, int d1);
    // 0 failed, 1 go on, 2 end of track.
    int ReadMeta(CSmfByteReader& in);
    bool ReadTextMeta(int type, const uint8_t* d, uint32_t len);
    bool ReadLyric(const uint8_t* d, uint32_t len);
    bool ReadSysx(CSmfByteReader& in);
    bool StoreSysx();
    bool EndChunk();
    bool CloseTrack(CTrack* track, int channel);
    bool RestoreSettings(CTrack* track);
    // Format 0: drops the tracks left without events and settings.
    void RemoveEmptyTracks();
    bool MoveEarlyTexts();

    int32_t ScaleSmfTime(int64_t fileTicks) const;
    int32_t Now() const { return ScaleSmfTime(m_chunk.fileTime); }
    CTrack* FindSmfTrack(int number);
    CStream* FindSmfClip(int number);
    CStream* ClipForChannel(int channel);
    void EndSetup(int32_t eventTime);
    // Where an event of that time goes: the end, unless the clip already holds later events.
    int InsertIndexFor(CStream* clip, int32_t time) const;
    // Keeps the remembered indexes right after events were inserted before them.
    void AfterInsert(CStream* clip, int index, int countBefore);
    bool AddToClip(CStream* clip, const CEvent& event, int* index);
    void AddInformation(std::string_view piece, bool fromOem);
    void AppendSongText(int which, std::string_view text);

    CSeq* m_song;
    int& m_status;
    SmfOptions m_options;
    int m_format = 0;
    int m_division = 0;
    int m_timebase = 120;
    bool m_titleRead = false;
    bool m_subtitleRead = false;
    int m_bankCounter = 0;
    CNoteOnTable m_notes;
    CRpnParserSet m_rpn;
    ChunkState m_chunk;
    std::vector<CStream*> m_heldClips;
    std::vector<CStream*> m_unordered; // clips that got events before later ones
    bool m_firstChunkTempo = false;
    struct LaterTempo {
        int chunk;
        TempoEntry entry;
    };
    std::vector<LaterTempo> m_laterTempos;
    size_t m_base = 0;
    bool m_inRiff = false;
    std::string m_detail;
};
