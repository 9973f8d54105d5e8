// The panel window in design mode: selecting by clicks, dragging the selection to move, copy or
// size it (past a threshold, snapped to the grid, within the edges' limits), arrow nudges, the
// insertion of a pending type, the context menu and the edit commands, each change one undo step.
#include "views/panel/PanelWnd.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/PanelDesignerDialogs.h"
#include "views/panel/PanelViewTrace.h"
#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"

#include <QApplication>
#include <QMenu>

#include <algorithm>
#include <cstdlib>

namespace {

// The widgets of a tree, clusters included, for the trace's lines of inserted, undone and redone
// steps.
int CountWidgets(const CWCluster* cluster)
{
    // The cluster handed in is not counted itself, only what it holds: a root with one button and
    // a cluster of two knobs gives 1 + 1 + 2 = 4. A null cluster counts as empty.
    if (!cluster)
        return 0;
    int count = 0;
    for (int i = 0; i < cluster->GetChildCount(); ++i) {
        ++count;
        if (const auto* inner = dynamic_cast<const CWCluster*>(cluster->GetChild(i)))
            count += CountWidgets(inner);
    }
    return count;
}

// Resource string ids of the context menu's texts; MakeContextMenu pairs each with its command.
constexpr int kStrProperties = 29195;
constexpr int kStrGroup = 29196;
constexpr int kStrRadioGroup = 29197;
constexpr int kStrBringToTop = 29198;
constexpr int kStrSendToBottom = 29199;
constexpr int kStrForeBitmap = 29201;
constexpr int kStrForeColor = 29202;
constexpr int kStrBackBitmap = 29203;
constexpr int kStrBackColor = 29204;

// The root cluster: the one cluster without a parent.
bool IsRoot(const CWidget* widget)
{
    // Null is not the root, so Nudge with nothing captured passes its root checks and may still
    // move the selection.
    return widget && !widget->GetParent();
}

// Deselects every selected widget inside the cluster.
void DeselectChildren(CPanel* panel, CWidget* cluster)
{
    // Counts down, so an entry that Deselect takes out does not shift the ones still to be
    // visited.
    for (int i = panel->GetSelectedCount() - 1; i >= 0; --i) {
        CWidget* w = panel->GetSelectedAt(i);
        // Climbing the whole parent chain catches widgets at any depth. It starts at the parent,
        // so the cluster itself stays selected.
        for (const CWidget* p = w ? w->GetParent() : nullptr; p; p = p->GetParent())
            if (p == cluster) {
                panel->Deselect(w);
                break;
            }
    }
}

// a mod b, truncating towards zero as C does.
int32_t Remainder(int32_t a, int32_t b)
{
    // A zero divisor gives 0, which the callers subtract as no correction. With a step of 5, 13
    // gives 3 and -7 gives -2, so subtracting leads to 10 and -5.
    return b ? a % b : 0;
}

} // namespace

// Resets both ways of hiding, the flag for all frames and the set of single widgets. It repaints
// nothing: callers take OverlayRect before the change and pass it to OverlayChanged afterwards.
void CPanelWnd::ShowAllFrames()
{
    m_allFramesHidden = false;
    m_hiddenFrames.clear();
}

void CPanelWnd::HideAllFrames()
{
    m_allFramesHidden = true;
}

void CPanelWnd::SetOutlines(std::vector<CWidget*> widgets)
{
    // The list only refers to widgets and does not own them.
    m_outlined = std::move(widgets);
}

// Puts the press back to idle. The -1 in m_pressX is what makes DesignMouseMove treat the next
// move as hovering. Outlines and hidden frames are left to the caller.
void CPanelWnd::EndPress()
{
    ReleaseCapture();
    m_pressState = 0;
    m_pressX = m_pressY = -1;
    m_dragging = false;
}

