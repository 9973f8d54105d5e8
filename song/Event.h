// CEvent: the one 8-byte record in which every song event is stored, with its kind-specific fields.
#pragma once

#include <cstdint>

class CAudEvent;
class CSeq;

// Payload of a chord symbol: its name and an optional guitar grid (finger, fret per string).
struct CEventChord {
    char* name = nullptr; // heap text; null reads as empty
    int stringCount = 0;
    int8_t* grid = nullptr; // 2 bytes per string: finger, then fret; -1 unset

    static CEventChord* Create(const char* name);
    static void Destroy(CEventChord* chord);
    CEventChord* Clone() const;
};

class CEvent {
public:
    enum Type {
        None = 0,
        Text = 1,
        Lyric = 2,
        MciCmd = 3,
        Audio = 4,
        Expression = 5,
        Hairpin = 6,
        Chord = 7,
        SysxData = 8,
        Rpn = 0x60,
        Nrpn = 0x70,
        Note = 0x90,
        KeyAft = 0xA0,
        Control = 0xB0,
        Patch = 0xC0,
        ChanAft = 0xD0,
        Wheel = 0xE0,
        SysxBank = 0xF0,
    };
    // Times are 24-bit and durations 16-bit; larger values are clamped, never wrapped.
    static constexpr int32_t MaxTime = 0xFFFFFF;
    static constexpr int32_t MaxDuration = 0xFFFF;

    CEvent() = default;
    CEvent(const CEvent& other);
    CEvent(CEvent&& other) noexcept : m_word0(other.m_word0), m_word1(other.m_word1) { other.m_word0 = other.m_word1 = 0; }
    CEvent& operator=(const CEvent& other);
    CEvent& operator=(CEvent&& other) noexcept;
    ~CEvent()
    {
        if (IsPayloadType(GetType()))
            FreePayload();
    }

    static bool IsChannelKind(int kind) { return (kind >= 0x90 && kind <= 0xEF) || (kind >= 0x60 && kind <= 0x7F); }
    static bool IsPayloadType(int type)
    {
        return (type >= Text && type <= Expression) || type == Chord || type == SysxData;
    }

    // Kind and time.
    int GetKind() const { return static_cast<int>(m_word0 & 0xFF); }
    Type GetType() const
    {
        int kind = GetKind();
        return static_cast<Type>(IsChannelKind(kind) ? kind & 0xF0 : kind);
    }
    bool HasChannel() const { return IsChannelKind(GetKind()); }
    int GetChannel() const { return GetKind() & 0x0F; }
    void SetChannel(int channel);
    int32_t GetTime() const { return static_cast<int32_t>(m_word0 >> 8); }
    void SetTime(int64_t ticks);
    void Clear() { m_word0 = 0; }
    void SetKind(int type) { Init(type, 0); }

    // Creating.
    void Init(int type, int64_t time);
    void InitWithData(int type, int a, int b);
    void InitText(int type, const char* text);
    void InitSysxData(const uint8_t* data, int length);
    void InitAudio(CAudEvent* event);

    void CopyFrom(const CEvent& source);
    void FreePayload();
    void ChangeType(int type);

    // Notes (the duration also serves hairpins).
    int GetKey() const { return GetData1() & 0x7F; }
    void SetKey(int key);
    int GetDuration() const { return static_cast<int>(m_word1 >> 16); }
    void SetDuration(int64_t ticks);
    int GetSpelling() const { return (GetData1() >> 7) * 2 + (GetData2() >> 7); }
    void SetSpelling(int spelling);

    int GetValue() const;
    void SetValue(int value);
    int GetVelocity() const;
    void SetVelocity(int velocity);

    // Raw data bytes.
    int GetData1() const { return static_cast<int>(m_word1 & 0xFF); }
    int GetData2() const { return static_cast<int>(m_word1 >> 8 & 0xFF); }
    void SetData1(int byte) { SetByte(0, byte); }
    void SetData2(int value) { SetByte(1, value & 0x7F); }

    // Controllers, registered and non-registered parameters.
    int GetParamNumber() const;
    void SetParamNumber(int number);
    int GetParamValue(int* coarseOnly = nullptr) const;
    void SetParamValue(int value, int coarseOnly);

    // Patches.
    int GetPatch() const { return static_cast<int8_t>(GetData1()); }
    void SetPatch(int patch) { SetByte(0, patch); }
    int GetBank() const { return static_cast<int16_t>(m_word1 >> 16); }
    void SetBank(int bank) { m_word1 = (m_word1 & 0xFFFF) | static_cast<uint32_t>(bank & 0xFFFF) << 16; }
    int GetBankMethod() const { return GetData2(); }
    void SetBankMethod(int method) { SetByte(1, method); }

    int GetWheelValue() const { return GetData1() + 128 * GetData2(); }
    void SetWheelValue(int value);

    bool IsCrescendo() const { return GetData1() != 0; }
    void SetCrescendo(bool crescendo) { SetByte(0, crescendo ? 1 : 0); }

    void SetSysxBank(int number) { SetByte(0, number); }

    // Texts (and the chord's name).
    const char* GetText() const;
    void SetText(const char* text);

    // Chord grid; the string index is the caller's to keep within the grid.
    int GetChordStringCount() const;
    bool SetChordStringCount(int count);
    int GetChordFinger(int string) const;
    void SetChordFinger(int string, int value);
    int GetChordFret(int string) const;
    void SetChordFret(int string, int value);

    // Inline system-exclusive data: at most 255 bytes.
    int GetSysxLength() const;
    const uint8_t* GetSysxData() const;
    void SetSysxData(const uint8_t* data, int length);

    // Audio clips; the song gives the tempo map and the sample rate.
    CAudEvent* GetAudEvent() const;
    int GetAudioVelocity() const;
    void SetAudioVelocity(int velocity);
    void SetStartSample(const CSeq* song, int64_t sample, bool keepAnchor);
    int64_t GetStartSample(const CSeq* song) const;
    int64_t GetEndSample(const CSeq* song) const;
    int64_t GetDurationTicks(const CSeq* song) const;

    // The two words, for storage code and the file formats.
    uint32_t GetWord0() const { return m_word0; }
    uint32_t GetWord1() const { return m_word1; }
    // The payload handle of a payload kind (0 for none).
    uint32_t GetPayloadHandle() const { return m_word1; }

private:
    void SetByte(int index, int value)
    {
        int shift = index * 8;
        m_word1 = (m_word1 & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) & 0xFF) << shift;
    }
    void* Payload() const;
    CEventChord* ChordPayload() const;
    void SetPayload(void* payload);

    uint32_t m_word0 = 0; // kind byte, then the 24-bit time
    uint32_t m_word1 = 0; // data bytes, or a payload handle
};

static_assert(sizeof(CEvent) == 8, "events are stored inline and must stay two words");

inline int MidiStatusKind(int status) { return status & 0xF0; }
inline int MidiStatusChannel(int status) { return status & 0x0F; }
