// Kind dispatch, defaults, deep copies and payload handling of CEvent.
#include "song/Event.h"

#include <cstdlib>
#include <cstring>

#include "audio/AudEvent.h"
#include "song/EventPayloadTable.h"
#include "song/Seq.h"

namespace {

// Null and empty text both become null, so an event without text needs no payload handle; GetText
// turns null back into "". The copy comes from malloc and has to be released with free.
char* CopyText(const char* text)
{
    if (!text || !*text)
        return nullptr;
    size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        std::memcpy(copy, text, n);
    return copy;
}

// Chord is left out although it has a text too: its name lives inside the CEventChord, not
// directly in the payload.
bool IsTextType(int type)
{
    return type == CEvent::Text || type == CEvent::Lyric || type == CEvent::MciCmd || type == CEvent::Expression;
}

} // namespace

CEventChord* CEventChord::Create(const char* name)
{
    // calloc leaves the grid null and the string count 0, so a new chord has no diagram until one
    // is set.
    CEventChord* chord = static_cast<CEventChord*>(std::calloc(1, sizeof(CEventChord)));
    if (!chord)
        return nullptr;
    chord->name = CopyText(name);
    return chord;
}

void CEventChord::Destroy(CEventChord* chord)
{
    if (!chord)
        return;
    std::free(chord->name);
    std::free(chord->grid);
    std::free(chord);
}

CEventChord* CEventChord::Clone() const
{
    CEventChord* copy = Create(name);
    if (!copy)
        return nullptr;
    if (stringCount > 0 && grid) {
        // Two bytes for each string: the finger, then the fret.
        copy->grid = static_cast<int8_t*>(std::malloc(2 * static_cast<size_t>(stringCount)));
        if (!copy->grid) {
            Destroy(copy);
            return nullptr;
        }
        std::memcpy(copy->grid, grid, 2 * static_cast<size_t>(stringCount));
        // Set only once the grid is in place: the finger and fret accessors index the grid after
        // checking nothing but this count.
        copy->stringCount = stringCount;
    }
    return copy;
}

// --- copying and releasing ---------------------------------------------------------------

CEvent::CEvent(const CEvent& other)
{
    // A payload kind needs a deep copy; with the bare words copied, two events would own one
    // handle and both would release it. For other kinds the two words are the whole event.
    if (IsPayloadType(other.GetType())) {
        CopyFrom(other);
    } else {
        m_word0 = other.m_word0;
        m_word1 = other.m_word1;
    }
}

CEvent& CEvent::operator=(const CEvent& other)
{
    if (this == &other)
        return *this;
    // Has to come before word 0 is overwritten, because the old type decides how the old payload
    // is released.
    if (IsPayloadType(GetType()))
        FreePayload();
    if (IsPayloadType(other.GetType())) {
        CopyFrom(other);
    } else {
        m_word0 = other.m_word0;
        m_word1 = other.m_word1;
    }
    return *this;
}

CEvent& CEvent::operator=(CEvent&& other) noexcept
{
    if (this == &other)
        return *this;
    if (IsPayloadType(GetType()))
        FreePayload();
    m_word0 = other.m_word0;
    m_word1 = other.m_word1;
    // The handle now belongs to this event alone; the source is left with type 0 and no payload.
    other.m_word0 = other.m_word1 = 0;
    return *this;
}

void* CEvent::Payload() const
{
    // On payload kinds word 1 holds a table handle, not the pointer itself. On other kinds it is
    // plain data, so callers check the type first.
    return CEventPayloadTable::Get(m_word1);
}

CEventChord* CEvent::ChordPayload() const
{
    return GetType() == Chord ? static_cast<CEventChord*>(Payload()) : nullptr;
}

// Takes ownership of the payload but does not release an earlier one, so callers clear word 1 or
// call FreePayload first. The type must already stand in word 0, as it picks how a payload without
// a handle is destroyed.
void CEvent::SetPayload(void* payload)
{
    // A payload that cannot get a handle is dropped: the event is left without it.
    m_word1 = payload ? CEventPayloadTable::Alloc(payload) : 0;
    if (payload && !m_word1) {
        switch (GetType()) {
        case Audio: CAudEvent::Destroy(static_cast<CAudEvent*>(payload)); break;
        case Chord: CEventChord::Destroy(static_cast<CEventChord*>(payload)); break;
        default: std::free(payload); break;
        }
    }
}

