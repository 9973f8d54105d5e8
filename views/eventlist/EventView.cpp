/*
 * Shows the events of a set of tracks as a scrolling table, one row per event, with a current cell
 * that follows the song's time. The tracks sit in m_tracks, keyed by number; m_cursor reads that
 * dictionary and turns it into numbered rows, so a change in which tracks or events are listed
 * must be followed by a rebuild before rows are used. Document changes arrive as hints in
 * OnUpdate, which repaints, moves the current row or rebuilds. Painting and scrolling both work
 * from m_topRow and m_firstColumn, and the scroll bars are set from these afterwards.
 */
#include "views/eventlist/EventView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "platform/sys/File.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/SysColor.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/ScreenColors.h"
#include "views/base/AppViews.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/timeline/TimeRulerView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QWindow>

#include <algorithm>

namespace {

// Widths are in characters, without the one-character gap that ColumnX and CellRect add after each
// column.
constexpr int kWidths[CEventView::kColumns] = {2, 5, 12, 13, 4, 8, 10, 5, 8};
constexpr int kTitles[CEventView::kColumns] = {16737, 16732, 17380, 17381, 16735, 16736, 17382, 16737, 16737};

QColor Color(int index)
{
    return ToQColor(GetScreenColor(index));
}

} // namespace

// The Event Manager dialog addresses this table by index, in groups 0 to 7, 8 to 13 and 14 to 16.
// Moving an entry means moving the matching box id and label too.
const CEvent::Type CEventView::kKindOfCommand[17] = {
    CEvent::Note, CEvent::KeyAft, CEvent::Control, CEvent::Patch, CEvent::ChanAft, CEvent::Wheel,
    CEvent::Rpn, CEvent::Nrpn, CEvent::SysxBank, CEvent::SysxData, CEvent::Text, CEvent::Lyric,
    CEvent::MciCmd, CEvent::Audio, CEvent::Expression, CEvent::Hairpin, CEvent::Chord,
};

int CEventView::ColumnWidth(int column)
{
    return kWidths[std::clamp(column, 0, kColumns - 1)];
}

// Answers the column's left edge in characters from column 0, gaps included: column 3 starts at 3
// + 6 + 13 = 22. A column past the end gives the full width of the table.
int CEventView::ColumnX(int column)
{
    int x = 0;
    for (int c = 0; c < std::min(column, kColumns); ++c)
        x += kWidths[c] + 1;
    return x;
}

int CEventView::ColumnTitleId(int column)
{
    return kTitles[std::clamp(column, 0, kColumns - 1)];
}

int CEventView::CharWidth()
{
    return std::max(1, CInterfaceFont::BoldAvgCharWidth());
}

// The lower bound keeps the height above zero, which matters because RowsThatFit and PaintRows
// divide by it and the grid loop advances by it.
int CEventView::RowHeight()
{
    return std::max(8, CInterfaceFont::LineHeight());
}

// KeyAft has no case of its own and gets the default name, as does a type not listed here.
// KindColorIndex treats it the same way.
int CEventView::KindNameId(int type)
{
    switch (type) {
    case CEvent::Note: return 16724;
    case CEvent::Control: return 16726;
    case CEvent::Patch: return 16727;
    case CEvent::ChanAft: return 16728;
    case CEvent::Wheel: return 16729;
    case CEvent::SysxBank: return 16730;
    case CEvent::Text: return 16762;
    case CEvent::Lyric: return 16836;
    case CEvent::MciCmd: return 16837;
    case CEvent::Audio: return 16838;
    case CEvent::Expression: return 16853;
    case CEvent::Hairpin: return 16854;
    case CEvent::Chord: return 16855;
    case CEvent::SysxData: return 16990;
    case CEvent::Rpn: return 16991;
    case CEvent::Nrpn: return 16992;
    default: return 16725;
    }
}

