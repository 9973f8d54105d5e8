/*
 * Builds the audio window from its pane, time ruler, label strip, scroll bars and zoom controls,
 * and keeps the axes, rows, snap grid and current tool they share. Horizontal positions are
 * samples and vertical ones row units; zoom is units per pixel, so a larger value shows more and
 * looks smaller. Scrolling and zooming change an axis, which reaches the scroll bar and windows
 * through a small adapter. Document hints repaint, move the now line or have the rows rebuilt, and
 * a rebuild renews boundaries, extents, scroll bars and faders in that order. The constructor
 * creates the windows, but rows and tool wait for OnInitialUpdate or a layout record, since the
 * first needs the song.
 */
#include "views/audio/AudioView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/RemoveMarker.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/SysColor.h"
#include "resources/CommandIds.h"
#include "resources/CommandTable.h"
#include "resources/pictures/DragCopy.xpm"
#include "resources/pictures/DragMove.xpm"
#include "resources/pictures/LassoZoom.xpm"
#include "resources/pictures/MarkerCopy.xpm"
#include "resources/pictures/MarkerDrag.xpm"
#include "resources/pictures/MarkerMove.xpm"
#include "resources/pictures/MoveClip.xpm"
#include "resources/pictures/PtrFourWay.xpm"
#include "resources/pictures/PtrLeftRight.xpm"
#include "resources/pictures/PtrUpDown.xpm"
#include "resources/pictures/Tabletop.xpm"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/ButtonPainting.h"
#include "ui/ChkBit.h"
#include "ui/OurToolTipCtrl.h"
#include "ui/ValueControl.h"
#include "ui/ZoomFader.h"
#include "ui/ZoomedFader.h"
#include "views/audio/AudioLabelWnd.h"
#include "views/audio/AudioPaneWnd.h"
#include "views/audio/AudioRulerWnd.h"
#include "views/audio/AudioTool.h"
#include "views/audio/AudioToolLine.h"
#include "views/audio/AudioToolScissors.h"
#include "views/audio/AudioToolScrub.h"
#include "views/audio/AudioToolSelect.h"
#include "views/audio/AudioViewFrame.h"
#include "views/base/AppViews.h"
#include "views/base/ViewHost.h"
#include "views/timeline/PictureCursor.h"
#include "views/timeline/TimeRulerView.h"
#include "views/timeline/TimelineFrame.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QFocusEvent>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The pencil and the scrub's speaker, drawn: no picture of ours has them.
QCursor DrawnCursor(int which)
{
    // A value other than kCursorPencil gets the speaker. Each hot spot lies on the drawing: (1,
    // 20) is the pencil's tip, the first point of its polygon, and (1, 10) is halfway down the
    // speaker's left edge, which runs from 7 to 13. Moving a shape means moving its hot spot too.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.3));
    if (which == CAudioView::kCursorPencil) {
        const QPointF pencil[] = {{1, 20}, {3, 14}, {15, 2}, {19, 6}, {7, 18}};
        p.setBrush(QColor(240, 200, 80));
        p.drawPolygon(pencil, 5);
        return QCursor(QPixmap::fromImage(image), 1, 20);
    }
    p.setBrush(Qt::black);
    p.drawRect(QRectF(1, 7, 4, 6));
    p.drawPolygon(QPolygonF({{5, 7}, {11, 2}, {11, 18}, {5, 13}}));
    p.setBrush(Qt::NoBrush);
    // Qt counts arc angles in sixteenths of a degree, so the sound wave starts at -60 degrees and
    // sweeps 120, bulging to the right, away from the speaker.
    p.drawArc(QRectF(10, 5, 8, 10), -60 * 16, 120 * 16);
    return QCursor(QPixmap::fromImage(image), 1, 10);
}

// The audio view that last took the keyboard focus. Losing the focus does not clear it; the
// destructor does, so it does not outlive its view.
CAudioView* g_activeAudioView = nullptr;

// Our faces of the view's buttons: plus, minus and a dashed loop for the lasso.
QImage AudioButtonFace(int id)
{
    // An id that is no zoom command falls to the default case and gets the dashed loop, so a
    // further button needs a case of its own here.
    QImage image(13, 13, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 2));
    switch (id) {
    case ID_ZOOM_IN_H:
    case ID_ZOOM_IN_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        p.drawLine(QPointF(6.5, 2.5), QPointF(6.5, 10.5));
        break;
    case ID_ZOOM_OUT_H:
    case ID_ZOOM_OUT_V:
        p.drawLine(QPointF(2.5, 6.5), QPointF(10.5, 6.5));
        break;
    default:
        p.setPen(QPen(Qt::black, 1, Qt::DashLine));
        p.drawEllipse(QRectF(1.5, 2.5, 10, 7));
        break;
    }
    return image;
}

// A command's prompt may hold a long text and a tip parted by a newline: "Show more time\nZoom
// Out" gives "Zoom Out". Without a newline the menu text serves, and an unknown id gives an empty
// string.
QString AudioCommandTip(int id)
{
    const SCommandInfo* info = FindCommandInfo(id);
    if (!info)
        return QString();
    const QString prompt = QString::fromUtf8(info->prompt);
    const int newline = prompt.indexOf('\n');
    return newline >= 0 ? prompt.mid(newline + 1) : QString::fromUtf8(info->menuText);
}

} // namespace

