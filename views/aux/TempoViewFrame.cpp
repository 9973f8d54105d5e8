/*
 * Builds and runs the tempo window: an outer splitter with the graph block on the left and the
 * tempo list on the right, and an inner one with the ruler and read-out above the scale and the
 * graph. The constructor builds the panes and enters the frame in a per-document map;
 * InitialUpdatePanes then brings ruler, faders, list and buttons into step. Commands, scroll bars
 * and faders arrive at the frame, which passes them to the pane concerned, looking it up in its
 * splitter each time. MakeState and LoadState carry placement and zooms between sessions.
 */
#include "views/aux/TempoViewFrame.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "views/aux/TempoLabelView.h"
#include "views/aux/TempoListView.h"
#include "views/aux/TempoView.h"
#include "views/aux/TempoViewFactory.h"
#include "views/aux/TempoViewState.h"
#include "views/base/CmdUI.h"
#include "views/base/EmptyPaneView.h"
#include "views/base/ViewTrace.h"
#include "views/timeline/TimeRulerView.h"
#include "views/timeline/TimelineFrame.h"
#include "views/timeline/TimelineGutter.h"
#include "views/timeline/ToolFaces.h"
#include "ui/UiStrings.h"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

namespace {

constexpr int kOuterId = 0xE900;
constexpr int kInnerId = 0xE901;

std::map<const CTunemillDoc*, CTempoViewFrame*>& Frames()
{
    // Built on first use. The pointers do not own: each frame enters itself when constructed and
    // takes itself out when destroyed.
    static std::map<const CTunemillDoc*, CTempoViewFrame*> frames;
    return frames;
}


// The vertical fader runs from 100 (out) to 1 (in) tempo units per pixel, the horizontal one from
// 1 to 1000 pixels per quarter note.
CTimelineGutter::SOptions GutterOptions()
{
    CTimelineGutter::SOptions o;
    o.buttons = {ID_LASSO, ID_ZOOM_IN_H, ID_ZOOM_OUT_H,
                 ID_ZOOM_IN_V, ID_ZOOM_OUT_V};
    o.vertical = {100.0f, 1.0f, 1.0f, 0};
    o.horizontal = {1.0f, 1000.0f, 10.0f, 1};
    return o;
}

// Our own faces of the tempo buttons; the tools and Snap to Grid have the shared ones.
QIcon ToolFace(int id)
{
    // True means the face is drawn here; false leaves the id to the shared faces.
    return TimelineToolFace(id, [](QPainter& p, int face) {
        switch (face) {
        case ID_STRETCH_AUDIO:
            p.drawLine(QPointF(1, 7.5), QPointF(15, 7.5));
            p.drawLine(QPointF(1, 7.5), QPointF(4, 4.5));
            p.drawLine(QPointF(15, 7.5), QPointF(12, 4.5));
            return true;
        case ID_TEMPO_LIST: DrawListRowsFace(p); return true;
        case ID_TEMPO_INSERT:
            p.setPen(QPen(QColor(0, 128, 0), 2));
            p.drawLine(QPointF(8, 2), QPointF(8, 13));
            p.drawLine(QPointF(2.5, 7.5), QPointF(13.5, 7.5));
            return true;
        case ID_TEMPO_DELETE:
            p.setPen(QPen(QColor(192, 0, 0), 2));
            p.drawLine(QPointF(3, 3), QPointF(13, 12));
            p.drawLine(QPointF(13, 3), QPointF(3, 12));
            return true;
        default: return false;
        }
    });
}

} // namespace

CTempoViewFrame::CTempoViewFrame(CTunemillDoc* doc, CTempoView* graph) : CTimelineFrame(doc)
{
    OnCreateClient(graph);
    // Overwrites an older entry, so FindFor gives the newest frame of the document.
    Frames()[doc] = this;
}

CTempoViewFrame::~CTempoViewFrame()
{
    // Saved here, not in a base destructor, because by then virtual calls no longer reach this
    // class's SaveState and MakeState.
    SaveStateToRegistry();
    auto it = Frames().find(GetDocument());
    // A later frame of the same document may have taken the entry over; that one must stay.
    if (it != Frames().end() && it->second == this)
        Frames().erase(it);
}

CTempoViewFrame* CTempoViewFrame::FindFor(const CTunemillDoc* doc)
{
    // Uses find, not the index operator, which would enter a null frame for each document merely
    // asked about.
    auto it = Frames().find(doc);
    return it == Frames().end() ? nullptr : it->second;
}

