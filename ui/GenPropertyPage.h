// The base of the program's property pages: bound properties as in the dialog base, and the
// persisted properties saved to and loaded from preset streams, one stored variant each.
#pragma once

#include "QRVUtil/WArray.h"
#include "platform/ui/PersistStream.h"
#include "platform/ui/PropertyPage.h"
#include "ui/DlgItemMap.h"

#include <vector>

class CProperty;

class CGenPropertyPage : public CPropertyPage, public IPersistStream {
public:
    CGenPropertyPage(int templateId, const QString& caption);
    CGenPropertyPage();
    ~CGenPropertyPage() override;

    // Persists the property and binds it to the control; id -1 persists it without a control.
    bool AddProperty(int id, CProperty* prop);
    bool BindProperty(int id, CProperty* prop) { return m_map.Bind(id, prop); }
    CDlgItemMap& GetItemMap() { return m_map; }
    int GetPersistedCount() const { return m_persist.GetCount(); }

    bool OnApply() override;
    void OnReset() override;
    bool OnCommand(int id, int code, QWidget* ctrl) override;

    // The preset stream: every persisted property's variant in order, nothing else.
    HRESULT GetClassID(uint8_t clsid[16]) override;
    HRESULT IsDirty() override { return S_OK; }
    HRESULT Load(CFile& stream) override;
    HRESULT Save(CFile& stream, bool clearDirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnCancel() override;
    void OnDestroy() override;

    // Validates and stores the controls, then the persisted properties' stored bytes.
    bool WriteState(std::vector<uint8_t>& out);

    CDlgItemMap m_map;
    CWArray<CProperty*> m_persist;  // not owned
};
