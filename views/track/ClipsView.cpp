/*
 * Draws the song's clips as track rows along a time axis, and repaints only what a change touches
 * where it can tell. The view's place is m_left, the time at the left edge, and m_firstTrack;
 * times become pixels through the ruler if there is one, else through the pane's own zoom. Hints
 * reach OnUpdate, turn into update rectangles and return through paintEvent to OnDraw, which
 * paints background, rules, rows and the now line in that order. Audio without a finished picture
 * shows a placeholder, and its row waits in m_pending until PollPictures repaints it.
 */
#include "views/track/ClipsView.h"

#include "QRVUtil/ByteMath.h"
#include "QRVUtil/RangeSet.h"
#include "resources/CommandIds.h"
#include "views/base/CmdUI.h"
#include "document/TunemillDoc.h"
#include "settings/RegKey.h"
#include "audio/AudEvent.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "platform/ui/DotPattern.h"
#include "platform/ui/GradientBackgrounds.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/Window.h"
#include "song/Event.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/track/ClipColors.h"
#include "views/track/ClipPropsDlg.h"
#include "views/timeline/TimeRulerView.h"
#include "views/track/ClipsPrint.h"
#include "views/track/TrackColumn.h"
#include "views/track/TrackView.h"
#include "views/track/TrackViewOptionsDlg.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTimerEvent>

#include <algorithm>
#include <optional>
#include <climits>

namespace {

// The scroll step, in tick units, at or beyond the pane's edge; OnScroll lowers it pixel by pixel
// further inside.
constexpr int kFastestStep = 23;

bool TransportBusy(const CTunemillDoc* doc)
{
    const IPlayTransport& transport = ViewTransport(doc);
    return transport.IsRunning() || transport.IsRecording();
}

// Sizes the picture cache when the view is made. Without a screen it falls back to 1920, and a
// narrower screen than 640 counts as 640.
int ScreenWidth()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? std::max(screen->geometry().width(), 640) : 1920;
}

// The audio placeholder's brush: rows alternating 0xCC and 0x33, a 2 x 2 checkerboard in the
// text colour over the fill.
const QBrush& PlaceholderBrush()
{
    static const QBrush brush = [] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        for (int y = 0; y < 8; ++y) {
            const unsigned bits = (y % 2) ? 0x33 : 0xCC;
            // The highest bit is the leftmost pixel and a clear bit is painted black. Row 0 (0xCC,
            // 11001100) blackens pixels 2, 3, 6 and 7, row 1 (0x33, 00110011) pixels 0, 1, 4 and
            // 5.
            for (int x = 0; x < 8; ++x)
                if (!(bits & (0x80u >> x)))
                    image.setPixel(x, y, 0xFF000000);
        }
        return QBrush(image);
    }();
    return brush;
}

} // namespace

SClipsViewSettings SClipsViewSettings::Read()
{
    SClipsViewSettings s;
    CRegKey key(kTrackViewKey);
    s.drawClipContents = key.GetDword("DrawClipContents", 1) != 0;
    s.drawClipNames = key.GetDword("DrawClipNames", 1) != 0;
    s.verticalRules = key.GetDword("VerticalRules", 0) != 0;
    s.setNowOnRightClick = key.GetDword("SetNowOnRightClick", 1) != 0;
    s.audioViewer = static_cast<int>(key.GetDword("AudioViewer", 1));
    s.midiViewer = static_cast<int>(key.GetDword("MidiViewer", 4));
    // These two come from the host's own settings instead of the key above; without a host the
    // defaults of the struct stand.
    if (IViewHost* app = IViewHost::GetInstalled()) {
        s.drawPlayingAudio = app->GetIniInt("DrawPlayingAudio", 1) != 0;
        s.scanBack = app->GetIniInt("TrackViewScanBack", 128);
    }
    // A negative distance would draw nothing before the edge; a huge one only costs time.
    s.scanBack = std::clamp(s.scanBack, 0, 1 << 16);
    return s;
}

void SClipsViewSettings::Write() const
{
    // drawPlayingAudio and scanBack are not written, since Read takes them from the host and not
    // from this key.
    CRegKey key(kTrackViewKey, CRegKeyBase::modeCreate);
    key.SetDword("DrawClipContents", drawClipContents ? 1 : 0);
    key.SetDword("DrawClipNames", drawClipNames ? 1 : 0);
    key.SetDword("VerticalRules", verticalRules ? 1 : 0);
    key.SetDword("SetNowOnRightClick", setNowOnRightClick ? 1 : 0);
    key.SetDword("AudioViewer", static_cast<uint32_t>(audioViewer));
    key.SetDword("MidiViewer", static_cast<uint32_t>(midiViewer));
}

CClipsView::CClipsView(CTunemillDoc* doc, QWidget* parent)
    : CView(doc, parent), m_settings(SClipsViewSettings::Read()), m_pictures(ScreenWidth()), m_pending(this)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // painting covers every pixel
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

CClipsView::~CClipsView()
{
    m_pending.Clear();
}

void CClipsView::SetSettings(const SClipsViewSettings& settings)
{
    m_settings = settings;
    update();
}

CSeq* CClipsView::Song() const
{
    return GetDocument() ? GetDocument()->GetSong() : nullptr;
}

int CClipsView::LineHeight()
{
    return CTrackView::LineHeight();
}

int CClipsView::GetRowFactor() const
{
    return m_grid ? m_grid->GetVerticalZoom() : 2;
}

int CClipsView::RowHeight() const
{
    // Never below 1, because VisibleRows, TrackAtY and OnDraw divide by it.
    return std::max(1, GetRowFactor() * LineHeight());
}

int CClipsView::VisibleRows() const
{
    // Counts whole rows only. Code that must also reach the partly visible row at the bottom adds
    // one.
    return height() / RowHeight();
}

void CClipsView::SetFirstVisibleTrack(int track)
{
    track = std::clamp(track, 0, kTrackCount - 1);
    if (track == m_firstTrack)
        return;
    m_firstTrack = track;
    update();
}

int32_t CClipsView::TicksToPixels(int32_t ticks) const
{
    return m_ruler ? m_ruler->TicksToPixels(ticks) : m_ownZoom.TicksToPixels(ticks);
}

int32_t CClipsView::PixelsToTicks(int32_t pixels) const
{
    return m_ruler ? m_ruler->PixelsToTicks(pixels) : m_ownZoom.PixelsToTicks(pixels);
}

int CClipsView::XOfTime(int32_t t) const
{
    // The difference is taken in 64 bits and clamped, so a time far from the left edge cannot wrap
    // around to the other side of the view.
    return TicksToPixels(static_cast<int32_t>(std::clamp<int64_t>(int64_t(t) - m_left, INT32_MIN, INT32_MAX)));
}

