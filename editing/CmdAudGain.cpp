/*
 * Each ApplyToTrack runs one engine effect over m_track from m_fromSample to m_thruSample, and
 * when the effect fails, ReportAudioEngineError supplies the result. The louder and quieter
 * commands differ only in the stock fade they hand to the shared volume command.
 */
#include "editing/CmdAudGain.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "editing/AudEngineError.h"

namespace {

constexpr int IDS_DRAW_AUDIO_VOLUME = 16839;

} // namespace

bool CCmdAudVolume::ApplyToTrack(CSelection*)
{
    return m_fade.Apply(m_track, m_flag, m_fromSample, m_thruSample) || ReportAudioEngineError();
}

const char* CCmdAudDrawVolume::GetName()
{
    // A string that can't be loaded becomes an empty one, so callers never get null.
    const char* name = GetResString(GetResourceModule(), IDS_DRAW_AUDIO_VOLUME);
    return name ? name : "";
}

CCmdAudLouder::CCmdAudLouder() : CCmdAudVolume(AudGetStockFade(0), 1) {}
CCmdAudSofter::CCmdAudSofter() : CCmdAudVolume(AudGetStockFade(1), 1) {}

bool CCmdAudNormalize::ApplyToTrack(CSelection*)
{
    CAudFxNormalize fx;
    return fx.Apply(m_track, 1, m_fromSample, m_thruSample) || ReportAudioEngineError();
}

bool CCmdAudReverse::ApplyToTrack(CSelection*)
{
    CAudFxReverse fx;
    return fx.Apply(m_track, 1, m_fromSample, m_thruSample) || ReportAudioEngineError();
}
