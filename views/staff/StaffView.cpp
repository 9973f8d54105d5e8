/*
 * Shows the picked tracks of a song as notation and keeps that picture in step with the document,
 * the transport and the palette. Document hints enter through OnUpdate and queued messages through
 * OnMessage. Both lead mostly to Relayout, which rebuilds the layout from the left time, and then
 * to a repaint. Painting is split: the notation goes into a cached picture, and the band, caret,
 * lines and preview note are drawn over a copy of it on the widget. A Relayout answer of -2 means
 * that no usable layout came out, so callers skip their repaint. The fonts supply the metrics of
 * the layout, and the painter refers to both, which fixes the order of construction and
 * destruction.
 */
#include "views/staff/StaffView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "notation/draw/NotationDC.h"
#include "platform/ui/MessageBox.h"
#include "props/PropDur.h"
#include "props/PropPitch.h"
#include "props/PropTime.h"
#include "resources/CommandIds.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ScreenColors.h"
#include "ui/UiStrings.h"
#include "views/base/AppViews.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/staff/OverlongMeter.h"
#include "views/staff/StaffPalette.h"
#include "views/staff/StaffPrintJob.h"
#include "views/staff/StaffTimeRuler.h"
#include "views/staff/StaffTool.h"
#include "views/staff/StaffViewFrame.h"
#include "views/timeline/TimeRulerView.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>

namespace {

// Views add themselves in the constructor and remove themselves in the destructor, so the set
// holds just the live ones. The static inside the function is built on first use, whatever the
// order of global initialisation.
std::set<CStaffView*>& Views()
{
    static std::set<CStaffView*> views;
    return views;
}

// Set while a view closes its own frame: rebuilds started meanwhile do nothing.
bool g_closing = false;

// Sizes from 7 to 128 pass unchanged and anything else becomes 26: 7 stays 7, while 0 or 129 gives
// 26.
int ValidPointSize(int size)
{
    return size >= 7 && size <= 128 ? size : 26;
}

} // namespace

// Returns a copy of the set, so a caller can close views while looping. The pointers in the copy
// are not cleared when a view goes away.
std::set<CStaffView*> AllStaffViews()
{
    return Views();
}

// Delivery is queued, so no handler runs inside this loop and the set cannot change under the
// iterator. The skip argument lets a sender leave itself out; nullptr reaches every view.
void PostToStaffViews(CStaffView* skip, int message, intptr_t wparam, intptr_t lparam)
{
    for (CStaffView* view : Views())
        if (view != skip)
            view->PostMessage(message, wparam, lparam);
}

void NotifyStaffViewsNowTime(bool start, int32_t time)
{
    PostToStaffViews(nullptr, CStaffView::MsgNowTime, start ? 1 : 0, time);
}

