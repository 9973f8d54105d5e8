// The clips pane: the lower right pane of the track view, one row per track beside the grid's rows,
// each track's clips laid along the time axis of the ruler above. It paints the clips with their
// colours, MIDI contents and waveform pictures, names, link marks, the selection, dots in empty
// measures and the Now line; it repaints only the strips a hint names, and scrolls with its column
// (horizontally) and its row (vertically, in whole tracks).
#pragma once

#include "views/base/CmdTarget.h"
#include "views/base/View.h"
#include "editing/SelectionCallbacks.h"
#include "platform/ui/DC.h"
#include "platform/ui/Rect.h"
#include "ui/SplitterWnd.h"
#include "views/track/ClipPictureCache.h"
#include "views/timeline/PendingPictures.h"
#include "views/timeline/TimePane.h"
#include "views/timeline/TimeZoom.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <cstdint>

class CSeq;
class CStream;
class CTimeRulerView;
class CTrack;
class CTrackView;
class CTunemillDoc;

// The pane's drawing options: the first six in the registry key "Track View", the last two in
// the program's settings file.
struct SClipsViewSettings {
    bool drawClipContents = true;
    bool drawClipNames = true;
    bool verticalRules = false;
    bool setNowOnRightClick = true;
    int audioViewer = 1;
    int midiViewer = 4;
    bool drawPlayingAudio = true;
    int scanBack = 128;  // quarter notes before the left edge from which MIDI contents are drawn

    static SClipsViewSettings Read();
    // Writes the six registry values back.
    void Write() const;
};

