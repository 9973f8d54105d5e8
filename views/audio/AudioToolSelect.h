// The audio view's select tool: clips picked by click (Shift adds, Ctrl toggles), by a band that
// holds them wholly, or tracks by a click in the label strip; a time range by an Alt band or a
// drag in the ruler; the selected clips moved, or copied with Ctrl, by dragging them to another
// time and row as one undo step; in lasso mode the band zooms to what it covers.
#pragma once

#include "views/audio/AudViewTrk.h"
#include "views/audio/AudioTool.h"

#include <QPoint>
#include <QRect>

class CAudioToolSelect final : public CAudioTool {
public:
    // The states of a press.
    enum { kIdle = 0, kClipPressed = 1, kClipDragged = 2, kBand = 3, kRulerPressed = 4, kRulerDragged = 5 };
    // The timer that starts a drag of a clip held still.
    static constexpr int kHoldTimer = 3, kHoldMs = 300;
    // How far the mouse goes before a press becomes a drag, in pixels.
    static constexpr int kDragPixels = 3;

    explicit CAudioToolSelect(CAudioView* view);

    bool OnKey(int key, bool down, int repeat, unsigned flags) override;
    void OnTimer(int id) override;
    void Cancel() override;
    void OnLButtonUp(int x, int y, unsigned flags) override;
    void OnLButtonDown(int x, int y, unsigned flags) override;
    void OnRButtonDown(int x, int y, unsigned flags) override;
    void OnMouseMove(int x, int y, unsigned flags) override;
    void UpdateCursor() override;
    void PaintOverlay(QPainter& p) const override;
    bool GetRulerRange(int64_t& from, int64_t& to) const override;

    int GetState() const { return m_state; }
    // The dragged material's outline in pane pixels; empty when none is shown.
    QRect GetOutline() const { return m_outlineShown ? m_outlineAt : QRect(); }
    // Where the dragged material would start now: snapped as the grid says, never below 0.
    int64_t SnappedStart() const;

private:
    void PressLabel(int y, unsigned flags);
    void PressRuler(unsigned flags);
    bool PressBand(unsigned flags);
    void PressClip(unsigned flags);
    void ReleaseClick(unsigned flags);
    void ReleaseDrag(unsigned flags);
    void ReleaseBand(int x, int y, unsigned flags);
    void ReleaseLasso(unsigned flags);
    void ShowOutline();
    void ShowBand();
    void StartDrag(unsigned flags);
    void Release();
    // The band's time range snapped outward, its end to a zero crossing when it ends on a clip.
    void BandRange(int x, int y, int64_t& from, int64_t& to);
    // Selection changed: the rows, the ruler and the document hear of it.
    void NotifySelection();
    // Where the selected clips of the rows start and end; the selection's range without any.
    void SelectedSpan(int64_t& from, int64_t& thru) const;
    // The rectangle of the selection: its time range over the rows of its tracks.
    QRect SelectionRect() const;
    QWidget* Source() const;

    int m_state = kIdle;
    int m_source = 0;
    bool m_timeRange = false;       // Alt was down at the press
    bool m_lasso = false;
    bool m_wasSelected = false;
    QPoint m_pressPt, m_lastPt;
    int64_t m_pressPos = 0, m_pos = 0;   // samples
    int64_t m_pressV = 0, m_curV = 0;    // row units
    int64_t m_snapOffset = 0;
    int64_t m_spanFrom = 0, m_spanThru = 0;  // the selected clips at the press
    int64_t m_dragStart = 0, m_dragLength = 0;
    QRect m_outline;                     // the material's rectangle at the press
    QRect m_outlineAt;                   // where it is drawn now
    bool m_outlineShown = false;
    bool m_rulerShown = false;
    bool m_bandFilled = false;           // the time-range band, inverted whole
    unsigned m_pressFlags = 0;
    SAudViewClip m_clip;
    int m_clipRow = -1;
};