CTempoLabelView* CTempoViewFrame::GetLabelPane() const
{
    // Null before the splitter exists or when the pane is of another class, so callers test the
    // result; the same holds for the two getters below.
    return m_splitter ? dynamic_cast<CTempoLabelView*>(m_splitter->GetPane(1, 0)) : nullptr;
}

CTempoView* CTempoViewFrame::GetGraph() const
{
    return m_splitter ? dynamic_cast<CTempoView*>(m_splitter->GetPane(1, 1)) : nullptr;
}

CTempoListView* CTempoViewFrame::GetListPane() const
{
    return m_outer ? dynamic_cast<CTempoListView*>(m_outer->GetPane(0, 1)) : nullptr;
}

void CTempoViewFrame::CreateToolBar()
{
    // The last function picks buttons by number: ids up to ID_SNAP_TO_GRID, plus the list button.
    // Renumbering the command ids changes which ones it matches.
    AddToolButtonGroups({{ID_TOOL_SELECT, ID_TOOL_DRAW, ID_TOOL_DRAW_LINE, ID_TOOL_ERASE},
                         {ID_SNAP_TO_GRID, ID_STRETCH_AUDIO},
                         {ID_TEMPO_LIST},
                         {ID_TEMPO_INSERT, ID_TEMPO_DELETE, ID_TEMPO_PROPERTIES}},
                        ToolFace, [](int id) { return id <= ID_SNAP_TO_GRID || id == ID_TEMPO_LIST; });
}

bool CTempoViewFrame::OnCreateClient(CTempoView* graph)
{
    // The order matters: the toolbar host gives the parent of the outer splitter, which in turn is
    // the parent of the inner one, and the panes must be in place before they are linked and laid
    // out.
    QVBoxLayout* layout = CreateToolBarHost();
    CreateToolBar();
    QWidget* host = layout->parentWidget();

    m_outer = new CSplitterWnd;
    if (!m_outer->CreateStatic(host, 1, 2, 0, kOuterId))
        return false;
    layout->addWidget(m_outer, 1);
    setWidget(host);

    m_splitter = new CSplitterWndEx(this, nullptr);
    if (!m_splitter->CreateStatic(m_outer, 2, 2, SPLS_HSCROLL | SPLS_VSCROLL, kInnerId))
        return false;
    m_outer->SetPane(0, 0, m_splitter);
    auto* list = new CTempoListView(GetDocument());
    m_outer->SetPane(0, 1, list);
    // Kept at 1 or more, so that an empty font metric cannot make every size derived from it zero.
    const int W = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    const int h = std::max(1, QFontMetrics(CInterfaceFont::Normal()).height());
    m_outer->SetColumnInfo(0, 1000 * W, 0);
    // The list starts at width 0, which is what IsListShown takes as hidden; ToggleList gives it
    // its width.
    m_outer->SetColumnInfo(1, 0, 0);

    CreateGutter(m_splitter, GutterOptions());

    // Row 0 holds the ruler and the read-out's two lines (time, tempo).
    CTimeRulerView* ruler = CreateReadoutAndRuler(h);
    auto* scale = new CTempoLabelView(GetDocument());
    m_splitter->SetPane(1, 0, scale);
    if (!graph)
        graph = new CTempoView(GetDocument());
    m_splitter->SetPane(1, 1, graph);
    // Ideal size, then minimum: with h = 16 the graph row asks for 320 pixels and has a minimum of
    // 32.
    m_splitter->SetRowInfo(1, 20 * h, 2 * h);
    m_splitter->SetColumnInfo(0, 15 * W, 2 * W);

    // The graph keeps bare pointers to the frame and the ruler, so both must outlive its use of
    // them.
    graph->SetFrame(this);
    graph->SetRuler(ruler);
    scale->SetGraph(graph);
    ruler->SetMaxZoom(kMaxHorzZoom);

    ConnectScrollBars();
    m_outer->RecalcLayout();
    RecalcSplitterLayout();
    graph->setFocus();
    // Comes last because it asks the finished graph and ruler for the tool and the snap state.
    UpdateToolButtons();
    return true;
}