CStaffView::CStaffView(CTunemillDoc* doc) : CView(doc)
{
    Views().insert(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    if (IViewHost* host = IViewHost::GetInstalled())
        m_showNotesDuringRecording = host->GetIniInt("ShowNotesDuringRecording", 1, "StaffView") != 0;
    CSeq* song = doc ? doc->GetSong() : nullptr;
    // From here the order matters: the settings give the point size and go into the layout, the
    // layout must exist when CreateFonts hands over the metrics, and the painter takes references
    // to the layout and the fonts.
    m_snapGrid.SetOwner(doc);
    m_settings = AttachStaffDoc(this, doc, song);
    m_pointSize = ValidPointSize(m_settings->displayPointSize);
    m_layout = std::make_unique<CStaffLayout>(song, m_settings, this);
    m_nowTime = song ? song->GetNow() : 0;
    if (song) {
        const CMeterKeyMap* map = song->GetMeterKeyMap();
        // The view opens at the start of the measure that holds Now, not at Now itself. In 4/4
        // with 480 ticks to the quarter, Now at 2000 gives a left time of 1920. A negative Now
        // counts as 0.
        m_leftTime = map->MBTToTicks(map->MeasureAt(std::max(m_nowTime, 0)), 1, 0);
    }
    m_layout->SetLeftTime(m_leftTime);
    m_layout->SetSongStartShown(true);
    // The timebase is the length of a quarter note in ticks, so the first inserted note is a
    // quarter.
    insertDuration = m_settings->timebase;
    CreateFonts();
    m_painter = std::make_unique<CStaffPainter>(*m_layout, m_fonts);
    m_painter->now = m_nowTime;
    // Selected events paint in the selection colour.
    m_painter->selection = doc ? doc->GetSelection() : nullptr;
}

CStaffView::~CStaffView()
{
    // Leaving the set comes first, so that no further message is posted to a view that is being
    // taken down.
    Views().erase(this);
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    DropRecordingCopy();
    // The painter holds a reference to the layout and goes before it. The layout was built with
    // the settings obtained from AttachStaffDoc, so the view detaches from the document last.
    m_tool.reset();
    m_painter.reset();
    m_layout.reset();
    DetachStaffDoc(this);
}

bool CStaffView::CreateFonts()
{
    const bool made = m_fonts.Create(*m_settings, m_pointSize, 96, nullptr, this);
    // The layout works with the metrics of these fonts, so a change of size has to call this
    // before the next Relayout; otherwise the staves would be spaced for the old size.
    if (m_layout)
        m_layout->SetMetrics(m_fonts.metrics);
    return made;
}

void CStaffView::SetScrollBars(QScrollBar* horizontal, QScrollBar* vertical)
{
    m_hBar = horizontal;
    m_vBar = vertical;
    UpdateHorizontalScrollBar(LeftMeasure());
    UpdateVerticalScrollBar();
}

// --- tracks and first update -----------------------------------------------------------------

bool CStaffView::SetStaffTracks()
{
    std::vector<int> numbers;
    for (const auto& [number, track] : m_picked)
        numbers.push_back(number);
    // The layout works on the list of numbers, and the loop below keeps just the picks still named
    // in it. With an answer other than 1, m_picked is left as it was and the caller decides what
    // to do with it.
    if (m_layout->SetStaffTracks(numbers) != 1)
        return false;
    // Tracks beyond the staves the layout takes are not picked any more.
    std::map<int, CTrack*> kept;
    for (int number : numbers)
        if (auto it = m_picked.find(number); it != m_picked.end())
            kept.insert(*it);
    m_picked.swap(kept);
    // Fewer staves may remain than before, so the first visible staff is limited to the last one:
    // with 3 staves, 5 becomes 2. Without staves it becomes 0.
    m_layout->SetFirstVisibleStaff(std::min(GetFirstVisibleStaff(), std::max(0, m_layout->GetStaffCount() - 1)));
    return true;
}

void CStaffView::OnInitialUpdate()
{
    std::set<CTrack*> tracks;
    GetTracksForCommand(GetDocument(), 1, tracks);
    m_picked.clear();
    for (CTrack* t : tracks)
        if (t)
            m_picked[t->GetNumber()] = t;
    if (!SetStaffTracks())
        m_picked.clear();
    // The palette starts on the quarter note: its snap step.
    if (!m_palette)
        SetPaletteButton(ID_STAFF_QUARTER_NOTE);
    // -1 asks for the step of the current palette length, so the palette button has to be set
    // first.
    m_snapGrid.SetGrid(SnapForLength(-1));
    m_snapGrid.Enable(true);
    if (Relayout() != -2) {
        // Until this is set, resizeEvent does not lay out; a resize can arrive before the tracks
        // are picked.
        m_layoutReady = true;
        if (!m_tool)
            SelectTool(ID_TOOL_DRAW);
    }
    UpdateVerticalScrollBar();
    if (m_frame)
        m_frame->OnUpdateFrameTitle();
    update();
}

bool CStaffView::ApplyPickedTracks(const std::map<int, CTrack*>& picked)
{
    // The old picks are kept so that a selection the layout refuses leaves the view on its former
    // tracks. False means refused. A Relayout answer of -2 still returns true, because the new
    // picks have been taken over by then.
    std::map<int, CTrack*> before = m_picked;
    m_picked = picked;
    if (!SetStaffTracks()) {
        m_picked.swap(before);
        return false;
    }
    if (Relayout() == -2)
        return true;
    if (m_frame)
        m_frame->OnUpdateFrameTitle();
    m_layout->SetFirstVisibleStaff(0);
    m_layout->UpdateVerticalOrigin();
    UpdateVerticalScrollBar();
    InvalidateAll();
    return true;
}

bool CStaffView::GetTracks(bool all, std::set<CTrack*>& tracks) const
{
    // The map is ordered by track number, so without "all" the caller gets the picked track with
    // the lowest number. Tracks are added to what the set already holds.
    for (const auto& [number, track] : m_picked) {
        tracks.insert(track);
        if (!all)
            break;
    }
    return !m_picked.empty();
}

// Finds the client area strip that a change in one track can touch, including the gaps towards its
// neighbours. It runs from the bottom line of the staff above to the top line of the next track's
// first staff, or to the view's edges where there is no such neighbour. Returns false for a track
// that is not shown; either pointer may be null, which makes it a plain test.
bool CStaffView::GetTrackBand(int track, int* top, int* bottom) const
{
    const int n = m_layout->GetTrackEntryCount();
    for (int i = 0; i < n; ++i) {
        if (m_layout->GetTrackEntry(i).track != track)
            continue;
        const int oy = m_layout->GetOriginY();
        const StaffMetrics& m = m_layout->GetMetrics();
        if (top) {
            *top = 0;
            const int first = m_layout->GetTrackEntry(i).firstStaff;
            if (first > m_layout->GetFirstVisibleStaff() && first > 0) {
                const StaffInfo& above = m_layout->GetStaff(first - 1);
                // The staff's y is its top line, and five lines span four spaces. A percussion
                // line is a single line, so nothing is added for it.
                const bool line = above.clef == ClefPercussionLine;
                *top = above.y + (line ? 0 : 4 * m.staffSpace) - oy;
            }
        }
        if (bottom) {
            *bottom = height();
            if (i + 1 < n)
                *bottom = m_layout->GetStaff(m_layout->GetTrackEntry(i + 1).firstStaff).y - oy;
        }
        return true;
    }
    return false;
}

bool CStaffView::CloseView()
{
    // The frame pointer is copied first and no member is used after close(), in case closing
    // destroys the view. Callers inside the class should likewise return at once.
    QMdiSubWindow* frame = m_frame;
    if (!frame)
        return false;
    g_closing = true;
    CStaffLayout::SetClosingAfterOutOfMemory(true);
    frame->close();
    CStaffLayout::SetClosingAfterOutOfMemory(false);
    g_closing = false;
    return true;
}

// --- layout ----------------------------------------------------------------------------------

int CStaffView::LeftMeasure() const
{
    CSeq* song = m_layout->GetSong();
    // Without a song the answer is measure 1. A negative left time counts as tick 0.
    return song ? song->GetMeterKeyMap()->MeasureAt(std::max(m_leftTime, 0)) : 1;
}

int CStaffView::GetFirstVisibleStaff() const
{
    return m_layout->GetFirstVisibleStaff();
}

// Rebuilds the layout from the current left time and width. The callers here pass -1 when no
// single track is meant. It does not repaint: -2 tells the caller to leave the screen alone, and
// -1 makes OnUpdate repaint the whole view instead of one track's band.
int CStaffView::Relayout(int track)
{
    if (g_closing)
        return -2;
    // After Stop the take is the track's own: the copy of it goes before it could show twice.
    if (m_takeCopy && !ViewTransport(GetDocument()).IsRecording())
        DropRecordingCopy();
    m_layout->SetLeftTime(m_leftTime);
    const int answer = m_layout->RebuildLayout(track, LeftMeasure(), std::max(width(), 1));
    m_painter->clientWidth = width();
    m_painter->clientHeight = height();
    return answer;
}

void CStaffView::InvalidateAll()
{
    update();
    if (m_frame)
        m_frame->UpdateRuler();
}

void CStaffView::InvalidateBand(int track)
{
    // Only the band is marked as notation, so paintEvent can leave the rest of the picture alone.
    // A negative number or a track without a band repaints everything. The height is kept from
    // going negative when the band ends above its top.
    int top = 0, bottom = height();
    if (track >= 0 && GetTrackBand(track, &top, &bottom))
        UpdateNotation(QRect(0, top, width(), std::max(bottom - top, 0)));
    else
        update();
    if (m_frame)
        m_frame->UpdateRuler();
}

bool CStaffView::IsPlaying() const
{
    return ViewTransport(GetDocument()).IsSongPlaying(m_layout->GetSong());
}

int CStaffView::TextWidth(EStaffFont font, const char* text, int length, int)
{
    // The length counts UTF-8 bytes, not characters, so the text is converted before it is
    // measured.
    return QFontMetrics(m_fonts.text[font]).horizontalAdvance(QString::fromUtf8(text, length));
}

void CStaffView::WarningMessage(int stringId)
{
    WarningMessageText(LoadUiString(stringId));
}

// --- hints -----------------------------------------------------------------------------------

void CStaffView::OnUpdate(CView*, int hint, intptr_t arg)
{
    m_settings->OnTimebaseChanged(hint, arg);
    const int track = static_cast<int>(arg);
    // The argument is read as a track number before the hint is known. Only the track hints use
    // this result; for others, such as the timebase hint, the argument packs something else. -1
    // stands for all tracks.
    const bool shownOrAll = track == -1 || GetTrackBand(track);
    // The first number says what to rebuild, the second what to repaint. They differ for a renamed
    // track, where everything is laid out again but just that track's band is repainted.
    auto relayout = [this](int which, int band) {
        const int answer = Relayout(which);
        if (answer == -2)
            return;
        if (answer == -1 || band < 0)
            InvalidateAll();
        else
            InvalidateBand(band);
    };
    switch (hint) {
    case hintMarkers:
    case hintSelection:
        InvalidateAll();
        return;
    case hintTempoMap:
    case hintTrackOutput:
    case hintTrackBank:
    case hintTrackPatch:
    case hintTrackVolPan:
    case hintCurrentTrack:
    case hintSetup:
        return;
    case hintMeterKeyMap:
        if (HasOverlongMeter(m_layout->GetSong(), true)) {
            CloseView();
            return;
        }
        relayout(-1, -1);
        return;
    case hintTrackName:
        if (!shownOrAll)
            return;
        if (m_picked.size() == 1 && m_frame)
            m_frame->OnUpdateFrameTitle();
        relayout(-1, track);
        return;
    case hintTrackKeyOffset:
        if (shownOrAll)
            relayout(-1, -1);
        return;
    case hintNow:
        OnNowTime(static_cast<int32_t>(arg));
        return;
    case hintTrackReplaced:
        if (shownOrAll)
            relayout(track, track);
        return;
    case hintTimebase: {
        // The high word holds the new timebase and the low word the old one. From 480 to 960, an
        // insert duration of 480 becomes 960 and a left time of 3840 becomes 7680. The product is
        // formed in 64 bits, since late times would overflow 32.
        const int newTb = static_cast<int>((static_cast<uint32_t>(arg) >> 16) & 0xFFFF);
        const int oldTb = static_cast<int>(static_cast<uint32_t>(arg) & 0xFFFF);
        if (newTb > 0 && oldTb > 0) {
            insertDuration = static_cast<int>(int64_t(insertDuration) * newTb / oldTb);
            m_snapGrid.Rescale(oldTb, newTb);
            // The left and Now times are ticks too: the same measure stays in view.
            m_leftTime = static_cast<int32_t>(int64_t(m_leftTime) * newTb / oldTb);
            m_nowTime = static_cast<int32_t>(int64_t(m_nowTime) * newTb / oldTb);
            m_painter->now = m_nowTime;
        }
        ShowInsertDuration(insertDuration);
        ShowSnapValue(m_snapGrid.GetGrid());
        relayout(-1, -1);
        return;
    }
    case hintClipLeaving:
        // The view stays on its tracks, even one left without clips (a take undone): the hint 13
        // for the clip's track that follows lays it out again before anything paints it.
        return;
    case hintTrackLeaving:
        if (shownOrAll)
            CloseView();
        return;
    case hintTracksShifted: {
        // The shift is signed and sits in the high word; the low word is the first track affected.
        // With a shift of -1 and a first track of 3, track 4 becomes 3 and track 2 stays.
        const int shift = static_cast<int16_t>((static_cast<uint32_t>(arg) >> 16) & 0xFFFF);
        const int first = static_cast<int>(static_cast<uint32_t>(arg) & 0xFFFF);
        m_layout->RenumberTracks([first, shift](int n) { return n >= first ? n + shift : n; });
        // The layout must be renumbered before this call, because RenumberPicked reads the new
        // numbers from it.
        RenumberPicked();
        if (m_frame)
            m_frame->OnUpdateFrameTitle();
        return;
    }
    case hintTracksRemapped: {
        // The argument is a pointer to a table indexed by old track number. Numbers outside 0 to
        // 255 are not looked up and stay as they are.
        const auto* table = reinterpret_cast<const int16_t*>(arg);
        if (!table)
            return;
        m_layout->RenumberTracks([table](int n) { return n >= 0 && n < 256 ? int(table[n]) : n; });
        RenumberPicked();
        if (m_picked.size() == 1 && m_frame)
            m_frame->OnUpdateFrameTitle();
        return;
    }
    default:
        relayout(-1, -1);
        return;
    }
}

void CStaffView::RenumberPicked()
{
    // Rebuilds the picks from the layout's track entries and fetches the track pointers from the
    // song afresh. A number for which the song gives no track drops out.
    std::map<int, CTrack*> renumbered;
    for (int i = 0; i < m_layout->GetTrackEntryCount(); ++i) {
        const int n = m_layout->GetTrackEntry(i).track;
        CSeq* song = m_layout->GetSong();
        if (CTrack* t = song ? song->GetTrack(n) : nullptr)
            renumbered[n] = t;
    }
    m_picked.swap(renumbered);
}

void CStaffView::OnNowTime(int32_t now)
{
    const int32_t previous = m_nowTime;
    m_nowTime = now;
    m_painter->now = now;
    // The program's transport cannot name the staff views: the playing highlights start and end
    // with the first Now hint after the transport started or stopped.
    m_painter->playing = IsPlaying();
    const bool takeChanged = FollowRecording();
    int slot = 0;
    int32_t x = TimeToX(now, false, &slot);
    // While playing, the page turns before the last, partly shown measure.
    if (IsPlaying() && slot > 1 && slot >= m_layout->GetLastSlot())
        x = INT32_MIN;
    if (x == INT32_MIN) {
        // The page does not turn while a widget holds the mouse or the ruler has locked scrolling,
        // so the notation stays put under a drag.
        const bool captured = QWidget::mouseGrabber() != nullptr;
        if (captured || CTimeRulerView::IsScrollLocked()) {
            update();
            return;
        }
        // IsFarFromLeft needs the left time from before the jump, so it is asked before m_leftTime
        // changes.
        m_layout->SetSongStartShown(m_painter->IsFarFromLeft(now, m_leftTime));
        m_leftTime = now;
        UpdateHorizontalScrollBar(LeftMeasure());
        if (Relayout() != -2)
            InvalidateAll();
        return;
    }
    Q_UNUSED(previous);
    // Notes recorded since the last step join the layout.
    if (takeChanged && Relayout() == -2)
        return;
    // The Now line is inverted over the picture: a repaint moves it.
    update();
}

// Gives the x of a time, or INT32_MIN if it is out of view. With scroll set, a time out of view
// becomes the new left time and is looked up again after the layout is rebuilt. Callers must still
// check for INT32_MIN, which comes back when the layout fails.
int32_t CStaffView::TimeToX(int32_t time, bool scroll, int* slot)
{
    m_painter->clientWidth = width();
    m_painter->insertDivision = insertDivision;
    int32_t x = m_painter->TimeToX(time, slot);
    if (x != INT32_MIN || !scroll)
        return x;
    m_layout->SetSongStartShown(m_painter->IsFarFromLeft(time, m_leftTime));
    m_leftTime = time;
    UpdateHorizontalScrollBar(LeftMeasure());
    if (Relayout() == -2)
        return INT32_MIN;
    InvalidateAll();
    return m_painter->TimeToX(time, slot);
}

// --- messages --------------------------------------------------------------------------------

void CStaffView::PostMessage(int message, intptr_t wparam, intptr_t lparam)
{
    // The call runs later from the event loop, when the view may already be gone; the QPointer is
    // null by then.
    QPointer<CStaffView> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, message, wparam, lparam] {
            if (self)
                self->OnMessage(message, wparam, lparam);
        },
        Qt::QueuedConnection);
}

