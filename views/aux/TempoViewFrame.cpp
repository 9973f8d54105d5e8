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

// Our own faces of the tool-bar buttons (16 x 15).
QIcon ToolFace(int id)
{
    QImage image(16, 15, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    switch (id) {
    case ID_TOOL_SELECT: {
        const QPointF arrow[] = {{4, 1}, {4, 13}, {7, 10}, {9.5, 14}, {11, 13}, {8.5, 9}, {12, 9}};
        p.setBrush(Qt::white);
        p.drawPolygon(arrow, 7);
        break;
    }
    case ID_TOOL_DRAW: {
        const QPointF pencil[] = {{2, 13}, {3, 10}, {11, 2}, {13, 4}, {5, 12}};
        p.setBrush(QColor(240, 200, 80));
        p.drawPolygon(pencil, 5);
        break;
    }
    case ID_TOOL_DRAW_LINE:
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(QPointF(2, 13), QPointF(14, 2));
        break;
    case ID_TOOL_ERASE:
        p.setBrush(QColor(230, 140, 160));
        p.drawRect(QRectF(3, 5, 10, 6));
        break;
    case ID_SNAP_TO_GRID:
        p.setPen(QPen(QColor(160, 0, 0), 2));
        p.drawArc(QRectF(3, 4, 10, 9), 180 * 16, 180 * 16);
        p.drawLine(QPointF(3, 8.5), QPointF(3, 2));
        p.drawLine(QPointF(13, 8.5), QPointF(13, 2));
        break;
    case ID_STRETCH_AUDIO:
        p.drawLine(QPointF(1, 7.5), QPointF(15, 7.5));
        p.drawLine(QPointF(1, 7.5), QPointF(4, 4.5));
        p.drawLine(QPointF(15, 7.5), QPointF(12, 4.5));
        break;
    case ID_TEMPO_LIST:
        for (int y = 3; y <= 12; y += 3)
            p.drawLine(QPointF(2, y), QPointF(14, y));
        break;
    case ID_TEMPO_INSERT:
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(QPointF(8, 2), QPointF(8, 13));
        p.drawLine(QPointF(2.5, 7.5), QPointF(13.5, 7.5));
        break;
    case ID_TEMPO_DELETE:
        p.setPen(QPen(QColor(192, 0, 0), 2));
        p.drawLine(QPointF(3, 3), QPointF(13, 12));
        p.drawLine(QPointF(13, 3), QPointF(3, 12));
        break;
    default:
        p.setBrush(QColor(160, 196, 236));
        p.drawRect(QRectF(1.5, 3.5, 13, 8));
        break;
    }
    return QIcon(QPixmap::fromImage(image));
}

} // namespace

CTempoViewFrame::CTempoViewFrame(CTunemillDoc* doc, CTempoView* graph) : CChildFrame(doc, nullptr)
{
    OnCreateClient(graph);
    Frames()[doc] = this;
}

CTempoViewFrame::~CTempoViewFrame()
{
    SaveStateToRegistry();
    auto it = Frames().find(GetDocument());
    if (it != Frames().end() && it->second == this)
        Frames().erase(it);
}

CTempoViewFrame* CTempoViewFrame::FindFor(const CTunemillDoc* doc)
{
    auto it = Frames().find(doc);
    return it == Frames().end() ? nullptr : it->second;
}

CEmptyPaneView* CTempoViewFrame::GetReadoutPane() const
{
    return m_splitter ? dynamic_cast<CEmptyPaneView*>(m_splitter->GetPane(0, 0)) : nullptr;
}

CTimeRulerView* CTempoViewFrame::GetTimeRuler() const
{
    return m_splitter ? dynamic_cast<CTimeRulerView*>(m_splitter->GetPane(0, 1)) : nullptr;
}