int32_t CClipsView::TimeAtX(int x) const
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(PixelsToTicks(x)) + m_left, INT32_MIN, INT32_MAX));
}

CRect CClipsView::GetTrackRowRect(int track) const
{
    const int R = RowHeight();
    const int top = (track - m_firstTrack) * R;
    return CRect(0, top, width(), top + R);
}

CRect CClipsView::GetClipRect(CStream* clip) const
{
    // A clip without a track has no row; callers get an empty rectangle for it.
    if (!clip || !clip->GetTrack())
        return CRect();
    const int32_t start = clip->GetStartTime();
    const int32_t end = clip->GetEndTime();
    CRect r = GetTrackRowRect(clip->GetTrack()->GetNumber());
    r.left = std::max(XOfTime(start), kMinClipLeft);
    // A clip that runs on past the view ends two pixels outside the pane, so its right border is
    // not seen there. Otherwise the right side is one past the pixel of the end time, which keeps
    // even a very short clip at least a pixel wide when it starts in view.
    if (int64_t(end) - m_left > VisibleLength())
        r.right = width() + 2;
    else
        r.right = XOfTime(end) + 1;
    return r;
}

int CClipsView::TrackAtY(int y) const
{
    if (y < 0)
        return -1;
    // The result may lie beyond the last track; HitTestClip checks it against kTrackCount.
    return m_firstTrack + y / RowHeight();
}

bool CClipsView::HitTestClip(QPoint pt, bool inner, int* trackOut, CStream** clipOut) const
{
    const int number = TrackAtY(pt.y());
    // The row is reported even when the call fails, as -1 above the pane or a number past the last
    // track below it. The clip is set to null first and filled in only on success.
    if (trackOut)
        *trackOut = number;
    if (clipOut)
        *clipOut = nullptr;
    CSeq* song = Song();
    if (!song || number < 0 || number >= kTrackCount)
        return false;
    CTrack* track = song->GetTrack(number);
    CStream* clip = nullptr;
    if (!track || !track->FindClipAt(TimeAtX(pt.x()), &clip) || !clip)
        return false;
    // The inner test takes 4 pixels off each side, 8 of the height in all, so it is left out for
    // rows of a single line.
    if (inner && GetRowFactor() > 1) {
        CRect r = GetClipRect(clip);
        r.DeflateRect(4, 4);
        if (!r.PtInRect(pt.x(), pt.y()))
            return false;
    }
    if (clipOut)
        *clipOut = clip;
    return true;
}

bool CClipsView::IsTrackSelected(int track) const
{
    CTrkEvtSelection* selection = GetDocument() ? GetDocument()->GetSelection() : nullptr;
    return selection && selection->IsTrackSelected(track, false);
}

COLORREF CClipsView::GetClipColor(CStream* clip)
{
    const CTrack* track = clip ? clip->GetTrack() : nullptr;
    // Without a clip the colour falls to the default, and without a track that default is the MIDI
    // one.
    return ResolveClipColor(clip ? clip->GetColor() : -1, track && CTrack::IsAudioPort(track->GetPort()));
}

bool CClipsView::OnCmdMsg(int id, CCmdUI* ui)
{
    // With ui given the call only asks whether the command is enabled; with null it carries the
    // command out. True means the id belongs to this pane, even if the user cancelled or nothing
    // changed.
    switch (id) {
    case ID_CLIPS_PROPERTIES: {
        CTrkEvtSelection* selection = GetDocument() ? GetDocument()->GetSelection() : nullptr;
        if (ui)
            ui->Enable(selection && !selection->IsEmpty());
        else
            RunClipProperties(GetDocument(), this);
        return true;
    }
    case ID_CLIPS_VIEW_OPTIONS:
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
    case ID_FILE_PRINT_SETUP:
        if (ui)
            ui->Enable(true);
        else if (id == ID_CLIPS_VIEW_OPTIONS)
            RunViewOptions();
        else if (id == ID_FILE_PRINT)
            PrintClipsPane(this, window());
        else if (id == ID_FILE_PRINT_PREVIEW)
            PreviewClipsPane(this, window());
        else
            SetUpClipsPrinter(window());
        return true;
    default:
        return false;
    }
}

void CClipsView::RunViewOptions()
{
    CTrackViewOptionsDlg dlg(window());
    dlg.m_verticalRules.m_value = m_settings.verticalRules;
    dlg.m_clipNames.m_value = m_settings.drawClipNames;
    dlg.m_clipContents.m_value = m_settings.drawClipContents;
    dlg.m_rightClickSetsNow.m_value = m_settings.setNowOnRightClick;
    dlg.m_midiView = m_settings.midiViewer;
    dlg.m_audioView = m_settings.audioViewer;
    if (dlg.DoModal() != IDOK)
        return;
    // Starts as a copy of the current settings, so the values the dialog does not offer survive
    // it.
    SClipsViewSettings settings = m_settings;
    settings.verticalRules = dlg.m_verticalRules.m_value != 0;
    settings.drawClipNames = dlg.m_clipNames.m_value != 0;
    settings.drawClipContents = dlg.m_clipContents.m_value != 0;
    settings.setNowOnRightClick = dlg.m_rightClickSetsNow.m_value != 0;
    settings.midiViewer = dlg.m_midiView;
    settings.audioViewer = dlg.m_audioView;
    settings.Write();
    SetSettings(settings);
    update();
}

// --- invalidation ----------------------------------------------------------------------------

void CClipsView::InvalidateTrackRow(int track)
{
    const int rows = VisibleRows() + 1;
    if (track < m_firstTrack || track > m_firstTrack + rows)
        return;
    const CRect r = GetTrackRowRect(track);
    update(r.ToQRect());
}

void CClipsView::InvalidateClip(CStream* clip)
{
    CRect r = GetClipRect(clip);
    // Catches the empty rectangle of a clip without a track as well as a clip that ends left of
    // the view.
    if (r.IsRectEmpty())
        return;
    r.right += 1;
    update(r.ToQRect().intersected(rect()));
}

void CClipsView::InvalidateSpan(int track, int32_t from, int32_t thru)
{
    const int rows = VisibleRows() + 1;
    if (track < m_firstTrack || track > m_firstTrack + rows)
        return;
    const int32_t visible = VisibleLength();
    // The span is cut to the visible time before conversion and widened by a pixel on both sides.
    // A span wholly right of the view ends up with x2 below x1 and repaints nothing.
    const int x1 = TicksToPixels(std::max<int32_t>(0, from - m_left)) - 1;
    const int x2 = TicksToPixels(static_cast<int32_t>(std::min<int64_t>(int64_t(thru) - m_left, visible))) + 1;
    if (x2 < x1)
        return;
    const CRect row = GetTrackRowRect(track);
    update(QRect(x1, row.top, x2 - x1 + 1, row.Height()));
}