void CStaffView::OnMessage(int message, intptr_t wparam, intptr_t lparam)
{
    switch (message) {
    // This message only updates the highlights and the Now line. It leaves m_nowTime and the left
    // time alone, so it does not turn a page; OnNowTime does that.
    case MsgNowTime:
        // The playing highlights follow the start or the end of playback.
        m_painter->playing = wparam != 0;
        m_painter->now = static_cast<int32_t>(lparam);
        update();
        return;
    case MsgResolution:
        OnResolutionChanged();
        return;
    case MsgPedalDisplay:
    case MsgFill:
    case MsgTrim:
        if (m_frame) {
            m_frame->RecalcLayout();
            m_frame->UpdatePaletteButtons();
        }
        if (Relayout() != -2)
            InvalidateAll();
        return;
    default:
        return;
    }
}

void CStaffView::OnResolutionChanged()
{
    if (m_frame)
        m_frame->ShowResolution(m_settings->resolution);
    const int index = std::min<int>(m_settings->resolution, 3);
    if (InsertsNotes() && insertLength32 < 2 * (16 >> index)) {
        insertDotted = false;
        insertDivision = 32;
        insertPhase = 0;
        insertLength32 = 8 >> index;
        const int snap = SnapForLength(-1);
        m_snapGrid.SetGrid(snap);
        m_snapGrid.Enable(snap > 1);
        ShowSnapValue(snap);
    }
    if (InsertsNotes()) {
        const int grid = std::max<int>(m_settings->gridTicks, 1);
        // Rounds the duration to the nearest grid step, then converts it to thirty-second notes.
        // With a grid of 120 and index 2, 480 ticks give (60 + 480) / 120 = 4, shifted left by 1
        // to 8, a quarter. With 600 ticks the result is 10, more than a quarter note holds, so the
        // note counts as tied.
        const int rounded = ((grid / 2 + std::min(insertDuration, 65000)) / grid) << (3 - index);
        insertTied = insertLength32 < rounded;
    }
    if (m_frame)
        m_frame->UpdatePaletteButtons();
    if (Relayout() != -2)
        InvalidateAll();
}

