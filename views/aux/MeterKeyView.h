// The meter/key view, one per document: a tool bar (Insert, Delete, Change) over the list of the
// song's meter and key changes, one row "measure<TAB>beats/value<TAB>key" each. Insert, Delete and
// Change are each one undo step "Change Meter/Key" on a copy of the map; the first change (measure
// 1) is never deleted. Its state is the frame's 44-byte placement.
#pragma once

#include "resources/CommandIds.h"
#include "views/aux/AuxListView.h"

struct MeterKeyEntry;

class CMeterKeyView : public CAuxListView, public CPlacementStateView, public COnePerDocument<CMeterKeyView> {
public:
    enum { ID_DELETE = ID_METER_KEY_DELETE, ID_INSERT = ID_METER_KEY_INSERT, kViewCommand = ID_VIEW_METER_KEY };
    static constexpr int kStrTitle = 17229;
    static constexpr int kStrChangeMeterKey = 16881;
    static constexpr int kStrOutOfMemory = 17146;

    explicit CMeterKeyView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CMeterKeyView() override;

    QString RowText(int row) const override;
    // Insert at the Now time's measure through the dialog; Delete the selected changes but the
    // first; Change the one selected change through the dialog.
    bool InsertChange();
    bool DeleteSelected();
    bool ChangeSelected();

    // CView
    void OnInitialUpdate() override;
    // CCmdTarget
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // CAppView
    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override { return kViewCommand; }
    void GetFrameTitle(std::string& title) override;

protected:
    bool IsListHint(int hint) const override;
    int ItemCount() const override;
    bool IsItemInSelection(int row) const override;
    int32_t ItemTime(int row) const override;
    int ItemAtTick(int32_t tick) const override;
    void PaintRow(QPainter& p, const QStyleOptionViewItem& option, int row) const override;

private:
    // Copies the map, lets edit change the copy, swaps it in as one undo step; "Out of memory."
    // when a step fails.
    template <class Edit>
    bool EditMap(Edit edit);
};

// The row text of a change: "%5u\t%2d/%2d\t%s".
QString MeterKeyRowText(const MeterKeyEntry& entry);
