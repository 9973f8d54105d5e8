// The base of the program's modal dialogs: properties bound to control ids, validated in id order
// before any is stored, put back on Cancel, and the shared look.
#pragma once

#include "platform/ui/Dialog.h"
#include "ui/DlgItemMap.h"

class CProperty;

class CGenDialog : public CDialog {
public:
    CGenDialog(int templateId, QWidget* parent);
    ~CGenDialog() override;

    // Call from the derived dialog's constructor; false when the id is already bound.
    bool BindProperty(int id, CProperty* prop) { return m_map.Bind(id, prop); }
    CDlgItemMap& GetItemMap() { return m_map; }

    bool OnCommand(int id, int code, QWidget* ctrl) override;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    bool OnEraseBkgnd(CDC& dc) override;
    void OnSize(int cx, int cy) override;

    CDlgItemMap m_map;
};

// A double-click on an automatic radio button chooses it and, where the window has an OK button,
// posts that button's command so the dialog closes as OK would.
void PostOkOnRadioDoubleClick(QWidget* window, int code, QWidget* ctrl);
