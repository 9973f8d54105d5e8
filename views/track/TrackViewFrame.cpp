#include "views/track/TrackViewFrame.h"

#include "app/EmptyPaneView.h"
#include "app/doc/TunemillDoc.h"
#include "platform/ui/Controls.h"
#include "resources/CommandTable.h"
#include "song/Seq.h"
#include "ui/ButtonPainting.h"
#include "ui/ChkBit.h"
#include "ui/OurToolTipCtrl.h"
#include "ui/ValueControl.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "views/track/TrackPropsHeaderView.h"
#include "views/track/TrackView.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kSplitterId = 0xE900;
constexpr int kDoubleClickColumnBar = CSplitterWnd::hSplitterBar1;
constexpr int kMaxGridChars = 1000;

// Our own faces of the gutter buttons: plus, minus, a magnet for snap, a loop for the lasso.
QImage ButtonFace(int id)
{
    QImage image(13, 13, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 1.6));
    switch (id) {
    case CTrackViewFrame::ID_ZOOM_IN_H:
    case CTrackViewFrame::ID_ZOOM_IN_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 10.5));
        break;
    case CTrackViewFrame::ID_ZOOM_OUT_H:
    case CTrackViewFrame::ID_ZOOM_OUT_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        break;
    case CTrackViewFrame::ID_SNAP:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(160, 0, 0), 2.2));
        p.drawArc(QRectF(2.5, 1.5, 8, 8), 180 * 16, 180 * 16);
        p.drawLine(QPointF(2.5, 5.5), QPointF(2.5, 1.5));
        p.drawLine(QPointF(10.5, 5.5), QPointF(10.5, 1.5));
        break;
    default:
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::black, 1.2, Qt::DashLine));
        p.drawEllipse(QRectF(1.5, 2.5, 10, 7));
        break;
    }
    return image;
}

QString CommandTip(int id)
{
    const SCommandInfo* info = FindCommandInfo(id);
    if (!info)
        return QString();
    const QString prompt = QString::fromUtf8(info->prompt);
    const int newline = prompt.indexOf('\n');
    return newline >= 0 ? prompt.mid(newline + 1) : QString::fromUtf8(info->menuText);
}

// Scroll-bar actions as the scroll codes the panes understand.
int ScrollCode(int action)
{
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderToMinimum: return 6;
    case QAbstractSlider::SliderToMaximum: return 7;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return SB_NONE;
    }
}

} // namespace

CTrackViewFrame::CTrackViewFrame(CTunemillDoc* doc) : CChildFrame(doc, nullptr)
{
    OnCreateClient();
}

CTrackViewFrame::~CTrackViewFrame()
{
    delete m_toolTips;
}

CTrackView* CTrackViewFrame::GetTrackView() const
{
    return m_splitter ? dynamic_cast<CTrackView*>(m_splitter->GetPane(1, 0)) : nullptr;
}

CTrackPropsHeaderView* CTrackViewFrame::GetHeader() const
{
    return m_splitter ? dynamic_cast<CTrackPropsHeaderView*>(m_splitter->GetPane(0, 0)) : nullptr;
}

QWidget* CTrackViewFrame::GetClipsView() const
{
    return m_splitter ? m_splitter->GetPane(1, 1) : nullptr;
}

QWidget* CTrackViewFrame::GetButton(int id) const
{
    for (CChkBit* b : {m_zoomInH, m_zoomOutH, m_zoomInV, m_zoomOutV, m_snap, m_lasso})
        if (b && b->GetDlgCtrlID() == id)
            return b;
    return nullptr;
}

int CTrackViewFrame::ZoomControlLength() const
{
    return m_vZoom ? m_vZoom->GetLength() : 60;
}