CTempoLabelView* CTempoViewFrame::GetLabelPane() const
{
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

void CTempoViewFrame::CreateToolBar(QWidget* host)
{
    m_toolBar = new QToolBar(host);
    m_toolBar->setIconSize(QSize(16, 15));
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    const int groups[][4] = {{ID_TOOL_SELECT, ID_TOOL_DRAW, ID_TOOL_DRAW_LINE, ID_TOOL_ERASE},
                             {ID_SNAP_TO_GRID, ID_STRETCH_AUDIO, 0, 0},
                             {ID_TEMPO_LIST, 0, 0, 0},
                             {ID_TEMPO_INSERT, ID_TEMPO_DELETE, ID_TEMPO_PROPERTIES, 0}};
    bool first = true;
    for (const auto& group : groups) {
        if (!first)
            m_toolBar->addSeparator();
        first = false;
        for (int id : group) {
            if (!id)
                continue;
            QAction* action = m_toolBar->addAction(ToolFace(id), QString());
            action->setCheckable(id < ID_SNAP_TO_GRID || id == ID_SNAP_TO_GRID || id == ID_TEMPO_LIST);
            if (const SCommandInfo* info = FindCommandInfo(id)) {
                const QString prompt = QString::fromUtf8(info->prompt);
                action->setToolTip(prompt.mid(prompt.indexOf('\n') + 1));
            }
            QObject::connect(action, &QAction::triggered, m_toolBar, [this, id] {
                OnCmdMsg(id, nullptr);
                UpdateToolButtons();
            });
            m_actions.emplace_back(id, action);
        }
    }
}

bool CTempoViewFrame::OnCreateClient(CTempoView* graph)
{
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBar(host);
    layout->addWidget(m_toolBar);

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
    const int W = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    const int h = std::max(1, QFontMetrics(CInterfaceFont::Normal()).height());
    m_outer->SetColumnInfo(0, 1000 * W, 0);
    m_outer->SetColumnInfo(1, 0, 0);

    m_gutter = std::make_unique<CTimelineGutter>(GutterOptions());
    m_gutter->Create(m_splitter);

    auto* readout = new CEmptyPaneView;
    m_splitter->SetPane(0, 0, readout);
    auto* ruler = new CTimeRulerView;
    m_splitter->SetPane(0, 1, ruler);
    auto* scale = new CTempoLabelView(GetDocument());
    m_splitter->SetPane(1, 0, scale);
    if (!graph)
        graph = new CTempoView(GetDocument());
    m_splitter->SetPane(1, 1, graph);
    // Row 0 holds the ruler and the read-out's two lines (time, tempo).
    m_splitter->SetRowInfo(0, std::max({2 * h, 2 * CTimeRulerView::RowHeight(), CEmptyPaneView::RowHeightForLines(2)}), 2 * h);
    m_splitter->SetRowInfo(1, 20 * h, 2 * h);
    m_splitter->SetColumnInfo(0, 15 * W, 2 * W);

    graph->SetFrame(this);
    graph->SetRuler(ruler);
    scale->SetGraph(graph);
    ruler->SetMaxZoom(kMaxHorzZoom);

    ConnectScrollBars();
    m_outer->RecalcLayout();
    m_splitter->RecalcLayout();
    if (QScrollBar* bar = m_splitter->GetHScrollBar(0)) {
        bar->setRange(0, 0);
        bar->setEnabled(false);
    }
    graph->setFocus();
    UpdateToolButtons();
    return true;
}

void CTempoViewFrame::InitialUpdatePanes()
{
    CTimeRulerView* ruler = GetTimeRuler();
    CTempoView* graph = GetGraph();
    if (!ruler || !graph)
        return;
    if (!m_initialised) {
        m_initialised = true;
        ruler->OnInitialUpdate(GetDocument());
        ruler->SetMaxZoom(kMaxHorzZoom);
    }
    ruler->SyncPanes();
    if (m_gutter) {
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
    if (QScrollBar* bar = m_splitter->GetVScrollBar(1)) {
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
            const int code = TimelineScrollCode(action);
            CTempoView* graph = GetGraph();
            if (code == SB_NONE || !graph)
                return;
            graph->OnScroll(0xFFu | (static_cast<unsigned>(code) << 8), bar->sliderPosition(), true);
            graph->UpdateVScrollBar();
        });
    }
    if (QScrollBar* bar = m_splitter->GetHScrollBar(1)) {
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar](int action) {
            const int code = TimelineScrollCode(action);
            CTimeRulerView* ruler = GetTimeRuler();
            if (code == SB_NONE || !ruler)
                return;
            ruler->OnScroll(static_cast<unsigned>(code) | 0xFF00u, bar->sliderPosition(), true);
            ruler->UpdateScrollBar();
            if (CTempoView* graph = GetGraph())
                graph->update();
        });
    }
}

void CTempoViewFrame::SetReadout(const QString& text)
{
    if (CEmptyPaneView* readout = GetReadoutPane()) {
        readout->setWindowTitle(text);
        readout->update();
    }
}

QString CTempoViewFrame::GetReadout() const
{
    CEmptyPaneView* readout = GetReadoutPane();
    return readout ? readout->windowTitle() : QString();
}