int CEventView::KindColorIndex(int type)
{
    switch (type) {
    case CEvent::Note: return scEvtListNote;
    case CEvent::Control:
    case CEvent::Rpn:
    case CEvent::Nrpn: return scEvtListControl;
    case CEvent::Patch: return scEvtListPatch;
    case CEvent::ChanAft: return scEvtListChanAft;
    case CEvent::Wheel: return scEvtListWheel;
    case CEvent::SysxBank:
    case CEvent::SysxData: return scEvtListSysx;
    case CEvent::Text:
    case CEvent::Lyric:
    case CEvent::MciCmd:
    case CEvent::Audio:
    case CEvent::Expression:
    case CEvent::Hairpin:
    case CEvent::Chord: return scEvtListSpecial;
    default: return scEvtListKeyAft;
    }
}

// The cursor is given the address of m_tracks, not a copy, so a later Rebuild works on whatever
// the dictionary holds by then.
CEventView::CEventView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent), m_cursor(&m_tracks)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background with this attribute, so paintEvent has to fill the area
    // itself before drawing rows.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    m_vbar = new QScrollBar(Qt::Vertical, this);
    m_hbar = new QScrollBar(Qt::Horizontal, this);
    // Without focus of their own, the bars leave the keyboard with the view when they are clicked.
    m_vbar->setFocusPolicy(Qt::NoFocus);
    m_hbar->setFocusPolicy(Qt::NoFocus);
    // Qt emits actionTriggered after moving sliderPosition but before value follows, so a drag has
    // to be read from sliderPosition. The other actions are passed on as scroll codes, and
    // OnScroll works out the new position from m_topRow.
    QObject::connect(m_vbar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: OnScroll(SB_NONE, SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderSingleStepSub: OnScroll(SB_NONE, SB_LINEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: OnScroll(SB_NONE, SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: OnScroll(SB_NONE, SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderToMinimum: OnScroll(SB_NONE, SB_TOP, 0); break;
        case QAbstractSlider::SliderToMaximum: OnScroll(SB_NONE, SB_BOTTOM, 0); break;
        case QAbstractSlider::SliderMove: OnScroll(SB_NONE, SB_THUMBTRACK, m_vbar->sliderPosition()); break;
        default: break;
        }
    });
    QObject::connect(m_hbar, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // Horizontal scrolling goes by whole columns, so a page step is the same as a single step.
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd:
        case QAbstractSlider::SliderPageStepAdd: OnScroll(SB_LINEDOWN, SB_NONE, 0); break;
        case QAbstractSlider::SliderSingleStepSub:
        case QAbstractSlider::SliderPageStepSub: OnScroll(SB_LINEUP, SB_NONE, 0); break;
        case QAbstractSlider::SliderToMinimum: OnScroll(SB_TOP, SB_NONE, 0); break;
        case QAbstractSlider::SliderToMaximum: OnScroll(SB_BOTTOM, SB_NONE, 0); break;
        case QAbstractSlider::SliderMove: OnScroll(SB_THUMBTRACK, SB_NONE, m_hbar->sliderPosition()); break;
        default: break;
        }
    });
}

CEventView::~CEventView() = default;

CSeq* CEventView::GetSong() const
{
    CTunemillDoc* doc = GetDocument();
    return doc ? doc->GetSong() : nullptr;
}

int32_t CEventView::GetNow() const
{
    CSeq* song = GetSong();
    return song ? song->GetNow() : 0;
}

bool CEventView::IsRecording() const
{
    return ViewTransport(GetDocument()).IsRecording();
}

void CEventView::Beep()
{
    MessageBeep();
}

// The area left for the table once the bars are taken off. It uses the same size hints as
// resizeEvent, so the table's edge and the bars meet.
QRect CEventView::ClientRect() const
{
    const int w = width() - (m_vbar ? m_vbar->sizeHint().width() : 0);
    const int h = height() - (m_hbar ? m_hbar->sizeHint().height() : 0);
    return QRect(0, 0, std::max(0, w), std::max(0, h));
}

// Counts whole rows; a partly visible one at the bottom is left out.
int CEventView::RowsThatFit() const
{
    return ClientRect().height() / RowHeight();
}

// The cell's place in pixels relative to the scrolled view. It is not clipped: a row above
// m_topRow or a column before m_firstColumn gives negative coordinates.
QRect CEventView::CellRect(int row, int column, bool toRightEdge) const
{
    const int cw = CharWidth();
    const int left = (ColumnX(column) - ColumnX(m_firstColumn)) * cw;
    const int top = (row - m_topRow) * RowHeight();
    const int right = toRightEdge ? ClientRect().width() : left + (ColumnWidth(column) + 1) * cw;
    return QRect(left, top, right - left, RowHeight());
}