void CPanelWnd::DesignLButtonDown(int32_t x, int32_t y, unsigned keys, bool doubleClick)
{
    if (QWidget* view = parentWidget())
        view->setFocus(Qt::MouseFocusReason);
    setFocus(Qt::MouseFocusReason);
    // Taken before anything changes, because OverlayChanged has to repaint the old area as well as
    // the new one.
    const QRect before = OverlayRect();
    CWidget* widget = nullptr;
    m_panel->WidgetFromPoint(x, y, &widget);
    if (widget && widget != m_capture) {
        ReleaseCapture();
        SetCaptureWidget(widget);
    }
    // The press ends before the dialog opens, so no half-started drag is left waiting while it
    // runs.
    if (doubleClick && widget) {
        EndPress();
        GetPanelDesignerDialogs().EditWidgetProperties(this, m_panel, &m_history, widget);
        OverlayChanged(before);
        return;
    }
    const bool isCluster = widget && widget->GetCtl() && widget->GetCtl()->GetType() == kWidgetCluster;
    // With a type pending, a press on a cluster falls through to the insertion below, since a
    // cluster can take the new widget in. A press on any other widget still selects it.
    if (widget && (m_pendingType < 0 || !isCluster)) {
        // Kept for the release: a Ctrl click deselects only a widget that was selected before this
        // press, not one the press has just added.
        m_wasSelected = m_panel->IsSelected(widget);
        // A widget already selected leaves the selection alone here, so that a drag can take all
        // of it along. Narrowing it to this one widget waits for a release without a drag.
        if (!m_wasSelected) {
            if (!(keys & (kMkShift | kMkControl)))
                m_panel->ClearSelection();
            if (!m_panel->IsWidgetSelected(widget))
                m_panel->ToggleWidgetSelection(widget);
            // A cluster and its own contents should not be selected side by side, so choosing the
            // cluster drops the widgets inside it.
            if (isCluster)
                DeselectChildren(m_panel, widget);
        }
        m_pressX = x;
        m_pressY = y;
        m_dx = m_dy = m_dw = m_dh = 0;
        // The pressed widget shows its outline in place of its frame.
        ShowAllFrames();
        if (m_panel->IsSelected(widget))
            m_hiddenFrames.insert(widget);
        SetOutlines({widget});
        // The spot pressed decides what a drag will do: inside moves the selection, an edge or
        // corner sizes it.
        SetHitCursor(DesignHitTest(widget, x, y));
        m_pressState = 1;
        OverlayChanged(before);
        return;
    }
    m_panel->ClearSelection();
    if (m_pendingType >= 0) {
        CWidget* parent = nullptr;
        m_panel->ClusterFromPoint(x, y, &parent);
        // Without a cluster under the pointer the widget goes into the root cluster.
        auto* cluster = static_cast<CWCluster*>(parent ? parent : m_panel->GetRootCluster());
        m_pressX = x;
        m_pressY = y;
        // Only the local point is snapped; the press point stored above keeps the raw position.
        SnapPoint(x, y);
        // Built while the panel is still unchanged, and handed to Finish only if a widget was
        // made. Otherwise it is simply destroyed and no step appears.
        auto action = std::make_unique<CPanelUndoInsert>(m_panel);
        if (CWidget* made = InsertPending(cluster, x, y, -1, -1)) {
            cluster->BringChildToTop(made);
            cluster->FitToChildren(made, false);
            m_panel->ToggleWidgetSelection(made);
            Finish(std::move(action));
            Paint();
            m_panel->SetModified();
            if (IsPanelTraced())
                PanelTrace("panel insert widgets %d", CountWidgets(m_panel->GetRootCluster()));
        }
        // Done whether or not a widget was made, so the next move counts as hovering and not as a
        // drag.
        m_pressX = m_pressY = -1;
        ReleaseCapture();
    }
    OverlayChanged(before);
}

CWidget* CPanelWnd::InsertPending(CWCluster* parent, int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (m_pendingType < 0 || !parent)
        return nullptr;
    // If creation fails, the return comes before the pending type is cleared, so the next press
    // can try again.
    CWidget* widget = CWidgetCtlFactory::CreateWidget(m_pendingType, m_panel, parent);
    if (!widget)
        return nullptr;
    if (m_pendingFactory && widget->GetCtl())
        widget->GetCtl()->SetText(m_pendingFactory->GetTypeName());
    // The 32 by 48 is a starting value that the factory may replace. Width and height fall back
    // separately: a width of 100 with a height of -1 keeps the 100 and takes the default height.
    int w = 32, h = 48;
    if (m_pendingFactory)
        m_pendingFactory->GetDefaultSize(w, h);
    widget->SetRect(x, y, width < 0 ? w : width, height < 0 ? h : height);
    // The new widget takes over its cluster's addressing: the track number when one is assigned
    // and above 0, otherwise the output port. In both branches the text of the other kind is
    // emptied first.
    if (parent->IsTrackAssigned() && parent->GetTrackNumber() > 0) {
        // The empty port text first: the track text is what addresses the widget.
        widget->SetPortText("");
        widget->SetTrackNumber(parent->GetTrackNumber());
    } else {
        widget->SetTrackText("");
        widget->SetPortNumber(parent->GetOutputPort());
    }
    parent->FitToChildren(widget, false);
    // One insertion uses up the pending type. The host application is told only after it is
    // cleared.
    m_pendingType = -1;
    m_pendingFactory = nullptr;
    if (m_panel->GetHostApp())
        m_panel->GetHostApp()->InsertEnded();
    return widget;
}

