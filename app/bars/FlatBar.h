// A toolbar of command buttons: flat, raised under the mouse (hot tracking), built from a list of
// command ids (0 a separator) whose actions enter the command router; disabled when no target
// handles the command.
#pragma once

#include "platform/ui/Wnd.h"

#include <QToolBar>

class QAction;

class CFlatBar : public QToolBar, public ICommandTarget {
public:
    CFlatBar(const QString& caption, int controlId, QWidget* parent = nullptr);
    ~CFlatBar() override;

    int GetControlId() const { return m_controlId; }
    void LoadButtons(const int* ids, int count);
    const std::vector<int>& GetButtonIds() const { return m_ids; }
    void SetFlat(bool flat);
    // Buttons show their tips (the second line of the prompt) only while on.
    void SetToolTips(bool on);
    bool IsFlat() const { return m_flat; }
    // The idle update: the buttons' states, then the bar's own controls.
    void OnUpdateCmdUI();
    // Enables and checks the buttons through the router.
    virtual void UpdateButtons();
    // The bar's own fields and lists (Now, the tempo and the marker at Now, ...), each written only
    // when what it shows changed. While the transport runs the main frame updates them at every
    // idle pass and the buttons only when something happened.
    virtual void UpdateControls() {}
    // A separator of the given width inserted before the button at index (later buttons shift);
    // the bar's controls are made inside the answered slot.
    QWidget* InsertSlot(int index, int width);
    // The controls of the bar report here; false when the id is not the bar's.
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    // The update handlers' answer for a command: whether some target handles it, enabled, checked.
    static bool QueryCommand(int id, bool& enabled, int& check);
    // The width of the button at index (a slot's own width for a slot).
    int ButtonWidth(int index) const;

private:
    int m_controlId;
    bool m_flat = true;
    std::vector<int> m_ids;
};
