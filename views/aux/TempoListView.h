// The tempo list beside the graph: one row per tempo change (time, tab, tempo), selected where
// the document's time range holds it, on the list base of the aux views without a tool bar.
// Selecting rows moves Now and selects their time range; Return, Insert and Delete (and a
// double-click) run Tempo Properties, Insert Tempo and Delete Tempo when they are enabled, else
// beep. Row 0 is never deleted.
#pragma once

#include "views/aux/AuxListView.h"

class CTempoMap;

class CTempoListView : public CAuxListView {
public:
    static constexpr int kStrChangeTempo = 16895;
    static constexpr int kStrOutOfMemory = 17146;

    explicit CTempoListView(CTunemillDoc* doc, QWidget* parent = nullptr);

    QString RowText(int row) const override;
    // Deletes the selected changes as one undo step "Change Tempo"; false when none could go.
    bool DeleteSelected();

    bool OnCmdMsg(int id, CCmdUI* ui) override;

protected:
    bool IsListHint(int hint) const override;
    int ItemCount() const override;
    bool IsItemInSelection(int row) const override;
    int32_t ItemTime(int row) const override;
    int ItemAtTick(int32_t tick) const override;
    void PaintRow(QPainter& p, const QStyleOptionViewItem& option, int row) const override;
    QRect ListRect() const override { return rect(); }

private:
    CTempoMap* Map() const;
};