int CClipsView::OnTrack(CSelection*, CTrack* track)
{
    if (track)
        InvalidateSpan(track->GetNumber(), m_walkFrom, m_walkThru);
    return 0;
}

int CClipsView::OnStream(CSelection*, CStream* clip)
{
    InvalidateClip(clip);
    return 0;
}

void CClipsView::InvalidateSelection()
{
    CTrkEvtSelection* selection = GetDocument() ? GetDocument()->GetSelection() : nullptr;
    if (!selection)
        return;
    // OnTrack receives only a track, so the time span reaches it through these members; they must
    // be set before the walk starts.
    m_walkFrom = selection->GetFrom();
    m_walkThru = selection->GetThru();
    if (selection->ForEachTrack(this))
        selection->ForEachStream(this, true);
}

void CClipsView::InvalidateNowColumn(int32_t t)
{
    update(QRect(XOfTime(t), 0, 1, height()));
}

// --- hints, time origin, scrolling -----------------------------------------------------------

void CClipsView::OnInitialUpdate()
{
    // A ruler already set is kept. Otherwise it is looked for in the top pane of this pane's
    // splitter column, and if none is there the pane goes on with its own zoom.
    if (!m_ruler)
        if (auto* splitter = dynamic_cast<CSplitterWnd*>(parentWidget())) {
            int row = 0, col = 0;
            if (splitter->IsChildPane(this, &row, &col))
                m_ruler = dynamic_cast<CTimeRulerView*>(splitter->GetPane(0, col));
        }
    if (CSeq* song = Song()) {
        // The unit has to be in the zoom before PixelsToTicks is used below, since without a ruler
        // that call works from it. The view then opens with the now time in the middle, or at time
        // 0 when now is less than half a view from the start.
        m_tickUnit = std::max(1, song->GetTimebase());
        m_ownZoom.SetUnit(m_tickUnit);
        m_shownNow = song->GetNow();
        m_left = std::max<int32_t>(0, m_shownNow - PixelsToTicks(width()) / 2);
    }
    if (m_grid)
        m_firstTrack = m_grid->FirstRow;
    CView::OnInitialUpdate();
}

void CClipsView::SetTimeOrigin(int32_t leftTime, int32_t shownNow)
{
    m_left = std::max<int32_t>(0, leftTime);
    m_shownNow = shownNow;
    if (m_ruler)
        m_tickUnit = std::max(1, m_ruler->GetTickUnit());
    update();
}

void CClipsView::OnUpdate(CView*, int hint, intptr_t arg)
{
    // Hints listed without any action leave the pane as it is. One that has no case here repaints
    // everything, so a new hint costs time but is not missed.
    switch (hint) {
    case 0:
    case 3:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case hintClipLeaving:
    case hintCurrentTrack:
    case hintSetup:
        return;
    case hintSelection: {
        // The argument is a pointer to the old and new selection; zero means no details are given,
        // so the entire pane is repainted.
        if (!arg) {
            update();
            return;
        }
        CSeq* song = Song();
        const auto* s = reinterpret_cast<const SSelectionSummaries*>(arg);
        // Both selections are covered, the previous one so that its marks disappear and the
        // current one so that its marks appear.
        for (const SSelectionSummary* sum : {&s->previous, &s->current}) {
            for (int i = 0; i < sum->tracks.GetCount(); ++i) {
                const int number = sum->tracks.GetAt(i);
                InvalidateSpan(number, sum->from, sum->thru);
                CTrack* track = song ? song->GetTrack(number) : nullptr;
                if (!track)
                    continue;
                // A clip reaching out of the span changes as a whole (inverted or not).
                const auto& clips = track->GetStreams();
                for (int c = 0; c < clips.GetCount(); ++c) {
                    CStream* clip = clips.GetAt(c);
                    if (clip->GetStartTime() <= sum->thru && clip->GetEndTime() >= sum->from)
                        InvalidateClip(clip);
                }
            }
        }
        return;
    }
    case hintNow: {
        const int32_t now = static_cast<int32_t>(arg);
        const int32_t shown = m_shownNow;
        const int32_t visible = VisibleLength();
        const bool oldInView = shown >= m_left && int64_t(shown) <= int64_t(m_left) + visible;
        const bool newInView = now >= m_left && int64_t(now) <= int64_t(m_left) + visible;
        if (newInView) {
            // While both times fall on the same pixel nothing is repainted, which spares most
            // steps of a slow-moving play line. Otherwise the old column is repainted to remove
            // the line and the new one to show it.
            if (!oldInView || XOfTime(now) != XOfTime(shown)) {
                if (oldInView)
                    InvalidateNowColumn(shown);
                InvalidateNowColumn(now);
            }
        } else if (oldInView) {
            InvalidateNowColumn(shown);
        }
        // update only queues the painting, so the columns marked above are drawn after this
        // assignment and see the new time.
        m_shownNow = now;
        return;
    }
    case hintTrackReplaced:
    case 19:
        // -1 stands for all tracks, other values for a track number.
        if (arg == -1)
            update();
        else
            InvalidateTrackRow(static_cast<int>(arg));
        return;
    case hintTrackLeaving:
        InvalidateTrackRow(static_cast<int>(arg));
        return;
    case hintAudioData:
        // The clips' audio was rewritten: pictures are made again from it.
        m_pictures.Clear();
        update();
        return;
    case hintTimebase: {
        // The new timebase is in the high word and the old one in the low word. Going from 480 to
        // 960, a left edge at 1920 becomes 1920 * 960 / 480 = 3840, so the same musical place
        // stays at the edge.
        const int newTb = static_cast<int>((static_cast<uint32_t>(arg) >> 16) & 0xFFFF);
        const int oldTb = static_cast<int>(static_cast<uint32_t>(arg) & 0xFFFF);
        if (newTb > 0 && oldTb > 0) {
            m_tickUnit = newTb;
            m_ownZoom.SetUnit(newTb);
            m_left = std::max<int32_t>(0, MulDivTrunc(m_left, newTb, oldTb));
            m_shownNow = MulDivTrunc(m_shownNow, newTb, oldTb);
        }
        update();
        return;
    }
    default:
        update();
        return;
    }
}