void CTempoViewFrame::InitialUpdatePanes()
{
    CTimeRulerView* ruler = GetTimeRuler();
    CTempoView* graph = GetGraph();
    if (!ruler || !graph)
        return;
    // The ruler's first update runs once; everything after this block is repeated on each call and
    // must stand that.
    if (!m_initialised) {
        m_initialised = true;
        ruler->OnInitialUpdate(GetDocument());
        ruler->SetMaxZoom(kMaxHorzZoom);
    }
    ruler->SyncPanes();
    if (m_gutter) {
        // The zooms are read from the panes themselves, so the faders only follow and are told not
        // to notify.
        m_gutter->SetVerticalZoomPos(graph->Graph().GetZoom(), false);
        m_gutter->SetHorizontalZoomPos(ruler->GetZoom(), false);
    }
    if (CTempoListView* list = GetListPane())
        list->Refill();
    UpdateToolButtons();
    OnUpdateFrameTitle();
}

void CTempoViewFrame::ConnectScrollBars()
{
    ConnectTimelineScrollBar(m_splitter->GetVScrollBar(1), [this](int code, int pos) {
        if (CTempoView* graph = GetGraph()) {
            // The graph takes the horizontal code in the low byte and the vertical in the high,
            // 0xFF meaning none: a vertical code of 5 becomes 0x05FF. The ruler's call below is
            // the mirror image, 0xFF05.
            graph->OnScroll(0xFFu | (static_cast<unsigned>(code) << 8), pos, true);
            graph->UpdateVScrollBar();
        }
    });
    ConnectTimelineScrollBar(m_splitter->GetHScrollBar(1), [this](int code, int pos) {
        if (CTimeRulerView* ruler = GetTimeRuler()) {
            ruler->OnScroll(static_cast<unsigned>(code) | 0xFF00u, pos, true);
            ruler->UpdateScrollBar();
            // The graph draws its time axis by the ruler, so it has to be repainted when the ruler
            // scrolls.
            if (CTempoView* graph = GetGraph())
                graph->update();
        }
    });
}

void CTempoViewFrame::SetVerticalZoomPos(int zoom, bool notify)
{
    if (m_gutter) {
        m_gutter->SetVerticalZoomPos(zoom, notify);
        // Zoom counts tempo units per pixel, so smaller is closer: at 1 only zooming out is left,
        // at 100 only zooming in, and between them both are enabled.
        m_gutter->EnableVerticalZoom(zoom > 1, zoom < 100);
    }
}

void CTempoViewFrame::SetLassoCheck(bool on)
{
    if (m_gutter)
        m_gutter->SetLassoCheck(on);
}

void CTempoViewFrame::EndLassoAfterZoom()
{
    // Posted: the select tool that asks is still running and goes with the lasso mode.
    QPointer<CTempoViewFrame> self(this);
    // With this as the context, Qt drops the call if the frame is destroyed before it is
    // delivered; self guards the body in the same way.
    QMetaObject::invokeMethod(
        this,
        [self] {
            // The mode is tested when the call runs, not when it is posted, so a lasso ended or
            // locked in the meantime is respected.
            CTempoView* graph = self ? self->GetGraph() : nullptr;
            // The Z key or a double-click's lock keeps the mode for further zooms.
            if (!graph || !graph->IsLassoMode() || graph->IsLassoByKey() ||
                (self->m_gutter && self->m_gutter->IsLassoLocked()))
                return;
            self->SetLassoCheck(false);
            graph->SetLasso(false);
        },
        Qt::QueuedConnection);
}

void CTempoViewFrame::UpdateToolButtons()
{
    CTempoView* graph = GetGraph();
    CTimeRulerView* ruler = GetTimeRuler();
    // Without a graph the type is 0, which matches none of the tool values 5 to 8, so no tool
    // button is checked.
    const int type = graph ? graph->GetToolType() : 0;
    for (auto& [id, action] : m_actions) {
        switch (id) {
        case ID_TOOL_SELECT: action->setChecked(type == CTempoView::kToolSelect); break;
        case ID_TOOL_DRAW: action->setChecked(type == CTempoView::kToolDraw); break;
        case ID_TOOL_DRAW_LINE: action->setChecked(type == CTempoView::kToolLine); break;
        case ID_TOOL_ERASE: action->setChecked(type == CTempoView::kToolErase); break;
        case ID_SNAP_TO_GRID: action->setChecked(ruler && ruler->GetSnapGrid().IsEnabled()); break;
        case ID_TEMPO_LIST: action->setChecked(IsListShown()); break;
        default: {
            CCmdUI ui(id);
            // The other buttons are asked through the same handler that runs them. An action is
            // touched only if the handler answered and set the enabled state; otherwise it stays
            // as it was.
            if (OnCmdMsg(id, &ui) && ui.EnableChanged())
                action->setEnabled(ui.IsEnabled());
            break;
        }
        }
    }
}

