// A strip control that shows one choice out of a list (an input, an output, a bus) on a contained
// gradient button; clicking it drops a popup menu of the choices, in columns when they are many.
#pragma once

#include "platform/ui/Wnd.h"
#include "ui/GradientButton.h"
#include "ui/OurToolTipCtrl.h"

#include <QString>
#include <vector>

class QMenu;

// Menu item flags the menu button uses.
enum EMenuFlags : unsigned { MF_STRING = 0, MF_GRAYED = 1, MF_CHECKED = 8, MF_MENUBARBREAK = 0x20 };

class CMenuButton : public CWnd, public ICommandTarget {
public:
    static constexpr int kNone = -500;          // no item, no value
    static constexpr int kButtonId = 0x8000;     // the contained button's id and its tool's id
    static constexpr int kFirstItemId = 32769;   // item n gets kFirstItemId + the count before it

    // The contained button: a gradient button with its own tool tip.
    class CContainedButton : public CGradientButton {
    public:
        CContainedButton() : CGradientButton(1) {}
        COurToolTipCtrl m_toolTip;
    };

    CMenuButton();
    ~CMenuButton() override;

    // WS_DISABLED in the style disables the contained button's mouse.
    bool Create(const QString& text, unsigned style, const CRect& rect, QWidget* parent, int id);

    // The item's position, or kNone.
    int AddItem(unsigned flags, const QString& text);
    int InsertItem(int position, unsigned flags, const QString& text);
    bool SelectByPosition(int position);
    bool SelectById(int id);
    bool SelectByData(int value);
    int GetSelPosition() const;
    int GetSelId() const { return m_selId; }
    QString GetSelText() const;
    int GetSelData() const;
    void SetItemData(int index, int value);
    int GetItemData(int index) const;
    // Shows a text that is none of the items; nothing is chosen then.
    void SetText(const QString& text);
    void ResetContent();
    void SetFont(const QFont& font, bool redraw = true);
    void EnableButton(bool on) { m_button.EnableMouse(on); }
    void SetBackground(COffscreenDC* dc) { m_button.SetBackground(dc, nullptr); }
    void SetToolTipPrefix(const QString& text) { m_toolTipPrefix = text; }
    virtual void ShowFocus();

    int GetItemCount() const { return m_itemCount; }
    int GetColumnCount() const { return m_columns; }
    QString GetItemText(int position) const;
    int GetItemId(int position) const;
    unsigned GetItemFlags(int position) const;
    CContainedButton& Button() { return m_button; }
    QString GetToolTipText() const;

    // Commands from the contained button (code 0 drops the menu) and from the menu's items.
    bool OnCommand(int id, int code, QWidget* ctrl) override;
    // Drops the popup menu below the button and acts on the item picked.
    void TrackMenu();

protected:
    // The screen height and the menu row height decide the rows of a column.
    virtual int ScreenHeight() const;
    virtual int MenuRowHeight() const;

    bool OnKeyDown(QKeyEvent* e) override;
    bool event(QEvent* e) override;
    void OnSize(int cx, int cy) override;
    void OnSetFocus() override { ShowFocus(); }
    void OnKillFocus() override { m_button.SetShowFocus(false); }

private:
    struct Item {
        int id;
        unsigned flags;
        QString text;
    };
    int PositionOfId(int id) const;
    void Choose(int position);
    void UpdateToolTip();
    void SendChoice(int id);

    CContainedButton m_button;
    std::vector<Item> m_menu;
    int m_selId = -1;
    QString m_toolTipPrefix;
    std::vector<int> m_data;
    int m_itemCount = 0;
    int m_columns = 1;
};