// The pane, its scroll bar and the window that scrolls along, for one axis.
class CAudioView::CAxisWindows : public IAudioAxisWindows {
public:
    // One adapter serves each axis; the flag picks width or height, which scroll bar, and whether
    // the ruler or the label strip is refreshed along with the pane.
    CAxisWindows(CAudioView* view, bool horizontal) : m_view(view), m_horizontal(horizontal) {}
    int VisibleSize() const override
    {
        // Gives 0 while there is no pane, so code that divides by the visible size has to guard
        // against it, as ZoomToRange and ZoomToRows do.
        QWidget* pane = m_view->m_pane;
        return pane ? (m_horizontal ? pane->width() : pane->height()) : 0;
    }
    void SetScrollBar(bool enabled, int range, int thumb) override
    {
        QScrollBar* bar = m_horizontal ? m_view->m_hScroll : m_view->m_vScroll;
        if (!bar)
            return;
        // Blocking keeps the bar from reporting values the axis itself writes. The range goes in
        // before the value because the bar clamps a value to its current range: with an old range
        // of 100, a thumb of 300 set first would end at 100.
        const QSignalBlocker block(bar);
        bar->setEnabled(enabled);
        bar->setRange(0, range);
        bar->setPageStep(std::max(1, VisibleSize()));
        bar->setValue(thumb);
    }
    void ScrollWindows(int shift) override
    {
        // The now line and the drawn overlays move with the content: the pane repaints whole.
        InvalidateWindows();
        (void)shift;
    }
    void InvalidateWindows() override
    {
        if (m_view->m_pane)
            m_view->m_pane->update();
        // The ruler shares only the time axis and the labels only the row axis, so scrolling one
        // way leaves the other strip unpainted.
        if (QWidget* second = m_horizontal ? static_cast<QWidget*>(m_view->m_ruler) : m_view->m_labels)
            second->update();
    }

private:
    // Not owned: the view holds both adapters and so outlives them.
    CAudioView* m_view;
    bool m_horizontal;
};

namespace {

// The pictures' width: the primary screen's.
int ScreenWidth()
{
    // Read once, when the view constructs its picture cache; 1920 stands in when there is no
    // screen to ask.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 1920;
}

} // namespace

// Order matters in this constructor: the shared metrics are computed from the style's scroll bar
// thickness before CreateChildren, which sizes the buttons and faders by them.
CAudioView::CAudioView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent), m_cache(ScreenWidth())
{
    m_timeFormat = AudioViewDefaults().timeFormat;
    const QStyle* style = QApplication::style();
    const int extent = style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 18;
    AudioViewMetrics() = SAudioViewMetrics::Compute(extent, extent);
    m_snap.Init(false, false);
    // A cursor's index is its place in the order of adding: these eleven take 0 to 10, then
    // vertical sizing 11, horizontal sizing 12, the pencil 13 and the speaker 14. Inserting a
    // picture in the middle shifts the ones after it.
    const char* const* pictures[] = {Tabletop_xpm,   DragMove_xpm,   DragCopy_xpm,     MoveClip_xpm,
                                     LassoZoom_xpm,  MarkerDrag_xpm, MarkerCopy_xpm,   MarkerMove_xpm,
                                     PtrFourWay_xpm, PtrLeftRight_xpm, PtrUpDown_xpm};
    for (const char* const* xpm : pictures)
        m_cursors.push_back(PictureCursor(xpm));
    m_cursors.emplace_back(Qt::SizeVerCursor);
    m_cursors.emplace_back(Qt::SizeHorCursor);
    m_cursors.push_back(DrawnCursor(kCursorPencil));
    m_cursors.push_back(DrawnCursor(kCursorScrub));
    if (IViewHost* host = IViewHost::GetInstalled())
        m_panRightOnTop = host->GetIniInt("PanEnvelopeRightOnTop", 0, "Audio View") != 0;
    // Qt no longer clears the background for this widget, so paintEvent has to fill its whole
    // rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Focus by click as well as by Tab; focusInEvent relies on it to make this the active view.
    setFocusPolicy(Qt::StrongFocus);
    CreateChildren();
}

void CAudioView::SetLinePreview(int row, int64_t from, int64_t to, int64_t level, int64_t change)
{
    // Only stores the values; nothing is repainted here.
    m_preview = {row, from, to, level, change};
}

CAudioView::~CAudioView()
{
    // The tool is cancelled, then detached, then destroyed while the view's windows and axes still
    // exist, since it holds on to this view.
    if (m_tool) {
        m_tool->Cancel();
        m_tool->Detach();
        m_tool.reset();
    }
    if (g_activeAudioView == this)
        g_activeAudioView = nullptr;
}

// Null until an audio view has had the focus, and again once that view is destroyed, so callers
// check it.
CAudioView* CAudioView::GetActive()
{
    return g_activeAudioView;
}

// Null without a document as well as without a song, which is why the methods here test the result
// before using it.
CSeq* CAudioView::GetSong() const
{
    return GetDocument() ? GetDocument()->GetSong() : nullptr;
}