bool CTempoViewFrame::IsListShown() const
{
    return m_outer && m_outer->GetColumnSize(1) > 0;
}

void CTempoViewFrame::ToggleList()
{
    if (!m_outer)
        return;
    // The two columns share a fixed total: with 1000 pixels and W = 7, showing the list gives it
    // 168 and leaves the graph block 832, and hiding it gives back all 1000. In a total under 168
    // the graph block stops at 0.
    const int total = m_outer->GetColumnSize(0) + m_outer->GetColumnSize(1);
    const int W = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    const int width = IsListShown() ? 0 : 24 * W;
    m_outer->SetColumnInfo(1, width, 0);
    m_outer->SetColumnInfo(0, std::max(0, total - width), 0);
    m_outer->RecalcLayout();
    // Focus follows the change, so that keys do not stay with a list of no width.
    if (width > 0) {
        if (CTempoListView* list = GetListPane())
            list->GetList()->setFocus();
    } else if (CTempoView* graph = GetGraph()) {
        graph->setFocus();
    }
    UpdateToolButtons();
    TraceGeometryLater();
}

void CTempoViewFrame::TraceGeometryLater()
{
    // A zero timer waits for the event loop, so the running resize or toggle has returned before
    // the panes are traced. A frame destroyed first gets no call.
    QTimer::singleShot(0, this, [this] {
        TraceToolBarButtons(m_toolBar, m_actions);
        TraceViewPane("tempo-list", GetListPane());
    });
}

// --- state -----------------------------------------------------------------------------------

std::vector<uint8_t> CTempoViewFrame::MakeState()
{
    STempoViewState s;
    GetPlacement(s.placement);
    CTimeRulerView* ruler = GetTimeRuler();
    CTempoView* graph = GetGraph();
    // A missing ruler or graph is saved with a usable zoom, 10 or 1, so the record can still be
    // written.
    s.horzZoom = ruler ? ruler->GetZoom() : 10;
    s.verticalZoom = graph ? graph->Graph().GetZoom() : 1;
    s.stretchAudio = graph && graph->GetStretchAudio() ? 1 : 0;
    return EncodeTempoViewState(s);
}

bool CTempoViewFrame::SaveState(CFile& file)
{
    return WriteViewStateRecord(file, MakeState());
}

bool CTempoViewFrame::LoadState(CFile& file, const GUID& guid, uint32_t size, bool)
{
    // Both pairs name the same GUID and size because there is a single record layout; for that
    // reason old is not looked at afterwards.
    const SViewStateKinds kinds{CTempoViewFactory::kGuid, STempoViewState::kSize, CTempoViewFactory::kGuid,
                                STempoViewState::kSize};
    std::vector<uint8_t> bytes;
    bool old = false;
    STempoViewState state;
    // The record is read and decoded in full before any pane is touched, so a bad one leaves the
    // view as it was.
    if (!ReadViewStateRecord(file, guid, size, kinds, bytes, old) ||
        !DecodeTempoViewState(bytes.data(), bytes.size(), kMaxHorzZoom, state))
        return false;
    CTimeRulerView* ruler = GetTimeRuler();
    CTempoView* graph = GetGraph();
    if (ruler) {
        // Passes the present left time back in, so only the zoom changes.
        ruler->RestoreZoom(state.horzZoom, ruler->GetLeftTime());
        if (m_gutter)
            m_gutter->SetHorizontalZoomPos(state.horzZoom, true);
    }
    if (graph) {
        // The graph is set before the fader: if the fader's notice comes back through
        // OnVerticalZoomControl, the zoom is already equal and nothing more happens.
        graph->SetVerticalZoom(state.verticalZoom);
        SetVerticalZoomPos(state.verticalZoom, true);
        // A restored view starts with stretch audio off, whatever the record holds.
        graph->SetStretchAudio(false);
    }
    RestoreNormalPlacement(state.placement);
    return true;
}

// --- the view base ---------------------------------------------------------------------------

CAppViewFactory* CTempoViewFrame::GetFactory()
{
    return GetTempoViewFactory();
}

CView* CTempoViewFrame::GetView()
{
    return GetGraph();
}

