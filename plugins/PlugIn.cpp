/*
 * Turns a menu entry into a live effect object and, for an edit, into a command that owns it.
 * Create gets the object from the virtual CreateObject, which goes to the LV2 world for audio
 * entries and to the MIDI-effect registry for MIDI ones. Audio objects take the shared sample rate
 * as they are made, so it must be set before.
 */
#include "plugins/PlugIn.h"

#include "engine/MidiFxRegistry.h"
#include "plugins/CmdAudAMFilter.h"
#include "plugins/CmdMidiFilter.h"
#include "plugins/CmdPlugIn.h"
#include "plugins/Lv2Effect.h"
#include "plugins/Lv2World.h"
#include "plugins/MfxPlugInObject.h"

#include <atomic>

namespace {
std::atomic<double> g_sampleRate{44100.0};
}

CPlugIn::CPlugIn(const MfxGuid& clsid, ECreateAs createAs, const std::string& displayName)
    : m_clsid(clsid), m_createAs(createAs), m_group(std::make_shared<const std::string>(displayName)), m_item(displayName)
{
}

bool CPlugIn::Create(int id, CCommand** out)
{
    *out = nullptr;
    // Effects only the engine runs are inserted into live chains, never applied as an edit.
    if (m_createAs == createEngineOnly)
        return false;
    std::unique_ptr<CPlugInObject> object = CreateObject();
    if (!object)
        return false;
    if (m_createAs == createMidiFilter)
        *out = new CCmdMidiFilter(std::move(object), m_clsid, id, GetMenuName());
    else
        *out = new CCmdAudAMFilter(std::move(object), m_clsid, id, GetMenuName());
    return true;
}

std::string CPlugIn::GetMenuName() const
{
    // An entry named only by its family's words has an empty item name and falls back to the group
    // text.
    return m_grouped && !m_item.empty() ? m_item : *m_group;
}

void CAudioPlugIn::SetSampleRate(double rate)
{
    // Zero, negative and NaN rates fail this test and leave the earlier rate in place.
    if (rate > 0)
        g_sampleRate = rate;
}

double CAudioPlugIn::GetSampleRate()
{
    return g_sampleRate;
}

std::unique_ptr<CPlugInObject> CAudioPlugIn::CreateObject()
{
    // Only what discovery found, and found usable, is ever made.
    const SLv2PlugInInfo* info = CLv2World::Get().Find(GetClassId());
    if (!info)
        return nullptr;
    return CLv2Effect::Create(*info, g_sampleRate);
}


std::unique_ptr<CPlugInObject> CMidiPlugIn::CreateObject()
{
    void* object = nullptr;
    if (CMidiFxRegistry::CreateInstance(GetClassId(), IID_IMfxEventFilter, &object) != MFX_S_OK || !object)
        return nullptr;
    // The wrapper takes over the reference CreateInstance gave, so nothing is released here.
    return std::make_unique<CMfxPlugInObject>(GetClassId(), static_cast<IMfxEventFilter*>(object));
}