// Creates the windows before the axes, whose adapters ask the pane for its size, and the axes
// before the faders, which copy their limits and current zoom.
void CAudioView::CreateChildren()
{
    IViewHost* host = IViewHost::GetInstalled();
    // Runs before the zooms are read from the defaults further down. Without a host the setting
    // counts as on.
    ResetAudioViewDefaults(host ? host->GetIniInt("DrawPlayingAudio", 1) != 0 : true);
    m_snap.SetOwner(GetDocument());
    if (CSeq* song = GetSong())
        m_sampleRate = song->GetSampleRate();

    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    SetDlgCtrlID(m_hScroll, kHScrollId);
    m_vScroll = new QScrollBar(Qt::Vertical, this);
    SetDlgCtrlID(m_vScroll, kVScrollId);
    m_sizeBox = new QWidget(this);
    SetDlgCtrlID(m_sizeBox, kSizeBoxId);
    m_ruler = new CAudioRulerWnd(this, this);
    SetDlgCtrlID(m_ruler, kRulerId);
    m_labels = new CAudioLabelWnd(this, this);
    SetDlgCtrlID(m_labels, kLabelId);
    m_pane = new CAudioPaneWnd(this, this);
    SetDlgCtrlID(m_pane, kPaneId);
    // A click on a scroll bar leaves the keyboard focus where it was.
    for (QScrollBar* bar : {m_hScroll, m_vScroll})
        bar->setFocusPolicy(Qt::NoFocus);
    // Qt emits actionTriggered after moving sliderPosition but before changing value, so the
    // handler reads sliderPosition; value() would still be the old place. Actions without a scroll
    // code are dropped.
    QObject::connect(m_hScroll, &QAbstractSlider::actionTriggered, m_hScroll, [this](int action) {
        const int code = TimelineScrollCode(action);
        if (code != SB_NONE)
            OnHScroll(code, m_hScroll->sliderPosition());
    });
    QObject::connect(m_vScroll, &QAbstractSlider::actionTriggered, m_vScroll, [this](int action) {
        const int code = TimelineScrollCode(action);
        if (code != SB_NONE)
            OnVScroll(code, m_vScroll->sliderPosition());
    });

    const SAudioViewDefaults& d = AudioViewDefaults();
    m_hWindows = std::make_unique<CAxisWindows>(this, true);
    m_vWindows = std::make_unique<CAxisWindows>(this, false);
    // The largest zoom is passed before the smallest: up to 10000 samples per pixel zoomed out,
    // down to 1/32 of a sample per pixel zoomed in.
    m_h.Setup(d.horizontalZoom, 128, 10000.0f, 0.03125f, CAudioAxis::kHorizontal, m_hWindows.get());
    m_v.Setup(d.verticalZoom, 16, 1500.0f, 2.0f, CAudioAxis::kVertical, m_vWindows.get());

    m_toolTips = std::make_unique<COurToolTipCtrl>();
    m_toolTips->Create(this);
    const SAudioViewMetrics& m = AudioViewMetrics();
    for (int id : {ID_ZOOM_IN_H, ID_ZOOM_OUT_H, ID_LASSO, ID_ZOOM_IN_V, ID_ZOOM_OUT_V}) {
        const bool check = id == ID_LASSO;
        auto* button = new CChkBit(0, false);
        const unsigned style =
            static_cast<unsigned>(check ? BS_AUTOCHECKBOX : BS_PUSHBUTTON) | static_cast<unsigned>(WS_BORDER);
        button->CreateWithBitmap(QString(), style, CRect(0, 0, m.W, m.H), this, id, AudioButtonFace(id));
        // Holding a zoom button keeps zooming, while the lasso is a check box that toggles and
        // must not repeat.
        if (!check)
            button->m_bAutoRepeat = 1;
        m_toolTips->AddTool(button, AudioCommandTip(id));
        m_buttons.push_back(button);
    }
    // Both faders run from the axis's largest zoom, marked Out, to its smallest, marked In,
    // because a smaller number of units per pixel magnifies. The orientation also picks the
    // thickness: the button height for the horizontal fader (1), the button width for the vertical
    // one (0).
    auto makeFader = [this, &m](CZoomFader*& fader, int id, const CAxisWindows*, const CAudioAxis& axis, int orientation) {
        fader = new CZoomFader(axis.GetMaxZoom(), axis.GetMinZoom(), axis.GetMaxZoom(), axis.GetMinZoom(),
                               axis.GetZoom(), axis.GetZoom(), 1, orientation, QStringLiteral("Zoom"), QString(), 1,
                               RGB(0, 0, 0), RGB(0, 96, 192), 0, (orientation ? m.H : m.W) - 1, 60, 0, 0, 1, 0, 4, 0,
                               this);
        fader->Create(this, CRect(0, 0, m.W, m.H), id);
        fader->SetMarkingCount(2);
        fader->SetMarking(0, QStringLiteral("Out"), axis.GetMaxZoom(), 0);
        fader->SetMarking(1, QStringLiteral("In"), axis.GetMinZoom(), 0);
        m_toolTips->AddTool(fader, AudioCommandTip(id));
    };
    makeFader(m_vFader, ID_VZOOM_CONTROL, m_vWindows.get(), m_v, 0);
    makeFader(m_hFader, ID_HZOOM_CONTROL, m_hWindows.get(), m_h, 1);
}

// Finds the zoom and lasso buttons and the two faders by command id; any other id gives null,
// which the layout code tests for.
QWidget* CAudioView::GetControl(int id) const
{
    for (CChkBit* b : m_buttons)
        if (b->GetDlgCtrlID() == id)
            return b;
    if (id == ID_VZOOM_CONTROL)
        return m_vFader;
    if (id == ID_HZOOM_CONTROL)
        return m_hFader;
    return nullptr;
}

// Stacks the right column upwards from the bottom. With H 18, Z 60, TOP 30 and a height of 500,
// the scroll bar runs from 30 to 368, the lasso to 386, zoom out to 404, the fader to 464, zoom in
// to 482 and the size box to 500. A change to one height has to be carried into the offsets above
// it.
void CAudioView::LayoutChildren()
{
    // A resize can arrive before the children exist, and a minimised window has no useful size.
    if (isMinimized() || !m_pane)
        return;
    const SAudioViewMetrics& m = AudioViewMetrics();
    const int cx = width(), cy = height();
    const int W = m.W, H = m.H, Z = m_vFader ? m_vFader->GetLength() : 60;
    m_labels->setGeometry(0, m.TOP, m.LW, std::max(0, cy - m.TOP));
    m_ruler->setGeometry(m.LW + 1, 0, std::max(0, cx - W - m.LW), m.TOP);
    m_vScroll->setGeometry(cx - W, m.TOP, W, std::max(0, cy - 4 * H - m.TOP - Z));
    if (QWidget* b = GetControl(ID_LASSO))
        b->setGeometry(cx - W, cy - 4 * H - Z, W, H);
    if (QWidget* b = GetControl(ID_ZOOM_OUT_V))
        b->setGeometry(cx - W, cy - 3 * H - Z, W, H);
    m_vFader->setGeometry(cx - W, cy - 2 * H - Z, W, Z);
    if (QWidget* b = GetControl(ID_ZOOM_IN_V))
        b->setGeometry(cx - W, cy - 2 * H, W, H);
    // The bottom row is built the same way from the right: the bar's width ends it at cx - 3W - Z,
    // exactly where the zoom out button begins. Widths are held at 0 or more for very small
    // windows.
    m_hScroll->setGeometry(m.LW + 1, cy - H, std::max(0, cx - 3 * W - m.LW - Z - 1), H);
    if (QWidget* b = GetControl(ID_ZOOM_OUT_H))
        b->setGeometry(cx - 3 * W - Z, cy - H, W, H);
    m_hFader->setGeometry(cx - 2 * W - Z, cy - H, Z, H);
    if (QWidget* b = GetControl(ID_ZOOM_IN_H))
        b->setGeometry(cx - 2 * W, cy - H, W, H);
    m_sizeBox->setGeometry(cx - W, cy - H, W, H);
    // A maximised frame cannot be sized by its corner, so the box is hidden and disabled there.
    const bool maximised = m_frame && m_frame->isMaximized();
    m_sizeBox->setVisible(!maximised);
    m_sizeBox->setEnabled(!maximised);
    m_pane->setGeometry(m.LW, m.TOP, std::max(0, cx - W - m.LW), std::max(0, cy - H - m.TOP));
    // Comes after the pane's new geometry, since the page step and the visible range are taken
    // from the pane's size.
    m_h.UpdateScrollBar();
    m_v.UpdateScrollBar();
    // Each layout puts the now line back in the middle, so a resize gives up the previous scroll
    // position. A negative now time leaves it alone.
    if (m_now >= 0)
        CentreHorizontal(m_now, true);
}