bool CClipsView::OnScroll(unsigned code, int pos, bool doScroll)
{
    // Near an edge while a button is down or a drag hovers, lines go faster.
    int step = 1;
    if (m_buttonDown || m_dragOver) {
        const QPoint at = mapFromGlobal(QCursor::pos());
        // A pointer outside the pane in any direction gives the fastest step.
        if (!rect().contains(at)) {
            step = kFastestStep;
        } else {
            // Only the distance to the nearer of the left and right edges counts: 0 pixels gives
            // step 23, 5 pixels 18, and from 22 pixels on it is 1.
            const int d = std::min(at.x(), width() - 1 - at.x());
            step = std::max(1, kFastestStep - std::min(std::max(0, d), kFastestStep));
        }
    }
    m_scrollStep = step;
    if (m_ruler)
        m_ruler->SetScrollStep(step);

    int64_t left = m_left;
    // The low byte of the code moves the time axis and the next byte the rows, so one call can do
    // both. The sums are made in 64 bits and clamped at the end, since a page added near the
    // largest time would overflow 32.
    const unsigned h = code & 0xFF;
    const int64_t s = int64_t(step) * m_tickUnit;
    const int32_t v = VisibleLength();
    switch (h) {
    case CTimeZoom::kLineLeft:
        left = std::max<int64_t>(0, left - s);
        break;
    case CTimeZoom::kLineRight:
        left += s;
        break;
    case CTimeZoom::kPageLeft:
        left = left >= v ? left - v : 0;
        break;
    case CTimeZoom::kPageRight:
        left += v;
        break;
    case CTimeZoom::kLeftEdge:
        left = 0;
        break;
    case CTimeZoom::kRightEdge:
        // Puts the song's end at the left edge of the pane, not at the right one.
        left = Song() ? Song()->GetEndTime() : 0;
        break;
    case CTimeZoom::kThumbPosition:
    case CTimeZoom::kThumbTrack:
        // The bar counts in tick units, the same scale UpdateScrollBars writes: with a unit of
        // 480, position 10 is time 4800.
        left = int64_t(pos) * m_tickUnit;
        break;
    default:
        break;
    }
    left = std::clamp<int64_t>(left, 0, INT32_MAX);

    int first = m_firstTrack;
    // Codes from 0x800 up leave the first row alone.
    if (code < 0x800) {
        const int n = VisibleRows();
        // The highest first row that still fills the pane with tracks. SetFirstVisibleTrack allows
        // a higher one; a line down then stays put, while a page down returns to this limit.
        const int m = std::max(0, kTrackCount - n);
        switch ((code >> 8) & 0xFF) {
        case SB_LINEUP:
            first = std::max(0, first - 1);
            break;
        case SB_LINEDOWN:
            if (first < m)
                ++first;
            break;
        case SB_PAGEUP:
            first = first >= n ? first - n : 0;
            break;
        case SB_PAGEDOWN:
            first = first + n <= m ? first + n : m;
            break;
        case 6:
            first = 0;
            break;
        case 7:
            first = m;
            break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            first = std::clamp(pos, 0, m);
            break;
        default:
            break;
        }
    }
    // With doScroll false the call only tells whether the view would move, though the scroll step
    // has been updated by then.
    const bool changed = left != m_left || first != m_firstTrack;
    if (changed && doScroll) {
        m_left = static_cast<int32_t>(left);
        m_firstTrack = first;
        // Painted at once rather than queued, before the bars are moved.
        repaint();
        UpdateScrollBars();
    }
    return changed;
}

void CClipsView::UpdateScrollBars()
{
    auto* splitter = dynamic_cast<CSplitterWnd*>(parentWidget());
    int row = 0, col = 0;
    if (!splitter || !splitter->IsChildPane(this, &row, &col))
        return;
    if (QScrollBar* bar = splitter->GetHScrollBar(col)) {
        // The bar is set to follow the view; with its signals blocked the change is not reported
        // back as another scroll.
        const QSignalBlocker block(bar);
        const int pos = m_left / std::max(1, m_tickUnit);
        // Qt clamps a value to the bar's range, so the maximum has to grow first when the view
        // stands beyond it.
        if (pos > bar->maximum())
            bar->setMaximum(pos);
        bar->setValue(pos);
    }
    if (QScrollBar* bar = splitter->GetVScrollBar(row)) {
        const QSignalBlocker block(bar);
        bar->setValue(m_firstTrack);
    }
}

void CClipsView::PollPictures()
{
    // The queued rows are counted from the top of the pane, as DrawRows numbered them, not by
    // track. Their rectangle therefore needs only the row height.
    const int R = RowHeight();
    m_pending.Poll(TransportBusy(GetDocument()), m_settings.drawPlayingAudio,
                   [this, R](int row) { update(QRect(0, row * R, width(), R)); });
}

void CClipsView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_pending.TimerId())
        PollPictures();
    else
        CView::timerEvent(e);
}

void CClipsView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    m_ownZoom.SetClientWidth(width());
}

// --- painting --------------------------------------------------------------------------------

void CClipsView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    CDC dc(p);
    const QRect r = e->rect();
    // Qt hands a fill of more than about a hundred lines to its thread pool in pieces: for a narrow
    // area (the play line's strip, many times a second) waking the threads costs more than the
    // filling. Painted in bands of fewer lines each, it stays on this thread; every band draws
    // what the whole would draw there.
    constexpr int kNarrow = 16, kBand = 64;
    if (r.width() > kNarrow || r.height() <= kBand) {
        OnDraw(dc, CRect(r.left(), r.top(), r.right() + 1, r.bottom() + 1));
        return;
    }
    for (int top = r.top(); top <= r.bottom(); top += kBand) {
        // The band's bottom is exclusive while r.bottom() is inclusive. A strip 600 pixels high
        // starting at 0 is painted in ten bands, the last from 576 to 600.
        const int bottom = std::min(top + kBand, r.bottom() + 1);
        p.save();
        // The clip is needed for more than speed: DrawNowLine inverts the full height on every
        // call, and unclipped, each band would invert the line's pixels in the others again.
        p.setClipRect(QRect(r.left(), top, r.width(), bottom - top), Qt::IntersectClip);
        OnDraw(dc, CRect(r.left(), top, r.right() + 1, bottom));
        p.restore();
    }
}

const QPixmap& CClipsView::RowPicture(int R)
{
    const COLORREF top = GetSysColor(COLOR_BTNHIGHLIGHT);
    // The picture is kept until the row height or the system colour changes, and one tile 64
    // pixels wide serves all rows.
    if (m_rowPicture.isNull() || m_rowPicture.height() != R || m_rowPictureColor != top) {
        QImage image(64, R, QImage::Format_RGB32);
        {
            QPainter p(&image);
            CDC dc(p);
            FillGradientVertical(dc, CRect(0, 0, 64, R), top, ScaleColor(top, 80, 100), static_cast<COLORREF>(-1));
        }
        m_rowPicture = QPixmap::fromImage(image);
        m_rowPictureColor = top;
    }
    return m_rowPicture;
}

