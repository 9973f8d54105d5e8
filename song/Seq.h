// CSeq: the song, root of the song model. It owns the tracks, maps, markers, banks, the audio
// engine's document and bridge, the song-wide settings the transport applies, and the texts.
//
// Threads. The user-interface thread owns the song: only it adds or removes tracks, clips, map
// entries and markers. While the song is the engine's play song, two more threads read it without
// a lock of the song's own: the play thread (the renderer reads the clips in the play-stream list,
// the tempo and meter maps and each track's port, channel, mute and effect chain a window ahead)
// and the MIDI input thread (the live track looked up by number; the recorder's takes). So an
// edit that exchanges the play song's clips or maps runs with playback paused (CEditPauseGuard,
// through the IEditTransport the application installs), and whoever adds or removes a track while
// the song plays holds the renderer's live-input lock (CMidiRenderer::LiveInputLock) around it,
// the lock the input thread holds for its look-up. Settings read once at play start (clock,
// timebase, loop) change only while stopped, or through the transport, which applies them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "QRVUtil/Dict.h"
#include "song/MarkerList.h"
#include "song/Metronome.h"
#include "song/MidiEcho.h"
#include "song/SeqBagList.h"
#include "song/SeqStringTable.h"
#include "song/TimeMapHost.h"

class CAudDocument;
class CMeterKeyMap;
class CMidiFxInsert;
class CSeqAudBridge;
class CSysxBank;
class CTempoMap;
class CTrack;
class ISeqTransport;

// The nearest timebase the song accepts: 48 to 480 in steps of 24, with 360 and 480 above 240.
int ValidTimebase(int value);
inline int GetMinTimebase() { return 48; }
inline int GetMaxTimebase() { return 480; }

class CSeq final : public ITimeMapHost {
public:
    enum Clock { Internal = 0, MidiClock = 1, Smpte = 2, AudioClock = 3 };
    enum EFileKind { ProjectFile = 0, OldProjectFile = 1, Smf0 = 2, Smf1 = 3, Riff0 = 4, Riff1 = 5 };
    enum EText { Title, Subtitle, Instructions, Author, Copyright, Keywords, Information, TextCount };

    struct Loop {
        int stopAtEnd = 0;
        int rewindOnStop = 0;
        int loopContinuously = 0;
        int32_t start = 0;
        int32_t end = 0;
        bool operator==(const Loop&) const = default;
    };
    struct RecordFilter {
        uint32_t kindMask = 0x5B;
        uint32_t channelMask = 0xFFFFFFFFu;
        bool operator==(const RecordFilter&) const = default;
    };
    struct MidiOutSettings {
        int searchback = 1;
        int zeroControllers = 1;
        int sendSongPosition = 0;
        int sendClock = 0;
        int startNeverContinue = 0;
        int syncPort = 0;
        int locateDelay = 0;
        int sendMmc = 0;
        int mmcUnitId = 0;
        bool operator==(const MidiOutSettings&) const = default;
    };
    struct ChannelMap {
        int32_t flag = 0;
        uint8_t tracks[16] = {};
        bool operator==(const ChannelMap&) const = default;
    };

    // Lifetime; null with everything undone when a step fails.
    static CSeq* Create();
    static void Destroy(CSeq* song);
    void CopyPropsTo(CSeq* destination) const;
    void SwapProps(CSeq* other);
    void BorrowTempoMap(CTempoMap* map);
    bool CreateOwnTempoMap();
    bool IsTempoMapBorrowed() const { return m_tempoBorrowed; }

    // Members.
    CDict<int, CTrack*>& GetTracks() { return m_tracks; }
    const CDict<int, CTrack*>& GetTracks() const { return m_tracks; }
    CTrack* GetTrack(int number) const;
    CMeterKeyMap* GetMeterKeyMap() const { return m_meterKeyMap.get(); }
    CTempoMap* GetTempoMap() const { return m_tempoMap; }
    CMarkerList* GetMarkers() const { return m_markers.get(); }
    CMetronome& GetMetronome() { return m_metronome; }
    const CMetronome& GetMetronome() const { return m_metronome; }
    CSeqAudBridge* GetAudBridge() const { return m_bridge.get(); }
    // The transport of the engine the song reaches through its bridge (the one it was made under,
    // or the one that played it last); the transport of none without one, or once that engine
    // has closed.
    ISeqTransport& GetSeqTransport() const;
    CAudDocument* GetAudDocument() const { return m_audDocument.get(); }
    CDict<int, CSysxBank*>& GetSysxBanks() { return m_sysxBanks; }
    const CDict<int, CSysxBank*>& GetSysxBanks() const { return m_sysxBanks; }
    CMidiEcho& GetMidiEcho() { return m_echo; }
    const CMidiEcho& GetMidiEcho() const { return m_echo; }
    const MidiOutSettings& GetMidiOutSettings() const { return m_midiOut; }
    void SetMidiOutSettings(const MidiOutSettings& settings) { m_midiOut = settings; }
    const Loop& GetLoop() const { return m_loop; }
    void SetLoop(const Loop& loop) { m_loop = loop; }
    const RecordFilter& GetRecordFilter() const { return m_recordFilter; }
    void SetRecordFilter(const RecordFilter& filter) { m_recordFilter = filter; }
    ChannelMap& GetChannelMap() { return m_channelMap; }
    const ChannelMap& GetChannelMap() const { return m_channelMap; }
    CSeqStringTable& GetStringTable() { return m_strings; }
    const CSeqStringTable& GetStringTable() const { return m_strings; }
    CSeqBagList& GetBags() { return m_bags; }
    const CSeqBagList& GetBags() const { return m_bags; }