// --- painting and read-out -------------------------------------------------------------------

void CStaffView::UpdateOverlay(const QRegion& region)
{
    // The mark tells paintEvent that the notation below is unchanged, so copying the picture is
    // enough. Use it only when nothing in the layout, selection or colours has changed.
    m_overlayDirty += region;
    update(region);
}

void CStaffView::UpdateNotation(const QRect& rect)
{
    m_notationDirty += rect;
    update(rect);
}

void CStaffView::PaintNotation(const QRegion& region)
{
    // The layout dialog is changing the staves: the picture stays as it was meanwhile.
    if (m_painter->paintDeferred) {
        m_painter->repaintPending = true;
        return;
    }
    QPainter p(&m_picture);
    // The picture keeps its contents between paints, so drawing is limited to the part that is
    // being renewed.
    p.setClipRegion(region);
    m_painter->paintWithoutErasing = false;
    m_painter->nowMarkerX = INT32_MIN;
    m_painter->clientWidth = width();
    m_painter->clientHeight = height();
    m_painter->insertDivision = insertDivision;
    if (m_layout->GetLastSlot() < 1 || m_layout->GetStaffCount() == 0) {
        p.fillRect(rect(), Qt::white);
    } else {
        CNotationDC dc(p);
        m_painter->PaintLayout(dc, LeftMeasure(), m_layout->GetOriginX() + width(), 0, false);
    }
}

