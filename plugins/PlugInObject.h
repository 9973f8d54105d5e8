// One created plug-in as the program's dialogs and commands see it, whatever its kind: its
// parameters (from which one generic page is built for every plug-in), its state as bytes (the
// presets and the project file keep them) and the factory presets it ships.
#pragma once

#include "engine/MfxInterfaces.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct SPlugInParam {
    std::string name;
    std::string symbol;  // an LV2 port's symbol; empty for MIDI effects
    std::string unit;
    float minimum = 0.f;
    float maximum = 1.f;
    float defaultValue = 0.f;
    bool toggled = false;
    bool integer = false;
    bool enumeration = false;
    bool logarithmic = false;
    std::vector<std::pair<float, std::string>> scalePoints;  // value and label, by value
};

class CPlugInObject {
public:
    virtual ~CPlugInObject() = default;

    virtual MfxGuid GetClassId() const = 0;
    // True for an audio effect (its presets live under the audio effects' root).
    virtual bool IsAudio() const = 0;
    // Whether the effect behind the object is still there: a live effect leaves when its chain
    // lets it go; an object of its own always is.
    virtual bool IsPresent() const { return true; }

    virtual int GetParamCount() const = 0;
    virtual const SPlugInParam* GetParamInfo(int index) const = 0;
    virtual float GetParam(int index) const = 0;
    // The value is held to the parameter's range (and whole for integers); false for a bad index.
    virtual bool SetParam(int index, float value) = 0;

    // Whether the object can save and load its state.
    virtual bool HasState() const = 0;
    virtual bool SaveState(std::vector<uint8_t>& out) = 0;
    virtual bool LoadState(const uint8_t* bytes, size_t size) = 0;

    virtual bool HasFactoryPresets() const = 0;
    // The name of factory preset i; false past the last.
    virtual bool GetFactoryPresetName(int index, std::string& name) = 0;
    virtual bool LoadFactoryPreset(int index) = 0;
};

// A value held to a parameter's range.
float ClampParam(const SPlugInParam& param, float value);
