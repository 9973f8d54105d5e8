// Update-command-UI: what a command's update handler may say about its menu item or button.
#pragma once

#include <string>

class CCmdUI {
public:
    explicit CCmdUI(int id = 0) : m_id(id) {}
    virtual ~CCmdUI() = default;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    virtual void Enable(bool on = true) { m_enabled = on; m_enableChanged = true; }
    virtual void SetCheck(int check = 1) { m_check = check; }
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const char* text) { m_text = text ? text : ""; m_textSet = true; }

    bool IsEnabled() const { return m_enabled; }
    bool EnableChanged() const { return m_enableChanged; }
    void ClearEnableChanged() { m_enableChanged = false; }
    int GetCheck() const { return m_check; }
    // The item text an update handler set; TextSet false when it left the text alone.
    bool TextSet() const { return m_textSet; }
    const std::string& GetText() const { return m_text; }

protected:
    int m_id;
    bool m_enabled = false;
    bool m_enableChanged = false;
    int m_check = 0;
    bool m_textSet = false;
    std::string m_text;
};