void CEventView::resizeEvent(QResizeEvent*)
{
    const int vw = m_vbar->sizeHint().width(), hh = m_hbar->sizeHint().height();
    m_vbar->setGeometry(width() - vw, 0, vw, std::max(0, height() - hh));
    m_hbar->setGeometry(0, height() - hh, std::max(0, width() - vw), hh);
    // The bar's range and page step depend on how many rows fit, which the new height has just
    // changed.
    UpdateVScroll();
    UpdateHScroll();
}

// --- tracks and hints --------------------------------------------------------------------------

void CEventView::SetTracks(const std::vector<CTrack*>& tracks)
{
    // Null pointers are skipped, and a track given twice ends up as one entry because its number
    // is the key.
    m_tracks.RemoveAll();
    for (CTrack* t : tracks)
        if (t)
            m_tracks.SetAt(t->GetNumber(), t);
    const int32_t now = GetNow();
    m_cursor.RebuildAndSeek(now);
    // When no shown event lies at or after the song's time, this row equals the total: the empty
    // place below the last event, which is a valid current row throughout the view.
    m_currentRow = m_cursor.SeekTime(now);
    ScrollToCurrentRow();
    UpdateVScroll();
    update();
    if (m_titleChanged)
        m_titleChanged();
}

// Moves the same tracks to their present numbers. All pointers are collected before the dictionary
// is emptied, since old and new numbers can overlap: if tracks 2 and 3 become 3 and 4, storing the
// first under 3 in place would overwrite the second.
void CEventView::RekeyTracks()
{
    std::vector<CTrack*> tracks;
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        tracks.push_back(m_tracks.GetValueAt(i));
    m_tracks.RemoveAll();
    for (CTrack* t : tracks)
        m_tracks.SetAt(t->GetNumber(), t);
}

void CEventView::OnInitialUpdate()
{
    std::set<CTrack*> tracks;
    if (CTunemillDoc* doc = GetDocument())
        GetTracksForCommand(doc, 1, tracks);
    m_tracks.RemoveAll();
    for (CTrack* t : tracks)
        m_tracks.SetAt(t->GetNumber(), t);
    m_cursor.RebuildAndSeek(GetNow());
    UpdateVScroll();
    UpdateHScroll();
}

// Rebuilds the rows but keeps the current row's number, lowering it only if the list got shorter:
// row 40 with 25 rows left becomes 25, the place after the last event. The seek time positions the
// cursor, not the current row.
void CEventView::RebuildAfterChange(int32_t seekTime)
{
    m_cursor.RebuildAndSeek(seekTime);
    m_currentRow = std::min(m_currentRow, m_cursor.GetTotal());
}

void CEventView::OnUpdate(CView*, int hint, intptr_t arg)
{
    // True when the hint concerns a track listed here, with -1 standing for whichever track. The
    // range is tested before the cast, so a larger value cannot be cut down to a number that
    // happens to match.
    const bool viewTrack = arg == -1 || (arg >= 0 && arg <= 0xFFFF && m_tracks.Contains(static_cast<int>(arg)));
    switch (hint) {
    case hintTempoMap: {
        const int cw = CharWidth();
        // Only the band of column 2 is repainted, shifted by the columns scrolled off to the left.
        // The rows and their order stay as they are.
        const int left = (ColumnX(2) - ColumnX(m_firstColumn)) * cw;
        update(QRect(left, 0, (ColumnWidth(2) + 1) * cw, height()));
        return;
    }
    case hintMeterKeyMap:
    case 3:
    case hintSelection:
        update();
        return;
    case hintTrackName:
        if (viewTrack && m_titleChanged)
            m_titleChanged();
        return;
    case hintTracksChanged:
    case hintTrackVolPan:
    case hintCurrentTrack:
    case 19:
        return;
    case hintTracksShifted:
    case hintTracksRemapped:
        // The tracks keep their places in the song under new numbers.
        RekeyTracks();
        if (m_titleChanged)
            m_titleChanged();
        update();
        return;
    case hintTrackOutput:
    case hintTrackBank:
    case hintTrackPatch:
    case hintTrackKeyOffset:
    case hintSetup:
        if (viewTrack)
            update();
        return;
    case hintNow:
        FollowNow(static_cast<int32_t>(arg));
        return;
    case hintTrackReplaced:
        // A replaced track that is not listed changes no row. Otherwise the break leads to the
        // rebuild below the switch, as it does for hints without a case.
        if (arg != -1 && !viewTrack)
            return;
        break;
    case hintClipLeaving:
        // The list stays on its tracks, even one left without clips (a take undone): the hint 13
        // for the clip's track that follows every clip's leaving rebuilds the rows, before anything
        // paints them.
        return;
    case hintTrackLeaving:
        if (arg >= 0 && m_tracks.Contains(static_cast<int>(arg))) {
            // The track has to be out of the dictionary before the rebuild, or its clips would be
            // listed again.
            m_tracks.RemoveKey(static_cast<int>(arg));
            m_cursor.Rebuild();
            CloseFrame();
        }
        return;
    default:
        break;
    }
    // Shared end for changes that can alter the rows. The rebuild comes first because scrolling
    // and the bar's range depend on the new total and the corrected current row.
    RebuildAfterChange(0);
    ScrollToCurrentRow();
    update();
    UpdateVScroll();
}

