// The track grid: one row per track number 0..255, whether or not the track exists, and the
// sixteen property columns of the layout the header arranges. It paints from seven pictures made
// once per zoom and colour scheme, repaints only the rows and cells a document hint names, and
// scrolls in whole columns and whole tracks.
#pragma once

#include "app/View.h"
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

class CDC;
class CSeq;
class CTrack;
class CTrackPropsHeaderView;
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

    // Whether "RectangleHiLite" chose the closed cursor frame.
    static bool RectangleHiLite();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    CSeq* Song() const;
    void OnDraw(CDC& dc, const CRect& clip);
    void DrawCell(CDC& dc, int position, int track, CTrack* t, bool recordArmed);
    void DrawCellText(CDC& dc, int position, int top, int indent, const QString& text, bool right);
    void DrawCursor(CDC& dc);
    void InvalidateRow(int track);
    CRect CursorRect() const;
    bool IsTrackSelected(int track) const;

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
};