void CAudioView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    LayoutChildren();
}

void CAudioView::paintEvent(QPaintEvent*)
{
    // The view's own surface is the corner above the label strip and the gap beside the ruler.
    QPainter p(this);
    // The children cover the rest, so only these bits of the fill stay visible. The highlight line
    // closes the corner just above the labels.
    const SAudioViewMetrics& m = AudioViewMetrics();
    const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
    p.fillRect(rect(), face);
    p.setPen(ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
    p.drawLine(0, m.TOP - 1, m.LW, m.TOP - 1);
}

void CAudioView::focusInEvent(QFocusEvent* e)
{
    CView::focusInEvent(e);
    g_activeAudioView = this;
}

// --- rows ---------------------------------------------------------------------------------------

int64_t CAudioView::ExtentMargin() const
{
    // A fixed margin, whatever the scroll position.
    return static_cast<int64_t>(8.0 * std::max(1, CInterfaceFont::BoldAvgCharWidth()) * m_h.GetZoom());
}

// A negative track rebuilds all rows; otherwise just that track's row is remade and its strip
// repainted. If the single row cannot be remade, only the axes are refreshed: a pending full
// rebuild stays flagged and the tool is not attached again. The result is true in every case.
bool CAudioView::RebuildRows(int track)
{
    if (track < 0) {
        m_rows.BuildRows();
    } else if (!m_rows.RebuildRow(track)) {
        UpdateAxesAfterRebuild();
        return true;
    } else if (m_pane) {
        const int row = m_rows.RowOfTrack(track);
        // Rows are equal in units, so row 2 spans 2 to 3 times kRowUnits. The repaint takes one
        // pixel more, to include the line at the lower edge.
        const int y0 = m_v.ToPixel(row * CAudioRows::kRowUnits), y1 = m_v.ToPixel((row + 1) * CAudioRows::kRowUnits);
        m_pane->update(0, y0, m_pane->width(), y1 - y0 + 1);
    }
    m_needRebuild = false;
    // A tool holding resources per row makes them again.
    if (m_tool) {
        m_tool->Detach();
        m_tool->Attach(this);
    }
    UpdateAxesAfterRebuild();
    return true;
}

// Brings everything derived from the rows into step. Clip boundaries are computed before the audio
// extent is read, and the scroll bars are updated only after both extents and line amounts are
// set.
void CAudioView::UpdateAxesAfterRebuild()
{
    m_rows.ComputeClipBoundaries(GetSong(), ExtentMargin());
    // The extent reaches past the now line even beyond the last clip: audio to 1,000,000 samples,
    // now at 2,000,000 and a margin of 5,000 give 2,005,000. A negative now counts as 0.
    m_h.SetExtent(std::max(m_rows.GetAudioExtent(), std::max<int64_t>(m_now, 0) + ExtentMargin()));
    m_v.SetExtent(m_rows.GetRowCount() * CAudioRows::kRowUnits);
    m_h.SetLineAmount(128);
    m_v.SetLineAmount(m_rows.GetRowCount() * 16);
    m_h.UpdateScrollBar();
    m_v.UpdateScrollBar();
    if (m_hFader)
        m_hFader->SetPos(m_h.GetZoom(), 0);
    if (m_vFader)
        m_vFader->SetPos(m_v.GetZoom(), 0);
    // Keeps the focus on an existing row after tracks have gone: focus 5 with 3 rows left becomes
    // 2, and with no rows it becomes 0.
    m_focusRow = std::min(m_focusRow, std::max(0, m_rows.GetRowCount() - 1));
    if (m_frame)
        m_frame->OnUpdateFrameTitle();
    if (m_labels)
        m_labels->update();
}

// Normally only flags the rebuild and asks for a repaint, so several hints in a row are gathered
// into one. A minimised window gets no paint to wait for, so its rows are rebuilt at once.
void CAudioView::RequestRebuild()
{
    if (isMinimized() || (m_frame && m_frame->isMinimized())) {
        RebuildRows(-1);
        return;
    }
    m_needRebuild = true;
    if (m_pane)
        m_pane->update();
}

// Leaves its finding in m_hit, which the next test overwrites. Envelopes are looked for only when
// asked and only inside a clip that has an event; missing them still returns true, as the clip
// itself was hit.
bool CAudioView::HitTestClip(int x, int y, bool envelopes)
{
    const QFontMetrics fm(CInterfaceFont::Normal());
    auto width = [&fm](const std::string& s) { return fm.horizontalAdvance(QString::fromStdString(s)); };
    if (!m_rows.HitTestClip(m_h, m_v, x, y, width, NameLineHeight(), m_hit))
        return false;
    if (envelopes && m_hit.inside && m_hit.clip.event)
        HitTestEnvelopes(m_h.ToValue(x), m_hit.clip.start, m_v.ToValue(y), m_hit.clip.event, m_hit.rect, m_hit);
    return true;
}

int32_t CAudioView::SnapTicks(int64_t position, int kind) const
{
    return m_rows.SnapTicks(GetSong(), m_snap, position, kind);
}

int64_t CAudioView::SnapSamples(int64_t position, int kind) const
{
    return m_rows.SnapSamples(GetSong(), m_snap, position, kind);
}

bool CAudioView::IsTrackSelectedNumber(int number) const
{
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    return sel && sel->IsTrackSelected(number, false);
}

// --- axes ---------------------------------------------------------------------------------------

void CAudioView::SetTimeFormat(int format)
{
    // Also written to the shared defaults, from which the constructor takes a new view's format.
    m_timeFormat = format;
    AudioViewDefaults().timeFormat = format;
    if (m_ruler)
        m_ruler->update();
    if (m_frame)
        m_frame->UpdateToolButtons();
}

// Zooms one step while holding a point: the now time for anchor 1, the middle for 2, otherwise the
// left edge. The point is taken before the step because the visible width changes with it. With
// origin 1000 and 2000 samples visible the middle is 2000; once 1000 are visible the origin
// becomes 1500. False means the zoom did not change.
bool CAudioView::ZoomHorizontal(bool in, int anchor, bool shift)
{
    const int64_t visible = m_h.VisibleUnits();
    int64_t keep;
    if (anchor == 1)
        keep = std::max<int64_t>(m_now, 0);
    else if (anchor == 2)
        keep = m_h.GetOrigin() + visible / 2;
    else
        keep = m_h.GetOrigin();
    if (!m_h.StepZoom(in, shift))
        return false;
    // The extent keeps its margin at the new zoom.
    m_h.SetExtent(std::max(m_rows.GetAudioExtent(), std::max<int64_t>(m_now, 0) + ExtentMargin()));
    m_h.UpdateScrollBar();
    if (anchor == 1 || anchor == 2)
        m_h.SetOrigin(std::max<int64_t>(keep - m_h.VisibleUnits() / 2, 0));
    else
        m_h.SetOrigin(keep);
    m_h.UpdateScrollBar();
    if (m_pane)
        m_pane->update();
    if (m_ruler)
        m_ruler->update();
    return true;
}

// Holds either the middle of the focus row, 3.5 times kRowUnits for row 3, or the middle of the
// view, read before the step. The vertical extent depends only on the number of rows, so it needs
// no update here.
bool CAudioView::ZoomVertical(bool in, bool keepCurrentRow, bool shift)
{
    const int64_t middle = m_v.GetOrigin() + m_v.VisibleUnits() / 2;
    if (!m_v.StepZoom(in, shift))
        return false;
    m_v.UpdateScrollBar();
    const int64_t keep = keepCurrentRow ? static_cast<int64_t>((m_focusRow + 0.5) * CAudioRows::kRowUnits) : middle;
    m_v.SetOrigin(std::max<int64_t>(keep - m_v.VisibleUnits() / 2, 0));
    m_v.UpdateScrollBar();
    if (m_pane)
        m_pane->update();
    if (m_labels)
        m_labels->update();
    return true;
}

// The origin stops at 0, so a value near the start ends up left of the middle. Passing false for
// redraw lets a caller make further changes and repaint once, as PopZoomHistory does.
void CAudioView::CentreHorizontal(int64_t value, bool redraw)
{
    m_h.ScrollTo(std::max<int64_t>(value - m_h.VisibleUnits() / 2, 0), false);
    m_h.UpdateScrollBar();
    if (redraw) {
        if (m_pane)
            m_pane->update();
        if (m_ruler)
            m_ruler->update();
    }
}

void CAudioView::CentreVertical(int64_t value, bool redraw)
{
    m_v.ScrollTo(std::max<int64_t>(value - m_v.VisibleUnits() / 2, 0), false);
    m_v.UpdateScrollBar();
    if (redraw) {
        if (m_pane)
            m_pane->update();
        if (m_labels)
            m_labels->update();
    }
}

// Remembers the middles instead of the origins, so that going back centres on the same place even
// if the window was resized meanwhile. The current zooms become the defaults as well.
void CAudioView::PushZoomHistory()
{
    SAudioViewDefaults& d = AudioViewDefaults();
    d.horizontalZoom = m_h.GetZoom();
    d.verticalZoom = m_v.GetZoom();
    m_zoomHistory.push_back({m_v.GetZoom(), m_h.GetZoom(), m_h.GetOrigin() + m_h.VisibleUnits() / 2,
                             m_v.GetOrigin() + m_v.VisibleUnits() / 2});
}

// Both zooms are restored first because the extent's margin grows with the horizontal zoom, and
// the extent before the centring that scrolls within it. Returns false and changes nothing when
// the history is empty.
bool CAudioView::PopZoomHistory()
{
    if (m_zoomHistory.empty())
        return false;
    const SAudioZoomState s = m_zoomHistory.back();
    m_h.SetZoom(s.horizontalZoom);
    m_v.SetZoom(s.verticalZoom);
    m_h.SetExtent(std::max(m_rows.GetAudioExtent(), std::max<int64_t>(m_now, 0) + ExtentMargin()));
    m_h.UpdateScrollBar();
    m_v.UpdateScrollBar();
    CentreHorizontal(s.middleSample, false);
    CentreVertical(s.middleRow, true);
    if (m_hFader)
        m_hFader->SetPos(m_h.GetZoom(), 0);
    if (m_vFader)
        m_vFader->SetPos(m_v.GetZoom(), 0);
    m_zoomHistory.pop_back();
    if (m_ruler)
        m_ruler->update();
    return true;
}

// Scrolls when a drag nears or leaves the pane's edge; x and y go by reference, so the axes may
// adjust them. The result says that an axis answered, which can be true although no origin moved.
bool CAudioView::AutoScrollAt(int& x, int& y)
{
    const int64_t h0 = m_h.GetOrigin(), v0 = m_v.GetOrigin();
    const bool hx = m_h.AutoScroll(x, false);
    const bool vy = m_v.AutoScroll(y, true);
    if (hx || vy) {
        // Repainted at once, not queued, so that the scrolled content shows while the drag goes
        // on.
        for (QWidget* w : {static_cast<QWidget*>(m_ruler), static_cast<QWidget*>(m_labels), static_cast<QWidget*>(m_pane)})
            if (w)
                w->repaint();
    }
    // Only a real scroll repeats: held over the ruler, or at an end, the move is not sent again.
    if (m_h.GetOrigin() != h0 || m_v.GetOrigin() != v0) {
        // The repeat goes to the window that sent the last move, and lasts only while a ruler drag
        // runs or the tool holds the mouse.
        QWidget* source = m_lastMoveSource == kSourceRuler   ? static_cast<QWidget*>(m_ruler)
                          : m_lastMoveSource == kSourceLabel ? static_cast<QWidget*>(m_labels)
                                                             : static_cast<QWidget*>(m_pane);
        m_autoRepeat.Arm(source, [this] { return m_rulerDrag != kRulerIdle || (m_tool && m_tool->IsCaptured()); });
    }
    return hx || vy;
}

// Makes the row nearest the top edge the focus row. If a row had 1000 units, an origin of 1500
// would give row 1 and 1501 row 2.
void CAudioView::SyncFocusRow()
{
    const int64_t units = m_v.GetOrigin();
    // Nearest row, halves down.
    const int64_t nearest = (units + CAudioRows::kRowUnits / 2 - 1) / CAudioRows::kRowUnits;
    m_focusRow = static_cast<int>(std::min<int64_t>(m_rows.GetRowCount(), nearest));
}

// Moves only the drawn line; the song's own now time is set by SetNowAtPixel and SetNowSamples.
// Calls during painting are ignored, as they would scroll and invalidate the pane in the middle of
// it. Ticks are converted to samples first.
void CAudioView::MoveNowLine(int64_t time, bool inSamples)
{
    if (m_painting)
        return;
    CSeq* song = GetSong();
    if (!inSamples)
        time = song ? song->TicksToSamples(time) : time;
    // Taken before the now time and the origin change, as it marks where the old line stands on
    // the screen.
    const int xOld = m_h.ToPixel(m_now);
    m_now = time;
    // Follow the now time unless Scroll Lock is on or a drag holds the mouse.
    const int64_t left = m_h.GetOrigin(), right = m_h.ToValue(m_pane ? m_pane->width() : 0);
    if ((time < left || time > right) && !CTimeRulerView::IsScrollLocked() && !QWidget::mouseGrabber()) {
        const int64_t visible = m_h.VisibleUnits();
        // Turns a page instead of creeping. With 1000 samples visible from 0, a now time of 1200
        // becomes the new left edge; going back to 1100 then puts it at the right edge, origin
        // 100. The next line keeps the origin within the extent.
        const int64_t origin = time > right ? time : time - visible;
        m_h.ScrollTo(std::clamp<int64_t>(origin, 0, std::max<int64_t>(m_h.GetExtent() - visible, 0)), true);
    }
    const int xNew = m_h.ToPixel(m_now);
    // Movement within one pixel costs no repaint. Otherwise a strip three pixels wide is redrawn
    // around the old and the new place, to erase one line and draw the other.
    if (m_pane && xOld != xNew) {
        m_pane->update(xOld - 1, 0, 3, m_pane->height());
        m_pane->update(xNew - 1, 0, 3, m_pane->height());
    }
}

// Pixels left of the pane count as its left edge. With snap, the line goes to the exact sample of
// the snapped tick; without it, the line keeps the clicked sample while the song gets the matching
// tick. Line and song are both set before the other views are told.
void CAudioView::SetNowAtPixel(int x, bool snap)
{
    CSeq* song = GetSong();
    if (!song)
        return;
    int64_t s = std::max<int64_t>(m_h.ToValue(std::max(x, 0)), 0);
    int32_t tick;
    if (snap) {
        tick = SnapTicks(s, 0);
        s = song->TicksToSamples(tick);
    } else {
        tick = song->SamplesToTicks(s);
    }
    MoveNowLine(s, true);
    song->SetNow(tick);
    if (CTunemillDoc* doc = GetDocument())
        doc->NotifyViews(this, hintNow, tick);
}

void CAudioView::SetNowSamples(int64_t sample)
{
    CSeq* song = GetSong();
    if (!song)
        return;
    // A negative sample becomes 0 before it is converted, so line, song and hint agree.
    sample = std::max<int64_t>(sample, 0);
    const int32_t tick = song->SamplesToTicks(sample);
    MoveNowLine(sample, true);
    song->SetNow(tick);
    if (CTunemillDoc* doc = GetDocument())
        doc->NotifyViews(this, hintNow, tick);
}

void CAudioView::SnapRange(int64_t& from, int64_t& to) const
{
    m_rows.SnapRange(GetSong(), m_snap, from, to);
}

// Fits the range to the pane's width: 96,000 samples over 800 pixels give a zoom of 120. An empty
// range gives the smallest zoom. The zoom history is not touched, so a caller who wants a way back
// calls PushZoomHistory first.
void CAudioView::ZoomToRange(int64_t from, int64_t to)
{
    const int width = std::max(m_h.VisibleSize(), 1);
    m_h.SetZoom(std::max<double>(static_cast<double>(to - from) / width, m_h.GetMinZoom()));
    m_h.SetExtent(std::max(m_rows.GetAudioExtent(), std::max<int64_t>(m_now, 0) + ExtentMargin()));
    m_h.UpdateScrollBar();
    CentreHorizontal(from + (to - from) / 2, true);
    if (m_hFader)
        m_hFader->SetPos(m_h.GetZoom(), 0);
    UpdateZoomButtons();
    if (m_ruler)
        m_ruler->update();
}

void CAudioView::ZoomToRows(int64_t top, int64_t bottom)
{
    // At least 1, so that a pane without height does not cause a division by zero.
    const int height = std::max(m_v.VisibleSize(), 1);
    m_v.SetZoom(std::max<double>(static_cast<double>(bottom - top) / height, m_v.GetMinZoom()));
    m_v.UpdateScrollBar();
    CentreVertical(top + (bottom - top) / 2, true);
    if (m_vFader)
        m_vFader->SetPos(m_v.GetZoom(), 0);
    UpdateZoomButtons();
}

void CAudioView::OnHScroll(int code, int pos)
{
    m_h.Scroll(code, pos);
}

// The page codes step the focus row by one, stopping at the first and last row, instead of
// scrolling a page. The row is then centred; when everything fits there is nothing to scroll, and
// a repaint shows the new focus. Other codes go to the axis.
void CAudioView::OnVScroll(int code, int pos)
{
    if (code == kScrollPageUp || code == kScrollPageDown) {
        if (code == kScrollPageUp && m_focusRow > 0)
            --m_focusRow;
        else if (code == kScrollPageDown && m_focusRow < m_rows.GetRowCount() - 1)
            ++m_focusRow;
        if (m_v.GetMaxOrigin() > 0)
            CentreVertical(static_cast<int64_t>((m_focusRow + 0.5) * CAudioRows::kRowUnits), true);
        else if (m_pane)
            m_pane->update();
        if (m_labels)
            m_labels->update();
        return;
    }
    m_v.Scroll(code, pos);
}

// --- initial update and hints -------------------------------------------------------------------

void CAudioView::OnInitialUpdate()
{
    // Without a song nothing is set up, neither rows nor tool.
    CSeq* song = GetSong();
    if (!song)
        return;
    const SAudioViewDefaults& d = AudioViewDefaults();
    m_snap.SetGridTimebase(song->GetTimebase());
    // The grid is a fraction of the timebase: 960 ticks with 1/4 make a step of 240. Multiplying
    // in 64 bits avoids overflow, and the denominator is held at 1 or more.
    m_snap.SetGrid(static_cast<int32_t>(static_cast<int64_t>(song->GetTimebase()) * d.gridNumerator /
                                        std::max(1, d.gridDenominator)));
    m_snap.Enable(d.snap);
    m_snap.EnableZeroCrossing(d.zeroCrossing);
    // The command's tracks are picked only once. ApplyLayout sets the same flag when it brings
    // tracks of its own, so these are not added to them.
    if (!m_initialised) {
        m_initialised = true;
        std::set<CTrack*> tracks;
        GetTracksForCommand(GetDocument(), 1, tracks);
        for (CTrack* t : tracks)
            if (t)
                m_rows.Picked()[t->GetNumber()] = t;
    }
    // The select tool until a command or a layout picks another.
    if (!m_tool)
        SelectToolByKind(m_toolKind);
    // Without pictures the clips show busy, the view otherwise whole.
    m_cache.Allocate();
    const QFontMetrics fm(CInterfaceFont::Normal());
    m_mWidth = fm.horizontalAdvance(QLatin1Char('M'));
    m_mHeight = fm.height();
    // Set before the rebuild, which counts the now time into the horizontal extent; otherwise the
    // centring below could aim beyond it.
    m_now = song->TicksToSamples(song->GetNow());
    if (RebuildRows(-1)) {
        m_h.ScrollTo(m_now, false);
        m_pane->setAcceptDrops(true);
        CentreHorizontal(m_now, true);
    }
    if (m_frame)
        m_frame->OnUpdateFrameTitle();
}

void CAudioView::InvalidateRowsOfSelection()
{
    if (m_pane)
        m_pane->update();
    if (m_labels)
        m_labels->update();
    if (m_ruler)
        m_ruler->update();
}

void CAudioView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    (void)sender;
    // Rebuilds come from hints that change what the rows hold or where they lie; the others only
    // repaint or move the now line.
    switch (hint) {
    case hintMarkers:
    case hintTempoMap:
        if (m_ruler)
            m_ruler->update();
        RequestRebuild();
        break;
    // These hints are listed so that they do nothing; left out, they would fall to the default
    // case and repaint everything.
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 15: case 19: case 22:
        break;
    case hintSelection:
        InvalidateRowsOfSelection();
        break;
    case hintNow:
        MoveNowLine(static_cast<int32_t>(arg), false);
        break;
    case hintTrackReplaced:
        if (arg >= 0) {
            const int number = static_cast<int>(arg);
            auto it = m_rows.Picked().find(number);
            CSeq* song = GetSong();
            CTrack* now = song ? song->GetTrack(number) : nullptr;
            const int row = m_rows.RowOfTrack(number);
            // Three outcomes: a different track object under a picked number replaces the stored
            // pointer before the rebuild, a picked number without a track is dropped, and anything
            // else needs just its own row remade.
            if (it != m_rows.Picked().end() && now && (row < 0 || m_rows.GetRow(row).GetTrack() != now)) {
                // A new track object under a shown number: the row is made again from it.
                it->second = now;
                RequestRebuild();
            } else if (it != m_rows.Picked().end() && !now) {
                m_rows.Picked().erase(it);
                RequestRebuild();
            } else {
                RebuildRows(number);
            }
            if (m_labels)
                m_labels->update();
            if (m_ruler)
                m_ruler->update();
        } else {
            RequestRebuild();
        }
        break;
    case hintTrackLeaving:
        // The stored pointer has to go when the track leaves; the rows are rebuilt only if the
        // track was among the picked ones.
        if (m_rows.Picked().erase(static_cast<int>(arg)))
            RequestRebuild();
        break;
    case hintTracksShifted: {
        // The low 16 bits hold the first number moved and the high 16 the signed shift. First 3
        // with shift 2 turns track 3 into 5 and leaves 2 alone; a shift of -1 turns 5 into 4. A
        // fresh map is filled so that moved entries cannot overwrite ones still to be read.
        const int first = static_cast<int16_t>(arg & 0xFFFF);
        const int count = static_cast<int32_t>(arg) >> 16;
        std::map<int, CTrack*> shifted;
        for (const auto& [n, t] : m_rows.Picked())
            shifted[n >= first ? n + count : n] = t;
        m_rows.Picked().swap(shifted);
        // The rows keep their tracks' numbers: made again from the renumbered tracks.
        RequestRebuild();
        if (m_labels)
            m_labels->update();
        break;
    }
    case hintTracksRemapped: {
        // Here the hint's argument is a pointer to a table indexed by the old track number, read
        // only during this call. An entry of 1 at index 4 moves track 4 to 1. Numbers outside 0 to
        // 255 stay as they are, and a null table is ignored.
        const auto* table = reinterpret_cast<const int16_t*>(arg);
        if (!table)
            break;
        std::map<int, CTrack*> moved;
        for (const auto& [n, t] : m_rows.Picked())
            moved[n >= 0 && n < 256 ? table[n] : n] = t;
        m_rows.Picked().swap(moved);
        RequestRebuild();
        if (m_labels)
            m_labels->update();
        break;
    }
    case hintAudioData:
        // The audio under the clips changed: every picture is made again.
        m_cache.Clear();
        update();
        if (m_pane)
            m_pane->update();
        break;
    default:
        // An unlisted hint repaints every window but does not rebuild the rows.
        update();
        for (QWidget* w : {static_cast<QWidget*>(m_ruler), static_cast<QWidget*>(m_labels), static_cast<QWidget*>(m_pane)})
            if (w)
                w->update();
        break;
    }
}

