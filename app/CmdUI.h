// Update-command-UI: what a command's update handler may say about its menu item or button.
#pragma once

// Carries a command's id to its update handler and collects the state the handler sets.
// EnableChanged tells an explicit Enable from no answer, so it must be cleared before the object
// serves another id.
class CCmdUI {
public:
    explicit CCmdUI(int id = 0) : m_id(id) {}
    virtual ~CCmdUI() = default;

    int GetId() const { return m_id; }
    void SetId(int id) { m_id = id; }
    virtual void Enable(bool on = true) { m_enabled = on; m_enableChanged = true; }
    virtual void SetCheck(int check = 1) { m_check = check; }
    // Goes through the virtual SetCheck, so an override there receives radio marks too.
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const char* /*text*/) {}

    bool IsEnabled() const { return m_enabled; }
    bool EnableChanged() const { return m_enableChanged; }
    void ClearEnableChanged() { m_enableChanged = false; }
    int GetCheck() const { return m_check; }

protected:
    int m_id;
    bool m_enabled = false;
    bool m_enableChanged = false;
    int m_check = 0;
};