void CStaffView::paintEvent(QPaintEvent* e)
{
    // The notation is painted into the picture where it may have changed: everywhere but where
    // only an overlay moved (an update nobody marked may be a change of the notation).
    const QRegion dirty = e->region();
    const qreal ratio = devicePixelRatioF();
    // The picture is held in device pixels so that it stays sharp on scaled screens: 800 by 600 at
    // a ratio of 1.5 gives 1200 by 900. A change of size or ratio starts a new picture, which has
    // to be painted in full.
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    QRegion notation = dirty;
    if (m_picture.size() != size || m_picture.devicePixelRatio() != ratio) {
        m_picture = QImage(size, QImage::Format_ARGB32_Premultiplied);
        m_picture.setDevicePixelRatio(ratio);
        // Text in points comes out as on the screen.
        m_picture.setDotsPerMeterX(qRound(logicalDpiX() / 0.0254));
        m_picture.setDotsPerMeterY(qRound(logicalDpiY() / 0.0254));
        notation = QRegion(rect());
    } else if (dirty.subtracted(m_overlayDirty).subtracted(m_notationDirty).isEmpty()) {
        notation = dirty.intersected(m_notationDirty);
    }
    m_overlayDirty = QRegion();
    m_notationDirty = QRegion();
    if (!notation.isEmpty())
        PaintNotation(notation);
    QPainter p(this);
    // The overlays below are drawn on the widget and not into the picture. Copying the picture
    // therefore removes their old positions, and inverting always starts from clean notation.
    p.drawImage(QPoint(0, 0), m_picture);
    // The band, dotted and inverted.
    if (!m_band.isEmpty()) {
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_band);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The drag rectangle, 3 pixels wide and inverted.
    if (!m_dragRect.isEmpty()) {
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 3));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_dragRect);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The text entry's caret over its box, inverted.
    if (m_entryCaret.x() != INT32_MIN) {
        const int U = m_layout->GetMetrics().headWidth, S = m_layout->GetMetrics().staffSpace;
        const int x = m_entryCaret.x(), top = m_entryCaret.y();
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::black, 1));
        const QPoint caret[] = {{x - U / 2 + 1, top - 1}, {x, top - S}, {x + U / 2, top}};
        p.drawPolyline(caret, 3);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The scrub line and the ruler's drag line over everything, inverted.
    for (const int x : {m_scrubX, m_rulerX}) {
        if (x == INT32_MIN)
            continue;
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.fillRect(QRect(x, 0, 1, height()), Qt::black);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // The draw tool's provisional note, in the play colour.
    if (m_previewNote) {
        CNotationDC dc(p);
        dc.SetNotationFont(m_fonts.notation);
        p.save();
        // DrawNote gets layout coordinates, while the preview's x is a client position. The
        // painter is shifted back by the origin, and the origin is added to x below; half a head
        // width centres the head on that position.
        p.translate(-m_layout->GetOriginX(), -m_layout->GetOriginY());
        const int w = m_layout->GetMetrics().headWidth;
        const int headX = m_previewNote->x + m_layout->GetOriginX() - w / 2;
        const StaffInfo& st = m_layout->GetStaff(m_previewNote->staff);
        // Steps count lines and spaces, so the middle line lies 4 below the top one. Notes below
        // it get their stem up; a note on the middle line gets it down.
        const bool stemUp = m_previewNote->note.step < st.topLineStep - 4;
        m_painter->DrawNote(dc, m_previewNote->staff, m_previewNote->note, std::max(insertLength32, 1), headX, headX, 0,
                            GetScreenColor(scNoteOn), insertLength32 < 32, stemUp, false);
        p.restore();
    }
    p.end();
    const bool snap = m_snapOn && !(m_tool && (m_tool->IsSelectTool() || m_tool->IsScrubTool()));
    UpdateNoteInfo(snap, -1, 0, 0, -1);
    ShowInsertDuration(insertDuration);
    ShowSnapValue(m_snapGrid.GetGrid());
}