    // Texts; false when out of memory.
    const char* GetText(EText which) const { return m_texts[which].c_str(); }
    bool SetText(EText which, const char* text);
    const char* GetTitle() const { return GetText(Title); }
    bool GetShowInfo() const { return m_showInfo; }
    void SetShowInfo(bool show) { m_showInfo = show; }
    int GetFileKind() const { return m_fileKind; }
    void SetFileKind(int kind) { m_fileKind = kind; }
    bool GetMarkForMediaPlayer() const { return m_markForMediaPlayer; }
    void SetMarkForMediaPlayer(bool mark) { m_markForMediaPlayer = mark; }

    // MIDI-effect inserts of tracks.
    bool GetMidiFxInsert(int trackNumber, CMidiFxInsert** insert, void** chain, bool create);
    void RenumberMidiFxInsert(int oldNumber, int newNumber);
    void RemoveMidiFxInsert(int number);
    bool IsAnySoloed() const { return m_soloCount != 0; }
    void CountSolo(bool solo) { m_soloCount += solo ? 1 : -1; }
    int GetSoloCount() const { return m_soloCount; }

    // Time.
    int32_t GetNow();
    void SetNow(int32_t ticks);
    bool IsSearchbackNeeded() const { return m_searchbackNeeded; }
    void ClearSearchbackNeeded() { m_searchbackNeeded = false; }
    void Rewind();
    int GetClock() const { return m_clock; }
    void SetClock(int clock);
    int GetTimebase() const { return m_timebase; }
    void SetTimebase(int timebase);
    int GetTicksPerClock() const { return m_ticksPerClock; }
    int32_t GetLastEventTime() const;
    int32_t GetEndTime() const;
    // Tempo-map conversions at the audio document's sample rate.
    int64_t TicksToSamples(int64_t ticks) const;
    int32_t SamplesToTicks(int64_t samples) const;

    // Audio engine.
    bool HasAudio() const;
    int GetSampleRate() const;
    int GetBitDepth() const;
    // The aux buses of the song's audio document (as its engine mixes them).
    int GetFxLoopCount() const;
    int GetFxMasterCount() const { return 0; }
    bool GetFxLoop(int index, void** loop, void** chain) const;
    bool GetFxMaster(int index, void** master, void** chain) const;
    int GetAudioCtrlValue(int port, int channel, int controller) const;

    // MIDI devices.
    bool CachePatches();
    bool AnyPortCachesPatches() const;
    // Hands each bank marked to go at load to `send` (the engine sends it, paced).
    void SendAutoSysxBanks(const std::function<void(CSysxBank&)>& send);

    // What the tempo and meter/key maps ask of their song.
    CSeq* GetHostSong() override { return this; }
    int GetHostTimebase() const override { return m_timebase; }
    int GetHostSampleRate() const override;
    CMeterKeyMap* GetHostMeterKeyMap() override { return m_meterKeyMap.get(); }
    bool GetHostPlayingNow(int& now) override;
    void OnTempoMapChanged(CTempoMap& map) override;

private:
    // The owned parts are made and freed through their own Create and Destroy.
    struct Deleter {
        void operator()(CSeqAudBridge* p) const;
        void operator()(CAudDocument* p) const;
        void operator()(CTempoMap* p) const;
        void operator()(CMeterKeyMap* p) const;
        void operator()(CMarkerList* p) const;
    };
    template <class T>
    using Owned = std::unique_ptr<T, Deleter>;

    CSeq() = default;
    ~CSeq();
    CSeq(const CSeq&) = delete;
    CSeq& operator=(const CSeq&) = delete;

    bool IsPlaying() const;
    void DestroyContents();

    Owned<CSeqAudBridge> m_bridge;
    Owned<CAudDocument> m_audDocument;
    CDict<int, CMidiFxInsert*> m_midiFxInserts;
    CDict<int, CTrack*> m_tracks;
    CDict<int, CSysxBank*> m_sysxBanks;
    Owned<CMeterKeyMap> m_meterKeyMap;
    Owned<CTempoMap> m_ownTempoMap;
    CTempoMap* m_tempoMap = nullptr; // the own map, or another song's while borrowed
    Owned<CMarkerList> m_markers;
    bool m_tempoBorrowed = false;
    Loop m_loop;
    RecordFilter m_recordFilter;
    MidiOutSettings m_midiOut;
    ChannelMap m_channelMap;
    CMetronome m_metronome;
    CMidiEcho m_echo;
    int32_t m_now = 0;
    bool m_searchbackNeeded = false;
    int m_clock = Internal;
    int m_timebase = 120;
    int m_ticksPerClock = 5;
    int m_fileKind = ProjectFile;
    bool m_markForMediaPlayer = false;
    std::string m_texts[TextCount] = {"untitled"};
    bool m_showInfo = false;
    CSeqStringTable m_strings;
    CSeqBagList m_bags;
    int m_soloCount = 0;
};