bool CAudioView::DeleteMarker(int index)
{
    // Returns false without a song; otherwise the result of the removal.
    CSeq* song = GetSong();
    // The hint repaints this view's ruler as well.
    return song && RemoveMarkerUndoable(song, index, nullptr);
}


// --- layout record ------------------------------------------------------------------------------

SAudioViewLayout CAudioView::MakeLayout() const
{
    SAudioViewLayout l;
    l.timeFormat = m_timeFormat;
    l.verticalZoom = m_v.GetZoom();
    l.horizontalZoom = m_h.GetZoom();
    // The step is stored with the timebase its ticks were counted in, which ApplyLayout needs to
    // rescale it for a song with another timebase.
    l.snapStep = m_snap.GetGrid();
    l.snapTimebase = GetSong() ? GetSong()->GetTimebase() : m_snap.GetGridTimebase();
    l.flags = (m_snap.IsEnabled() ? SAudioViewLayout::kFlagSnap : 0) |
              (m_snap.IsZeroCrossing() ? SAudioViewLayout::kFlagZeroCrossing : 0);
    l.tool = m_toolKind;
    l.labelUnit = m_labels ? m_labels->GetUnit() : 0;
    l.snapByAnchor = m_snapByAnchor;
    // Tracks are saved by number, since pointers mean nothing once the layout is read back.
    for (const auto& [n, t] : m_rows.Picked())
        l.tracks.push_back(n);
    return l;
}

