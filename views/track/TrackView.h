// The track grid: one row per track number 0..255, whether or not the track exists, and the
// sixteen property columns of the layout the header arranges. It paints from seven pictures made
// once per zoom and colour scheme, repaints only the rows and cells a document hint names, and
// scrolls in whole columns and whole tracks.
#pragma once

#include "resources/CommandIds.h"
#include "views/base/View.h"
#include "platform/ui/Rect.h"
#include "ui/OffscreenDC.h"
#include "ui/SplitterWnd.h"
#include "views/track/TrackColumn.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <functional>

class CCmdUI;
class CDC;
class CProperty;
class CSeq;
class CTrack;
class CTrackPropsHeaderView;
class CTrackViewFrame;
class QMenu;
class CTunemillDoc;

class CTrackView : public CView, public IScrollPane {
public:
    static constexpr int kTrackCount = 256;
    static constexpr int kVScrollBarId = CSplitterWnd::kFirstVScrollId + 1;  // the bar of the track rows

    explicit CTrackView(CTunemillDoc* doc, QWidget* parent = nullptr);
    // Stores the column layout.
    ~CTrackView() override;

    // The other panes of the frame hear the document's hints through the grid.
    void SetPaneHintSink(std::function<void(CView*, int, intptr_t)> sink) { m_paneHints = std::move(sink); }
    void SetHeader(CTrackPropsHeaderView* header) { m_header = header; }
    void SetClipsPane(QWidget* clips) { m_clips = clips; }
    CTrackPropsHeaderView* GetHeader() const { return m_header; }

    // W and L of the grid's geometry: the semi-bold interface font's average width and line height.
    static int CharWidth();
    static int LineHeight();
    // The row-height factor the frame owns; R = factor x L.
    void SetVerticalZoom(int factor);
    int GetVerticalZoom() const { return m_zoom; }
    int RowHeight() const { return m_zoom * LineHeight(); }
    int TextHeight() const { return m_textHeight; }
    const QFont& GridFont() const { return m_gridFont; }
    bool HasOwnGridFont() const { return m_ownFont; }

    // Layout, read and written by the frame and the header.
    TrackColumns Columns;
    int FirstColumn = 0;
    int CurrentColumn = 2;
    int FirstRow = 0;
    void RecomputeColumnLefts();

    void OnInitialUpdate() override;
    void BuildCellPictures();
    void UpdateVertScrollBar();
    void UpdateHorzScrollPos();
    // The document's hint.
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // Invalidates what the hint changes in track's row of the grid or of its clips pane.
    void RedrawTrack(QWidget* pane, int track, int hint);
    CRect GetCellRect(int kind, int track) const;
    // Display index of the kind, 0 when absent.
    int FindColumn(int kind) const;
    void InvalidateCell(int kind);
    void InvalidateNumberColumn();
    bool HasRecordArmedTrack() const;
    int GetCurrentTrack() const;

    bool OnScroll(unsigned code, int pos, bool doScroll) override;

    // The pictures of MIDI and audio ports in cells and port lists.
    static QImage PortIcon(bool audio);
    // Whether "RectangleHiLite" chose the closed cursor frame.
    static bool RectangleHiLite();

    // Editing. Keys of EditCell: 13 Enter (edit in place, toggle or open a dialog), '+' '-' one
    // step, ']' '[' ten steps. typed: the editor's first character, 0 for none.
    enum { kCommandTrackProps = ID_TRACK_PROPERTIES, kCommandInsertTrack = ID_TRACK_INSERT,
          kCommandDeleteTrack = ID_TRACK_DELETE, kCommandCloneTrack = ID_TRACK_CLONE,
           kCommandSources = ID_TRACK_SOURCES };
    static constexpr int kKeep = 2147483647;  // MoveCursor: leave that coordinate
    bool EditCell(int key, int typed = 0);
    bool EditCellValue(int key, int typed, CProperty& prop);
    // Makes the current track when its row is empty; false (with a warning) when it cannot.
    bool EnsureCurrentTrack(bool* created = nullptr);
    bool ShowTrackPropsDlg(int kind);
    // Source values: n >= 1 audio input n - 1, 0 none, -1 MIDI omni, -17..-2 MIDI channel v + 17.
    void SetSource(int track, int value);
    void SetSourceOfCurrent(int value);
    static int SourceValueOf(const CTrack* track);
    void UseAudioClock();
    void SelectTrack(int track, bool on);
    bool IsTrackSelected(int track) const;
    void ToggleTrackSelection(int row, bool recompute);
    void MoveCursor(int x, int row);
    // Windows virtual-key codes of the arrows, Page Up/Down, Home and End.
    void Navigate(int key);
    void MoveTrack(int from, int to);
    void InsertTrack();
    void DeleteTracks();
    // The grid's own menu commands (Track Properties, Insert and Delete Track, Clone, Sources).
    bool OnGridCommand(int id, CCmdUI* ui);
    // The context menu: its commands enabled as the program routes them; the caller owns it.
    QMenu* BuildContextMenu();
    int GetDragState() const { return m_dragState; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void timerEvent(QTimerEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool event(QEvent* e) override;

private:
    CSeq* Song() const;
    void OnDraw(CDC& dc, const CRect& clip);
    void DrawCell(CDC& dc, int position, int track, CTrack* t, bool recordArmed);
    void DrawCellText(CDC& dc, int position, int top, int indent, const QString& text, bool right);
    void DrawCursor(CDC& dc);
    void InvalidateRow(int track);
    CRect CursorRect() const;
    CTrackViewFrame* Frame() const;
    bool IsTransportBusy() const;
    void OnChar(int ch);
    void CancelCapture();
    void Scroll(int hCode, int vCode, int pos = 0);
    int VisibleRows() const;
    int ColumnAtX(int x) const;
    void RedrawTrackEverywhere(int track);
    void PressSourceWithShift();
    void NotifyTrack(int hint, int track, bool fromGrid);
    void Warn(const QString& text);

    std::function<void(CView*, int, intptr_t)> m_paneHints;
    CTrackPropsHeaderView* m_header = nullptr;
    QWidget* m_clips = nullptr;
    int m_zoom = 2;
    QFont m_gridFont;
    bool m_ownFont = false;
    int m_textHeight = 8;
    QImage m_midiIcon, m_audioIcon;
    enum { PicNumber, PicToggleUp, PicMuteDown, PicSoloDown, PicRecordDown, PicRow, PicCurrentRow, PicCount };
    COffscreenDC m_pictures[PicCount];
    QImage m_images[PicCount];
    QPixmap m_rowPixmaps[2];  // row and current row, for tiling

    // Editing state.
    int m_dragState = 0;         // name drag: 0 none, 1 pressed, 2 dragging the row rectangle
    QRect m_dragRect;            // the row rectangle while dragging
    QPoint m_grab;               // pointer within the rectangle when pressed
    int m_dragTrack = -1;
    int m_dragTimer = 0;
    int m_repeatTimer = 0;       // repeats a drag's move while the pointer rests outside the pane
    QPoint m_lastMove;
    Qt::MouseButtons m_lastButtons;
    bool m_selecting = false;
    int m_selectAnchor = 0;
    int m_spinLastY = -1;
    bool m_valueDrag = false;
    bool m_buttonDown = false;
    bool m_lassoByKey = false;
    bool m_shiftFresh = false;
    int m_nextSourceInput = 1;
    bool m_allSelected = false;
    bool m_captured = false;
};
