// The audio view's draw-line tool: a line drawn over one row sets the loudness along it, its
// distance from the row's centre line being the gain (the centre silences, the row's edge keeps
// the level, beyond it louder). The pane previews the gain while the line is dragged; the release
// applies it as one undoable drawn volume on the row's track. From the label strip the line is
// level and covers the whole track.
#pragma once

#include "views/audio/AudioTool.h"

#include <QPoint>
#include <QRect>

class CAudioToolLine final : public CAudioTool {
public:
    // The unchanged level: a point on the row's top or bottom edge.
    static constexpr int64_t kFullLevel = 16384;
    // Shift puts the levels on multiples of a quarter of it.
    static constexpr int64_t kLevelStep = 4096;
    // From the label strip, the line starts once the mouse is this far above or below the press.
    static constexpr int kWholeTrackPixels = 6;
    // "X = %s, Y = %ld%%" from the pane, "Y = %ld%%" elsewhere.
    static constexpr int kStrStatusPane = 16931, kStrStatusElsewhere = 16933;

    explicit CAudioToolLine(CAudioView* view);

    bool OnKey(int key, bool down, int repeat, unsigned flags) override;
    void Cancel() override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void PaintOverlay(QPainter& p) const override;

    bool IsDrawing() const { return m_drawing; }
    int GetRow() const { return m_row; }
    // The levels of the two ends (the earlier end first once released) and their samples.
    int64_t GetStartLevel() const { return m_startLevel; }
    int64_t GetEndLevel() const { return m_endLevel; }
    // The status text while the line is dragged, for the view's status line.
    QString StatusText(int x, int y) const;

private:
    // The level of a row value against the line's row.
    int64_t LevelAt(int64_t units) const;
    // x on the grid (outside whole-track mode); with Shift the level on a multiple of kLevelStep,
    // y following it. The level comes back exact.
    QPoint SnapPoint(unsigned flags, QPoint pt, int64_t& level) const;
    // The pane rectangle the line and its preview cover.
    QRect LineRect() const;
    void Repaint(const QRect& old);
    void ClearLine();

    QPoint m_start, m_end;            // pane pixels
    int64_t m_startPos = 0, m_endPos = 0;  // samples
    int64_t m_startLevel = kFullLevel, m_endLevel = kFullLevel;
    int m_row = -1;
    int m_centreY = 0;
    bool m_drawing = false;
    bool m_wholeTrack = false;
    int m_source = 0;
    QPoint m_press;
    QPoint m_lastPt;
};
