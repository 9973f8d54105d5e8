/*
 * Turns equaliser settings into EqParams records and runs them through CAudFxEq over m_track, from
 * m_fromSample to m_thruSample. The settings live in two function-level statics shared by the
 * dialog, the presets and the scripts; the commands hold no copy, so a change made through one
 * route is what the next route starts from. An interactive run goes from Execute through the
 * dialog to Do, and the work then ends in ApplyToTrack, which builds the records and passes them
 * to RunEq.
 */
#include "editing/CmdAudEq.h"

#include "editing/AudEngineError.h"
#include "editing/CommandDialogs.h"
#include "editing/OptionArguments.h"
#include "editing/OptionBinding.h"
#include "editing/Selection.h"
#include "props/Variant.h"
#include "song/Seq.h"

#include <algorithm>
#include <cstring>

namespace {

// Each inner band begins where the one before it ends, and the edges double from band to band. The
// first and last bands have a single corner frequency in f1 and 0 in f2.
const SGraphicEqBand kBands[CGraphicEqProps::kBands] = {
    {43, 0, "32Hz"},      {43, 86, "64Hz"},     {86, 172, "130Hz"},  {172, 344, "260Hz"},   {344, 689, "500Hz"},
    {689, 1378, "1k"},    {1378, 2756, "2k"},   {2756, 5512, "4k"},  {5512, 11025, "8.3k"}, {11025, 0, "16.5k"},
};

} // namespace

CGraphicEqProps& GetGraphicEqProps()
{
    static CGraphicEqProps props;
    return props;
}

const SGraphicEqBand& GetGraphicEqBand(int band)
{
    // An index outside the table takes the nearest band: -1 gives the 32Hz entry and 12 the 16.5k
    // one.
    return kBands[std::clamp(band, 0, CGraphicEqProps::kBands - 1)];
}

void CParametricEqProps::All(CProperty* out[kCount])
{
    // This order is a contract: script arguments, old preset values and the written preset are
    // matched to the settings by position alone.
    CProperty* all[kCount] = {&f1, &f2, &quality, &type, &gain, &cut};
    std::copy(all, all + kCount, out);
}

CParametricEqProps& GetParametricEqProps()
{
    static CParametricEqProps props;
    return props;
}

bool CCmdAudEq::Execute(CSelection* selection)
{
    if (!RunCommandDialog(GetCommandId(), *this, selection))
        return false;
    return Do(selection) || ReportAudioEngineError();
}

bool CCmdAudEq::RunEq(const std::vector<EqParams>& records)
{
    // The engine gets a bare pointer without a count, so the list needs an end record. It is added
    // to a copy, which leaves the caller's records as they were.
    std::vector<EqParams> list = records;
    list.push_back(EqParams{}); // the terminator
    CAudFxEq fx(m_sampleRate, list.data());
    return fx.Apply(m_track, 1, m_fromSample, m_thruSample) || ReportAudioEngineError();
}

void CCmdAudGraphEq::GetPresetClassId(uint8_t id[16])
{
    // {93CDCBC0-FBF9-11CF-953F-00AA00A76449}
    static const uint8_t kId[16] = {0xC0, 0xCB, 0xCD, 0x93, 0xF9, 0xFB, 0xCF, 0x11,
                                    0x95, 0x3F, 0x00, 0xAA, 0x00, 0xA7, 0x64, 0x49};
    std::memcpy(id, kId, 16);
}

bool CCmdAudGraphEq::ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out)
{
    // The ten zeros are the values to fall back on, so a band the old preset lacks is flat.
    const std::vector<int32_t> values = LegacyPresetValues(old, size, std::vector<int32_t>(CGraphicEqProps::kBands, 0));
    CGraphicEqProps& props = GetGraphicEqProps();
    CProperty* all[CGraphicEqProps::kBands];
    for (int j = 0; j < CGraphicEqProps::kBands; ++j) {
        // Converting overwrites the program's current gains, since the preset is written from
        // them. An old gain of 30 is brought down to 24.
        props.gain[j].m_value = std::clamp(values[j], props.gain[j].m_min, props.gain[j].m_max);
        all[j] = &props.gain[j];
    }
    return WritePresetVariants(out, all, CGraphicEqProps::kBands);
}

