// Writes a song as a Standard MIDI File of format 0 or 1, or as a RIFF MIDI file around either:
// the song is first flattened (track settings applied to the events, an optional reset lead-in),
// then serialised with running status, merged note-offs, lyrics and system-exclusive banks.
#pragma once

#include <cstdint>
#include <vector>

#include "song/Event.h"
#include "song/NoteOffQueue.h"
#include "song/SmfByteWriter.h"
#include "song/SmfOptions.h"

class CFile;
class CSeq;
class CSysxBank;
class CTrack;

// True when the bank holds exactly one of the reset messages (General MIDI on, GS reset, XG
// reset, system mode set); with rename the bank is given that message's name.
bool IsResetSysxBank(CSysxBank& bank, bool rename);

// The status (ESongFileStatus) starts at success; 0 out of memory, 5 a write error.
void WriteSmf0(CFile& file, CSeq* song, int& status);
void WriteSmf1(CFile& file, CSeq* song, int& status);
void WriteRmid(CFile& file, CSeq* song, int innerFormat, int& status);
// The same into memory.
void WriteSmfBytes(CSeq* song, int format, bool riff, std::vector<uint8_t>& out, int& status);

class CSmfWriter {
public:
    CSmfWriter(CSeq* song, int& status);
    CSmfWriter(const CSmfWriter&) = delete;
    CSmfWriter& operator=(const CSmfWriter&) = delete;

    // Builds the whole file in memory; false when the status is no longer success.
    bool Write(int format, bool riff);
    const std::vector<uint8_t>& GetBytes() const { return m_out.GetBytes(); }
    // Writes the built file; false when the file throws.
    bool Flush(CFile& file) const { return m_out.Flush(file); }

private:
    struct TimedEntry {
        int32_t tick;
        int a, b, c; // meter: beats, beat value, key; tempo: tempo
    };
    struct MarkerEntry {
        int32_t tick;
        bool locked;
        const char* name;
    };

    void FindResetSysxLeadIn();
    void BuildSongWide();
    // The track's settings as set-up events, its clips' events, or both.
    void AddTrackToScratch(CTrack* track, bool setup, bool events);
    void AddTrackSetupEvents(CTrack* track);
    void AddScratch(const CEvent& event);
    // Sorts the events from index from on and merges them with the sorted ones before.
    void SortScratch(size_t from);
    // The one chunk of format 0, with the events of a time ordered so that each
    // system-exclusive event reads back into its own track (see the source).
    void BuildFormat0Scratch();
    void WriteSmfHeader(int format, int chunkCount);
    void WriteSmfTrack(bool first, int port, const char* name);
    void WriteChunkPreamble();
    void WriteChannelEvent(int32_t delta, const CEvent& e);
    void WriteChannelBytes(int32_t delta, int status, int d1, int d2, int count);
    bool WriteLyricEvent(int32_t delta, const CEvent& e);
    bool WriteSysxMessages(int32_t delta, const uint8_t* bytes, int length);
    bool WriteBankReference(int32_t delta, int bankNumber);
    void WriteCableMeta(int32_t delta, int port);

    CSeq* m_song;
    int& m_status;
    SmfOptions m_options;
    CSmfByteWriter m_out;

    bool m_leadIn = false;
    int m_shiftMeasures = 0;
    int32_t m_shift = 0;
    std::vector<TimedEntry> m_meters;
    std::vector<TimedEntry> m_tempos;
    std::vector<MarkerEntry> m_markers;
    std::vector<CEvent> m_scratch;
    // Format 0 only, beside m_scratch: the channel a system-exclusive event needs the running
    // status to be on when it is written ahead of its track's channel events of its time, else -1.
    std::vector<int8_t> m_scratchWant;
    CNoteOffQueue m_noteOffs;

    // Per chunk.
    int m_runningStatus = 0;
    int m_lastChannel = 0; // of the last channel message; a reader keeps it across meta events
    int32_t m_lastTime = 0;
    int m_chunkPort = 0;
};
