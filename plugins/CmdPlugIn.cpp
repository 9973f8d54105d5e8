/*
 * Holds a plug-in object with its ids and menu name, and runs the plug-in dialog on it, keeping
 * the answer for derived commands.
 */
#include "plugins/CmdPlugIn.h"

#include "plugins/PlugInClassId.h"
#include "plugins/PlugInObject.h"
#include "plugins/PlugInUiHost.h"

CCmdPlugIn::CCmdPlugIn(std::unique_ptr<CPlugInObject> object, const MfxGuid& clsid, int id, std::string name)
    : m_object(std::move(object)), m_clsid(clsid), m_id(id), m_name(std::move(name))
{
}

CCmdPlugIn::~CCmdPlugIn() = default;

bool CCmdPlugIn::IsAudio() const
{
    return m_object && m_object->IsAudio();
}

bool CCmdPlugIn::Execute(CSelection* /*selection*/)
{
    // Without an object no dialog opens and the command counts as not accepted.
    m_accepted = m_object && IPlugInUiHost::Get().RunPlugInDialog(*this, m_doc);
    return false;
}

void CCmdPlugIn::GetPresetClassId(uint8_t id[16])
{
    ClassIdBytes(m_clsid, id);
}
