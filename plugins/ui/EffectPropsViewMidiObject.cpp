/*
 * Wraps one playing MIDI effect so that its property page can read and change it, although the
 * effect may leave the song meanwhile. The constructor finds the effect by its identity and wraps
 * its filter. From then on the parameter, state and preset calls search the song's tracks again
 * first, and answer zero, null or false once the effect is gone. Calls that change the plug-in
 * share one helper, which pauses playback around them.
 */
#include "plugins/ui/EffectPropsViewMidiObject.h"

#include "engine/MidiFxChain.h"
#include "views/base/ViewTransport.h"
#include "plugins/MfxPlugInObject.h"
#include "plugins/TrackMidiFxChain.h"

CEffectPropsViewMidiObject::CEffectPropsViewMidiObject(CSeq* song, uint64_t effect, const MfxGuid& clsid)
    : m_song(song), m_effect(effect), m_clsid(clsid)
{
    int track = -1;
    int index = -1;
    // When the effect is not found m_object stays null, which IsPresent reports as not present.
    if (!CTrackMidiFxChain::FindEffect(song, effect, track, index))
        return;
    CMidiFxChain* chain = CTrackMidiFxChain(song, track).Find(false);
    if (IMfxEventFilter* filter = chain ? chain->GetPlugIn(index) : nullptr)
        m_object = std::make_unique<CMfxPlugInObject>(clsid, filter);
}

// Defined here because destroying the unique_ptr needs the complete CMfxPlugInObject, which the
// header only declares.
CEffectPropsViewMidiObject::~CEffectPropsViewMidiObject() = default;

template <class F>
bool CEffectPropsViewMidiObject::Change(F change)
{
    if (!IsPresent())
        return false;
    // Lives until the result of change has been computed, so the whole change runs inside the
    // pause. The presence test comes before it, so that a vanished effect does not interrupt
    // playback.
    const CPlayPause pause(SongTransport(m_song), m_song);
    return change(*m_object);
}

bool CEffectPropsViewMidiObject::IsPresent() const
{
    int track = -1;
    int index = -1;
    // Searches by identity, not by a remembered position, so an effect moved within the song's
    // tracks stays present.
    return m_object && CTrackMidiFxChain::FindEffect(m_song, m_effect, track, index);
}

int CEffectPropsViewMidiObject::GetParamCount() const
{
    return IsPresent() ? m_object->GetParamCount() : 0;
}

const SPlugInParam* CEffectPropsViewMidiObject::GetParamInfo(int index) const
{
    return IsPresent() ? m_object->GetParamInfo(index) : nullptr;
}

float CEffectPropsViewMidiObject::GetParam(int index) const
{
    return IsPresent() ? m_object->GetParam(index) : 0.0f;
}

bool CEffectPropsViewMidiObject::SetParam(int index, float value)
{
    return Change([&](CMfxPlugInObject& object) { return object.SetParam(index, value); });
}

bool CEffectPropsViewMidiObject::HasState() const
{
    return IsPresent() && m_object->HasState();
}

bool CEffectPropsViewMidiObject::SaveState(std::vector<uint8_t>& out)
{
    return IsPresent() && m_object->SaveState(out);
}

bool CEffectPropsViewMidiObject::LoadState(const uint8_t* bytes, size_t size)
{
    return Change([&](CMfxPlugInObject& object) { return object.LoadState(bytes, size); });
}

bool CEffectPropsViewMidiObject::HasFactoryPresets() const
{
    return IsPresent() && m_object->HasFactoryPresets();
}

bool CEffectPropsViewMidiObject::GetFactoryPresetName(int index, std::string& name)
{
    return IsPresent() && m_object->GetFactoryPresetName(index, name);
}

bool CEffectPropsViewMidiObject::LoadFactoryPreset(int index)
{
    return Change([&](CMfxPlugInObject& object) { return object.LoadFactoryPreset(index); });
}