void CStaffView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    // No repaint is requested here: the new size no longer matches the picture, so the next
    // paintEvent renews all of it.
    if (m_layoutReady && !isMinimized())
        Relayout();
}

void CStaffView::UpdateNoteInfo(bool snap, int32_t time, int track, int staff, int pitch)
{
    CSeq* song = m_layout->GetSong();
    if (!song || !m_frame)
        return;
    // A time of -1 means "read it from the pointer". The text then falls back to the left time
    // without a pitch, unless the hit test finds something better: a staff gives time and pitch,
    // the places for lyrics, chords and the like give a time only.
    if (time == -1) {
        time = m_leftTime;
        pitch = -1;
        const QPoint global = QCursor::pos();
        QPoint at = mapFromGlobal(global);
        // Over the ruler the notation's top stands in for the pointer: the time without a pitch.
        const QWidget* ruler = m_frame->GetRuler();
        const QWidget* under = QApplication::widgetAt(global);
        const bool overRuler = ruler && under && (under == ruler || ruler->isAncestorOf(under));
        if (overRuler)
            at.setY(0);
        if (rect().contains(at) && m_layout->GetLastSlot() >= 1) {
            StaffHit hit;
            const int kind = m_painter->HitTest(LeftMeasure(), at.x(), at.y(), hit, false, false,
                                                snap && m_snapGrid.IsEnabled() ? m_snapGrid.GetGrid() : 0);
            if (kind == HitStaff) {
                time = hit.event.GetTime();
                track = hit.track ? hit.track->GetNumber() : track;
                staff = hit.staff;
                pitch = overRuler ? -1 : hit.event.GetKey();
            } else if (kind == HitLyricPlace || kind == HitChordPlace || kind == HitExpressionPlace ||
                       kind == HitHairpinPlace || kind == HitPedalPlace || kind == HitOutOfRange) {
                time = hit.event.GetTime();
            }
        }
    }
    // paintEvent calls this after each paint, so unchanged values return before any text is
    // formatted.
    if (time == m_shownTime && pitch == m_shownPitch)
        return;
    m_shownTime = time;
    m_shownPitch = pitch;
    std::string timeText;
    CPropTime(time, 0, 0x7FFFFFFF).Format(timeText, song);
    QString text = QString::fromStdString(timeText);
    if (pitch >= 0) {
        int key = 0;
        const StaffInfo& st = m_layout->GetStaff(std::clamp(staff, 0, std::max(m_layout->GetStaffCount() - 1, 0)));
        if (st.clef != ClefPercussionStaff && st.clef != ClefPercussionLine) {
            key = song->GetMeterKeyMap()->GetEntry(song->GetMeterKeyMap()->IndexAtTick(time)).key;
            // Moves the song's key against the track's transposition around the circle of fifths,
            // so the pitch is spelled as written. Key 0 with a Key+ of 2 gives (0 + 10 + 1206) %
            // 12 - 6 = -2. The 1206 keeps the sum positive for negative offsets and centres the
            // result on -6 to 5.
            if (CTrack* t = song->GetTrack(track); t && t->GetKeyPlus() % 12 != 0)
                key = ((key + 5 * t->GetKeyPlus() + 1206) % 12) - 6;
        }
        std::string pitchText;
        CPropPitch(pitch, key).Format(pitchText, song);
        char buffer[160];
        std::snprintf(buffer, sizeof buffer, "%s  %s (%d)", timeText.c_str(), pitchText.c_str(), pitch);
        text = QString::fromUtf8(buffer);
    }
    m_frame->SetNoteInfoText(text);
}