// Overwrites both words without releasing anything, so this event must hold no payload when it is
// called. Word 0 goes first because SetPayload looks at the type.
void CEvent::CopyFrom(const CEvent& source)
{
    if (this == &source)
        return;
    m_word0 = source.m_word0;
    switch (source.GetType()) {
    case Text:
    case Lyric:
    case MciCmd:
    case Expression:
        SetPayload(CopyText(static_cast<const char*>(source.Payload())));
        break;
    case Audio: {
        const CAudEvent* audio = source.GetAudEvent();
        SetPayload(audio ? audio->CreateClone() : nullptr);
        break;
    }
    case Chord: {
        const CEventChord* chord = source.ChordPayload();
        SetPayload(chord ? chord->Clone() : nullptr);
        break;
    }
    case SysxData: {
        const uint8_t* block = static_cast<const uint8_t*>(source.Payload());
        uint8_t* copy = nullptr;
        if (block) {
            // The first byte of the block is the data length, so a block with 3 data bytes takes 4
            // bytes in all.
            copy = static_cast<uint8_t*>(std::malloc(block[0] + 1u));
            if (copy)
                std::memcpy(copy, block, block[0] + 1u);
        }
        SetPayload(copy);
        break;
    }
    default:
        m_word1 = source.m_word1;
        break;
    }
}

void CEvent::FreePayload()
{
    int type = GetType();
    if (!IsPayloadType(type))
        return;
    // The table gives the pointer back along with ending the handle; word 1 is cleared so that no
    // stale handle stays in the event.
    void* payload = CEventPayloadTable::Free(m_word1);
    m_word1 = 0;
    if (!payload)
        return;
    // Audio and chord payloads own further parts and have their own Destroy; texts and
    // system-exclusive blocks are single malloc blocks.
    if (type == Audio)
        CAudEvent::Destroy(static_cast<CAudEvent*>(payload));
    else if (type == Chord)
        CEventChord::Destroy(static_cast<CEventChord*>(payload));
    else
        std::free(payload);
}

// --- kind and time -----------------------------------------------------------------------

void CEvent::SetChannel(int channel)
{
    // Only channel kinds carry a channel; on other kinds the nibble is part of the type.
    if (HasChannel())
        m_word0 = (m_word0 & ~0x0Fu) | (static_cast<uint32_t>(channel) & 0x0F);
}

void CEvent::SetTime(int64_t ticks)
{
    if (ticks < 0)
        ticks = 0;
    else if (ticks > MaxTime)
        ticks = MaxTime;
    // Time fills the 24 bits above the type byte, hence the clamping before the shift. Type byte
    // 0x90 at tick 480 (0x1E0) gives 0x0001E090.
    m_word0 = (m_word0 & 0xFF) | static_cast<uint32_t>(ticks) << 8;
}

// Sets the kind's defaults without releasing a payload, so the event must not hold one; ChangeType
// frees it beforehand.
void CEvent::Init(int type, int64_t time)
{
    m_word0 = static_cast<uint32_t>(type) & 0xFF;
    SetTime(time);
    switch (type) {
    case Text:
    case Lyric:
    case MciCmd:
    case Expression:
    case SysxData:
        m_word1 = 0;
        break;
    case Audio:
        m_word1 = 0;
        SetPayload(CAudEvent::Create());
        break;
    case Hairpin:
        SetByte(0, 1);
        SetDuration(120);
        break;
    case Chord:
        m_word1 = 0;
        SetPayload(CEventChord::Create("C"));
        break;
    case Rpn:
    case Nrpn:
        m_word1 = 0;
        break;
    case Note:
        // Key 60, velocity 64 and duration 120, packed as 0x0078403C.
        m_word1 = 60 | 64u << 8 | 120u << 16;
        break;
    case KeyAft:
        SetByte(0, 60);
        SetByte(1, 0);
        break;
    case Control:
        SetByte(0, 1);
        SetByte(1, 0);
        break;
    case Patch:
        m_word1 = 0xFFFFu << 16;
        break;
    case ChanAft:
        SetByte(0, 0);
        break;
    case Wheel:
        SetByte(0, 0);
        SetByte(1, 0);
        break;
    case SysxBank:
        SetByte(0, 0);
        break;
    default:
        break;
    }
}