void CEventView::CloseFrame()
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (w->inherits("QMdiSubWindow")) {
            // The close is queued, so it runs from the event loop after the hint being handled has
            // returned, not in the middle of it.
            QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
            return;
        }
}

// Moves the current row to the first event at or after the given time. It scrolls only when that
// row is out of sight and neither a mouse grab nor the scroll lock forbids it; otherwise the row
// moves and the view stays where it is.
void CEventView::FollowNow(int32_t now)
{
    const int total = m_cursor.GetTotal();
    if (total == 0)
        return;
    int32_t eventTime = 0;
    // The place after the last event has no time, so the last event stands in for it.
    const int probe = m_currentRow >= total ? total - 1 : m_currentRow;
    m_cursor.GetEventPtrAt(probe, &eventTime);
    const int newRow = m_cursor.SeekTime(now);
    // A current row whose event is already at this time is kept. With events at 0, 480, 480 and
    // 960, row 2 current and a time of 480, the seek answers row 1, yet row 2 stays. The second
    // half covers the place after the last event when that event is at time 0: the row then moves
    // even if the time is also 0.
    if (!((eventTime != now && newRow != m_currentRow) || (eventTime == 0 && m_currentRow == total)))
        return;
    // One row fewer than fits counts as visible: with 20 rows fitting and row 10 on top, rows 10
    // to 28 qualify.
    const int visible = RowsThatFit() - 1;
    const bool newVisible = newRow >= m_topRow && newRow < m_topRow + visible;
    const bool scrollLocked = CTimeRulerView::IsScrollLocked();
    const bool follows = !QWidget::mouseGrabber() && !scrollLocked;
    const bool minimised = window()->isMinimized();
    if (!newVisible && follows) {
        m_currentRow = newRow;
        ScrollToCurrentRow();
        UpdateVScroll();
        if (!minimised)
            update();
        return;
    }
    // A minimised window only records the row; no repaint is asked for.
    if (minimised) {
        m_currentRow = newRow;
        return;
    }
    // Asked for twice on purpose: the first call covers the outline at the old row, the second the
    // one at the new row. Each reads m_currentRow, so the assignment must stay between them.
    InvalidateCurrentRow(false);
    m_currentRow = newRow;
    InvalidateCurrentRow(false);
}

// --- painting ----------------------------------------------------------------------------------

void CEventView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect client = ClientRect();
    // The corner between the two scroll bars.
    p.fillRect(QRect(client.right() + 1, client.bottom() + 1, width(), height()), ToQColor(GetSysColor(COLOR_BTNFACE)));
    // The clip is set only after the corner has been filled, because it would shut the corner out.
    p.setClipRect(e->rect() & client);
    p.fillRect(e->rect() & client, Color(scWindowBackground));
    PaintRows(p, e->rect() & client);
}