void CTempoViewFrame::GetFrameTitle(std::string& title)
{
    BeginTimelineFrameTitle(GetDocument(), title);
    // Falls back to a built-in word when the string resource is empty, so the title still names
    // the view.
    const QString name = LoadUiString(kStrTempo);
    title += name.isEmpty() ? std::string("Tempo") : name.toStdString();
}

// --- commands --------------------------------------------------------------------------------

bool CTempoViewFrame::TranslateAccelerator(int key, Qt::KeyboardModifiers mods)
{
    return RunAccelerator(key, mods,
                          {{Qt::Key_A, ID_STRETCH_AUDIO}, {Qt::Key_D, ID_TOOL_DRAW}, {Qt::Key_E, ID_TOOL_ERASE},
                           {Qt::Key_L, ID_TOOL_DRAW_LINE}, {Qt::Key_N, ID_SNAP_TO_GRID}, {Qt::Key_S, ID_TOOL_SELECT}});
}

bool CTempoViewFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    CTempoView* graph = GetGraph();
    // With ui the call asks for a command's state and must change nothing; without it the command
    // runs. False means not handled, which is also the answer when the pane concerned is missing.
    switch (id) {
    case ID_SNAP_TO_GRID:
    case ID_ZOOM_IN_H:
    case ID_ZOOM_OUT_H:
        return OnRulerCommand(id, ui);
    case ID_TOOL_SELECT:
    case ID_TOOL_DRAW:
    case ID_TOOL_DRAW_LINE:
    case ID_TOOL_ERASE:
    case ID_STRETCH_AUDIO:
    case ID_ZOOM_IN_V:
    case ID_ZOOM_OUT_V:
        return graph && graph->OnCmdMsg(id, ui);
    case ID_TEMPO_LIST:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(IsListShown() ? 1 : 0);
        } else {
            ToggleList();
        }
        return true;
    case ID_TEMPO_INSERT:
    case ID_TEMPO_DELETE:
    case ID_TEMPO_PROPERTIES: {
        CTempoListView* list = GetListPane();
        return list && list->OnCmdMsg(id, ui);
    }
    case ID_LASSO:
        if (!ui && graph) {
            graph->SetLasso(!graph->IsLassoMode());
            // Reads the mode back from the graph instead of assuming the toggle, so the check
            // shows what the graph really holds.
            SetLassoCheck(graph->IsLassoMode());
        }
        return true;
    default:
        return false;
    }
}

void CTempoViewFrame::OnZoomInVertical(bool shift)
{
    if (CTempoView* graph = GetGraph())
        graph->OnZoomIn(shift);
}

void CTempoViewFrame::OnZoomOutVertical(bool shift)
{
    if (CTempoView* graph = GetGraph())
        graph->OnZoomOut(shift);
}

void CTempoViewFrame::OnVerticalZoomControl()
{
    CTempoView* graph = GetGraph();
    if (!graph || !m_gutter)
        return;
    // Rounds to the nearest whole zoom and keeps it in range: 12.6 gives 13, and 0.3 rounds to 0
    // and is raised to 1.
    const int zoom = std::clamp(static_cast<int>(m_gutter->VerticalZoomPos() + 0.5), 1, 100);
    // A fader move within the same whole number changes nothing, which spares a repaint.
    if (zoom != graph->Graph().GetZoom())
        graph->SetVerticalZoom(zoom);
}

void CTempoViewFrame::focusInEvent(QFocusEvent* e)
{
    CChildFrame::focusInEvent(e);
    // The frame has no keys of its own to edit with, so focus goes on to the graph.
    if (CTempoView* graph = GetGraph())
        graph->setFocus();
}

void CTempoViewFrame::resizeEvent(QResizeEvent* e)
{
    // The graph block takes a change of width; the list keeps its own.
    const int delta = e->size().width() - e->oldSize().width();
    // An old size that is not valid, as at a first resize, would give a false delta. Otherwise,
    // growing from 900 to 1000 adds 100 to the graph block.
    if (m_outer && e->oldSize().isValid() && delta != 0) {
        m_outer->SetColumnInfo(0, std::max(0, m_outer->GetColumnSize(0) + delta), 0);
        // Writes the list's present width back as its wanted width, so the next layout does not
        // alter it.
        m_outer->SetColumnInfo(1, std::max(0, m_outer->GetColumnSize(1)), 0);
    }
    CChildFrame::resizeEvent(e);
    TraceGeometryLater();
}