void CClipsView::DrawBackground(CDC& dc, const CRect& clip, int firstRow, int lastRow)
{
    const int R = RowHeight();
    if (GetGradientBackgrounds() && HasAtLeast256Colors()) {
        const QPixmap& row = RowPicture(R);
        const QRect area(clip.left, firstRow * R, clip.Width(), (lastRow - firstRow + 1) * R);
        // The offset keeps the tiles in step with the pane's left edge whatever part is painted:
        // an area starting at x 100 begins at column 100 % 64 = 36 of the tile.
        dc.Painter().drawTiledPixmap(area, row, QPoint(clip.left % row.width(), 0));
        return;
    }
    dc.FillSolidRect(clip, GetClipScreenColor(kColorWindowBackground));
    QPainter& p = dc.Painter();
    p.setPen(ToQColor(GetClipScreenColor(kColorWindowText)));
    // The line for row v lies on the last pixel of the row above it, so row 0 draws its line
    // outside the pane.
    for (int v = firstRow; v <= lastRow; ++v)
        p.drawLine(clip.left, v * R - 1, clip.right - 1, v * R - 1);
}

void CClipsView::DrawVerticalRules(CDC& dc, const CRect& clip, int32_t rightTime)
{
    CSeq* song = Song();
    const CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map || map->GetCount() == 0)
        return;
    QPainter& p = dc.Painter();
    p.setPen(ToQColor(GetClipScreenColor(kColorRules)));
    // Begins with the measure that holds the left edge. Its start may lie left of the view, where
    // the test on x passes over it.
    int32_t t = map->MBTToTicks(map->MeasureAt(m_left), 1, 0);
    while (t <= rightTime) {
        const int x = XOfTime(t);
        if (x >= clip.left && x < clip.right)
            p.drawLine(x, clip.top, x, clip.bottom - 1);
        const int32_t next = map->NextMeasureStart(t);
        // Ends the loop if the map does not move forward, which would otherwise repeat forever.
        if (next <= t)
            break;
        t = next;
    }
}

void CClipsView::OnDraw(CDC& dc, const CRect& clip)
{
    const int R = RowHeight();
    // Taken from the painted area rather than the pane, so that a narrow repaint stops walking
    // early.
    const int32_t rightTime = TimeAtX(clip.right);
    const int firstRow = std::max(0, clip.top / R);
    // Goes one row beyond the last one touched: with rows of 32 and a bottom of 64 this gives 95 /
    // 32 = 2, though the pixels end in row 1. The separator drawn for row 2 lies at y 63 and is
    // still needed.
    const int lastRow = std::max(firstRow, (R + clip.bottom - 1) / R);
    DrawBackground(dc, clip, firstRow, lastRow);
    if (m_settings.verticalRules)
        DrawVerticalRules(dc, clip, rightTime);
    dc.Painter().save();
    // Keeps clips and patterns that reach out of the painted area from drawing over pixels whose
    // background was not repainted.
    dc.Painter().setClipRect(clip.ToQRect());
    DrawRows(dc, clip, firstRow, lastRow, rightTime);
    dc.Painter().restore();
    DrawNowLine(dc);
}

void CClipsView::DrawRows(CDC& dc, const CRect& clip, int firstRow, int lastRow, int32_t rightTime)
{
    CSeq* song = Song();
    if (!song)
        return;
    CTrkEvtSelection* selection = GetDocument()->GetSelection();
    const int R = RowHeight();
    const int32_t selFrom = selection ? selection->GetFrom() : 0;
    const int32_t selThru = selection ? selection->GetThru() : 0;
    // Fixed to the song, so that the patterns stay put while scrolling.
    const int originX = TicksToPixels(m_left), originY = m_firstTrack * R;
    // Made for the first selected stretch without clips: a strip of the play line seldom has one.
    std::optional<CDotPattern> dense;
    dc.SelectFont(CInterfaceFont::Normal());
    for (int v = firstRow; v <= lastRow; ++v) {
        const int number = m_firstTrack + v;
        if (number >= kTrackCount)
            break;
        CTrack* track = song->GetTrack(number);
        if (!track)
            continue;
        const bool selected = IsTrackSelected(number);
        // Begins as the selected time span; the loop cuts each clip's time out of it, and what
        // remains is filled with the dot pattern after the clips. Ends are passed plus one because
        // the end tick itself belongs to the span.
        CRangeSet uncovered;
        if (selected)
            uncovered.AddRange(selFrom, long(selThru) + 1);
        const int rowTop = v * R;
        bool hasPrevious = false;
        int32_t previousEnd = m_left;
        const auto& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* s = clips.GetAt(c);
            // A clip without events counts as empty space: it draws nothing, does not cover the
            // selection and does not end a gap.
            if (!s || s->GetEventCount() == 0)
                continue;
            const int32_t start = s->GetStartTime();
            const int32_t end = s->GetEndTime();
            uncovered.RemoveRange(start, long(end) + 1);
            // A gap gets its dots when the clip after it is reached, so the stretch behind a
            // track's last clip, or a track without clips, gets none.
            if (start >= m_left && previousEnd <= rightTime)
                DrawEmptyMeasureDots(dc, rowTop, previousEnd, std::min(rightTime, start), hasPrevious, previousEnd,
                                     start, selected, selFrom, selThru);
            if (end >= m_left && start <= rightTime) {
                // A clip wholly beside the painted area (the play line's strip) leaves it as it is.
                const CRect c = GetClipRect(s);
                if (c.right > clip.left && c.left < clip.right)
                    DrawClip(dc, s, selected, v, clip);
            }
            // Clips may overlap, so the furthest end counts: after one from 0 to 1000 and one from
            // 200 to 400 the gap still starts at 1000.
            previousEnd = hasPrevious ? std::max(previousEnd, end) : end;
            hasPrevious = true;
            // Relies on the clips being in order of start time. Clips not visited are not cut out
            // of the uncovered ranges, but they lie right of the painted area, where the painter's
            // clip holds the pattern back.
            if (start >= rightTime)
                break;
        }
        if (selected) {
            for (int i = 0; i < uncovered.GetCount(); ++i) {
                const CRangeSet::Range& range = uncovered.GetRange(i);
                const int x1 = std::max(0, XOfTime(static_cast<int32_t>(range.low)));
                const int x2 = std::min(width(), XOfTime(static_cast<int32_t>(std::min<long>(range.high, INT32_MAX))));
                if (x2 <= x1)
                    continue;
                if (!dense)
                    dense.emplace(4 * CTrackView::CharWidth(), std::min(R, 256), originX, originY, 0);
                dense->Fill(dc, CRect(x1, rowTop, x2, rowTop + R));
            }
        }
    }
}

