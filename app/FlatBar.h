// A toolbar of command buttons: flat, raised under the mouse (hot tracking), built from a list of
// command ids (0 a separator) whose actions enter the command router; disabled when no target
// handles the command.
#pragma once

#include <QToolBar>

class QAction;

class CFlatBar : public QToolBar {
public:
    CFlatBar(const QString& caption, int controlId, QWidget* parent = nullptr);

    int GetControlId() const { return m_controlId; }
    void LoadButtons(const int* ids, int count);
    const std::vector<int>& GetButtonIds() const { return m_ids; }
    void SetFlat(bool flat);
    // Buttons show their tips (the second line of the prompt) only while on.
    void SetToolTips(bool on);
    bool IsFlat() const { return m_flat; }
    // Enables and checks the buttons through the router.
    void OnUpdateCmdUI();

private:
    int m_controlId;
    bool m_flat = true;
    std::vector<int> m_ids;
};