void CEvent::InitWithData(int type, int a, int b)
{
    switch (type) {
    case Rpn:
    case Nrpn:
    case Control:
        // Only the type is stored, which puts the event at time 0. It has to be in place before
        // SetParamNumber and SetParamValue, since both branch on it.
        m_word0 = static_cast<uint32_t>(type);
        m_word1 = 0;
        SetParamNumber(a);
        SetParamValue(b, 0);
        break;
    case KeyAft:
        m_word0 = static_cast<uint32_t>(type);
        SetByte(0, a);
        SetByte(1, b);
        break;
    case Patch:
        m_word0 = static_cast<uint32_t>(type);
        m_word1 = 0;
        SetBank(a);
        SetPatch(b);
        break;
    default:
        Init(type, 0);
        break;
    }
}

void CEvent::InitText(int type, const char* text)
{
    if (IsTextType(type)) {
        m_word0 = static_cast<uint32_t>(type);
        // Cleared because SetText releases the old payload first and would take leftover data in
        // word 1 for a handle.
        m_word1 = 0;
    } else if (type == Chord) {
        m_word0 = static_cast<uint32_t>(type);
        m_word1 = 0;
        // An unnamed chord is made first, because SetText only renames a chord that exists.
        SetPayload(CEventChord::Create(nullptr));
    } else {
        Init(type, 0);
        return;
    }
    SetText(text);
}

void CEvent::InitSysxData(const uint8_t* data, int length)
{
    m_word0 = SysxData;
    m_word1 = 0;
    SetSysxData(data, length);
}

// The event takes over the given audio object; null leaves it an audio event without audio.
void CEvent::InitAudio(CAudEvent* event)
{
    m_word0 = Audio;
    m_word1 = 0;
    SetPayload(event);
}

void CEvent::ChangeType(int type)
{
    int current = GetType();
    if (type == current)
        return;
    if (HasChannel() && IsChannelKind(type)) {
        // Between two channel kinds only the upper nibble changes, so the channel, the time and
        // the data in word 1 are kept.
        m_word0 = (m_word0 & ~0xF0u) | (static_cast<uint32_t>(type) & 0xF0);
        // Byte 1 still holds the old kind's value, and a patch keeps it only up to 3: a former
        // velocity of 64 becomes 0, while 2 stays.
        if ((type & 0xF0) == Patch && GetData2() > 3)
            SetByte(1, 0);
        return;
    }
    // Read before Init, which rewrites word 0 and the time with it.
    int32_t time = GetTime();
    FreePayload();
    Init(type, time);
}

// --- fields ------------------------------------------------------------------------------

void CEvent::SetKey(int key)
{
    SetByte(0, key);
    // Bits 7 and 15 hold the spelling. Writing a key of 0 to 127 into byte 0 clears bit 7 and this
    // clears bit 15, so a new key drops the old note's spelling.
    m_word1 &= ~0x8000u;
}

void CEvent::SetDuration(int64_t ticks)
{
    if (ticks < 0)
        ticks = 0;
    else if (ticks > MaxDuration)
        ticks = MaxDuration;
    // The duration has the upper 16 bits of word 1, so the two data bytes below it stay as they
    // are.
    m_word1 = (m_word1 & 0xFFFF) | static_cast<uint32_t>(ticks) << 16;
}

void CEvent::SetSpelling(int spelling)
{
    // The two spelling bits go into the spare top bits of the data bytes: 2 sets 0x0080, 1 sets
    // 0x8000 and 3 sets both.
    m_word1 = (m_word1 & ~0x8080u) | ((spelling >> 1 & 1u) << 7) | ((spelling & 1u) << 15);
}

int CEvent::GetValue() const
{
    // Channel aftertouch has a single data byte. For the others the mask strips the top bit of
    // byte 1, which can be a spelling bit.
    return GetType() == ChanAft ? GetData1() : GetData2() & 0x7F;
}

void CEvent::SetValue(int value)
{
    if (GetType() == ChanAft)
        SetByte(0, value);
    else
        SetByte(1, (GetData2() & 0x80) | (value & 0x7F));
}

int CEvent::GetVelocity() const
{
    // For audio, word 1 is a handle and has no velocity byte, so the velocity is derived from the
    // volume instead.
    return GetType() == Audio ? GetAudioVelocity() : GetData2() & 0x7F;
}

void CEvent::SetVelocity(int velocity)
{
    if (GetType() == Audio)
        SetAudioVelocity(velocity);
    else
        SetByte(1, (GetData2() & 0x80) | (velocity & 0x7F));
}

int CEvent::GetParamNumber() const
{
    switch (GetType()) {
    case Control: return GetData1();
    case Rpn:
    // The number is split into 7-bit halves, the high one in byte 0: bytes 1 and 5 give 133.
    case Nrpn: return GetData2() + 128 * GetData1();
    default: return 0;
    }
}