void CClipsView::DrawEmptyMeasureDots(CDC& dc, int rowTop, int32_t gapStart, int32_t gapEnd, bool hasPrevious,
                                      int32_t previousEnd, int32_t clipStart, bool selectedTrack, int32_t selFrom,
                                      int32_t selThru)
{
    CSeq* song = Song();
    const CMeterKeyMap* map = song ? song->GetMeterKeyMap() : nullptr;
    if (!map || map->GetCount() == 0 || gapEnd <= gapStart)
        return;
    // A dot keeps a fifth of a beat's ticks away from the clips on both sides: 96 at a timebase of
    // 480.
    const int32_t margin = song->GetTimebase() / 5;
    // With a single meter all measures are equally long, so the length of the first serves for
    // all.
    const bool oneMeter = map->GetCount() <= 1;
    const int32_t firstMeasureLength = map->MBTToTicks(2, 1, 0) - map->MBTToTicks(1, 1, 0);
    // Measures wholly left of the view draw nothing: start one measure before the left edge.
    const int32_t from = std::max(gapStart, m_left);
    int32_t measureStart = map->MBTToTicks(map->MeasureAt(from), 1, 0);
    if (measureStart > gapStart) {
        const int32_t before = map->MBTToTicks(std::max(1, map->MeasureAt(from) - 1), 1, 0);
        measureStart = std::max(before, map->MBTToTicks(map->MeasureAt(gapStart), 1, 0));
    }
    const int R = RowHeight();
    const int absoluteOffsetX = TicksToPixels(m_left);
    QPainter& p = dc.Painter();
    const QColor rules = ToQColor(GetClipScreenColor(kColorRules));
    int y = rowTop + R / 2;
    // Dots sit on even pixels counted from the start of the song, not of the pane, so they keep
    // their place among each other while scrolling. With rows of 33 and first track 1, y 16 is 49
    // from the song's top, so it moves to 15.
    if ((y + m_firstTrack * R) % 2)
        y -= 1;
    for (int guard = 0; guard < 1 << 20; ++guard) {
        const int32_t next = map->NextMeasureStart(measureStart);
        const int32_t length = oneMeter ? firstMeasureLength : next - measureStart;
        // One dot marks the middle of each empty measure: a measure from 1920 to 3840 gets it at
        // 2880.
        const int32_t middle = measureStart + length / 2;
        // Stops past the gap, and also when the map does not move forward.
        if (middle >= gapEnd || next <= measureStart)
            break;
        if ((!hasPrevious || middle > previousEnd + margin) && middle < clipStart - margin) {
            int x = XOfTime(middle);
            if ((x + absoluteOffsetX) % 2)
                x -= 1;
            if (selectedTrack && middle >= selFrom && middle <= selThru)
                p.fillRect(QRect(x, y, 1, 2), Qt::black);
            else
                p.fillRect(QRect(x, y, 2, 2), rules);
        }
        measureStart = next;
    }
}