void CTempoViewFrame::SetVerticalZoomPos(int zoom, bool notify)
{
    if (m_gutter) {
        m_gutter->SetVerticalZoomPos(zoom, notify);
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
    QMetaObject::invokeMethod(
        this,
        [self] {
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
    const int total = m_outer->GetColumnSize(0) + m_outer->GetColumnSize(1);
    const int W = std::max(1, CInterfaceFont::BoldAvgCharWidth());
    const int width = IsListShown() ? 0 : 24 * W;
    m_outer->SetColumnInfo(1, width, 0);
    m_outer->SetColumnInfo(0, std::max(0, total - width), 0);
    m_outer->RecalcLayout();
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
    const SViewStateKinds kinds{CTempoViewFactory::kGuid, STempoViewState::kSize, CTempoViewFactory::kGuid,
                                STempoViewState::kSize};
    std::vector<uint8_t> bytes;
    bool old = false;
    STempoViewState state;
    if (!ReadViewStateRecord(file, guid, size, kinds, bytes, old) ||
        !DecodeTempoViewState(bytes.data(), bytes.size(), kMaxHorzZoom, state))
        return false;
    CTimeRulerView* ruler = GetTimeRuler();
    CTempoView* graph = GetGraph();
    if (ruler) {
        ruler->RestoreZoom(state.horzZoom, ruler->GetLeftTime());
        if (m_gutter)
            m_gutter->SetHorizontalZoomPos(state.horzZoom, true);
    }
    if (graph) {
        graph->SetVerticalZoom(state.verticalZoom);
        SetVerticalZoomPos(state.verticalZoom, true);
        graph->SetStretchAudio(false);
    }
    SWindowPlacement wp = state.placement;
    if (wp.showCmd == 2 || wp.showCmd == 3)
        wp.showCmd = 1;
    RestorePlacement(wp);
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
    const QString name = LoadUiString(kStrTempo);
    title += name.isEmpty() ? std::string("Tempo") : name.toStdString();
}

// --- commands --------------------------------------------------------------------------------

bool CTempoViewFrame::TranslateAccelerator(int key, Qt::KeyboardModifiers mods)
{
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    int id = 0;
    switch (key) {
    case Qt::Key_A: id = ID_STRETCH_AUDIO; break;
    case Qt::Key_D: id = ID_TOOL_DRAW; break;
    case Qt::Key_E: id = ID_TOOL_ERASE; break;
    case Qt::Key_L: id = ID_TOOL_DRAW_LINE; break;
    case Qt::Key_N: id = ID_SNAP_TO_GRID; break;
    case Qt::Key_S: id = ID_TOOL_SELECT; break;
    default: return false;
    }
    OnCmdMsg(id, nullptr);
    UpdateToolButtons();
    return true;
}

bool CTempoViewFrame::OnCmdMsg(int id, CCmdUI* ui)
{
    CTimeRulerView* ruler = GetTimeRuler();
    CTempoView* graph = GetGraph();
    switch (id) {
    case ID_SNAP_TO_GRID:
    case ID_ZOOM_IN_H:
    case ID_ZOOM_OUT_H:
        if (!ruler || !ruler->OnCmdMsg(id, ui))
            return false;
        if (!ui && m_gutter)
            m_gutter->SetHorizontalZoomPos(ruler->GetZoom(), false);
        return true;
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
            SetLassoCheck(graph->IsLassoMode());
        }
        return true;
    default:
        return false;
    }
}

bool CTempoViewFrame::OnCommand(int id, int code, QWidget*)
{
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    CTimeRulerView* ruler = GetTimeRuler();
    CTempoView* graph = GetGraph();
    switch (id) {
    case ID_ZOOM_IN_V:
    case ID_ZOOM_OUT_V:
        if (graph && code == CTimelineGutter::kPressed) {
            if (id == ID_ZOOM_IN_V)
                graph->OnZoomIn(shift);
            else
                graph->OnZoomOut(shift);
        }
        return true;
    case ID_VZOOM_CONTROL:
        if (graph && m_gutter && code == CTimelineGutter::kControlChanged) {
            const int zoom = std::clamp(static_cast<int>(m_gutter->VerticalZoomPos() + 0.5), 1, 100);
            if (zoom != graph->Graph().GetZoom())
                graph->SetVerticalZoom(zoom);
        }
        return true;
    case ID_HZOOM_CONTROL:
        if (code == CTimelineGutter::kControlChanged && m_gutter)
            ApplyHorizontalZoomControl(*m_gutter, ruler);
        return true;
    case ID_ZOOM_IN_H:
    case ID_ZOOM_OUT_H:
        if (ruler && code == CTimelineGutter::kPressed) {
            ruler->OnCmdMsg(id, nullptr);
            if (m_gutter)
                m_gutter->SetHorizontalZoomPos(ruler->GetZoom(), false);
        }
        return true;
    case ID_LASSO:
        // The button toggles at its release; its press and the lock of a double-click (the
        // mode already on from the click before it) change nothing.
        if (code == CTimelineGutter::kClicked)
            OnCmdMsg(ID_LASSO, nullptr);
        return true;
    default:
        return false;
    }
}

void CTempoViewFrame::OnRecalcLayout(CSplitterWndEx* splitter)
{
    if (m_gutter)
        m_gutter->Layout(splitter);
}

int CTempoViewFrame::GetHorzScrollHeight()
{
    return CTimelineGutter::kSize;
}

int CTempoViewFrame::GetVertScrollWidth()
{
    return CTimelineGutter::kSize;
}

void CTempoViewFrame::focusInEvent(QFocusEvent* e)
{
    CChildFrame::focusInEvent(e);
    if (CTempoView* graph = GetGraph())
        graph->setFocus();
}

void CTempoViewFrame::resizeEvent(QResizeEvent* e)
{
    // The graph block takes a change of width; the list keeps its own.
    const int delta = e->size().width() - e->oldSize().width();
    if (m_outer && e->oldSize().isValid() && delta != 0) {
        m_outer->SetColumnInfo(0, std::max(0, m_outer->GetColumnSize(0) + delta), 0);
        m_outer->SetColumnInfo(1, std::max(0, m_outer->GetColumnSize(1)), 0);
    }
    CChildFrame::resizeEvent(e);
    TraceGeometryLater();
}