bool CTrackViewFrame::OnCreateClient()
{
    const int L = CTrackView::LineHeight();
    const int W = CTrackView::CharWidth();
    m_splitter = new CSplitterWndEx(this, this);
    if (!m_splitter->CreateStatic(nullptr, 2, 2, SPLS_HSCROLL | SPLS_VSCROLL, kSplitterId))
        return false;
    setWidget(m_splitter);
    m_splitter->installEventFilter(this);

    m_toolTips = new COurToolTipCtrl;
    m_toolTips->Create(m_splitter);
    auto makeButton = [this](CChkBit*& button, int id, bool check, bool lock) {
        button = new CChkBit(0, lock);
        const unsigned style = static_cast<unsigned>(check ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | static_cast<unsigned>(WS_BORDER);
        button->CreateWithBitmap(QString(), style, CRect(0, 0, kGutter, kGutter), m_splitter, id, ButtonFace(id));
        m_toolTips->AddTool(button, CommandTip(id));
    };
    makeButton(m_zoomInH, ID_ZOOM_IN_H, false, false);
    makeButton(m_zoomOutH, ID_ZOOM_OUT_H, false, false);
    makeButton(m_lasso, ID_LASSO, true, true);
    makeButton(m_zoomInV, ID_ZOOM_IN_V, false, false);
    makeButton(m_zoomOutV, ID_ZOOM_OUT_V, false, false);
    makeButton(m_snap, ID_SNAP, true, false);
    auto makeZoom = [this](CZoomFader*& control, int id, float max, float initial, int orientation, int scale) {
        control = new CZoomFader(1, max, 1, max, initial, initial, scale, orientation, QStringLiteral("Zoom"),
                                 QString(), 1, RGB(0, 0, 0), RGB(0, 96, 192), 0, kGutter - 1, 60, 0, 0, 1, 0, 4, 1,
                                 m_splitter);
        control->Create(m_splitter, CRect(0, 0, kGutter, kGutter), id);
        control->SetMarkingCount(2);
        control->SetMarking(0, QStringLiteral("Out"), 1, 0);
        control->SetMarking(1, QStringLiteral("In"), max, 0);
        m_toolTips->AddTool(control, CommandTip(id));
    };
    makeZoom(m_vZoom, ID_VZOOM_CONTROL, 32.0f, 2.0f, 0, 0);
    makeZoom(m_hZoom, ID_HZOOM_CONTROL, 1000.0f, 10.0f, 1, 1);
    for (CChkBit* b : {m_zoomInH, m_zoomOutH, m_zoomInV, m_zoomOutV})
        b->m_bAutoRepeat = 1;

    auto* header = new CTrackPropsHeaderView;
    header->resize(1, 2 * L);
    m_splitter->SetPane(0, 0, header);
    auto* ruler = new CEmptyPaneView;
    m_splitter->SetPane(0, 1, ruler);
    m_splitter->SetRowInfo(0, 2 * L, 2 * L);
    auto* grid = new CTrackView(GetDocument());
    m_splitter->SetPane(1, 0, grid);
    auto* clips = new CEmptyPaneView;
    m_splitter->SetPane(1, 1, clips);
    m_splitter->SetRowInfo(1, 1000 * L, 2 * L);

    grid->SetClipsPane(clips);
    grid->SetHeader(header);
    header->SetGrid(grid);
    grid->SetVerticalZoom(m_verticalZoom);

    m_splitter->SetColumnInfo(0, 40 * W, 2 * W);
    m_rememberedGridWidth = 40 * W;
    ConnectScrollBars();
    m_splitter->RecalcLayout();
    grid->setFocus();
    grid->OnInitialUpdate();

    m_vZoom->SetPos(static_cast<float>(m_verticalZoom), 1);
    m_hZoom->SetPos(static_cast<float>(m_horzZoom), 1);
    UpdateZoomButtons();
    return true;
}

void CTrackViewFrame::ConnectScrollBars()
{
    for (int row = 0; row < 2; ++row) {
        QScrollBar* bar = m_splitter->GetVScrollBar(row);
        if (!bar)
            continue;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar, row](int action) {
            const int code = ScrollCode(action);
            QWidget* pane = m_splitter->GetPane(row, 0);
            if (code == SB_NONE || !pane)
                return;
            m_splitter->SyncScroll(pane, -1, code, bar->sliderPosition(), true);
            if (CTrackView* grid = GetTrackView())
                bar->setSliderPosition(row == 1 ? grid->FirstRow : 0);
        });
    }
    for (int col = 0; col < 2; ++col) {
        QScrollBar* bar = m_splitter->GetHScrollBar(col);
        if (!bar)
            continue;
        QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this, bar, col](int action) {
            const int code = ScrollCode(action);
            QWidget* pane = m_splitter->GetPane(1, col);
            if (code == SB_NONE || !pane)
                return;
            m_splitter->SyncScroll(pane, code, -1, bar->sliderPosition(), true);
            if (col == 0)
                if (CTrackView* grid = GetTrackView())
                    bar->setSliderPosition(grid->FirstColumn);
        });
    }
}