void CStaffView::ShowInsertDuration(int ticks)
{
    if (ticks == m_shownDuration)
        return;
    m_shownDuration = ticks;
    if (m_frame)
        m_frame->SetDurationValue(ticks);
}

void CStaffView::ShowSnapValue(int ticks)
{
    const int shown = m_snapOn ? ticks : 0;
    if (shown == m_shownSnap)
        return;
    m_shownSnap = shown;
    if (!m_frame)
        return;
    std::string text;
    // The duration property takes 16 bits, so longer steps are shown as 65535. With snap off the
    // value is 0 and the text stays empty.
    if (shown > 0)
        CPropDur(static_cast<uint16_t>(std::min(shown, 65535))).Format(text, m_layout->GetSong());
    m_frame->SetSnapText(QString::fromStdString(text));
}

// Starts from a thirty-second note and doubles it up to three times, stopping at the lowest set
// bit of the length. With a timebase of 480 the start is 60: length 8 gives 480, while a dotted
// quarter of 12 has bit 2 set and stops at 240. Lengths without any of the three low bits end at a
// quarter.
int CStaffView::SnapForLength(int n) const
{
    if (n == -1)
        n = insertLength32 | insertPhase | 8;
    int step = std::max<int>(m_settings->timebase >> 3, 1);
    for (int i = 0; i < 3 && (n & (1 << i)) == 0; ++i)
        step *= 2;
    // Any division other than 32 shortens the step to two thirds, as for triplets: 480 becomes
    // 320.
    if (insertDivision != 32)
        step = step * 2 / 3;
    return step;
}

void CStaffView::SetDisplayPointSize(int size)
{
    // The size is corrected before the comparison, so an out-of-range request selects 26 and does
    // nothing if that is already in use.
    size = ValidPointSize(size);
    if (size == m_pointSize)
        return;
    m_pointSize = size;
    m_settings->displayPointSize = static_cast<int16_t>(size);
    m_settings->SaveSettings();
    if (m_frame) {
        m_frame->SetZoomPosition(size);
        m_frame->UpdatePaletteButtons();
    }
    // The new fonts come first because Relayout needs their metrics, and the vertical origin is
    // updated only once the staves have their new positions.
    CreateFonts();
    if (Relayout() != -2) {
        m_layout->UpdateVerticalOrigin();
        InvalidateAll();
    }
}
