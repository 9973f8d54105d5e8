// The plug-ins' host context (see MidiFxContext.h).
#include "engine/MidiFxContext.h"

#include "engine/EngineThread.h"
#include "song/SeqServices.h"
#include "engine/MfxNameListSet.h"
#include "instruments/NameListArray.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

// Answers the plug-ins' questions about the song and passes their pulse requests to the engine's
// transport. Plug-ins reach the services through QueryInterface, and all of them share one
// reference count. Tempo, meter and key questions go to the song's maps at the time of the call,
// with neutral answers or error codes when there is no song or map. The context does not own the
// song, which must outlive its use here.
CMidiFxContext* CMidiFxContext::Create(CSeq* song, const int32_t* selection)
{
    try {
        return new CMidiFxContext(song, selection);
    } catch (...) {
        return nullptr;
    }
}

// The pointer itself becomes the flag, and the five values are copied, so the caller's array may
// go away afterwards.
CMidiFxContext::CMidiFxContext(CSeq* song, const int32_t* selection) : m_song(song), m_hasSelection(selection)
{
    if (selection)
        for (int i = 0; i < 5; ++i)
            m_selection[i] = selection[i];
}

// Without a song a stand-alone transport answers, so callers need no null test.
ISeqTransport& CMidiFxContext::Transport() const
{
    return m_song ? m_song->GetSeqTransport() : ISeqTransport::None();
}

// Taking the count with exchange leaves zero behind. If pulses are still open, the song must still
// exist at this point, because the transport is reached through it.
CMidiFxContext::~CMidiFxContext()
{
    // Pulses a plug-in never ended are given back with the context.
    for (int n = m_pulses.exchange(0); n > 0; --n)
        Transport().RemoveInputPulseClient();
}

MFXRESULT CMidiFxContext::QueryInterface(const MfxGuid& iid, void** out)
{
    if (!out)
        return MFX_E_POINTER;
    *out = nullptr;
    // Each base interface brings its own route to the unknown interface, so one is picked for
    // good: a plug-in that compares these pointers sees the same object each time.
    if (iid == IID_IMfxUnknown || iid == IID_IMfxTempoMap)
        *out = static_cast<IMfxTempoMap*>(this);
    else if (iid == IID_IMfxMeterMap)
        *out = static_cast<IMfxMeterMap*>(this);
    else if (iid == IID_IMfxKeySigMap)
        *out = static_cast<IMfxKeySigMap*>(this);
    else if (iid == IID_IMfxInstruments)
        *out = static_cast<IMfxInstruments*>(this);
    else if (iid == IID_IMfxInputPulse)
        *out = static_cast<IMfxInputPulse*>(this);
    else if (iid == IID_IMfxSelection && m_hasSelection)
        *out = static_cast<IMfxSelection*>(this);
    // A context made without a selection also ends here when asked for IMfxSelection.
    if (!*out)
        return MFX_E_NOINTERFACE;
    AddRef();
    return MFX_S_OK;
}

uint32_t CMidiFxContext::AddRef() { return m_refs.fetch_add(1) + 1; }