void CEventView::PaintRows(QPainter& p, const QRect& clip)
{
    const int rh = RowHeight(), cw = CharWidth();
    const int total = m_cursor.GetTotal();
    // One row more than needed is taken above the clip, and the painter's clip hides the surplus.
    // With rows 16 pixels high, row 10 on top and a clip from y 32 to 63, rows 11 to 13 are drawn,
    // and row 11 lies just above the clip.
    const int first = std::max(0, clip.top() / rh + m_topRow - 1);
    const int last = std::min(total, clip.bottom() / rh + m_topRow + 1);
    p.setFont(CInterfaceFont::Normal());
    const int screenWidth = std::max(ClientRect().width(), width());
    CTrkEvtSelection* selection = GetDocument() ? GetDocument()->GetSelection() : nullptr;
    std::string text;
    // Going upwards through consecutive rows lets the cursor move one step at a time instead of
    // searching for each row.
    for (int row = first; row < last; ++row) {
        CStream* clipOfRow = nullptr;
        int index = 0;
        if (!m_cursor.GetAt(row, &clipOfRow, &index))
            break;
        const int top = (row - m_topRow) * rh;
        if (selection && selection->IsEventSelected(clipOfRow, index))
            p.fillRect(QRect(0, top, (ColumnWidth(0) + 1) * cw, rh), Qt::black);
        // Declared inside the loop so that each row's copy is destroyed, and its payload released,
        // before the next row is read.
        CEvent event;
        clipOfRow->GetEvent(event, index);
        p.setPen(Color(KindColorIndex(event.GetType())));
        for (int c = m_firstColumn; c < kColumns; ++c) {
            bool right = true, clipped = false;
            if (FormatCell(clipOfRow->GetTrack(), event, c, text, right, clipped) <= 0)
                continue;
            const int x = (ColumnX(c) - ColumnX(m_firstColumn)) * cw + cw / 2;
            const int cellRight = x + ColumnWidth(c) * cw;
            const QString s = QString::fromStdString(text);
            // QPainter cuts text at its rectangle, so the rectangle decides what may overflow.
            // Right-aligned text gets 200 extra characters to the left and can run over earlier
            // columns, text marked as clipped ends with its cell, and other text can run on over
            // the columns to its right.
            if (right)
                p.drawText(QRect(x - 200 * cw, top, cellRight - x + 200 * cw, rh), Qt::AlignRight | Qt::AlignVCenter, s);
            else if (clipped)
                p.drawText(QRect(x, top, cellRight - x, rh), Qt::AlignLeft | Qt::AlignVCenter, s);
            else
                p.drawText(QRect(x, top, screenWidth, rh), Qt::AlignLeft | Qt::AlignVCenter, s);
        }
    }
    // The grid: a raised frame around every cell of every band, columns 6 to 8 sharing one.
    const QColor light = ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT));
    const QColor dark = ToQColor(GetSysColor(COLOR_BTNSHADOW));
    // Bands are drawn by position, not by row, so the grid goes on below the last event. Bands
    // that end above the clip are skipped.
    for (int y = 0; y < clip.bottom() + 1; y += rh) {
        if (y + rh < clip.top())
            continue;
        for (int c = m_firstColumn; c <= 6; ++c) {
            const int left = (ColumnX(c) - ColumnX(m_firstColumn)) * cw;
            // Column 6 reaches to the right edge, so no lines are drawn between it and columns 7
            // and 8.
            const int right = c == 6 ? screenWidth : left + (ColumnWidth(c) + 1) * cw;
            const QRect r(left, y, right - left, rh);
            p.setPen(light);
            p.drawLine(r.left(), r.top(), r.right() - 1, r.top());
            p.drawLine(r.left(), r.top(), r.left(), r.bottom() - 1);
            p.setPen(dark);
            p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
            p.drawLine(r.right(), r.top(), r.right(), r.bottom());
        }
    }
    // The current cell's outline.
    if (m_caretShown && m_currentRow >= m_topRow) {
        // At the place after the last event this outlines an empty cell, since the current row may
        // equal the total.
        const QRect cell = CellRect(m_currentRow, m_currentColumn);
        QPen pen(Qt::black, 3);
        pen.setJoinStyle(Qt::MiterJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(0, 0, 0, 0));
    }
}