// Type and factory are kept in step: a type of 0 or more stays pending only if Lookup finds its
// factory, otherwise it becomes -1.
void CPanelWnd::SetPendingType(int type)
{
    m_pendingType = type;
    m_pendingFactory = type >= 0 ? CWidgetCtlFactory::Lookup(type) : nullptr;
    if (type >= 0 && !m_pendingFactory)
        m_pendingType = -1;
}

void CPanelWnd::DesignMouseMove(int32_t x, int32_t y, unsigned keys)
{
    const QRect before = OverlayRect();
    // No press is under way, even though hovering may hold a capture of its own.
    if (!m_capture || m_pressX < 0) {
        // Hovering: the cursor follows the selected widget under the pointer.
        CWidget* hit = nullptr;
        int sx = 0, sy = 0;
        GetScrollPos(&sx, &sy);
        // The point is in panel coordinates, so the scroll position comes off before the test
        // against the viewport: panel x 250 scrolled by 200 lies at 50.
        CWidget* selected = viewport()->rect().contains(x - sx, y - sy) ? m_panel->SelectedWidgetFromPoint(x, y) : nullptr;
        if (selected)
            m_panel->WidgetFromPoint(x, y, &hit);
        // The selected widget must also be the one WidgetFromPoint finds; where another widget is
        // found there, no sizing cursor is offered.
        if (selected && selected == hit) {
            SetHitCursor(DesignHitTest(selected, x, y));
            // Hovering captures the widget too. Nudge relies on this when it asks whether
            // m_capture is the root.
            if (m_capture != selected) {
                ReleaseCapture();
                SetCaptureWidget(selected);
            }
        } else {
            ReleaseCapture();
            SetHitCursor(0);
        }
        return;
    }
    if (m_pressState == 1 && !m_dragging) {
        // Both axes must stay within the threshold for the press to remain a click: 3 pixels do
        // not start a drag, 4 on either axis do.
        if (std::abs(x - m_pressX) <= kDragThreshold && std::abs(y - m_pressY) <= kDragThreshold)
            return;
        m_pressState = 2;
        // Comes before the outlines are collected, so that the pressed widget is among them.
        if (!m_panel->IsWidgetSelected(m_capture))
            m_panel->ToggleWidgetSelection(m_capture);
        // Every selected widget shows its outline instead of its frame.
        HideAllFrames();
        std::vector<CWidget*> all;
        for (int i = 0; i < m_panel->GetSelectedCount(); ++i)
            all.push_back(m_panel->GetSelectedAt(i));
        SetOutlines(std::move(all));
        m_dragging = true;
    }
    if (!m_dragging)
        return;
    SPanelRect bounds{};
    // The widgets stay where they are until the release, so the bounds are still those at the
    // start of the drag and each move is worked out afresh from the press point.
    if (m_snap && m_panel->GetSelectionBounds(&bounds)) {
        if (m_hitFlags == kHitInside) {
            // Snaps where the selection's left edge would land, not the pointer. With left 12,
            // press 20, pointer 29 and grid 5, the edge would land on 21; the remainder 1 brings
            // the pointer to 28, the offset to 8 and the edge to 20.
            x -= Remainder(bounds.left + x - m_pressX, m_gridX);
            y -= Remainder(bounds.top + y - m_pressY, m_gridY);
        } else {
            // When sizing, the grabbed edge is the one brought to the grid. An axis without a
            // grabbed edge needs no snapping, as its offset is ignored below.
            if (m_hitFlags & kHitLeft)
                x -= Remainder(bounds.left + x - m_pressX, m_gridX);
            if (m_hitFlags & kHitRight)
                x -= Remainder(bounds.right + x - m_pressX, m_gridX);
            if (m_hitFlags & kHitTop)
                y -= Remainder(bounds.top + y - m_pressY, m_gridY);
            if (m_hitFlags & kHitBottom)
                y -= Remainder(bounds.bottom + y - m_pressY, m_gridY);
        }
    }
    // Taken after the snapping, so the limit below outranks the grid.
    int32_t dx = x - m_pressX, dy = y - m_pressY;
    // No selected cluster's children may come left of or above the panel's origin.
    for (int i = 0; i < m_panel->GetSelectedCount(); ++i) {
        CWidget* w = m_panel->GetSelectedAt(i);
        SPanelRect children{};
        if (w->GetChildCount() > 0 && w->GetBounds(&children)) {
            // With children starting at 8, an offset of -20 is raised to -8. Over several clusters
            // the tightest limit remains.
            dx = std::max(dx, -children.left);
            dy = std::max(dy, -children.top);
        }
    }
    if (m_hitFlags == kHitInside) {
        m_dx = dx;
        m_dy = dy;
        m_dw = m_dh = 0;
        SetCursorKind((keys & kMkControl) ? kCursorCopy : kCursorMove);
    } else {
        // Cleared on each move, so an edge that is not grabbed contributes nothing from an earlier
        // one.
        m_dx = m_dy = m_dw = m_dh = 0;
        if (m_hitFlags & kHitRight)
            m_dw = m_panel->LimitRightEdge(dx);
        if (m_hitFlags & kHitBottom)
            m_dh = m_panel->LimitBottomEdge(dy);
        // The root can be sized only by its right and bottom edges; its origin stays put.
        if (!IsRoot(m_capture)) {
            if (m_hitFlags & kHitLeft) {
                // The size takes the opposite of the shift, which holds the right edge still: a
                // limited offset of -6 moves the left edge by -6 and widens by 6.
                m_dx = m_panel->LimitLeftEdge(dx);
                m_dw = -m_dx;
            }
            if (m_hitFlags & kHitTop) {
                m_dy = m_panel->LimitTopEdge(dy);
                m_dh = -m_dy;
            }
        }
    }
    OverlayChanged(before);
}