class CClipsView : public CView,
                   public CCmdTarget,
                   public IScrollPane,
                   public ITimePane,
                   public IForEachTrack,
                   public IForEachStream {
public:
    static constexpr int kTrackCount = 256;
    static constexpr int kMinClipLeft = -2000;
    static constexpr int kPictureTimer = 1;

    explicit CClipsView(CTunemillDoc* doc, QWidget* parent = nullptr);
    ~CClipsView() override;

    // The frame's grid (row height factor) and ruler (tick <-> pixel); the ruler is otherwise
    // found above the pane in its splitter column at the first update.
    void SetTrackView(CTrackView* grid) { m_grid = grid; }
    CTrackView* GetTrackView() const { return m_grid; }
    void SetRuler(CTimeRulerView* ruler) { m_ruler = ruler; }
    CTimeRulerView* GetRuler() const { return m_ruler; }

    const SClipsViewSettings& GetSettings() const { return m_settings; }
    void SetSettings(const SClipsViewSettings& settings);

    // Geometry. R is the grid's row-height factor times the line height.
    static int LineHeight();
    int RowHeight() const;
    int GetRowFactor() const;
    int GetFirstVisibleTrack() const { return m_firstTrack; }
    // The frame moves the grid's rows itself; the pane follows (repainting when it moved).
    void SetFirstVisibleTrack(int track);
    int32_t GetLeftTime() const { return m_left; }
    int32_t GetShownNow() const { return m_shownNow; }
    int GetTickUnit() const { return m_tickUnit; }
    int GetScrollStep() const { return m_scrollStep; }
    int32_t TicksToPixels(int32_t ticks) const;
    int32_t PixelsToTicks(int32_t pixels) const;
    // The x of a time and the time at an x, from the left time.
    int XOfTime(int32_t t) const;
    int32_t TimeAtX(int x) const;
    int32_t VisibleLength() const { return PixelsToTicks(width()); }
    // Whole rows in the client height.
    int VisibleRows() const;
    // The row of a track (any number; it may lie outside the client).
    CRect GetTrackRowRect(int track) const;
    CRect GetClipRect(CStream* clip) const;
    // The track number under a point and its clip there; false when there is no clip. With inner
    // and rows taller than one line, the point must also lie 4 pixels inside the clip's edges.
    bool HitTestClip(QPoint pt, bool inner, int* track, CStream** clip) const;
    // The track number under a point, whether or not it exists; -1 above the rows.
    int TrackAtY(int y) const;

    // Invalidation: the selection's strips and clips, one clip, one track's row.
    void InvalidateSelection();
    void InvalidateClip(CStream* clip);
    void InvalidateTrackRow(int track);
    bool IsTrackSelected(int track) const;

    // A mouse button is down in the pane, or a drag is over it: line scrolls then speed up near
    // the edges (the editing code sets these).
    void SetButtonDown(bool down) { m_buttonDown = down; }
    bool IsButtonDown() const { return m_buttonDown; }
    void SetDragOver(bool over) { m_dragOver = over; }
    bool IsDragOver() const { return m_dragOver; }
    bool IsLassoMode() const { return m_lassoMode; }
    void SetLassoMode(bool on) { m_lassoMode = on; }
    bool IsLassoExpansionMode() const { return m_lassoExpansion; }
    void SetLassoExpansionMode(bool on) { m_lassoExpansion = on; }

    CClipPictureCache& GetPictureCache() { return m_pictures; }
    CPendingPictures& GetPendingPictures() { return m_pending; }
    // One tick of the picture timer.
    void PollPictures();

    // The clip's colour (its own, or the default of its track's kind).
    static COLORREF GetClipColor(CStream* clip);

    // CCmdTarget: the pane's commands while it has the focus (Clip Properties).
    // Clip Properties, View Options and the printing of the pane.
    bool OnCmdMsg(int id, CCmdUI* ui) override;
    // "Track View Options" on the pane's settings; OK writes and shows them.
    void RunViewOptions();

    // CView
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, int hint, intptr_t arg) override;
    // IScrollPane: horizontal code in the low byte, vertical in the high byte (0xFF none).
    bool OnScroll(unsigned code, int pos, bool doScroll) override;
    // ITimePane: the ruler's left time and shown Now after a zoom.
    void SetTimeOrigin(int32_t leftTime, int32_t shownNow) override;
    // IForEachTrack, IForEachStream: the selection walks of InvalidateSelection.
    int OnTrack(CSelection* selection, CTrack* track) override;
    int OnStream(CSelection* selection, CStream* clip) override;

    // Draws the pane's area clip (the paint event's bounding box) into dc.
    void OnDraw(CDC& dc, const CRect& clip);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    CSeq* Song() const;
    void DrawRows(CDC& dc, const CRect& clip, int firstRow, int lastRow, int32_t rightTime);
    void DrawBackground(CDC& dc, const CRect& clip, int firstRow, int lastRow);
    void DrawVerticalRules(CDC& dc, const CRect& clip, int32_t rightTime);
    void DrawEmptyMeasureDots(CDC& dc, int rowTop, int32_t gapStart, int32_t gapEnd, bool hasPrevious,
                              int32_t previousEnd, int32_t clipStart, bool selectedTrack, int32_t selFrom,
                              int32_t selThru);
    // Each draws only what falls inside the paint area painted (the play line's strip, say).
    void DrawClip(CDC& dc, CStream* clip, bool selectedTrack, int row, const CRect& painted);
    void DrawMidiContents(CDC& dc, CStream* clip, const CRect& area, COLORREF color, const CRect& painted);
    void DrawAudioContents(CDC& dc, CStream* clip, const CRect& area, COLORREF color, int row, const CRect& painted);
    void DrawAudioPlaceholder(CDC& dc, const CRect& area);
    void DrawClipName(CDC& dc, CStream* clip, const CRect& c, COLORREF color, const CRect& painted);
    void DrawNowLine(CDC& dc);
    void InvalidateSpan(int track, int32_t from, int32_t thru);
    void InvalidateNowColumn(int32_t t);
    void UpdateScrollBars();
    const QPixmap& RowPicture(int R);

    CTunemillDoc* m_docForHints = nullptr;
    CTimeRulerView* m_ruler = nullptr;
    CTrackView* m_grid = nullptr;
    CTimeZoom m_ownZoom;  // tick <-> pixel without a ruler
    SClipsViewSettings m_settings;
    int32_t m_left = 0;
    int32_t m_shownNow = 0;
    QHash<QString, int> m_nameWidths;  // clip names' widths in m_nameFont
    QFont m_nameFont;
    int m_tickUnit = 120;
    int m_firstTrack = 0;
    int m_scrollStep = 1;
    bool m_buttonDown = false;
    bool m_dragOver = false;
    bool m_lassoMode = false;
    bool m_lassoExpansion = false;
    CClipPictureCache m_pictures;
    CPendingPictures m_pending;
    QPixmap m_rowPicture;
    QImage m_contents;  // scratch picture of one clip's MIDI contents
    COLORREF m_rowPictureColor = 0;
    // The walk of InvalidateSelection: its time range.
    int32_t m_walkFrom = 0, m_walkThru = 0;
};
