// CTrack: the clips of one part of a song and the settings that apply to them on playback.
#pragma once

#include <cstdint>
#include <string>

#include "QRVUtil/WArray.h"

class CAudTrack;
class CPercussionBindings;
class CSeq;
class CStream;

class CTrack {
public:
    enum { UnregisteredNumber = -13 };
    enum : uint32_t { AllMidiChannels = 0x80000000u };
    enum EClipMode { NoClips = 0, LinkedClips = 1, CopiedClips = 2 };

    // Lifetime; null when the number is taken or memory runs out.
    static CTrack* Create(CSeq* song, int number);
    static CTrack* Clone(CTrack* track, CSeq* destination, int clipMode, bool copyProperties);
    static void Destroy(CTrack* track);
    // False, changing nothing, when the song already has a track of this number.
    bool MoveToSong(CSeq* song);

    void CopyProperties(CTrack* destination) const;
    void SwapProperties(CTrack* other);

    // Reading.
    CSeq* GetSeq() const { return m_song; }
    CWArray<CStream*>& GetStreams() { return m_clips; }
    const CWArray<CStream*>& GetStreams() const { return m_clips; }
    int GetNumber() const { return m_number; }
    const char* GetName() const { return m_name.c_str(); }
    int GetPort() const { return m_port; }
    int GetChannel() const { return m_channel; }
    int GetTimeOffset() const { return m_timePlus; }
    int GetVolume() const { return m_volume; }
    int GetPan() const { return m_pan; }
    bool IsMuted() const { return m_mute; }
    bool IsArchived() const { return m_archive; }
    bool IsSoloed() const { return m_solo; }
    int GetKeyPlus() const { return m_keyPlus; }
    int GetVelPlus() const { return m_velPlus; }
    int GetBank() const { return m_bank; }
    int GetPatch() const { return m_patch; }
    int GetBankMethod() const { return m_bankMethod; }
    bool IsRecordArmed() const { return m_recordArmed; }
    int GetAudioInput() const { return m_audioInput; }
    uint32_t GetMidiInputChannels() const { return m_midiInputs; }
    bool GetMixAutomationFlag() const { return m_mixAutomation; }
    void GetStoredPair(int* first, int* second) const;
    CPercussionBindings* GetPercussionBindings() const { return m_percussion; }

    static bool IsMidiPort(int port) { return port >= 0; }
    static bool IsAudioPort(int port) { return port < 0; }
    bool IsSilenced() const;
    int GetEventCount() const;
    void InvalidateEventCount() { m_eventCount = -1; }
    int32_t GetLastEventTime() const;
    int32_t GetEndTime() const;
    bool FindClipAt(int32_t time, CStream** clip) const;
    CStream* FindNearestClip(int32_t time) const;
    CAudTrack* GetAudTrack() const;
    bool GetFxInsert(void** insert, void** chain, bool create);
    int GetAudioCtrlValue(int channel, int controller) const;
    bool GetUseAuxBus(int bus) const;
    bool SetUseAuxBus(int bus, bool use);
    void SortClips();

    // Setters that keep the song and the audio bridge in step. They store only, here and in the
    // song's audio document (which every mix is built from): what playback must hear of a change
    // at once is sent by whoever makes it, through the transport of the song's document
    // (editing/LiveSends.h).
    bool SetName(const char* name);
    bool SetNumber(int number);
    void SetPort(int port);
    void SetChannel(int channel);
    void SetTimePlus(int ticks);
    void SetMute(bool mute);
    void SetArchive(bool archive);
    void SetSolo(bool solo);
    void SetRecordArmed(bool armed);
    void SetKeyPlus(int keyPlus);
    void SetVelPlus(int velPlus);
    void SetBankMethod(int method);
    void SetBank(int bank);
    void SetPatch(int patch);
    void SetVolume(int volume);
    void SetPan(int pan);
    void SetAudioInput(int input);
    void SetMidiInputChannels(uint32_t value, uint32_t mask);
    void SetPercussionBindings(CPercussionBindings* bindings);
    void SetMixAutomationFlag(bool flag) { m_mixAutomation = flag; }
    void SetStoredPair(int first, int second);

private:
    explicit CTrack(CSeq* song) : m_song(song) {}
    ~CTrack() = default;
    CTrack(const CTrack&) = delete;
    CTrack& operator=(const CTrack&) = delete;

    void RefreshBankMethod();
    void DisarmWithoutInput();

    CSeq* m_song;
    CWArray<CStream*> m_clips{128, 0};
    std::string m_name;
    int m_number = UnregisteredNumber;
    int m_port = 0;
    int m_channel = -1;
    int m_timePlus = 0;
    int m_volume = -1;
    int m_pan = -1;
    bool m_mute = false;
    bool m_archive = false;
    bool m_solo = false;
    bool m_recordArmed = false;
    bool m_mixAutomation = false;
    int m_keyPlus = 0;
    int m_velPlus = 0;
    int m_bankMethod = 0;
    int m_bank = -1;
    int m_patch = -1;
    mutable int m_eventCount = -1;
    int m_storedPair[2] = {-127, 0};
    CPercussionBindings* m_percussion = nullptr;
    int m_audioInput = -1;
    uint32_t m_midiInputs = 0;
};
