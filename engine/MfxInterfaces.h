// The C++ interface between the engine and MIDI-effect plug-ins: reference-counted objects asked
// for interfaces by 16-byte identifiers, the event and data records that pass through a chain, the
// host services a plug-in may query, and the entry points a plug-in library exports.
#pragma once

#include <cstdint>
#include <cstring>

using MFXRESULT = int32_t;
constexpr MFXRESULT MFX_S_OK = 0;
constexpr MFXRESULT MFX_S_FALSE = 1;
constexpr MFXRESULT MFX_E_NOTIMPL = static_cast<MFXRESULT>(0x80004001u);
constexpr MFXRESULT MFX_E_NOINTERFACE = static_cast<MFXRESULT>(0x80004002u);
constexpr MFXRESULT MFX_E_POINTER = static_cast<MFXRESULT>(0x80004003u);
constexpr MFXRESULT MFX_E_FAIL = static_cast<MFXRESULT>(0x80004005u);
constexpr MFXRESULT MFX_E_OUTOFMEMORY = static_cast<MFXRESULT>(0x8007000Eu);
constexpr MFXRESULT MFX_E_INVALIDARG = static_cast<MFXRESULT>(0x80070057u);
inline bool MfxSucceeded(MFXRESULT r) { return r >= 0; }