void CEventView::InvalidateCurrentRow(bool updateNow)
{
    // Two pixels are added above and below because the current cell's outline is drawn with a
    // 3-pixel pen centred on the cell's edge and so spills over it. With rows 16 pixels high the
    // band is 20.
    const QRect band(0, (m_currentRow - m_topRow) * RowHeight() - 2, ClientRect().width(), RowHeight() + 4);
    if (updateNow)
        repaint(band);
    else
        update(band);
}

void CEventView::SetCurrentCell(int row, int column)
{
    InvalidateCurrentRow(false);
    // The total itself is allowed as a row: it is the place after the last event.
    m_currentRow = std::clamp(row, 0, m_cursor.GetTotal());
    m_currentColumn = std::clamp(column, 0, kColumns - 1);
    InvalidateCurrentRow(false);
}

// --- scrolling ---------------------------------------------------------------------------------

bool CEventView::OnScroll(int horzCode, int vertCode, int position, bool doScroll)
{
    // The answer says whether the codes lead to another position. With doScroll false nothing is
    // changed, so a caller can ask whether a scroll is possible.
    bool moved = false;
    const int rows = RowsThatFit();
    const int total = m_cursor.GetTotal();
    // Negative when the list is shorter than the view; the comparisons below then keep line down,
    // page down and bottom from moving a view that is at the top.
    const int lastTop = total - rows;
    int top = m_topRow;
    switch (vertCode) {
    case SB_LINEUP:
        if (top > 0)
            --top;
        break;
    case SB_LINEDOWN:
        // The test allows one step past lastTop, which brings the place after the last event into
        // view. With 100 rows and 20 fitting, lastTop is 80 and the top can reach 81, the same
        // maximum that UpdateVScroll gives the bar.
        if (top <= lastTop)
            ++top;
        break;
    case SB_PAGEUP:
        top = top >= rows ? top - rows : 0;
        break;
    case SB_PAGEDOWN:
        top = top <= lastTop ? top + rows : std::max(top, lastTop);
        break;
    case SB_TOP:
        top = 0;
        break;
    case SB_BOTTOM:
        if (top < lastTop)
            top = lastTop;
        break;
    case SB_THUMBTRACK:
        top = position;
        break;
    default:
        break;
    }
    // A dragged position arrives unchecked, so the limits are applied here for every vertical
    // code.
    top = std::clamp(top, 0, std::max(0, total + 1));
    if (top != m_topRow) {
        moved = true;
        if (doScroll) {
            m_topRow = top;
            update();
            UpdateVScroll();
        }
    }
    int first = m_firstColumn;
    switch (horzCode) {
    case SB_LINEUP:
    case SB_PAGEUP:
        if (first > 0)
            --first;
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        if (first <= 7)
            ++first;
        break;
    case SB_THUMBTRACK:
        first = std::clamp(position, 0, 8);
        break;
    case SB_TOP:
        first = 0;
        break;
    case SB_BOTTOM:
        first = 8;
        break;
    default:
        break;
    }
    if (first != m_firstColumn) {
        moved = true;
        if (doScroll) {
            m_firstColumn = first;
            update();
            if (m_titlesChanged)
                m_titlesChanged();
            UpdateHScroll();
            UpdateVScroll();
        }
    }
    return moved;
}

void CEventView::ScrollToCurrentRow()
{
    // With 20 rows fitting, f is 19: rows up to 19 put the list back at its top, while row 20
    // gives a top row of 2. Row 20 then stands in band 18, the last one that FollowNow counts as
    // visible.
    const int f = RowsThatFit() - 1;
    m_topRow = m_currentRow > f ? m_currentRow - f + 1 : 0;
}

void CEventView::UpdateVScroll()
{
    if (!m_vbar)
        return;
    // Signals are held back while the bar is brought into line with m_topRow, so this update is
    // not taken for a user's scroll.
    const QSignalBlocker block(m_vbar);
    const int rows = RowsThatFit();
    // The extra 1 makes room for the place after the last event.
    m_vbar->setRange(0, std::max(0, m_cursor.GetTotal() + 1 - rows));
    m_vbar->setPageStep(std::max(1, rows));
    m_vbar->setValue(std::clamp(m_topRow, m_vbar->minimum(), m_vbar->maximum()));
}

