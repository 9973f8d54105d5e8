// The event list: one row per shown event of the chosen tracks, in time order (the rows come from
// CEventListCursor), one column per attribute: selection marker, track, time as HMSF and as
// measure:beat:tick, channel, kind and up to three values by kind. Every event kind can be seen
// and edited here. The view paints the rows in its kind colours with the current cell outlined,
// scrolls by rows and by whole columns, follows the Now time, prints through the print protocol,
// and changes the song only through the undoable event helpers (one "Modify Event" per change).
#pragma once

#include "QRVUtil/Dict.h"
#include "resources/CommandIds.h"
#include "ui/print/PrintFont.h"
#include "ui/print/PrintJob.h"
#include "views/base/CmdTarget.h"
#include "views/base/View.h"
#include "views/eventlist/EventListCursor.h"
#include "views/timeline/MouseAutoRepeat.h"

#include <QFont>
#include <QRect>

#include <functional>
#include <set>
#include <string>
#include <vector>

class CEvent;
class CFile;
class CProperty;
class CStream;
class CTrack;
class QScrollBar;

class CEventView : public CView, public CCmdTarget, public IPrintView {
public:
    static constexpr int kColumns = 9;
    static constexpr int kViewCommand = ID_VIEW_EVENT_LIST;
    enum {
        ID_KIND_FIRST = ID_KIND_NOTE, ID_KIND_LAST = ID_KIND_CHORD, 
    };
    // Scroll codes.
    enum { SB_LINEUP, SB_LINEDOWN, SB_PAGEUP, SB_PAGEDOWN, SB_THUMBPOSITION, SB_THUMBTRACK, SB_TOP, SB_BOTTOM,
           SB_ENDSCROLL, SB_NONE = 0xFF };
    // The kinds of the tool bar's buttons and the Event Manager's boxes, in command order.
    static const CEvent::Type kKindOfCommand[17];

    explicit CEventView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CEventView() override;

    // Column geometry in characters (x: 0, 3, 9, 22, 36, 41, 50, 61, 67) and the titles' string ids.
    static int ColumnX(int column);
    static int ColumnWidth(int column);
    static int ColumnTitleId(int column);
    static int CharWidth();
    static int RowHeight();

    // Cell text: right-aligned unless told, clipped to the cell when clip is set.
    int FormatCell(CTrack* track, const CEvent& event, int column, std::string& text, bool& rightAlign, bool& clip);
    static int KindNameId(int type);
    static int KindColorIndex(int type);

    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    bool OnCmdMsg(int id, CCmdUI* ui) override;

    // The view's tracks, keyed by number; SetTracks replaces them and rebuilds the rows.
    const CDict<int, CTrack*>& GetTrackDict() const { return m_tracks; }
    void SetTracks(const std::vector<CTrack*>& tracks);
    CEventListCursor& GetCursor() { return m_cursor; }
    int GetRowCount() const { return m_cursor.GetTotal(); }

    int GetTopRow() const { return m_topRow; }
    int GetCurrentRow() const { return m_currentRow; }
    int GetCurrentColumn() const { return m_currentColumn; }
    int GetFirstColumn() const { return m_firstColumn; }
    void SetCurrentCell(int row, int column);
    int RowsThatFit() const;
    QRect ClientRect() const;

    bool OnScroll(int horzCode, int vertCode, int position, bool doScroll = true);
    void ScrollToCurrentRow();
    void UpdateVScroll();
    void UpdateHScroll();
    void InvalidateCurrentRow(bool updateNow);

    void GetTitleText(std::string& text);
    bool GetTracks(int mode, std::set<CTrack*>& tracks);
    // The view's part of its state record: n, then the n track numbers (int32, little-endian).
    void WriteTrackNumbers(CFile& file);
    // Reads that part of a record of recordSize bytes into numbers; false (numbers untouched by
    // the view) unless the record is exactly 48 + 4n bytes. Throws what the file throws.
    static bool ReadTrackNumbers(CFile& file, uint32_t recordSize, std::vector<int>& numbers);
    // A record read whole: unless keepTracks the view's tracks become those of the numbers that
    // the song still has; then the rows follow the Now time, column 1 current.
    void ApplyState(const std::vector<int>& numbers, bool keepTracks);