void CEvent::SetParamNumber(int number)
{
    switch (GetType()) {
    case Control: SetByte(0, number); break;
    case Rpn:
    case Nrpn:
        SetByte(0, number >> 7 & 0x7F);
        SetByte(1, number & 0x7F);
        break;
    default: break;
    }
}

// Kinds other than Rpn and Nrpn leave coarseOnly untouched, so a caller that reads it should set
// it beforehand.
int CEvent::GetParamValue(int* coarseOnly) const
{
    switch (GetType()) {
    case Control: return GetData2();
    case Rpn:
    case Nrpn: {
        int data3 = static_cast<int>(m_word1 >> 16 & 0xFF);
        int data4 = static_cast<int>(m_word1 >> 24 & 0xFF);
        if (coarseOnly)
            *coarseOnly = data3 >> 7;
        return data4 + 128 * (data3 & 0x7F);
    }
    default: return 0;
    }
}

void CEvent::SetParamValue(int value, int coarseOnly)
{
    switch (GetType()) {
    case Control: SetByte(1, value); break;
    case Rpn:
    case Nrpn:
        // The low 7 bits go to byte 3 and the high 7 to byte 2, whose top bit carries the
        // coarse-only mark. 1000 is stored as 7 in byte 2 (0x87 with the mark) and 104 in byte 3,
        // as 7 * 128 + 104 = 1000.
        SetByte(3, value & 0x7F);
        SetByte(2, (value >> 7 & 0x7F) | (coarseOnly ? 0x80 : 0));
        break;
    default: break;
    }
}

void CEvent::SetWheelValue(int value)
{
    // The wheel keeps its low 7 bits in byte 0, the reverse of the parameter numbers: 8192 gives 0
    // and 64. Bits above the 14th are dropped.
    SetByte(0, value & 0x7F);
    SetByte(1, value >> 7 & 0x7F);
}

// --- texts, chords, system-exclusive data ------------------------------------------------

const char* CEvent::GetText() const
{
    int type = GetType();
    const char* text = nullptr;
    if (type == Chord) {
        if (const CEventChord* chord = ChordPayload())
            text = chord->name;
    } else if (IsTextType(type)) {
        text = static_cast<const char*>(Payload());
    }
    // The result is never null. It points into the event's own payload, so it lasts only until the
    // text is changed or released.
    return text ? text : "";
}

void CEvent::SetText(const char* text)
{
    int type = GetType();
    if (type == Chord) {
        if (CEventChord* chord = ChordPayload()) {
            // Copied before the old name is freed, so text may be this event's own GetText result.
            char* name = CopyText(text);
            std::free(chord->name);
            chord->name = name;
        }
        return;
    }
    // Other kinds keep their word 1 as data, so a text would overwrite it.
    if (!IsTextType(type))
        return;
    // As with chords, the copy comes before the release, in case text points into the old payload.
    char* copy = CopyText(text);
    FreePayload();
    SetPayload(copy);
}

int CEvent::GetChordStringCount() const
{
    const CEventChord* chord = ChordPayload();
    return chord ? chord->stringCount : 0;
}

bool CEvent::SetChordStringCount(int count)
{
    CEventChord* chord = ChordPayload();
    if (!chord)
        return false;
    // The new grid is built before the old one is freed, so a failed allocation leaves the chord
    // as it was.
    int8_t* grid = nullptr;
    if (count > 0) {
        grid = static_cast<int8_t*>(std::malloc(2 * static_cast<size_t>(count)));
        if (!grid)
            return false;
        // Each byte of 0xFF reads back as -1, the value the getters also give for a string out of
        // range. Earlier fingers and frets are not carried over.
        std::memset(grid, 0xFF, 2 * static_cast<size_t>(count));
    }
    std::free(chord->grid);
    chord->grid = grid;
    chord->stringCount = count > 0 ? count : 0;
    return true;
}

int CEvent::GetChordFinger(int string) const
{
    const CEventChord* chord = ChordPayload();
    // The finger is the first byte of a string's pair and the fret the second: string 2 has them
    // at 4 and 5.
    return chord && string >= 0 && string < chord->stringCount ? chord->grid[2 * string] : -1;
}

void CEvent::SetChordFinger(int string, int value)
{
    CEventChord* chord = ChordPayload();
    if (chord && string >= 0 && string < chord->stringCount)
        chord->grid[2 * string] = static_cast<int8_t>(value);
}