// A class or interface identifier; compared over all 16 bytes.
struct MfxGuid {
    uint32_t d1;
    uint16_t d2, d3;
    uint8_t d4[8];
    bool operator==(const MfxGuid& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

inline constexpr MfxGuid IID_IMfxUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr MfxGuid IID_IMfxPersistStream = {0x00000109, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr MfxGuid IID_IMfxEventFilter = {0x8D7FDE01, 0x1B1B, 0x11D2, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
inline constexpr MfxGuid IID_IMfxEventQueue = {0xFF76F7C2, 0xF166, 0x11D1, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
inline constexpr MfxGuid IID_IMfxDataQueue = {0x7A37A621, 0x1B1B, 0x11D2, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
inline constexpr MfxGuid IID_IMfxTempoMap = {0xFF76F7C3, 0xF166, 0x11D1, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
inline constexpr MfxGuid IID_IMfxMeterMap = {0xFF76F7C4, 0xF166, 0x11D1, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
inline constexpr MfxGuid IID_IMfxKeySigMap = {0xA489E601, 0x0247, 0x11D2, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0B, 0x97}};
inline constexpr MfxGuid IID_IMfxInstruments = {0x6BFCA001, 0x043D, 0x11D2, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
inline constexpr MfxGuid IID_IMfxNameListSet = {0x24385AC1, 0x02A8, 0x11D2, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0B, 0x97}};
inline constexpr MfxGuid IID_IMfxNameList = {0x857F3281, 0x02A9, 0x11D2, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0B, 0x97}};
inline constexpr MfxGuid IID_IMfxSelection = {0x838C6961, 0x0C50, 0x11D2, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
inline constexpr MfxGuid IID_IMfxInputPulse = {0xF5C46121, 0x3C4A, 0x11D2, {0xA8, 0xE0, 0x00, 0x00, 0xA0, 0x09, 0x0D, 0xAF}};
inline constexpr MfxGuid IID_IMfxFactoryPresets = {0x36A22460, 0x0CC9, 0x11D0, {0x85, 0x74, 0x00, 0xA0, 0xC9, 0x05, 0x39, 0x12}};
inline constexpr MfxGuid IID_IMfxParameters = {0x4C0A5E10, 0x6B1D, 0x4F52, {0x9A, 0x31, 0x5E, 0x7D, 0x20, 0x11, 0xC4, 0x08}};

#pragma pack(push, 1)
// One event passing through a chain. Kinds: 0 note, 1 key aftertouch, 2 controller, 3 patch,
// 4 channel aftertouch, 5 pitch wheel, 6 RPN, 7 NRPN.
struct MfxEvent {
    enum EKind : uint32_t { Note = 0, KeyAft = 1, Control = 2, Patch = 3, ChanAft = 4, Wheel = 5, Rpn = 6, Nrpn = 7 };
    int32_t tick;
    uint8_t port;
    uint8_t channel;
    uint32_t kind;
    union {
        struct { uint8_t key, velocity, release; uint32_t duration; } note;
        struct { uint8_t key, pressure; } keyAft;
        struct { uint8_t number, value; } control;
        struct { uint8_t patch, method; int16_t bank; } patch;
        struct { uint8_t unused, value; } chanAft;
        struct { int16_t value; } wheel;
        struct { uint16_t number, value; } param;
        uint8_t bytes[7];
    } data;
};
// One live input message: tick, then status and data bytes packed low byte first.
struct MfxData {
    int32_t tick;
    uint32_t message;
};
#pragma pack(pop)
static_assert(sizeof(MfxEvent) == 17);
static_assert(sizeof(MfxData) == 8);

class IMfxUnknown {
public:
    virtual MFXRESULT QueryInterface(const MfxGuid& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    virtual ~IMfxUnknown() = default;
};

// The bytes a plug-in saves its settings into or loads them from; valid only during the call.
class IMfxStream {
public:
    // Reads up to size bytes; *done (when given) gets how many were read, fewer only at the end.
    virtual MFXRESULT Read(void* buffer, uint32_t size, uint32_t* done) = 0;
    virtual MFXRESULT Write(const void* buffer, uint32_t size, uint32_t* done) = 0;

protected:
    ~IMfxStream() = default;
};

// A plug-in's class and settings; the project file keeps the settings of each effect in a chain.
class IMfxPersistStream : public IMfxUnknown {
public:
    virtual MFXRESULT GetClassID(MfxGuid* clsid) = 0;
    virtual MFXRESULT Load(IMfxStream* stream) = 0;
    virtual MFXRESULT Save(IMfxStream* stream) = 0;
};

class IMfxEventQueue : public IMfxUnknown {
public:
    virtual MFXRESULT Add(const MfxEvent* event) = 0;
    virtual MFXRESULT GetCount(int* count) = 0;
    virtual MFXRESULT GetAt(int index, MfxEvent* event) = 0;
};

class IMfxDataQueue : public IMfxUnknown {
public:
    virtual MFXRESULT Add(const MfxData* data) = 0;
    virtual MFXRESULT GetCount(int* count) = 0;
    virtual MFXRESULT GetAt(int index, MfxData* data) = 0;
};

class IMfxEventFilter : public IMfxUnknown {
public:
    virtual MFXRESULT FilterAttach(IMfxUnknown* context) = 0;
    virtual MFXRESULT FilterDetach() = 0;
    virtual MFXRESULT FilterStart(int32_t tick, IMfxEventQueue* queue) = 0;
    virtual MFXRESULT FilterLoop(int32_t from, int32_t thru, IMfxEventQueue* queue) = 0;
    virtual MFXRESULT FilterStop(int32_t tick, IMfxEventQueue* queue) = 0;
    virtual MFXRESULT FilterEvents(int32_t from, int32_t thru, IMfxEventQueue* in, IMfxEventQueue* out) = 0;
    virtual MFXRESULT FilterInput(IMfxDataQueue* in, IMfxDataQueue* out) = 0;
};

// Host services, all answered by the chain's context object.
class IMfxTempoMap : public IMfxUnknown {
public:
    virtual int32_t TicksToMsecs(int32_t ticks) = 0;
    virtual int32_t MsecsToTicks(int32_t msecs) = 0;
    virtual int GetTimeDivision() = 0;
    virtual int GetTempoIndexForTime(int32_t ticks) = 0;
    virtual int GetTempoCount() = 0;
    virtual MFXRESULT GetTempoAt(int index, int32_t* tick, int* tempo) = 0;
};

class IMfxMeterMap : public IMfxUnknown {
public:
    virtual MFXRESULT TicksToMBT(int32_t ticks, int* measure, int* beat, int* tick) = 0;
    virtual int32_t MBTToTicks(int measure, int beat, int tick) = 0;
    virtual int GetMeterIndexForTime(int32_t ticks) = 0;
    virtual int GetMeterCount() = 0;
    virtual MFXRESULT GetMeterAt(int index, int* measure, int* beats, int* beatValue) = 0;
};

class IMfxKeySigMap : public IMfxUnknown {
public:
    virtual int GetKeySigIndexForTime(int32_t ticks) = 0;
    virtual int GetKeySigCount() = 0;
    virtual MFXRESULT GetKeySigAt(int index, int* measure, int* key) = 0;
};

class IMfxNameList : public IMfxUnknown {
public:
    // The list's name cut to size - 1 bytes and terminated.
    virtual MFXRESULT GetTitle(char* buffer, int size) = 0;
    virtual MFXRESULT GetCount(int* count) = 0;
    virtual MFXRESULT GetName(int index, char* buffer, int size) = 0;
};

class IMfxNameListSet : public IMfxUnknown {
public:
    virtual MFXRESULT GetCount(int* count) = 0;
    virtual MFXRESULT GetNameList(int index, IMfxNameList** list) = 0;
};

// The program's patch, note and controller name lists; each call makes a new set.
class IMfxInstruments : public IMfxUnknown {
public:
    virtual MFXRESULT GetPatchNames(IMfxNameListSet** set) = 0;
    virtual MFXRESULT GetNoteNames(IMfxNameListSet** set) = 0;
    virtual MFXRESULT GetControllerNames(IMfxNameListSet** set) = 0;
};

class IMfxSelection : public IMfxUnknown {
public:
    virtual int32_t GetValue(int which) = 0;   // the five selection values, 0 to 4
};

class IMfxInputPulse : public IMfxUnknown {
public:
    virtual MFXRESULT GetPulsePeriod(int* msecs) = 0;
    virtual MFXRESULT BeginPulse() = 0;
    virtual MFXRESULT EndPulse() = 0;
};

// The presets a plug-in ships; the host lists them beside the user's own.
class IMfxFactoryPresets : public IMfxUnknown {
public:
    virtual MFXRESULT GetPresetCount(int* count) = 0;
    // The name of preset index cut to size - 1 bytes (UTF-8) and terminated; MFX_S_FALSE past the last.
    virtual MFXRESULT GetPresetName(int index, char* buffer, int size) = 0;
    virtual MFXRESULT LoadPreset(int index) = 0;
};

// What the host's generic page shows of a plug-in's settings: one record per parameter.
struct MfxParamInfo {
    enum EFlags : uint32_t { Toggled = 1, Integer = 2, Enumeration = 4, Logarithmic = 8 };
    char name[64];       // UTF-8, terminated
    char unit[16];
    float minimum;
    float maximum;
    float defaultValue;
    uint32_t flags;
    int32_t scalePointCount;  // labelled values, for enumerations
};

class IMfxParameters : public IMfxUnknown {
public:
    virtual MFXRESULT GetParamCount(int* count) = 0;
    virtual MFXRESULT GetParamInfo(int index, MfxParamInfo* info) = 0;
    virtual MFXRESULT GetScalePoint(int param, int point, float* value, char* label, int size) = 0;
    virtual MFXRESULT GetParam(int index, float* value) = 0;
    virtual MFXRESULT SetParam(int index, float value) = 0;
};

// What a plug-in library exports (C linkage, looked up by these names): the classes it makes and
// a factory. Class names are at most 127 bytes.
extern "C" {
using MfxGetClassCountProc = int (*)();
using MfxGetClassInfoProc = int (*)(int index, MfxGuid* clsid, char* name, int nameSize);
using MfxCreateInstanceProc = MFXRESULT (*)(const MfxGuid* clsid, const MfxGuid* iid, void** out);
}
#define MFX_EXPORT_COUNT "HdMfxGetClassCount"
#define MFX_EXPORT_INFO "HdMfxGetClassInfo"
#define MFX_EXPORT_CREATE "HdMfxCreateInstance"