void CTrackViewFrame::UpdateZoomButtons()
{
    if (m_zoomInV)
        m_zoomInV->setEnabled(CanZoomInVertical());
    if (m_zoomOutV)
        m_zoomOutV->setEnabled(CanZoomOutVertical());
}

void CTrackViewFrame::ShowRows(int firstRow, bool rebuild)
{
    CTrackView* grid = GetTrackView();
    if (!grid)
        return;
    grid->FirstRow = std::clamp(firstRow, 0, CTrackView::kTrackCount - 1);
    grid->SetVerticalZoom(m_verticalZoom);
    grid->UpdateVertScrollBar();
    if (rebuild)
        grid->BuildCellPictures();
    if (QWidget* clips = GetClipsView())
        clips->update();
}

void CTrackViewFrame::PushVerticalZoom()
{
    CTrackView* grid = GetTrackView();
    m_history.emplace_back(m_verticalZoom, grid ? grid->FirstRow : 0);
}

void CTrackViewFrame::SetVerticalZoom(int factor)
{
    PushVerticalZoom();
    m_verticalZoom = std::clamp(factor, kMinZoom, kMaxZoom);
    CTrackView* grid = GetTrackView();
    const int height = grid ? grid->height() : 0;
    const int rows = height / (m_verticalZoom * CTrackView::LineHeight());
    const int current = GetDocument() ? GetDocument()->GetCurrentTrack() : 0;
    ShowRows(std::max(0, current - rows / 2), true);
    UpdateZoomButtons();
}

bool CTrackViewFrame::PopVerticalZoom()
{
    if (m_history.empty())
        return false;
    const auto [factor, track] = m_history.back();
    m_verticalZoom = factor;
    if (CTrackView* grid = GetTrackView())
        grid->FirstRow = track;
    if (m_vZoom)
        m_vZoom->SetPos(static_cast<float>(factor), 1);
    m_history.pop_back();
    ShowRows(track, true);
    UpdateZoomButtons();
    return true;
}

void CTrackViewFrame::ZoomToRows(int first, int last, bool repaint)
{
    PushVerticalZoom();
    CTrackView* grid = GetTrackView();
    const int height = grid ? grid->height() : 0;
    const float perRow = static_cast<float>(height) / static_cast<float>(std::max(1, last - first + 1));
    const int factor = static_cast<int>(std::floor(perRow / CTrackView::LineHeight()));
    m_verticalZoom = std::clamp(factor > 0 ? factor : 1, kMinZoom, kMaxZoom);
    first = std::clamp(first, 0, CTrackView::kTrackCount - 1);
    if (grid) {
        grid->FirstRow = first;
        grid->SetVerticalZoom(m_verticalZoom);
    }
    if (CTunemillDoc* doc = GetDocument()) {
        const int before = doc->SetCurrentTrack(first);
        doc->NotifyViews(nullptr, 20, static_cast<intptr_t>((first << 16) | (before & 0xFFFF)));
    }
    if (grid) {
        grid->UpdateVertScrollBar();
        if (repaint) {
            grid->BuildCellPictures();
            if (QWidget* clips = GetClipsView())
                clips->update();
        }
    }
    UpdateZoomButtons();
}

void CTrackViewFrame::OnZoomInVertical(bool shift)
{
    if (m_verticalZoom >= kMaxZoom)
        return;
    const int factor = (shift || m_verticalZoom + 1 >= kMaxZoom) ? kMaxZoom : m_verticalZoom + 1;
    SetVerticalZoom(factor);
    if (m_vZoom)
        m_vZoom->SetPos(static_cast<float>(factor), 1);
}

