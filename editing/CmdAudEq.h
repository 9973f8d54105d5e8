// Graphic EQ (ten octave bands on sliders) and Parametric EQ (one filter): each hands the audio
// engine's equaliser its records over the selection's sample range.
#pragma once

#include "audio/AudFxEq.h"
#include "editing/CmdAud.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "resources/CommandIds.h"

#include <vector>

// The program's one set of band gains (dB) and whether each band fits the song's rate.
struct CGraphicEqProps {
    static constexpr int kBands = 10;
    CPropInt gain[kBands] = {{0, -24, 24}, {0, -24, 24}, {0, -24, 24}, {0, -24, 24}, {0, -24, 24},
                             {0, -24, 24}, {0, -24, 24}, {0, -24, 24}, {0, -24, 24}, {0, -24, 24}};
    int32_t enabled[kBands] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};
CGraphicEqProps& GetGraphicEqProps();

struct SGraphicEqBand {
    int32_t f1, f2;      // Hz; 0 for none
    const char* caption; // under the band's slider
};
const SGraphicEqBand& GetGraphicEqBand(int band);

struct CParametricEqProps {
    enum EFilterType { highPass = 0, lowPass = 1, bandPass = 2, bandStop = 3 };
    static constexpr int kCount = 6;
    CPropInt f1{2000, 1, 32767};
    CPropInt f2{4000, 1, 32767};
    CPropInt quality{2, 1, 200};
    CPropEnum<EFilterType> type{highPass, highPass, bandStop};
    CPropInt gain{0, -32768, 32767};
    CPropInt cut{-96, -32768, 32767};
    void All(CProperty* out[kCount]);
};
CParametricEqProps& GetParametricEqProps();

// What the two have in common: the dialog-driven run and the engine call, which tests replace.
class CCmdAudEq : public CCmdAud {
public:
    bool CanAudition() override { return m_canAudition; }
    void SetCanAudition(bool can) { m_canAudition = can; }
    // The page (the dialog installed for the command id), then the work; an engine failure is
    // reported once.
    bool Execute(CSelection* selection) override;

protected:
    // Runs the records (no terminator) over the range; false after the error was reported.
    virtual bool RunEq(const std::vector<EqParams>& records);

private:
    bool m_canAudition = true;
};

class CCmdAudGraphEq : public CCmdAudEq {
public:
    static constexpr int kCommandId = ID_AUDIO_GRAPHIC_EQ;
    int GetCommandId() override { return kCommandId; }
    void GetPresetClassId(uint8_t id[16]) override;
    bool ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out) override;
    // Bands whose frequencies pass half the song's rate are disabled on the page first.
    bool Execute(CSelection* selection) override;
    // The ten band gains in order.
    bool KspBindArguments(const std::vector<std::string>& args, std::string& error) override;
    // A record for every band with a gain (enabled or not); none is success without the engine.
    static std::vector<EqParams> Records();

protected:
    bool ApplyToTrack(CSelection* working) override;
};

class CCmdAudParamEq : public CCmdAudEq {
public:
    static constexpr int kCommandId = ID_AUDIO_PARAMETRIC_EQ;
    int GetCommandId() override { return kCommandId; }
    void GetPresetClassId(uint8_t id[16]) override;
    bool ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out) override;
    // F1 and F2 up to half the song's rate, then the six settings in order.
    bool ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error) override;

protected:
    bool ApplyToTrack(CSelection* working) override;
};
