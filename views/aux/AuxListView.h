// The base of the aux views that are a tool bar over one list of a song's timed items (meter/key
// changes, markers; the tempo list has no tool bar): the rows are made when they are painted, selecting rows moves Now to the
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
#include <map>
#include <string>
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

    // tools: the tool bar's commands in order, 0 for a separator (none: no tool bar); face draws
    // each button. The derived view fills the rows (Refill) once it is made.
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

    // The list's own hints (IsListHint) and selection hints from elsewhere refill; Now moves the
    // caret.
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;

    // The keys of a list with Insert (also A), Delete (D) and Change (C, Return, double-click).
    static SKeys EditKeys(int insertCommand, int deleteCommand, int changeCommand);

protected:
    // True for the hints that change the list's items.
    virtual bool IsListHint(int hint) const = 0;
    // A row's text from half a character in, its tabs stopping every tabChars characters of the
    // interface font.
    static void DrawTabbedRow(QPainter& p, const QRect& rect, const QString& text, int tabChars);
    // The frame's title: the song's part, then the view's name from the string table.
    void AppendViewTitle(std::string& title, int strId, const char* fallback) const;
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

// The views of a kind that exist once per document: each registers itself while it lives.
template <class T>
class COnePerDocument {
public:
    // The open view of a document, or null.
    static T* FindFor(const CTunemillDoc* doc)
    {
        auto it = Views().find(doc);
        return it == Views().end() ? nullptr : it->second;
    }

protected:
    static void Register(const CTunemillDoc* doc, T* view) { Views()[doc] = view; }
    static void Unregister(const CTunemillDoc* doc, T* view)
    {
        auto it = Views().find(doc);
        if (it != Views().end() && it->second == view)
            Views().erase(it);
    }

private:
    static std::map<const CTunemillDoc*, T*>& Views()
    {
        static std::map<const CTunemillDoc*, T*> views;
        return views;
    }
};

// Our own marks on the list tool bars' 16 x 15 faces, dy pixels down: Insert a green plus, Delete
// a red cross, Change a blue pen.
enum class EListToolMark { kInsert, kDelete, kChange };
void DrawListToolMark(QPainter& p, EListToolMark mark, int dy);
