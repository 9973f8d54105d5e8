// The effects bin: a small list of one effect chain's effects (a track's, a bus's or an output's),
// edited at once: a right-click inserts a real-time plug-in before the item under the mouse (or
// at the end), Delete removes the selected effect, Ctrl with the arrow keys moves it. A
// double-click or Enter asks the parent to open the effect's property view (notification 515);
// Tab and Escape give the focus away (256, posted). An effect is dragged to another bin of its kind
// (or to another place in its own) as data of our own type naming the source bin by an id, taken
// only from this process and only when it still names that bin's effect. Changes pause playback
// around them and mark the document modified; they are not undoable. Changes and drags are told
// in the console trace ("bin ID changed N NAME|...", "bin ID drag INDEX [moved|ignored]").
#pragma once

#include "plugins/AudFxFactory.h"
#include "platform/ui/Wnd.h"

#include <QFont>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CPlugInManager;
class CTunemillDoc;
class IFxChain;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QMenu;
class QMimeData;
class QToolButton;

class CPatchPointCtrl : public CWnd {
public:
    enum { kOpenNotify = 515, kFocusAwayNotify = 256, kDeleteCommand = 33239 };
    enum EKind { kindAudio = 0, kindMidi = 1 };

    explicit CPatchPointCtrl(CTunemillDoc* doc = nullptr, QWidget* parent = nullptr);
    ~CPatchPointCtrl() override;

    // Nothing for no chain, or for the current one unless forced; otherwise shows the chain.
    void SetFxChain(IFxChain* chain, int kind, bool force = false);
    IFxChain* GetFxChain() const { return m_chain; }
    // The selected item's chain index; -1 when none.
    int GetSelectedIndex() const { return m_selected; }
    int GetFirstVisible() const { return m_firstVisible; }
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // The item's display text (group and item name of the plug-in), empty when its class is not
    // among the plug-ins; the record's name is shown in the bin.
    std::string GetDisplayText(int index) const;
    std::string GetItemName(int index) const;
    // The item's rectangle; empty when it is not visible.
    QRect GetItemRect(int index) const;
    void SetBkColor(COLORREF c);
    void SetItemBkColor(COLORREF c);
    void SetTextColor(COLORREF c);
    void SetItemFont(const QFont& font);
    // What the bin's owner holds around every change of the chain (the console: its input
    // monitoring off and playback paused, CFxChangeGuard); without one, playback is paused.
    using ChangeGuard = std::function<std::shared_ptr<void>()>;
    void SetChangeGuard(ChangeGuard make) { m_changeGuard = std::move(make); }

    // The context menu as last shown (tests choose from it).
    QMenu* GetContextMenu() const { return m_menu; }

    // The tool tip over the point: the item's display text, or its record's name when its class is
    // not among the plug-ins; over no item of a non-empty bin, none.
    QString ToolTipAt(QPoint pt) const;

    // The drag data's type, and the data for the item (empty for a bad index).
    static const char* MimeType();
    QMimeData* MakeDragData(int index) const;

protected:
    void OnPaint(CDC& dc) override;
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonDblClk(unsigned flags, QPoint pt) override;
    void OnRButtonDown(unsigned flags, QPoint pt) override;
    bool OnKeyDown(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void OnSize(int cx, int cy) override;
    void OnSetFocus() override;
    void OnKillFocus() override;
    void OnMouseMove(unsigned flags, QPoint pt) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    bool event(QEvent* e) override;

private:
    struct SItem {
        FxInfo info;
        std::string display;
    };

    CPlugInManager& GetManager() const;
    void RebuildList();
    void LayoutItems();
    int VisibleRows() const;
    int HitTest(QPoint pt) const;
    // The transport is idle, or it plays this document's song.
    bool CanEdit() const;
    void ShowContextMenu(QPoint pt);
    void OnPlugInCommand(int id);
    std::string DisplayTextOf(const FxInfo& info) const;
    void InsertAtPoint(const FxInfo& info, QPoint pt, const std::string& display);
    void DeleteEffect(int index);
    void MoveEffect(int from, int to);
    void Step(int delta, bool ctrl);
    void Scroll(int delta);
    void Changed();
    // Held around a change of the chain: the owner's guard, or a pause of playback; with the
    // transport idle the document's state goes to the outside world first.
    std::shared_ptr<void> BeginChange();
    void ReportFailure(const char* what);
    // The bin and index the drag data names, when it comes from this process, names a live bin of
    // this kind and that bin's effect at the index is still the one the data describes.
    CPatchPointCtrl* DragSource(const QMimeData* data, int& index, FxInfo& info) const;
    bool MoveHere(CPatchPointCtrl& source, int from, QPoint pt);

    CTunemillDoc* m_doc;
    IFxChain* m_chain = nullptr;
    int m_kind = kindAudio;
    std::vector<SItem> m_items;
    int m_selected = -1;
    int m_firstVisible = 0;
    QMenu* m_menu = nullptr;
    QPoint m_menuPoint;
    COLORREF m_itemBk = 0, m_text = 0, m_bk = 0;
    QFont m_font;
    int m_itemHeight = 0;
    QToolButton* m_up = nullptr;
    QToolButton* m_down = nullptr;
    bool m_ctrlMove = false;
    int m_anchor = -1;
    int m_id = 0;
    // The item a press may drag, until the mouse leaves it.
    int m_pressed = -1;
    ChangeGuard m_changeGuard;
};