void CPanelWnd::DesignLButtonUp(int32_t x, int32_t y, unsigned keys)
{
    if (!m_capture)
        return;
    // One last move brings the offsets to the release point. It can even start the drag, if the
    // threshold is first passed here.
    DesignMouseMove(x, y, keys);
    const QRect before = OverlayRect();
    // Kept in a local because EndPress releases the capture before the final hit test.
    CWidget* widget = m_capture;
    if (m_dragging) {
        SetOutlines({});
        // Ctrl counts as it is at the release, so it can be pressed or let go during the drag to
        // switch between copying and moving.
        if (m_hitFlags == kHitInside && (keys & kMkControl)) {
            auto action = std::make_unique<CPanelUndoDragCopy>(m_panel, m_dx, m_dy);
            if (m_panel->MoveSelection(m_dx, m_dy, 0, 0, 1))
                Finish(std::move(action));
        } else {
            if (m_hitFlags == kHitInside && IsRoot(widget))
                m_dx = m_dy = 0;
            // The switch is static and so not tied to one cluster. It is on only around this
            // MoveSelection and must be turned off again on the way out.
            const bool edge = !IsRoot(widget) && (m_hitFlags & (kHitLeft | kHitTop));
            if (edge)
                CWCluster::SetChildMoveSwitch(true);
            // Any change of size is recorded as a sizing step, which also carries the shift of a
            // left or top edge. A pure shift becomes a move step, and no offset at all makes no
            // step.
            if (m_dw || m_dh) {
                auto action = std::make_unique<CPanelUndoDragSize>(m_panel, m_dx, m_dy, m_dw, m_dh);
                if (m_panel->MoveSelection(m_dx, m_dy, m_dw, m_dh, 0))
                    Finish(std::move(action));
            } else if (m_dx || m_dy) {
                auto action = std::make_unique<CPanelUndoDragMove>(m_panel, m_dx, m_dy);
                if (m_panel->MoveSelection(m_dx, m_dy, 0, 0, 0))
                    Finish(std::move(action));
            }
            if (edge)
                CWCluster::SetChildMoveSwitch(false);
        }
        m_panel->SetModified();
        m_dx = m_dy = m_dw = m_dh = 0;
        ShowAllFrames();
        UpdateScrollBars();
    } else {
        SetOutlines({});
        ShowAllFrames();
        // A click without a drag: Ctrl takes out a widget that was selected before, Shift leaves
        // the selection as the press made it, and a plain click narrows it to this widget.
        if (m_panel->IsWidgetSelected(widget)) {
            if (keys & kMkControl) {
                if (m_wasSelected)
                    m_panel->Deselect(widget);
            } else if (!(keys & kMkShift)) {
                m_panel->ClearSelection();
                m_panel->ToggleWidgetSelection(widget);
            }
        }
    }
    EndPress();
    // Tested again because the widget may have moved or changed size; the arrow keys go by the
    // resulting flags.
    SetHitCursor(DesignHitTest(widget, x, y));
    OverlayChanged(before);
}

