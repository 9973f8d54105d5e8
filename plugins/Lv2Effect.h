// An instance of an LV2 audio plug-in run by the host: made at a sample rate from what discovery
// found, every port connected (audio through Run, controls to the parameters), its state as
// bytes through lilv (the plug-in's own state with the control values, as Turtle text) and its
// LV2 presets as factory presets. Work a plug-in schedules runs at once on the calling thread.
// A plug-in's binary, once it has made an instance, stays loaded until the program exits.
#pragma once

#include "plugins/PlugInObject.h"

#include <memory>

struct SLv2PlugInInfo;

class CLv2Effect final : public CPlugInObject {
public:
    // Null when the plug-in is not usable or will not instantiate.
    static std::unique_ptr<CLv2Effect> Create(const SLv2PlugInInfo& info, double sampleRate);
    ~CLv2Effect() override;

    // The largest block Run takes.
    static constexpr uint32_t kMaxBlock = 4096;

    MfxGuid GetClassId() const override;
    bool IsAudio() const override { return true; }
    int GetParamCount() const override;
    const SPlugInParam* GetParamInfo(int index) const override;
    float GetParam(int index) const override;
    bool SetParam(int index, float value) override;
    bool HasState() const override { return true; }
    bool SaveState(std::vector<uint8_t>& out) override;
    bool LoadState(const uint8_t* bytes, size_t size) override;
    // The state with the parameters' values taken from params (GetParamCount of them) instead of
    // the instance's: a chain that plays passes those to the process thread and keeps its own copy.
    bool SaveState(std::vector<uint8_t>& out, const float* params);
    bool HasFactoryPresets() const override;
    bool GetFactoryPresetName(int index, std::string& name) override;
    bool LoadFactoryPreset(int index) override;

    int GetAudioInputs() const;
    int GetAudioOutputs() const;
    double GetSampleRate() const;
    // Runs one block of at most kMaxBlock frames: in[i] for each audio input, out[i] for each output.
    // Neither allocates nor locks (the process thread runs it); SetParam and GetLatency likewise.
    bool Run(const float* const* in, float* const* out, uint32_t frames);
    // The frames the output lags its input by, as the plug-in last reported it (0 when it reports none).
    int64_t GetLatency() const;
    // Starts afresh, as at creation: what earlier blocks left in the plug-in (delay lines) is gone.
    void Reset();

    struct Imp;

private:
    explicit CLv2Effect(std::unique_ptr<Imp> imp);
    std::unique_ptr<Imp> m_imp;
};
