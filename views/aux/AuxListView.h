// The base of the aux views that are a tool bar over one list of a song's timed items (meter/key
// changes, markers): the rows are made when they are painted, selecting rows moves Now to the
// caret row and selects the rows' time range, the document's Now moves the caret, and Return,
// Insert, Delete, a double-click and the view's letter keys run their commands when these are
// enabled (else beep). The derived view says what a row is, paints it and runs the commands.
#pragma once

#include "views/base/AppView.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"

#include <QIcon>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

class CAuxRowModel;
class QAction;
class QListView;
class QPainter;
class QStyleOptionViewItem;
class QToolBar;

class CAuxListView : public CView, public CCmdTarget {
public:
    struct SKeys {
        int returnCommand = 0;
        int insertCommand = 0;
        int deleteCommand = 0;
        // Letter keys (Qt key codes, also with Shift) and their commands.
        std::vector<std::pair<int, int>> letters;
    };

    // tools: the tool bar's commands in order, 0 for a separator; face draws each button. The
    // derived view fills the rows (Refill) once it is made.
    CAuxListView(CTunemillDoc* doc, const std::vector<int>& tools, QIcon (*face)(int id), SKeys keys,
                 QWidget* parent = nullptr);
    ~CAuxListView() override;

    QListView* GetList() const { return m_list; }
    QToolBar* GetToolBar() const { return m_toolBar; }
    // Empties the list and makes one row per item again, selected where the document's time
    // range holds it, the caret at Now.
    void Refill();
    int RowCount() const;
    std::vector<int> SelectedRows() const;
    // Selects the rows (replacing the selection) with the caret on the last, as the user would.
    void SelectRows(const std::vector<int>& rows);
    int GetCaretRow() const;
    // The tool bar's buttons enabled and checked as the commands' update handlers say.
    void UpdateToolButtons();
    // The text of a row as a user reads it.
    virtual QString RowText(int row) const = 0;
    // True when the command is there and enabled.
    bool IsCommandEnabled(int id);

protected:
    virtual int ItemCount() const = 0;
    virtual bool IsItemInSelection(int row) const = 0;
    // The item's time in ticks.
    virtual int32_t ItemTime(int row) const = 0;
    // The row of the item in force at a time; -1 when there is none.
    virtual int ItemAtTick(int32_t tick) const = 0;
    virtual void PaintRow(QPainter& p, const QStyleOptionViewItem& option, int row) const = 0;
    // Where the list lies in the view.
    virtual QRect ListRect() const;
    int ToolBarHeight() const;

    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void MoveCaretToNow(int32_t now);
    // Runs the command later when it is enabled, else beeps.
    void RunIfEnabled(int id);

private:
    friend class CAuxRowModel;
    friend class CAuxRowDelegate;
    void OnSelectionChanged();

    QToolBar* m_toolBar = nullptr;
    std::vector<std::pair<int, QAction*>> m_actions;
    QListView* m_list = nullptr;
    CAuxRowModel* m_model = nullptr;
    SKeys m_keys;
    bool m_filling = false;
};

// The view side of an aux list view whose state is the frame's 44-byte placement alone: saved
// whole (false on a file error), read only when exactly 44 bytes, then applied.
class CPlacementStateView : public CAppView {
public:
    bool SaveState(CFile& file) override;
    bool LoadState(CFile& file, const GUID& guid, uint32_t size, bool fromFile) override;
};