void CPanelWnd::DesignCancelMode()
{
    const QRect before = OverlayRect();
    if (m_capture) {
        // Nothing has to be moved back, since a drag only changes offsets and outlines until the
        // release. Selection changes made by the press remain.
        SetOutlines({});
        m_dx = m_dy = m_dw = m_dh = 0;
        ShowAllFrames();
    }
    EndPress();
    SetHitCursor(0);
    OverlayChanged(before);
}

void CPanelWnd::DesignRButtonDown(int32_t x, int32_t y, unsigned keys)
{
    const QRect before = OverlayRect();
    if (!m_capture) {
        CWidget* widget = nullptr;
        m_panel->WidgetFromPoint(x, y, &widget);
        SetCaptureWidget(widget);
    }
    // A right press on a selected widget keeps the whole selection for the menu. On an unselected
    // one it starts a new selection, or adds to the old one with Shift or Ctrl.
    if (m_capture && !m_panel->IsSelected(m_capture)) {
        if (!(keys & (kMkShift | kMkControl)))
            m_panel->ClearSelection();
        if (!m_panel->IsWidgetSelected(m_capture))
            m_panel->ToggleWidgetSelection(m_capture);
    }
    OverlayChanged(before);
}

void CPanelWnd::DesignRButtonUp(int32_t x, int32_t y, unsigned buttonsHeld)
{
    // With another button still down the press belongs to that button, so the menu is refused with
    // a beep.
    if (m_capture && buttonsHeld) {
        IPanelMetrics::Get().Beep();
        return;
    }
    if (m_capture)
        DesignCancelMode();
    ShowContextMenu(x, y);
}

void CPanelWnd::DesignControlKey(bool down)
{
    // Changes only the cursor; whether to copy is decided in DesignLButtonUp.
    if (m_dragging && m_hitFlags == kHitInside)
        SetCursorKind(down ? kCursorCopy : kCursorMove);
}