uint32_t CMidiFxContext::Release()
{
    uint32_t left = m_refs.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

int32_t CMidiFxContext::TicksToMsecs(int32_t ticks)
{
    CTempoMap* map = m_song ? m_song->GetTempoMap() : nullptr;
    // At a rate of 1000 samples per second one sample is one millisecond, so the sample conversion
    // does the work. MsecsToTicks uses the same rate for the way back.
    return map ? map->TicksToSamples(ticks, 1000) : 0;
}

int32_t CMidiFxContext::MsecsToTicks(int32_t msecs)
{
    CTempoMap* map = m_song ? m_song->GetTempoMap() : nullptr;
    return map ? map->SamplesToTicks(msecs, 1000) : 0;
}

// The fallback of 120 keeps the division above zero for a plug-in that divides by it.
int CMidiFxContext::GetTimeDivision() { return m_song ? m_song->GetTimebase() : 120; }

int CMidiFxContext::GetTempoIndexForTime(int32_t ticks)
{
    CTempoMap* map = m_song ? m_song->GetTempoMap() : nullptr;
    return map ? map->IndexAtTick(ticks) : 0;
}

int CMidiFxContext::GetTempoCount()
{
    CTempoMap* map = m_song ? m_song->GetTempoMap() : nullptr;
    return map ? map->GetCount() : 0;
}

MFXRESULT CMidiFxContext::GetTempoAt(int index, int32_t* tick, int* tempo)
{
    CTempoMap* map = m_song ? m_song->GetTempoMap() : nullptr;
    // Pointers are tested before the map, so a null pointer gives MFX_E_POINTER even without a
    // song.
    if (!tick || !tempo)
        return MFX_E_POINTER;
    if (!map || index < 0 || index >= map->GetCount())
        return MFX_E_INVALIDARG;
    *tick = map->GetEntry(index).tick;
    *tempo = map->GetEntry(index).tempo;
    return MFX_S_OK;
}

MFXRESULT CMidiFxContext::TicksToMBT(int32_t ticks, int* measure, int* beat, int* tick)
{
    CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    if (!measure || !beat || !tick)
        return MFX_E_POINTER;
    // There is no return value to carry a fallback, so a missing map is an error here and the
    // outputs stay untouched.
    if (!map)
        return MFX_E_FAIL;
    map->TicksToMBT(ticks, *measure, *beat, *tick);
    return MFX_S_OK;
}

int32_t CMidiFxContext::MBTToTicks(int measure, int beat, int tick)
{
    CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    return map ? map->MBTToTicks(measure, beat, tick) : 0;
}

int CMidiFxContext::GetMeterIndexForTime(int32_t ticks)
{
    CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    return map ? map->IndexAtTick(ticks) : 0;
}

int CMidiFxContext::GetMeterCount()
{
    CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    return map ? map->GetCount() : 0;
}

MFXRESULT CMidiFxContext::GetMeterAt(int index, int* measure, int* beats, int* beatValue)
{
    CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    if (!measure || !beats || !beatValue)
        return MFX_E_POINTER;
    if (!map || index < 0 || index >= map->GetCount())
        return MFX_E_INVALIDARG;
    const MeterKeyEntry& e = map->GetEntry(index);
    *measure = e.measure;
    *beats = e.beats;
    *beatValue = e.beatValue;
    return MFX_S_OK;
}

// Meter and key changes share the entries of one map, so their indexes and counts are the same. An
// entry index from one can be used with the other.
int CMidiFxContext::GetKeySigIndexForTime(int32_t ticks) { return GetMeterIndexForTime(ticks); }
int CMidiFxContext::GetKeySigCount() { return GetMeterCount(); }

MFXRESULT CMidiFxContext::GetKeySigAt(int index, int* measure, int* key)
{
    CMeterKeyMap* map = m_song ? m_song->GetMeterKeyMap() : nullptr;
    if (!measure || !key)
        return MFX_E_POINTER;
    if (!map || index < 0 || index >= map->GetCount())
        return MFX_E_INVALIDARG;
    *measure = map->GetEntry(index).measure;
    *key = map->GetEntry(index).key;
    return MFX_S_OK;
}

namespace {
// The callers pass only fixed valid kinds, so a null set is reported as lack of memory. On success
// the caller owns the set's first reference.
MFXRESULT MakeSet(int kind, IMfxNameListSet** set)
{
    if (!set)
        return MFX_E_POINTER;
    *set = CIMfxNameListSet::Create(kind);
    return *set ? MFX_S_OK : MFX_E_OUTOFMEMORY;
}
}  // namespace

MFXRESULT CMidiFxContext::GetPatchNames(IMfxNameListSet** set) { return MakeSet(nlPatch, set); }
MFXRESULT CMidiFxContext::GetNoteNames(IMfxNameListSet** set) { return MakeSet(nlNote, set); }
MFXRESULT CMidiFxContext::GetControllerNames(IMfxNameListSet** set) { return MakeSet(nlController, set); }

// Gives 0 for an index outside 0 to 4, and for every index when the context has no selection.
int32_t CMidiFxContext::GetValue(int which) { return which >= 0 && which < 5 ? m_selection[which] : 0; }

MFXRESULT CMidiFxContext::GetPulsePeriod(int* msecs)
{
    if (!msecs)
        return MFX_E_POINTER;
    *msecs = GetInputPulsePeriod();
    return MFX_S_OK;
}

// Each call counts, so a plug-in that begins twice must end twice; what is left over is returned
// by the destructor.
MFXRESULT CMidiFxContext::BeginPulse()
{
    m_pulses.fetch_add(1);
    Transport().AddInputPulseClient();
    return MFX_S_OK;
}

MFXRESULT CMidiFxContext::EndPulse()
{
    // Never give back more than this context took.
    int n = m_pulses.load();
    // A failed exchange reloads n and the test runs again. With one pulse open and two threads
    // ending it, one changes 1 to 0 and removes the client; the other then sees 0 and gets
    // MFX_S_FALSE.
    while (n > 0 && !m_pulses.compare_exchange_weak(n, n - 1)) {
    }
    if (n <= 0)
        return MFX_S_FALSE;
    Transport().RemoveInputPulseClient();
    return MFX_S_OK;
}