int CEvent::GetChordFret(int string) const
{
    const CEventChord* chord = ChordPayload();
    return chord && string >= 0 && string < chord->stringCount ? chord->grid[2 * string + 1] : -1;
}

void CEvent::SetChordFret(int string, int value)
{
    CEventChord* chord = ChordPayload();
    if (chord && string >= 0 && string < chord->stringCount)
        chord->grid[2 * string + 1] = static_cast<int8_t>(value);
}

int CEvent::GetSysxLength() const
{
    if (GetType() != SysxData)
        return 0;
    const uint8_t* block = static_cast<const uint8_t*>(Payload());
    return block ? block[0] : 0;
}

const uint8_t* CEvent::GetSysxData() const
{
    if (GetType() != SysxData)
        return nullptr;
    const uint8_t* block = static_cast<const uint8_t*>(Payload());
    return block ? block + 1 : nullptr;
}

void CEvent::SetSysxData(const uint8_t* data, int length)
{
    if (GetType() != SysxData)
        return;
    // The old block goes first, so data must not point into it. Null data or a length of 0 or less
    // then leaves the event without data.
    FreePayload();
    if (!data || length <= 0)
        return;
    if (length > 255) // the length is one byte
        length = 255;
    uint8_t* block = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!block)
        return;
    block[0] = static_cast<uint8_t>(length);
    std::memcpy(block + 1, data, static_cast<size_t>(length));
    SetPayload(block);
}

// --- audio -------------------------------------------------------------------------------

CAudEvent* CEvent::GetAudEvent() const
{
    return GetType() == Audio ? static_cast<CAudEvent*>(Payload()) : nullptr;
}

int CEvent::GetAudioVelocity() const
{
    const CAudEvent* audio = GetAudEvent();
    // Adding half the divisor rounds to the nearest velocity; full volume gives 127.
    return audio ? (audio->GetVolume() * 127 + CAudEvent::MaxVolume / 2) / CAudEvent::MaxVolume : 0;
}

void CEvent::SetAudioVelocity(int velocity)
{
    if (CAudEvent* audio = GetAudEvent()) {
        velocity = velocity < 0 ? 0 : velocity > 127 ? 127 : velocity;
        // Adding 63, half of 127, rounds to the nearest volume, and velocity 127 gives exactly
        // MaxVolume.
        audio->SetVolume((velocity * CAudEvent::MaxVolume + 63) / 127);
    }
}

void CEvent::SetStartSample(const CSeq* song, int64_t sample, bool keepAnchor)
{
    CAudEvent* audio = GetAudEvent();
    if (!audio || !song)
        return;
    if (!keepAnchor)
        audio->SetAnchorPoint(0);
    int64_t anchor = audio->GetAnchorPoint();
    SetTime(song->SamplesToTicks(sample - anchor));
    // A tick need not fall exactly on the wanted sample, so the hot spot takes up the difference.
    // With the anchor at 0, sample 1000 on a tick at sample 990 gives a hot spot of -10, and
    // GetStartSample returns 990 + 10 = 1000.
    audio->SetHotSpot(song->TicksToSamples(GetTime()) + anchor - sample);
}

int64_t CEvent::GetStartSample(const CSeq* song) const
{
    if (!song)
        return 0;
    int64_t start = song->TicksToSamples(GetTime());
    if (const CAudEvent* audio = GetAudEvent())
        start -= audio->GetHotSpot() + audio->GetAnchorPoint();
    return start;
}

int64_t CEvent::GetEndSample(const CSeq* song) const
{
    if (!song)
        return 0;
    // Audio length is kept in samples and is added directly; other kinds have their length in
    // ticks and convert the end position.
    if (const CAudEvent* audio = GetAudEvent())
        return GetStartSample(song) + audio->GetDuration();
    return song->TicksToSamples(GetTime() + GetDurationTicks(song));
}

int64_t CEvent::GetDurationTicks(const CSeq* song) const
{
    switch (GetType()) {
    case Audio: {
        const CAudEvent* audio = GetAudEvent();
        if (!audio || !song)
            return 0;
        // The end position is converted, not the bare length, because the song maps positions
        // between samples and ticks and the same length can span a different number of ticks
        // elsewhere.
        return song->SamplesToTicks(song->TicksToSamples(GetTime()) + audio->GetDuration()) - GetTime();
    }
    case Note:
    case Hairpin:
        return GetDuration();
    default:
        return 0;
    }
}