// Takes over a record made by MakeLayout. With keepTracks, or when the record lists no tracks, the
// picked tracks stay and only the settings change.
bool CAudioView::ApplyLayout(const SAudioViewLayout& layout, bool keepTracks)
{
    SetTimeFormat(layout.timeFormat);
    m_snapByAnchor = layout.snapByAnchor;
    m_h.SetZoom(layout.horizontalZoom);
    m_v.SetZoom(layout.verticalZoom);
    if (m_labels)
        m_labels->SetUnit(layout.labelUnit);
    SAudioViewDefaults& d = AudioViewDefaults();
    // Read back from the axes rather than from the record, so the defaults hold the zooms the axes
    // really took.
    d.horizontalZoom = m_h.GetZoom();
    d.verticalZoom = m_v.GetZoom();
    if (CSeq* song = GetSong()) {
        m_snap.SetGrid(RescaleSnapStep(layout, song->GetTimebase(), m_snap.GetGrid()));
        m_snap.SetGridTimebase(song->GetTimebase());
    }
    m_snap.Enable((layout.flags & SAudioViewLayout::kFlagSnap) != 0);
    m_snap.EnableZeroCrossing((layout.flags & SAudioViewLayout::kFlagZeroCrossing) != 0);
    if (!layout.tracks.empty() && !keepTracks) {
        m_rows.Picked().clear();
        // Numbers the song has no track for are skipped, so fewer rows than recorded may appear.
        if (CSeq* song = GetSong())
            for (int32_t n : layout.tracks)
                if (CTrack* t = song->GetTrack(n))
                    m_rows.Picked()[n] = t;
        m_initialised = true;
    }
    // Chosen before the rebuild, which attaches the tool again to the new rows.
    SelectToolByKind(layout.tool);
    RebuildRows(-1);
    if (m_hFader)
        m_hFader->SetPos(m_h.GetZoom(), 0);
    if (m_vFader)
        m_vFader->SetPos(m_v.GetZoom(), 0);
    if (m_frame)
        m_frame->OnUpdateFrameTitle();
    return true;
}

