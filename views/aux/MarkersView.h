// The markers view, one per document: a tool bar (Insert, Delete, Change Properties, Lock or
// Unlock) over column headings and the list of the song's markers, one row each with its SMPTE
// time, a lock for a marker locked to SMPTE time, its measure:beat:tick time and its name. It
// prints the list (MarkersViewPrint.cpp): a page header with the song's title and the page
// number, the headings with rules, and as many rows as fit, laid out once per job. Its state is
// the frame's 44-byte placement.
#pragma once

#include "resources/CommandIds.h"
#include "ui/print/PrintFont.h"
#include "ui/print/PrintJob.h"
#include "views/aux/AuxListView.h"
#include "views/aux/MarkerRows.h"

#include <QFont>
#include <vector>

class CMarker;
class CMarkerList;

class CMarkersView : public CAuxListView,
                     public CPlacementStateView,
                     public COnePerDocument<CMarkersView>,
                     public IPrintView {
public:
    enum { ID_INSERT = ID_MARKER_INSERT, ID_DELETE = ID_MARKER_DELETE, ID_PROPERTIES = ID_MARKER_PROPERTIES,
           kViewCommand = ID_VIEW_MARKERS };
    static constexpr int kStrTitle = 17225;
    static constexpr int kStrDeleteMarker = 16988;
    static constexpr int kStrChangeMarker = 16883;

    explicit CMarkersView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CMarkersView() override;

    // SMPTE time, tab, "L" when locked, tab, measure:beat:tick, tab, the name's first 255
    // characters: the row as it is painted.
    QString RowText(int row) const override;
    // 0 all selected markers unlocked, 1 all locked, 2 mixed or nothing selected.
    int GetSelectionLockState() const;
    bool DeleteSelected();
    // Locks the selected markers when all are unlocked, else unlocks them all; ticks are kept.
    bool LockOrUnlockSelected();
    bool EditSelected();

    CPrintFont& GetPrintFont() { return m_printFont; }
    // The rows one printed page holds with the job's font (after OnBeginPrinting).
    int GetPrintRowsPerPage() const { return m_printRowsPerPage; }
    bool PrintList();
    void PrintPreview();
    bool ConfigurePrintFont(QWidget* parent);

    // CView
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // CCmdTarget
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // CAppView
    CAppViewFactory* GetFactory() override;
    int GetViewCommandId() override { return kViewCommand; }
    void GetFrameTitle(std::string& title) override;
    // IPrintView
    void OnPreparePrinting(SPrintInfo& info) override;
    bool OnBeginPrinting(SPrintInfo& info) override;
    void OnPrint(SPrintInfo& info) override;
    void OnEndPrinting(SPrintInfo& info) override;
    QString GetPrintTitle() override;

protected:
    bool IsListHint(int hint) const override;
    int ItemCount() const override;
    bool IsItemInSelection(int row) const override;
    int32_t ItemTime(int row) const override;
    int ItemAtTick(int32_t tick) const override;
    void PaintRow(QPainter& p, const QStyleOptionViewItem& option, int row) const override;
    QRect ListRect() const override;
    void paintEvent(QPaintEvent* e) override;

private:
    CMarkerList* Markers() const;
    // The rows' and headings' columns.
    static SMarkerColumns Columns();

    CPrintFont m_printFont;
    QFont m_jobFont;
    int m_printLineHeight = 0;
    int m_printCharWidth = 0;
    int m_printRowsPerPage = 0;
    int m_pageCount = -1;
};