void CClipsView::DrawClip(CDC& dc, CStream* clip, bool selectedTrack, int row, const CRect& painted)
{
    CTrkEvtSelection* selection = GetDocument()->GetSelection();
    const CRect c = GetClipRect(clip);
    const COLORREF clipColor = GetClipColor(clip);
    const COLORREF windowText = GetClipScreenColor(kColorWindowText);
    bool clipSelected = false, whole = false, exact = false;
    // A clip selected as a whole swaps its two colours. The dot pattern further down is laid on in
    // the other cases, unless the selected time also matches the clip's exactly; exact also picks
    // which pattern is used.
    if (selectedTrack && selection && selection->IsStreamSelected(clip)) {
        clipSelected = true;
        whole = selection->IsWholeStreamSelected(clip, true);
        exact = selection->IsStreamTimeRange(clip);
    }
    const COLORREF background = whole ? windowText : clipColor;
    const COLORREF foreground = whole ? clipColor : windowText;
    QPainter& p = dc.Painter();
    p.fillRect(QRect(c.left + 1, c.top, c.right - c.left - 1, c.Height()), ToQColor(background));
    if (m_settings.drawClipContents) {
        CRect inner = c;
        inner.DeflateRect(2, 2);
        // A clip can hold both kinds of events: audio is drawn first, and the other events go on
        // top when the counts show there are some.
        if (clip->GetAudioEventCount() > 0)
            DrawAudioContents(dc, clip, c, foreground, row, painted);
        if (clip->GetAudioEventCount() < clip->GetEventCount())
            DrawMidiContents(dc, clip, inner, foreground, painted);
    }
    if (clip->HasLinkedClips()) {
        p.save();
        QPen dotted(ToQColor(foreground), 1, Qt::DotLine);
        dotted.setCosmetic(true);
        p.setPen(dotted);
        p.setBrush(Qt::NoBrush);
        // A painter's outline reaches one pixel beyond the rectangle's width. For a clip from 0 to
        // 100 it runs from x 1 to x 98, just inside the frame at 0 and 99.
        p.drawRect(QRect(c.left + 1, c.top + 1, c.Width() - 3, c.Height() - 3));
        p.restore();
        const QColor mark = ToQColor(foreground);
        for (const QPoint d : {QPoint(1, 1), QPoint(2, 1), QPoint(3, 1), QPoint(1, 2), QPoint(2, 2), QPoint(1, 3)})
            p.fillRect(QRect(c.left + d.x(), c.top + d.y(), 1, 1), mark);
    }
    if (m_settings.drawClipNames)
        DrawClipName(dc, clip, c, foreground, painted);
    if (clipSelected && !(whole && exact) && selection) {
        // Held inside the clip's frame, so a selection reaching beyond the clip marks only the
        // part over it.
        const int x1 = std::max(XOfTime(selection->GetFrom()), c.left + 1);
        const int x2 = std::min(XOfTime(selection->GetThru()), c.right - 1);
        if (x2 > x1) {
            const int R = RowHeight();
            const CDotPattern pattern(exact ? 4 * CTrackView::CharWidth() : 30, std::min(R, exact ? 256 : 258),
                                      TicksToPixels(m_left), m_firstTrack * R, exact ? 0 : 1);
            pattern.Fill(dc, CRect(x1, c.top + 1, x2, c.bottom - 1));
        }
    }
    // Drawn last, because the fill and the contents above reach into the pixels of the frame.
    dc.Draw3dRect(c, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
}

void CClipsView::DrawClipName(CDC& dc, CStream* clip, const CRect& c, COLORREF color, const CRect& painted)
{
    const char* name = clip->GetName();
    if (!name || !*name)
        return;
    if (c.left + 4 >= painted.right)
        return;
    const QString text = QString::fromUtf8(name);
    const QFontMetrics metrics(CInterfaceFont::Normal());
    // Shaping a text is most of a narrow strip's work (the play line's): the names' widths are
    // kept, and a name that ends left of the painted area is not drawn.
    if (m_nameFont != CInterfaceFont::Normal() || m_nameWidths.size() > 4096) {
        // The widths hold for one font only, so a change of font empties the list; the size limit
        // keeps it from growing without end as clips are renamed.
        m_nameWidths.clear();
        m_nameFont = CInterfaceFont::Normal();
    }
    auto known = m_nameWidths.find(text);
    if (known == m_nameWidths.end())
        known = m_nameWidths.insert(text, metrics.horizontalAdvance(text));
    // For a clip at 100 and a name 40 wide the text ends at 145, or at the clip's right side if
    // that comes first.
    const int right = std::min(c.left + 4 + *known + 1, c.right);
    if (right <= c.left + 4 || right <= painted.left)
        return;
    QPainter& p = dc.Painter();
    p.save();
    p.setClipRect(QRect(c.left + 4, c.top, right - (c.left + 4), c.Height()), Qt::IntersectClip);
    p.setFont(CInterfaceFont::Normal());
    p.setPen(ToQColor(color));
    // Text is placed by its baseline, so the ascent is added to bring its top to one pixel below
    // the clip's.
    p.drawText(c.left + 5, c.top + 1 + metrics.ascent(), text);
    p.restore();
}

void CClipsView::DrawMidiContents(CDC& dc, CStream* clip, const CRect& d, COLORREF color, const CRect& painted)
{
    CSeq* song = Song();
    if (!song || d.right <= d.left || d.bottom <= d.top)
        return;
    const int h = d.bottom - d.top + 1;
    const int client = width();
    // The contents go pixel by pixel into a transparent picture of the painted part of the area,
    // laid over the clip at the end: one drawing call per clip instead of one per event. The events
    // are walked from the same place whatever is painted, so a strip shows what a whole paint
    // shows there.
    const int x0 = std::max({d.left, 0, painted.left}), x1 = std::min({d.right, client, painted.right});
    const int y0 = d.top - 1, y1 = d.bottom + 1;
    if (x1 <= x0)
        return;
    const int W = x1 - x0, H = y1 - y0;
    // The picture is reused between clips and only grows, so it may be larger than needed and hold
    // older contents. That is why the used W x H corner is cleared here and only that corner is
    // drawn at the end.
    if (m_contents.width() < W || m_contents.height() < H)
        m_contents = QImage(std::max(W, m_contents.width()), std::max(H, m_contents.height()),
                            QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < H; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(m_contents.scanLine(y)), W, 0u);
    // A COLORREF keeps red in its lowest byte, the image in its third, so the channels are moved
    // one by one.
    const uint32_t ink = 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) |
                         uint32_t(GetBValue(color));
    // Takes pane coordinates and cuts them to the picture, which the direct writes into its memory
    // depend on.
    auto fill = [&](int xa, int xb, int ya, int yb) {  // [xa, xb) x [ya, yb)
        xa = std::max(xa, x0);
        xb = std::min(xb, x1);
        if (xb <= xa)
            return;
        ya = std::max(ya, y0);
        yb = std::min(yb, y1);
        for (int y = ya; y < yb; ++y)
            std::fill_n(reinterpret_cast<uint32_t*>(m_contents.scanLine(y - y0)) + (xa - x0), xb - xa, ink);
    };
    // The walk starts this far before the left edge to catch notes that reach into view: 128 beats
    // at a timebase of 480 are 61440 ticks. A note that starts earlier may be missing even if it
    // still sounds. Clips with audio are walked from their first event.
    const int64_t scanFrom = std::max<int64_t>(0, int64_t(m_left) - int64_t(m_settings.scanBack) * song->GetTimebase());
    const int n = clip->GetEventCount();
    int i = clip->GetAudioEventCount() > 0 ? 0 : clip->FindTime(static_cast<int32_t>(scanFrom));
    int previousNoteX = INT_MIN, previousBarX = INT_MIN;
    int previousBarTop = 0;
    // Events come in time order and many share a pixel column: the times of the last column
    // found are kept, so that most events need no division.
    const int64_t zoom = m_ruler ? m_ruler->GetZoom() : m_ownZoom.GetZoom();
    const int64_t unit = std::max(1, m_ruler ? m_ruler->GetTickUnit() : m_ownZoom.GetUnit());
    // The earliest time on column x, found by rounding the division up. With zoom 10, unit 480 and
    // the left edge at 0, column 3 starts at (1440 + 9) / 10 = 144, since 143 * 10 / 480 still
    // gives 2.
    auto firstTimeOf = [&](int64_t x) { return int64_t(m_left) + (x * unit + zoom - 1) / zoom; };
    int64_t columnFrom = 1, columnTo = 0;  // [from, to): the times of column columnX
    int columnX = 0;
    // Left of the painted area (the play line's strip, say) only a note that reaches into it shows
    // there: nothing else left of it is drawn into it or decides what is (a note is left out, and a
    // bar takes the one before, only on the column of the one before). Events before this time
    // lie left of it; a note that ends before it as well is passed over at once.
    int64_t paintedFrom = INT64_MIN;
    if (x0 > 0 && zoom > 0) {
        const int64_t from = firstTimeOf(x0);
        // The computed time is used only if XOfTime agrees on both sides of it. Otherwise
        // paintedFrom keeps its lowest value and no event is passed over, which is slower but
        // draws the same.
        if (from > INT32_MIN && from <= INT32_MAX && XOfTime(static_cast<int32_t>(from)) >= x0 &&
            XOfTime(static_cast<int32_t>(from - 1)) < x0)
            paintedFrom = from;
    }
    for (; i < n; ++i) {
        int32_t t = 0;
        const CEvent* e = clip->GetEventPtr(i, &t);
        if (!e)
            break;
        if (t < paintedFrom && (e->GetType() != CEvent::Note || int64_t(t) + e->GetDuration() < paintedFrom))
            continue;
        int x;
        if (t >= columnFrom && t < columnTo) {
            x = columnX;
        } else {
            x = XOfTime(t);
            // Times left of the view are not remembered as a column, because the rounding in
            // firstTimeOf holds only for columns from 0 up.
            if (t >= m_left && zoom > 0) {
                columnX = x;
                columnFrom = firstTimeOf(x);
                columnTo = firstTimeOf(int64_t(x) + 1);
            }
        }
        // Events are in time order, so none after this one can fall into the picture.
        if (x >= x1)
            break;
        int top = -1;  // a bar's top; -1: none
        switch (e->GetType()) {
        case CEvent::Note: {
            const int64_t end = int64_t(t) + e->GetDuration();
            // Start and end on the previous note's column: already drawn there.
            if (x == previousNoteX && x == columnX && end >= columnFrom && end < columnTo)
                continue;
            const int xe = XOfTime(static_cast<int32_t>(std::min<int64_t>(end, INT32_MAX)));
            if (!(x == previousNoteX && xe == previousNoteX)) {
                // Velocity sets the height of the line: with h 32, velocity 64 puts it 16 pixels
                // above the bottom.
                const int y = d.bottom - MulDiv(h, e->GetVelocity(), 128);
                fill(x, std::max(x + 1, xe), y, y + 1);
            }
            previousNoteX = x;
            continue;
        }
        case CEvent::KeyAft:
        case CEvent::ChanAft:
            top = d.bottom - MulDiv(h, e->GetValue(), 128);
            break;
        case CEvent::Control: {
            const int number = e->GetParamNumber();
            // These four numbers get a bar of fixed quarter height; for the others its height
            // follows the value.
            if (number == 0 || number == 32 || number == 64 || number == 65)
                top = d.bottom - h / 4;
            else
                top = d.bottom - MulDiv(h, e->GetParamValue(), 128);
            break;
        }
        case CEvent::Rpn:
        case CEvent::Nrpn: {
            const int number = e->GetParamNumber();
            if (number == 0 || number == 32 || number == 64 || number == 65)
                top = d.bottom - h / 4;
            else
                top = d.bottom - MulDiv(h, e->GetParamValue(), 16384);
            break;
        }
        case CEvent::Wheel:
            // The wheel's centre 8192 lands in the middle. With h 40, 12288 gives 10 pixels below
            // the top and 0 gives 40.
            top = d.top + h / 2 - MulDiv(h / 2, e->GetWheelValue() - 8192, 8192);
            break;
        // Left to DrawAudioContents, which has drawn it before this call.
        case CEvent::Audio:
            continue;
        default:
            top = d.bottom - h / 4;
            break;
        }
        // One bar per pixel column: the first bar event that falls on it.
        if (x == previousBarX)
            top = previousBarTop;
        // At least one pixel high, even when the value puts the top at or below the bottom line.
        fill(x, x + 1, top, std::max(top + 1, d.bottom + 1));
        previousBarX = x;
        previousBarTop = top;
    }
    dc.Painter().drawImage(QPoint(x0, y0), m_contents, QRect(0, 0, W, H));
}