void CPanelWnd::Nudge(int stepX, int stepY)
{
    if (!m_panel->GetFirstSelected())
        return;
    const QRect before = OverlayRect();
    const bool root = IsRoot(m_capture);
    int32_t dx = 0, dy = 0, dw = 0, dh = 0;
    // With the pointer off the edges the arrows move the selection, by the plain step and without
    // the grid. The root cannot be moved.
    if (m_hitFlags == 0 || m_hitFlags == kHitInside) {
        if (root)
            return;
        dx = stepX;
        dy = stepY;
    } else {
        // On each axis the right or bottom edge comes before the left or top one. A step of -1 on
        // the left edge, if the limit allows it, gives dx -1 and dw 1, so the right edge stays.
        if (m_hitFlags & kHitRight)
            dw = m_panel->LimitRightEdge(stepX);
        else if ((m_hitFlags & kHitLeft) && !root) {
            dx = m_panel->LimitLeftEdge(stepX);
            dw = -dx;
        }
        if (m_hitFlags & kHitBottom)
            dh = m_panel->LimitBottomEdge(stepY);
        else if ((m_hitFlags & kHitTop) && !root) {
            dy = m_panel->LimitTopEdge(stepY);
            dh = -dy;
        }
    }
    const bool edge = (m_hitFlags & (kHitLeft | kHitTop)) && m_hitFlags != kHitInside;
    if (edge)
        CWCluster::SetChildMoveSwitch(true);
    if (dw || dh) {
        auto action = std::make_unique<CPanelUndoDragSize>(m_panel, dx, dy, dw, dh);
        if (m_panel->MoveSelection(dx, dy, dw, dh, 0))
            Finish(std::move(action));
    } else if (dx || dy) {
        auto action = std::make_unique<CPanelUndoDragMove>(m_panel, dx, dy);
        if (m_panel->MoveSelection(dx, dy, 0, 0, 0))
            Finish(std::move(action));
    }
    if (edge) {
        CWCluster::SetChildMoveSwitch(false);
        // The pointer stays on the edge it moves.
        if (dx || dy) {
            // QCursor works in global coordinates, hence the way there and back. The limited
            // offset is used, not the requested step, so the pointer does not move where the edge
            // could not.
            const QPoint at = viewport()->mapFromGlobal(QCursor::pos());
            QCursor::setPos(viewport()->mapToGlobal(at + QPoint(dx, dy)));
        }
    }
    if (dx || dy || dw || dh)
        m_panel->SetModified();
    UpdateScrollBars();
    OverlayChanged(before);
}

bool CPanelWnd::IsDesignCommandEnabled(int id) const
{
    switch (id) {
    case kCmdDelete:
    case kCmdCut:
    case kCmdCopy: return m_panel->HasSelection();
    case kCmdPaste: return m_panel->CanPaste();
    case kCmdUndo: return m_history.CanUndo();
    case kCmdRedo: return m_history.CanRedo();
    // The other commands count as enabled and check in DesignCommand whatever they need.
    default: return true;
    }
}

bool CPanelWnd::DesignCommand(int id)
{
    const QRect before = OverlayRect();
    // Stays true for commands that merely open a dialog, even when the user cancels it.
    bool done = true;
    CWidget* first = m_panel->GetFirstSelected();
    switch (id) {
    case kCmdProperties: {
        CWidget* widget = nullptr;
        // Properties go to the widget at the point ShowContextMenu stored, not to the selection.
        // Without such a point no dialog opens.
        if (m_pressX >= 0)
            m_panel->WidgetFromPoint(m_pressX, m_pressY, &widget);
        m_pressX = m_pressY = -1;
        if (widget)
            GetPanelDesignerDialogs().EditWidgetProperties(this, m_panel, &m_history, widget);
        break;
    }
    case kCmdGroup:
    case kCmdRadioGroup:
        m_panel->GroupSelection(id == kCmdRadioGroup);
        m_pressX = m_pressY = -1;
        break;
    case kCmdBringToTop:
    case kCmdSendToBottom:
        m_panel->ReorderSelection(id == kCmdBringToTop);
        m_pressX = m_pressY = -1;
        Paint();
        break;
    case kCmdForeBitmap:
    case kCmdBackBitmap:
        if (first)
            GetPanelDesignerDialogs().ChooseWidgetBitmap(this, m_panel, &m_history, id == kCmdForeBitmap);
        m_pressX = m_pressY = -1;
        break;
    case kCmdForeColor:
    case kCmdBackColor: {
        m_pressX = m_pressY = -1;
        if (!first || !first->GetCtl())
            break;
        const bool fore = id == kCmdForeColor;
        // The first selected widget supplies the dialog's starting colour, but the chosen one goes
        // to the whole selection.
        uint32_t color = fore ? first->GetCtl()->GetForeColor() : first->GetCtl()->GetBackColor();
        if (!GetPanelDesignerDialogs().ChooseWidgetColor(this, &color))
            break;
        std::unique_ptr<CPanelUndoAction> action;
        if (fore)
            action = std::make_unique<CPanelUndoForegroundColor>(m_panel, color);
        else
            action = std::make_unique<CPanelUndoBackgroundColor>(m_panel, color);
        // Just one of the two colour pointers is set; null marks the look that was not chosen.
        m_panel->SetSelectionLook(nullptr, fore ? &color : nullptr, nullptr, fore ? nullptr : &color);
        Finish(std::move(action));
        Paint();
        break;
    }
    case kCmdDelete: {
        // Must come before the deletion, while the widgets it concerns are still in the panel and
        // selected.
        auto action = std::make_unique<CPanelUndoDelete>(m_panel);
        m_panel->DeleteSelection();
        m_pressX = m_pressY = -1;
        Finish(std::move(action));
        Paint();
        break;
    }
    case kCmdCut:
        if ((done = m_panel->HasSelection())) {
            auto action = std::make_unique<CPanelUndoCut>(m_panel);
            // A failed cut drops the action, so the history gets no step for it.
            if ((done = m_panel->Cut()))
                Finish(std::move(action));
            Paint();
        }
        break;
    case kCmdCopy:
        // Copying leaves the panel as it is and therefore makes no undo step.
        done = m_panel->HasSelection() && m_panel->Copy();
        if (done)
            TracePanelClipboard();
        break;
    case kCmdPaste:
        if ((done = m_panel->CanPaste())) {
            auto action = std::make_unique<CPanelUndoPaste>(m_panel);
            if ((done = m_panel->Paste()))
                Finish(std::move(action));
            Paint();
        }
        PanelTrace("panel paste %s", done ? "ok" : "failed");
        break;
    case kCmdUndo:
    case kCmdRedo:
        // An empty history counts as a failure too, and beeps like a step that could not be
        // carried out.
        if (id == kCmdUndo ? m_history.CanUndo() : m_history.CanRedo())
            done = id == kCmdUndo ? m_history.Undo() : m_history.Redo();
        else
            done = false;
        if (!done)
            IPanelMetrics::Get().Beep();
        if (IsPanelTraced())
            PanelTrace("panel %s %s widgets %d", id == kCmdUndo ? "undo" : "redo", done ? "ok" : "failed",
                       CountWidgets(m_panel->GetRootCluster()));
        Paint();
        break;
    case kCmdHistory:
        GetPanelDesignerDialogs().ShowUndoHistory(this, m_panel, &m_history);
        Paint();
        break;
    // An unknown id leaves at once, without the repainting and focus change below.
    default: return false;
    }
    UpdateScrollBars();
    OverlayChanged(before);
    // Dialogs may have taken the keyboard, so the focus comes back here for the arrow keys.
    setFocus();
    return done;
}