void CTrackViewFrame::OnZoomOutVertical(bool shift)
{
    if (m_verticalZoom <= kMinZoom)
        return;
    const int factor = (shift || m_verticalZoom < 2) ? kMinZoom : m_verticalZoom - 1;
    SetVerticalZoom(factor);
    if (m_vZoom)
        m_vZoom->SetPos(static_cast<float>(factor), 1);
}

void CTrackViewFrame::OnVerticalZoomControl()
{
    if (!m_vZoom)
        return;
    const int value = static_cast<int>(m_vZoom->GetPos());
    if (value >= kMinZoom && value <= kMaxZoom && value != m_verticalZoom)
        SetVerticalZoom(value);
}

void CTrackViewFrame::OnHorizontalZoomControl()
{
    if (!m_hZoom)
        return;
    m_horzZoom = std::clamp(static_cast<int>(m_hZoom->GetPos()), 1, 1000);
}

TrackViewState CTrackViewFrame::MakeState() const
{
    TrackViewState s;
    // The placement is the view base's to fill; the frame keeps a normal one of its own size.
    const auto put = [&s](size_t at, int32_t v) {
        for (int i = 0; i < 4; ++i)
            s.placement[at + i] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    put(0, static_cast<int32_t>(TrackViewState::kPlacementSize));
    s.SetShowCmd(isMaximized() ? TrackViewState::SW_SHOWMAXIMIZED
                               : isMinimized() ? TrackViewState::SW_SHOWMINIMIZED : TrackViewState::SW_SHOWNORMAL);
    put(28, x());
    put(32, y());
    put(36, x() + width());
    put(40, y() + height());
    s.gridChars = m_splitter ? m_splitter->GetColumnSize(0) / CTrackView::CharWidth() : 40;
    s.horzZoom = m_horzZoom;
    s.verticalZoom = m_verticalZoom;
    s.snapEnabled = m_snapEnabled ? 1 : 0;
    s.snapMoveMode = m_snapMoveMode;
    s.gridLength = m_snapEnabled ? m_snapGridLength : 1;
    return s;
}

std::vector<uint8_t> CTrackViewFrame::SaveState() const
{
    return EncodeTrackViewState(MakeState());
}

bool CTrackViewFrame::LoadState(const uint8_t* data, size_t size, bool old)
{
    CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
    TrackViewState state;
    if (!DecodeTrackViewState(data, size, old, song ? song->GetTimebase() : 120, state))
        return false;
    ApplyState(state);
    return true;
}

void CTrackViewFrame::ApplyState(TrackViewState s)
{
    // A damaged record must not give a zoom or a width the panes cannot draw.
    m_horzZoom = std::clamp(s.horzZoom, 1, 1000);
    m_snapEnabled = s.snapEnabled != 0;
    m_verticalZoom = std::clamp(s.verticalZoom, kMinZoom, kMaxZoom);
    if (CTrackView* grid = GetTrackView())
        grid->SetVerticalZoom(m_verticalZoom);
    if (m_hZoom)
        m_hZoom->SetPos(static_cast<float>(m_horzZoom), 1);
    if (m_vZoom)
        m_vZoom->SetPos(static_cast<float>(m_verticalZoom), 1);
    m_snapMoveMode = s.snapMoveMode ? 1 : 0;
    m_snapGridLength = s.gridLength;
    m_snapEnabled = s.gridLength > 1 || s.gridLength == -1;
    if (m_snap)
        m_snap->SetCheck(m_snapEnabled ? 1 : 0);
    const int W = CTrackView::CharWidth();
    const int chars = std::clamp(s.gridChars, 2, kMaxGridChars);
    if (m_splitter) {
        m_splitter->SetColumnInfo(0, chars * W, 2 * W);
        m_splitter->RecalcLayout();
    }
    m_rememberedGridWidth = chars * W;
    if (CTrackView* grid = GetTrackView())
        grid->BuildCellPictures();
    if (s.ShowCmd() == TrackViewState::SW_SHOWMINIMIZED || s.ShowCmd() == TrackViewState::SW_SHOWMAXIMIZED)
        s.SetShowCmd(TrackViewState::SW_SHOWNORMAL);
    UpdateZoomButtons();
}

void CTrackViewFrame::UpdateAllViews(CView* sender, int hint, intptr_t arg)
{
    if (CTrackView* grid = GetTrackView())
        grid->OnUpdate(hint, arg);
    (void)sender;
}

bool CTrackViewFrame::OnCommand(int id, int code, QWidget*)
{
    const bool shift = QApplication::keyboardModifiers() & Qt::ShiftModifier;
    switch (id) {
    case ID_ZOOM_IN_V:
        if (code == CChkBit::kPressed)
            OnZoomInVertical(shift);
        return true;
    case ID_ZOOM_OUT_V:
        if (code == CChkBit::kPressed)
            OnZoomOutVertical(shift);
        return true;
    case ID_VZOOM_CONTROL:
        if (code == ZFN_CHANGED)
            OnVerticalZoomControl();
        return true;
    case ID_HZOOM_CONTROL:
        if (code == ZFN_CHANGED)
            OnHorizontalZoomControl();
        return true;
    case ID_LASSO:
        m_lassoMode = !m_lassoMode;
        return true;
    case ID_SNAP:
        m_snapEnabled = !m_snapEnabled;
        return true;
    default:
        return false;
    }
}

void CTrackViewFrame::OnRecalcLayout(CSplitterWndEx* splitter)
{
    const int F = ZoomControlLength();
    auto hide = [](QWidget* w) {
        if (w) {
            w->setGeometry(-1, -1, 0, 0);
            w->hide();
        }
    };
    if (QScrollBar* bar = splitter->GetVScrollBar(1)) {
        const QRect g = bar->geometry();
        const int w = g.width();
        if (g.height() < F + 3 * w) {
            for (QWidget* c : std::initializer_list<QWidget*>{m_lasso, m_zoomOutV, m_vZoom, m_zoomInV})
                hide(c);
        } else {
            bar->setGeometry(g.x(), g.y(), w, g.height() - (F + 3 * w));
            int y = g.y() + g.height() - (F + 3 * w);
            for (QWidget* c : std::initializer_list<QWidget*>{m_lasso, m_zoomOutV, m_vZoom, m_zoomInV}) {
                if (!c)
                    continue;
                const int h = c == m_vZoom ? F : w;
                c->setGeometry(g.x(), y, w, h);
                c->show();
                y += h;
            }
        }
    }
    if (QScrollBar* bar = splitter->GetHScrollBar(1)) {
        const QRect g = bar->geometry();
        const int h = g.height();
        if (g.width() < 3 * h + F) {
            for (QWidget* c : std::initializer_list<QWidget*>{m_snap, m_zoomOutH, m_hZoom, m_zoomInH})
                hide(c);
        } else {
            bar->setGeometry(g.x(), g.y(), g.width() - (3 * h + F), h);
            int x = g.x() + g.width() - (3 * h + F);
            for (QWidget* c : std::initializer_list<QWidget*>{m_snap, m_zoomOutH, m_hZoom, m_zoomInH}) {
                if (!c)
                    continue;
                const int w = c == m_hZoom ? F : h;
                c->setGeometry(x, g.y(), w, h);
                c->show();
                x += w;
            }
        }
    }
}

void CTrackViewFrame::OnSplitterDblClk(int hit)
{
    CTrackView* grid = GetTrackView();
    if (hit != kDoubleClickColumnBar || !grid || !m_splitter)
        return;
    const int full = FullColumnsWidth(grid->Columns) * CTrackView::CharWidth();
    const int current = m_splitter->GetColumnSize(0);
    if (current == full) {
        m_splitter->SetColumnInfo(0, m_rememberedGridWidth, 2 * CTrackView::CharWidth());
    } else {
        m_rememberedGridWidth = current;
        m_splitter->SetColumnInfo(0, full, 2 * CTrackView::CharWidth());
    }
    m_splitter->RecalcLayout();
}

void CTrackViewFrame::focusInEvent(QFocusEvent* e)
{
    CChildFrame::focusInEvent(e);
    if (CTrackView* grid = GetTrackView())
        grid->setFocus();
}

void CTrackViewFrame::changeEvent(QEvent* e)
{
    CChildFrame::changeEvent(e);
    if (e->type() == QEvent::PaletteChange)
        if (CTrackView* grid = GetTrackView())
            grid->BuildCellPictures();
}
