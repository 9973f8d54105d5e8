// The command-update record: on idle, a window asks its frame whether a command is enabled,
// checked or has a text, and the record applies the answers to whatever stands for the command.
#pragma once

#include <QString>

class QWidget;

class CCtrlCmdUI {
public:
    explicit CCtrlCmdUI(int id) : m_nID(id) {}
    virtual ~CCtrlCmdUI() = default;

    virtual void Enable(bool on = true) { (void)on; m_bEnableChanged = true; }
    virtual void SetCheck(int check = 1) { (void)check; }
    virtual void SetRadio(bool on = true) { SetCheck(on ? 1 : 0); }
    virtual void SetText(const QString& text) { (void)text; }

    int m_nID;
    // Set by Enable: a handler decided the enabled state.
    bool m_bEnableChanged = false;
};

// A frame that answers command updates; true when it has a handler for the record's command.
class ICmdUITarget {
public:
    virtual ~ICmdUITarget() = default;
    virtual bool OnUpdateCmdUI(CCtrlCmdUI* pCmdUI) = 0;
};

// The nearest ancestor of the window (not the window itself) that answers command updates, or null.
ICmdUITarget* FindCmdUITarget(QWidget* w);