bool CCmdAudGraphEq::Execute(CSelection* selection)
{
    const CSeq* song = selection ? selection->GetSong() : nullptr;
    // Without a song this is 0 and each band ends up disabled. At 11025 Hz it is 5512: the 4k band
    // (2756 to 5512) still fits, while 8.3k and 16.5k do not. An f2 of 0 passes the test, so the
    // outer bands depend on f1 alone.
    const uint32_t half = song ? static_cast<uint32_t>(song->GetSampleRate()) / 2 : 0;
    CGraphicEqProps& props = GetGraphicEqProps();
    for (int j = 0; j < CGraphicEqProps::kBands; ++j)
        props.enabled[j] = static_cast<uint32_t>(kBands[j].f1) <= half && static_cast<uint32_t>(kBands[j].f2) <= half;
    return CCmdAudEq::Execute(selection);
}

bool CCmdAudGraphEq::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    if (args.size() != CGraphicEqProps::kBands) {
        error = "Wrong number of arguments";
        return false;
    }
    CProperty* all[CGraphicEqProps::kBands];
    for (int j = 0; j < CGraphicEqProps::kBands; ++j)
        all[j] = &GetGraphicEqProps().gain[j];
    return BindArgumentsInOrder(args, all, error);
}

std::vector<EqParams> CCmdAudGraphEq::Records()
{
    std::vector<EqParams> records;
    const CGraphicEqProps& props = GetGraphicEqProps();
    for (int j = 0; j < CGraphicEqProps::kBands; ++j) {
        const int32_t gain = props.gain[j].m_value;
        if (gain == 0)
            continue;
        // The outer bands get their own types, 0 and 1, and a fifth field of 2; the inner ones get
        // type 3 and 1. Gains of 6 on band 0 and -3 on band 3 make {1, 0, 43, 0, 2, 0, 6} and {1,
        // 3, 172, 344, 1, 0, -3}.
        const int32_t type = j == 0 ? 0 : j == 9 ? 1 : 3;
        records.push_back({1, type, kBands[j].f1, kBands[j].f2, j == 0 || j == 9 ? 2 : 1, 0, gain});
    }
    return records;
}

bool CCmdAudGraphEq::ApplyToTrack(CSelection*)
{
    const std::vector<EqParams> records = Records();
    return records.empty() || RunEq(records);
}

void CCmdAudParamEq::GetPresetClassId(uint8_t id[16])
{
    // {93CDCBC1-FBF9-11CF-953F-00AA00A76449}
    static const uint8_t kId[16] = {0xC1, 0xCB, 0xCD, 0x93, 0xF9, 0xFB, 0xCF, 0x11,
                                    0x95, 0x3F, 0x00, 0xAA, 0x00, 0xA7, 0x64, 0x49};
    std::memcpy(id, kId, 16);
}

bool CCmdAudParamEq::ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out)
{
    const std::vector<int32_t> values = LegacyPresetValues(old, size, {2000, 4000, 2, 0, 0, -96});
    CParametricEqProps& props = GetParametricEqProps();
    CProperty* all[CParametricEqProps::kCount];
    props.All(all);
    // SetVariant serves all six alike, including the enum type. Unlike the graphic conversion
    // nothing is clamped here.
    for (int i = 0; i < CParametricEqProps::kCount; ++i)
        all[i]->SetVariant(CVariant::FromI4(values[i])); // a value out of range leaves the setting
    return WritePresetVariants(out, all, CParametricEqProps::kCount);
}

bool CCmdAudParamEq::ExecuteFromKsp(CSelection* selection, const std::vector<std::string>& args, std::string& error)
{
    const CSeq* song = selection ? selection->GetSong() : nullptr;
    CParametricEqProps& props = GetParametricEqProps();
    if (song) {
        // Done before the arguments are bound, so that they meet this song's limits: 22050 Hz
        // allows up to 11025. The max keeps the range from turning inside out at a tiny rate. The
        // new limits stay in the shared settings after the run.
        props.f1.m_max = std::max(props.f1.m_min, song->GetSampleRate() / 2);
        props.f2.m_max = std::max(props.f2.m_min, song->GetSampleRate() / 2);
    }
    CProperty* all[CParametricEqProps::kCount];
    props.All(all);
    if (args.size() != CParametricEqProps::kCount) {
        error = "Wrong number of arguments";
        return false;
    }
    return BindArgumentsInOrder(args, all, error) && Do(selection);
}

bool CCmdAudParamEq::ApplyToTrack(CSelection*)
{
    const CParametricEqProps& p = GetParametricEqProps();
    // One record is made even when the gain is 0. Its gain is the sixth field and the cut the
    // seventh, whereas graphic records carry their gain in the seventh.
    return RunEq({{2, static_cast<int32_t>(p.type.GetValue()), p.f1.m_value, p.f2.m_value, p.quality.m_value,
                   p.gain.m_value, p.cut.m_value}});
}
