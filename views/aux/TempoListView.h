// The tempo list beside the graph: one row per tempo change (time, tab, tempo), selected where
// the document's time range holds it. Selecting rows moves Now and selects their time range;
// Return, Insert and Delete (and a double-click) run Tempo Properties, Insert Tempo and Delete
// Tempo when they are enabled, else beep. Row 0 is never deleted.
#pragma once

#include "views/base/CmdTarget.h"
#include "views/base/View.h"

#include <QString>
#include <vector>

class CTempoRowModel;
class QListView;

class CTempoListView : public CView, public CCmdTarget {
public:
    enum { kListId = 0xE900, ID_INSERT_TEMPO = 33165, ID_DELETE_TEMPO = 33166, ID_TEMPO_PROPERTIES = 33167 };
    static constexpr int kStrChangeTempo = 16895;
    static constexpr int kStrOutOfMemory = 17146;

    explicit CTempoListView(CTunemillDoc* doc, QWidget* parent = nullptr);

    QListView* GetList() const { return m_list; }
    void Refill();
    int RowCount() const;
    QString RowText(int row) const;
    std::vector<int> SelectedRows() const;
    // Selects the rows (replacing the selection) with the caret on the last, as the user would.
    void SelectRows(const std::vector<int>& rows);
    // Deletes the selected changes as one undo step "Change Tempo"; false when none could go.
    bool DeleteSelected();

    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    bool OnCmdMsg(int id, CCmdUI* ui) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void OnSelectionChanged();
    void MoveCaretToNow(int32_t now);
    // Runs the command when it is enabled, else beeps.
    void RunIfEnabled(int id);

    QListView* m_list = nullptr;
    CTempoRowModel* m_model = nullptr;
    bool m_filling = false;
};