void CClipsView::DrawAudioPlaceholder(CDC& dc, const CRect& area)
{
    // Takes a quarter off the top and the bottom: an area 40 high gets a band of 20 starting 10
    // down.
    const int quarter = area.Height() / 4;
    const QRect r(area.left, area.top + quarter, area.Width(), area.Height() - 2 * quarter);
    if (r.isEmpty())
        return;
    QPainter& p = dc.Painter();
    p.fillRect(r, ToQColor(GetClipScreenColor(kColorAudioClips)));
    p.fillRect(r, PlaceholderBrush());
}

void CClipsView::DrawAudioContents(CDC& dc, CStream* clip, const CRect& c, COLORREF color, int row,
                                   const CRect& painted)
{
    CSeq* song = Song();
    if (!song)
        return;
    const bool busy = TransportBusy(GetDocument());
    // The range covers the visible pane, not just the painted part, so that a narrow strip asks
    // for the same picture columns as a full paint. The painted area only limits which of them are
    // drawn.
    const int64_t leftSample = song->TicksToSamples(m_left);
    const int64_t rightSample = song->TicksToSamples(TimeAtX(width()));
    QPainter& p = dc.Painter();
    for (int i = 0; i < clip->GetEventCount(); ++i) {
        int64_t s0 = 0, s1 = 0;
        const CEvent* e = clip->GetEventSamples(i, &s0, &s1);
        if (!e || e->GetType() != CEvent::Audio)
            continue;
        const CAudEvent* audio = e->GetAudEvent();
        const int xs = XOfTime(song->SamplesToTicks(s0));
        const int xe = XOfTime(song->SamplesToTicks(s1));
        if (xs == xe || !audio)
            continue;
        const int64_t first = std::max(s0, leftSample), last = std::min(s1, rightSample);
        const int x1 = XOfTime(song->SamplesToTicks(first));
        const int x2 = XOfTime(song->SamplesToTicks(last));
        const int drawnWidth = x2 - x1;
        // With less than one sample for each pixel nothing is drawn, not even the placeholder.
        if (drawnWidth <= 0 || last - first < drawnWidth)
            continue;
        const CRect area(x1, c.top + 1, x2, c.bottom - 1);
        bool notReady = false;
        const int32_t* picture = nullptr;
        if (!(busy && !m_settings.drawPlayingAudio))
            picture = m_pictures.GetPicture(audio, xe - xs, first - s0, last - s0, drawnWidth, &notReady);
        if (!picture) {
            DrawAudioPlaceholder(dc, area);
            // Only a picture that is on its way, or held back while the transport runs, is queued.
            // One that cannot be made keeps its placeholder and is not polled for.
            if (notReady || (busy && !m_settings.drawPlayingAudio))
                m_pending.Add(row, audio);
            continue;
        }
        const int mid = (area.top + area.bottom) / 2;
        const int64_t h2 = area.Height();
        const QColor fill = ToQColor(color);
        const int paintedFrom = std::max(0, painted.left - area.left);
        const int paintedTo = std::min(drawnWidth, painted.right - area.left);
        for (int x = paintedFrom; x < paintedTo; ++x) {
            // Pairs hold the minimum, then the maximum, as signed 32-bit values, and the shift by
            // 32 makes full scale half the height. At height 40 a maximum of 2^30 reaches 10
            // pixels above the middle. The product needs 64 bits.
            const int top = mid - static_cast<int>((int64_t(picture[2 * x + 1]) * h2) >> 32);
            const int bottom = mid - static_cast<int>((int64_t(picture[2 * x]) * h2) >> 32);
            p.fillRect(QRect(area.left + x, top, 1, std::max(1, bottom - top + 1)), fill);
        }
        // The hot spot's caret.
        const int64_t span = last - first;
        const int cx = area.left + static_cast<int>((audio->GetHotSpot() * area.Width() * 2 + span) / (2 * span));
        p.save();
        // Inverting keeps the caret visible on any colour. The three bars must not overlap, since
        // a pixel inverted twice is back where it was.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(QRect(cx - 1, area.bottom - 2, 1, 2), Qt::black);
        p.fillRect(QRect(cx + 1, area.bottom - 2, 1, 2), Qt::black);
        p.fillRect(QRect(cx, area.bottom - 5, 1, 5), Qt::black);
        p.restore();
    }
}

void CClipsView::DrawNowLine(CDC& dc)
{
    // Only the left side needs a test; a time beyond the right edge gives an x outside the pane,
    // where nothing shows.
    if (m_shownNow < m_left)
        return;
    const int x = XOfTime(m_shownNow);
    QPainter& p = dc.Painter();
    p.save();
    // This mode inverts what is there and ignores the black, so the line has to come after all
    // other painting, and once for each repainted pixel.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    p.fillRect(QRect(x, 0, 1, height()), Qt::black);
    p.restore();
}