std::unique_ptr<QMenu> CPanelWnd::MakeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    auto add = [&](int text, int id) {
        // Each entry carries its command id as data instead of a connected slot; ShowContextMenu
        // reads it back from the chosen action.
        menu->addAction(QString::fromUtf8(GetResString(GetResourceModule(), text)))->setData(id);
    };
    add(kStrProperties, kCmdProperties);
    menu->addSeparator();
    add(kStrGroup, kCmdGroup);
    add(kStrRadioGroup, kCmdRadioGroup);
    menu->addSeparator();
    add(kStrBringToTop, kCmdBringToTop);
    add(kStrSendToBottom, kCmdSendToBottom);
    if (IsDesign()) {
        menu->addSeparator();
        add(kStrForeBitmap, kCmdForeBitmap);
        add(kStrForeColor, kCmdForeColor);
        add(kStrBackBitmap, kCmdBackBitmap);
        add(kStrBackColor, kCmdBackColor);
    }
    return menu;
}

void CPanelWnd::ShowContextMenu(int32_t x, int32_t y)
{
    ReleaseCapture();
    // Remembered for the Properties command, which looks up its widget at this point.
    m_pressX = x;
    m_pressY = y;
    std::unique_ptr<QMenu> menu = MakeContextMenu();
    int sx = 0, sy = 0;
    GetScrollPos(&sx, &sy);
    menu->move(viewport()->mapToGlobal(QPoint(x - sx, y - sy)));
    int id = 0;
    // An id of 0 means no choice, which is free for this because the commands start at 10000. A
    // dismissed menu returns no action and leaves it at 0.
    if (onContextMenu) {
        id = onContextMenu(*menu);
    } else if (QAction* chosen = menu->exec(viewport()->mapToGlobal(QPoint(x - sx, y - sy)))) {
        id = chosen->data().toInt();
    }
    if (id)
        DesignCommand(id);
    else
        m_pressX = m_pressY = -1;
}