void CEventView::UpdateHScroll()
{
    if (!m_hbar)
        return;
    const QSignalBlocker block(m_hbar);
    m_hbar->setRange(0, 8);
    m_hbar->setPageStep(1);
    m_hbar->setValue(m_firstColumn);
}

void CEventView::wheelEvent(QWheelEvent* e)
{
    // Qt reports 120 for a usual wheel notch, which makes three rows; a positive delta scrolls up.
    const int steps = e->angleDelta().y() / 40;
    for (int i = 0; i < std::abs(steps); ++i)
        OnScroll(SB_NONE, steps > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

// --- title, tracks, state ----------------------------------------------------------------------

void CEventView::GetTitleText(std::string& text)
{
    HRESMODULE module = GetResourceModule();
    text += " - ";
    text += GetResString(module, 17235);
    text += " - ";
    char buffer[64];
    if (m_tracks.GetCount() == 1) {
        // Track numbers count from 0 inside the program and from 1 in the title. The buffer's size
        // limits the formatted text, and a view with no track or several takes the general wording
        // instead.
        std::snprintf(buffer, sizeof buffer, GetResString(module, 17274), m_tracks.GetKeyAt(0) + 1);
        text += buffer;
    } else {
        text += GetResString(module, 17275);
    }
}

// Adds to the given set without emptying it. Mode 0 adds one track, that of the current row; at
// the place after the last event the first listed track takes its part, and a view without tracks
// adds nothing. Other modes add all listed tracks.
bool CEventView::GetTracks(int mode, std::set<CTrack*>& tracks)
{
    if (mode == 0) {
        CStream* clip = nullptr;
        if (m_currentRow < m_cursor.GetTotal() && m_cursor.GetAt(m_currentRow, &clip, nullptr))
            tracks.insert(clip->GetTrack());
        else if (m_tracks.GetCount() > 0)
            tracks.insert(m_tracks.GetValueAt(0));
        return true;
    }
    for (int i = 0; i < m_tracks.GetCount(); ++i)
        tracks.insert(m_tracks.GetValueAt(i));
    return true;
}

// Writes a 4-byte count followed by 4 bytes for each number, the layout that ReadTrackNumbers
// expects.
void CEventView::WriteTrackNumbers(CFile& file)
{
    const int32_t n = m_tracks.GetCount();
    file.Write(&n, 4);
    for (int i = 0; i < n; ++i) {
        const int32_t number = m_tracks.GetKeyAt(i);
        file.Write(&number, 4);
    }
}

bool CEventView::ReadTrackNumbers(CFile& file, uint32_t recordSize, std::vector<int>& numbers)
{
    int32_t n = 0;
    if (recordSize < 48 || file.Read(&n, 4) != 4)
        return false;
    // The record must be 48 bytes plus 4 for each number, so three tracks need exactly 60. The
    // count is checked against 0 and 256 first, which keeps the conversion to unsigned and the
    // multiplication in range.
    if (n < 0 || n > 256 || recordSize != 48u + 4u * static_cast<uint32_t>(n))
        return false;
    std::vector<int> read;
    for (int i = 0; i < n; ++i) {
        int32_t number = 0;
        if (file.Read(&number, 4) != 4)
            return false;
        read.push_back(number);
    }
    // The result is handed over only once every number has been read, so the caller's list stays
    // untouched on failure.
    numbers = std::move(read);
    return true;
}

void CEventView::ApplyState(const std::vector<int>& numbers, bool keepTracks)
{
    if (!keepTracks) {
        m_tracks.RemoveAll();
        if (CSeq* song = GetSong())
            for (int number : numbers)
                if (CTrack* t = song->GetTrack(number))
                    m_tracks.SetAt(number, t);
    }
    const int32_t now = GetNow();
    m_cursor.RebuildAndSeek(now);
    // Only the tracks come from the stored state. The row is taken from the song's present time,
    // and the columns go back to fixed starting values.
    m_currentRow = m_cursor.SeekTime(now);
    ScrollToCurrentRow();
    m_currentColumn = 1;
    m_firstColumn = 0;
    update();
    if (m_titleChanged)
        m_titleChanged();
    if (m_titlesChanged)
        m_titlesChanged();
    UpdateVScroll();
    UpdateHScroll();
}
