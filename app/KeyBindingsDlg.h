// "Key Bindings": the 62 key slots with their actions; choosing an action in the list binds the
// selected key to it. OK keeps the bindings and writes them to their file.
#pragma once

#include "document/KeyBindings.h"
#include "resources/CommandIds.h"
#include "ui/GenDialog.h"

class QComboBox;
class QListWidget;

class CKeyBindingsDlg : public CGenDialog {
public:
    enum { kTemplateId = ID_TOOLS_KEY_BINDINGS, IDC_KEYS = 1700, IDC_ACTION = 1701 };

    CKeyBindingsDlg(CKeyBindings& bindings, QWidget* parent);
    ~CKeyBindingsDlg() override;

    // The key's name and its action's text, as the key list shows them.
    QString SlotText(int slot) const;
    QListWidget* GetKeyList() const { return m_keys; }
    QComboBox* GetActionList() const { return m_actions; }
    BindingCode GetChosen(int slot) const { return m_codes[slot]; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void SetChosen(int slot, BindingCode code);
    void OnKeyChanged();
    void OnActionChanged();

    CKeyBindings& m_bindings;
    BindingCode m_codes[kKeySlotCount];
    std::vector<SBindingEntry> m_entries;
    QListWidget* m_keys = nullptr;
    QComboBox* m_actions = nullptr;
    bool m_filling = false;
};
