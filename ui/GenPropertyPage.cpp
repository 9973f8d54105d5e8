// Property page base with presets.
#include "ui/GenPropertyPage.h"

#include "platform/sys/File.h"
#include "ui/DialogLook.h"
#include "ui/GenDialog.h"
#include "props/Property.h"

// Backs a page's controls with properties and streams those properties as presets. m_map serves
// the controls and m_persist the stream; AddProperty can enter a property in both. Saving first
// pulls the controls into the properties, and loading pushes the properties back out to the
// controls. The stream holds bare variants told apart only by position, so the order of the
// AddProperty calls must be the same when a preset is saved and loaded.
CGenPropertyPage::CGenPropertyPage(int templateId, const QString& caption) : CPropertyPage(templateId, caption) {}

CGenPropertyPage::CGenPropertyPage() : CPropertyPage(0, QString()) {}

CGenPropertyPage::~CGenPropertyPage()
{
    m_map.Detach();
}

bool CGenPropertyPage::AddProperty(int id, CProperty* prop)
{
    if (!prop || !m_persist.Add(prop))
        return false;
    return id == -1 || m_map.Bind(id, prop);
}

bool CGenPropertyPage::OnInitDialog()
{
    m_map.Attach(this);
    CPropertyPage::OnInitDialog();
    ApplyDialogLook(this);
    return true;
}

void CGenPropertyPage::DoDataExchange(CDataExchange* pDX)
{
    m_map.Exchange(this, pDX);
}

bool CGenPropertyPage::OnApply()
{
    return UpdateData(true);
}

void CGenPropertyPage::OnReset()
{
    m_map.Restore();
}

void CGenPropertyPage::OnCancel()
{
    m_map.Restore();
    CPropertyPage::OnCancel();
}

void CGenPropertyPage::OnDestroy()
{
    m_map.Detach();
    CPropertyPage::OnDestroy();
}

bool CGenPropertyPage::OnCommand(int id, int code, QWidget* ctrl)
{
    // A page has no OK button, so a double-click only chooses the option.
    PostOkOnRadioDoubleClick(this, code, ctrl);
    return CPropertyPage::OnCommand(id, code, ctrl);
}

HRESULT CGenPropertyPage::GetClassID(uint8_t*)
{
    return E_FAIL;
}

bool CGenPropertyPage::WriteState(std::vector<uint8_t>& out)
{
    // A failed validation returns before a single byte is appended to out.
    if (!UpdateData(true))
        return false;
    for (int i = 0; i < m_persist.GetCount(); ++i) {
        CVariant v;
        m_persist.GetAt(i)->GetVariant(v);
        v.WriteTo(out);
    }
    return true;
}

HRESULT CGenPropertyPage::Save(CFile& stream, bool)
{
    if (m_persist.IsEmpty())
        return S_OK;
    std::vector<uint8_t> bytes;
    // The state is gathered in memory first, so a page that fails validation leaves the stream
    // untouched.
    if (!WriteState(bytes))
        return E_FAIL;
    try {
        stream.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    } catch (const CFileException&) {
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CGenPropertyPage::Load(CFile& stream)
{
    if (m_persist.IsEmpty())
        return S_OK;
    try {
        for (int i = 0; i < m_persist.GetCount(); ++i) {
            CVariant v;
            if (!v.ReadFrom(stream) || !m_persist.GetAt(i)->SetVariant(v))
                return E_FAIL;
        }
    } catch (const CFileException&) {
        return E_FAIL;
    }
    // Before the page is initialised there are no controls to refresh, and only the properties
    // take the loaded values.
    if (IsInitialized())
        UpdateData(false);
    return S_OK;
}

HRESULT CGenPropertyPage::GetSizeMax(uint64_t* size)
{
    if (!size)
        return E_FAIL;
    *size = 0;
    // The size is already 0 here, which is also what the caller finds when WriteState fails.
    if (m_persist.IsEmpty())
        return S_OK;
    std::vector<uint8_t> bytes;
    // The size is measured by building the real state, so asking for it also validates and stores
    // the controls.
    if (!WriteState(bytes))
        return E_FAIL;
    *size = static_cast<uint32_t>(bytes.size());
    return S_OK;
}