    // Editing (EventViewEditing.cpp).
    void HandleCellKey(int key, int firstChar);
    bool EditCell(int key, int firstChar, CProperty& property, bool toRightEdge);
    bool ApplyEventChange(CStream* clip, int index, CStream* target, const CEvent& event, int* newIndex = nullptr);
    bool ChangeKind(CTrack* track, CEvent& event);
    // The new audio event takes a wave file the dialog asks for; false when none was taken.
    bool ChangeKindToAudio(CTrack* track, CEvent& event);
    void InsertEvent();
    void DeleteCurrentEvent();
    bool SetCurrentCellAt(int x, int y, QRect* cell = nullptr);
    void Navigate(int key);
    bool Audition(bool noteOff);
    void SetKindShown(CEvent::Type kind, bool show, bool refresh);
    void ToggleKind(CEvent::Type kind, bool refresh);
    void PickTracks();
    void ShowEventManager();

    // The Kind of Event dialog, replaceable by tests (answers whether the kind was chosen); the
    // chord cell runs the chord dialog of ChordDialogHook.h.
    static void SetKindDialog(std::function<bool(QWidget*, int& kind)> dialog);
    static bool IsChordDialogGuardSet();

    // Printing.
    CPrintFont& GetPrintFont() { return m_printFont; }
    int GetLastPrintedPage() const { return m_lastPage; }
    void OnPreparePrinting(SPrintInfo& info) override;
    bool OnBeginPrinting(SPrintInfo& info) override;
    void OnPrint(SPrintInfo& info) override;
    void OnEndPrinting(SPrintInfo& info) override;
    QString GetPrintTitle() override;
    bool PrintList();
    void PrintPreview();
    bool ConfigurePrintFont(QWidget* parent);

    // The frame repaints its column titles when the first column changes.
    void SetColumnTitlesChanged(std::function<void()> changed) { m_titlesChanged = std::move(changed); }
    void SetTitleChanged(std::function<void()> changed) { m_titleChanged = std::move(changed); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    bool focusNextPrevChild(bool) override { return false; }

private:
    CSeq* GetSong() const;
    int32_t GetNow() const;
    bool IsRecording() const;
    void Beep();
    void RebuildAfterChange(int32_t seekTime);
    void FollowNow(int32_t now);
    void CloseFrame();
    void DrawSelectionMark(int row, bool selected);
    void OnChar(int ch, Qt::KeyboardModifiers modifiers);
    void SelectRows(int from, int to, bool clearFirst);
    void UpdateKindCommand(int id, CCmdUI* ui);
    void RekeyTracks();
    QRect CellRect(int row, int column, bool toRightEdge = false) const;
    void PaintRows(QPainter& p, const QRect& clip);
    int KeySignatureAt(int32_t time, CTrack* track) const;
    int PrintRowsPerPage(const SPrintInfo& info) const;

    CDict<int, CTrack*> m_tracks;
    CEventListCursor m_cursor;
    int m_topRow = 0;
    int m_currentRow = 0;
    int m_currentColumn = 2;
    int m_firstColumn = 0;
    bool m_caretShown = true;
    int m_mouseMode = 0;
    QRect m_dragCell;
    int m_lastDragY = -1;
    bool m_dragSelects = false;
    int m_dragRow = 0;
    CMouseAutoRepeat m_autoRepeat;
    bool m_auditionPending = false;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;

    // Printing: the font for this job, whether pages remain, the page count of the last job.
    CPrintFont m_printFont;
    QFont m_jobFont;
    bool m_continuePrinting = false;
    int m_lastPage = -1;
    int m_printLineHeight = 0;
    int m_printCharWidth = 0;
    int m_printRowsPerPage = 1;

    std::function<void()> m_titlesChanged;
    std::function<void()> m_titleChanged;
};
