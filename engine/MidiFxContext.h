// What a chain's plug-ins may ask of the host: the song's tempo, meter and key maps, the program's
// name lists, the selection of an offline run, and a regular input pulse from the input thread of
// the song's engine. One object answers every service interface and shares one reference count.
// Threads: plug-ins ask on the play, input and user-interface threads; the song's maps are read
// as the song model allows (song/Seq.h); the reference and pulse counts are atomic.
#pragma once

#include "engine/MfxInterfaces.h"

#include <atomic>

class CSeq;
class ISeqTransport;

class CMidiFxContext final : public IMfxTempoMap, public IMfxMeterMap, public IMfxKeySigMap,
                             public IMfxInstruments, public IMfxSelection, public IMfxInputPulse {
public:
    // Reference count 1. With a selection, IMfxSelection answers the five values.
    static CMidiFxContext* Create(CSeq* song, const int32_t* selection = nullptr);

    MFXRESULT QueryInterface(const MfxGuid& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    int32_t TicksToMsecs(int32_t ticks) override;
    int32_t MsecsToTicks(int32_t msecs) override;
    int GetTimeDivision() override;
    int GetTempoIndexForTime(int32_t ticks) override;
    int GetTempoCount() override;
    MFXRESULT GetTempoAt(int index, int32_t* tick, int* tempo) override;

    MFXRESULT TicksToMBT(int32_t ticks, int* measure, int* beat, int* tick) override;
    int32_t MBTToTicks(int measure, int beat, int tick) override;
    int GetMeterIndexForTime(int32_t ticks) override;
    int GetMeterCount() override;
    MFXRESULT GetMeterAt(int index, int* measure, int* beats, int* beatValue) override;

    int GetKeySigIndexForTime(int32_t ticks) override;
    int GetKeySigCount() override;
    MFXRESULT GetKeySigAt(int index, int* measure, int* key) override;

    MFXRESULT GetPatchNames(IMfxNameListSet** set) override;
    MFXRESULT GetNoteNames(IMfxNameListSet** set) override;
    MFXRESULT GetControllerNames(IMfxNameListSet** set) override;

    int32_t GetValue(int which) override;

    MFXRESULT GetPulsePeriod(int* msecs) override;
    MFXRESULT BeginPulse() override;
    MFXRESULT EndPulse() override;

private:
    CMidiFxContext(CSeq* song, const int32_t* selection);
    ~CMidiFxContext() override;
    // The transport of the song's engine, which runs the input thread.
    ISeqTransport& Transport() const;

    std::atomic<uint32_t> m_refs{1};
    CSeq* m_song;
    bool m_hasSelection;
    int32_t m_selection[5] = {};
    std::atomic<int> m_pulses{0};
};