// A kind that is not known becomes the select tool, so an odd value in a layout record still gives
// a working view. Asking for the tool already in use keeps it, along with any drag it is in.
bool CAudioView::SelectToolByKind(int kind)
{
    if (kind != kToolScissors && kind != kToolLine && kind != kToolScrub)
        kind = kToolSelect;
    if (m_tool && m_tool->GetKind() == kind)
        return true;
    std::unique_ptr<CAudioTool> tool;
    if (kind == kToolScissors)
        tool.reset(new (std::nothrow) CAudioToolScissors(this));
    else if (kind == kToolSelect)
        tool.reset(new (std::nothrow) CAudioToolSelect(this));
    else if (kind == kToolLine)
        tool.reset(new (std::nothrow) CAudioToolLine(this));
    else
        tool.reset(new (std::nothrow) CAudioToolScrub(this));
    // The new tool is attached before the old one is touched, so a failed allocation or attach
    // leaves the old tool in place and working. For a moment both are attached.
    if (!tool || !tool->Attach(this))
        return false;
    if (m_tool) {
        // A drag under way is cancelled while the old tool is still attached; the assignment below
        // then destroys it.
        m_tool->Cancel();
        m_tool->Detach();
    }
    m_tool = std::move(tool);
    m_toolKind = kind;
    // The new cursor shows at once.
    m_tool->UpdateCursor();
    if (m_frame)
        m_frame->UpdateToolButtons();
    return true;
}
