/*
 * Cuts audio clips where the user clicks or drags in the pane. A press records a time and a row
 * position and captures the mouse, moves update the far corner and redraw the band, and the
 * release turns the two corners into a time range and a row range. The release then selects the
 * clips of those rows, runs a split command over that selection, rebuilds the rows and selects the
 * pieces between the cuts. A press in the ruler just moves Now.
 */
#include "views/audio/AudioToolScissors.h"

#include "document/TunemillDoc.h"
#include "editing/CmdAudSplit.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "editing/UndoHistory.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRows.h"
#include "views/audio/AudioView.h"

#include <algorithm>
#include <new>

CAudioToolScissors::CAudioToolScissors(CAudioView* view)
    : CAudioTool(view, CAudioView::kToolScissors, QCursor(Qt::CrossCursor))
{
}

// The zero crossing is looked up in the clip's own samples, so the position is made relative to
// the clip's start and turned back afterwards. The clamps keep the result at 0 or later.
int64_t CAudioToolScissors::PositionAt(int x, int y)
{
    int64_t at = m_view->SnapSamples(std::max<int64_t>(m_view->Horizontal().ToValue(x), 0), 0);
    if (m_view->GetSnapGrid().IsZeroCrossing() && m_view->HitTestClip(x, y, false)) {
        const SAudViewClip& clip = m_view->GetHit().clip;
        if (clip.event)
            at = clip.start + m_view->GetSnapGrid().SnapToZeroCrossing(clip.event, at - clip.start);
    }
    return std::max<int64_t>(at, 0);
}

void CAudioToolScissors::OnLButtonDown(int x, int y, unsigned)
{
    if (!m_view)
        return;
    if (m_view->GetMouseSource() == CAudioView::kSourceRuler) {
        m_view->SetNowAtPixel(x, true);
        return;
    }
    if (m_view->GetMouseSource() != CAudioView::kSourcePane)
        return;
    m_from = m_to = PositionAt(x, y);
    m_v0 = m_v1 = m_view->Vertical().ToValue(y);
    SetBand(m_from, m_to, m_v0, m_v1);
    m_captured = true;
    if (CAudioPaneWnd* pane = m_view->GetPane())
        pane->grabMouse();
}

void CAudioToolScissors::OnMouseMove(int x, int y, unsigned flags)
{
    if (!m_captured) {
        CAudioTool::OnMouseMove(x, y, flags);
        return;
    }
    m_view->AutoScrollAt(x, y);
    m_to = PositionAt(x, y);
    m_v1 = m_view->Vertical().ToValue(y);
    SetBand(m_from, m_to, m_v0, m_v1);
}

void CAudioToolScissors::OnLButtonUp(int x, int y, unsigned)
{
    if (!m_captured)
        return;
    // Cancel drops the grab and the band but leaves m_from and m_v0 alone, so the press corner is
    // still there for the range below.
    Cancel();
    m_to = PositionAt(x, y);
    m_v1 = m_view->Vertical().ToValue(y);
    const int64_t from = std::min(m_from, m_to), to = std::max(m_from, m_to);
    const CAudioRows& rows = m_view->Rows();
    // A drag from row 2 up to row 0 gives first 0 and end 3, as end is one past the last row. A
    // band wholly below the rows gives first >= end and nothing is cut.
    const int first = static_cast<int>(std::max<int64_t>(std::min(m_v0, m_v1) / CAudioRows::kRowUnits, 0));
    const int end = static_cast<int>(
        std::min<int64_t>(std::max(m_v0, m_v1) / CAudioRows::kRowUnits + 1, rows.GetRowCount()));
    CTunemillDoc* doc = m_view->GetDocument();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    if (!sel || first >= end)
        return;
    // Every clip of the rows, split at both ends as one undo step.
    auto selectRows = [&](bool insideOnly) {
        sel->SelectNone();
        for (int r = first; r < end; ++r) {
            const CAudViewTrk& row = rows.GetRow(r);
            for (int i = 0; i < row.GetClipCount(); ++i) {
                const SAudViewClip& clip = row.GetClip(i);
                if (!insideOnly || (clip.start >= from && clip.end <= to))
                    sel->SelectEvent(clip.stream, clip.index);
            }
        }
    };
    selectRows(false);
    // Once Push succeeds the history holds the command; in the other cases it is deleted here.
    auto* split = new (std::nothrow) CCmdAudSplitEvents;
    // A cut through no event changes nothing and is no undo step.
    if (split && (!split->SplitAt(sel, from, to) || !split->CanUndo() || !doc->GetUndoHistory().Push(split)))
        delete split;
    // The rows hold the pieces now: the ones between the cuts are selected.
    m_view->RebuildRows(-1);
    // A click has from equal to to, so there is no piece between the cuts and the selection ends
    // empty.
    if (to > from)
        selectRows(true);
    else
        sel->SelectNone();
    if (CSelectionHolder* holder = doc->GetSelectionHolder())
        holder->NotifyChanged(nullptr);
    m_view->update();
    if (m_view->GetPane())
        m_view->GetPane()->update();
}

void CAudioToolScissors::Cancel()
{
    if (m_captured && m_view && m_view->GetPane())
        m_view->GetPane()->releaseMouse();
    m_captured = false;
    ClearBand();
    UpdateCursor();
}
