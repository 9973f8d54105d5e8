/*
 * Draws one kind of controller value of a track as bars over time and turns mouse gestures into
 * edits of those values. Mouse events go to the current tool; ApplyLine, ApplyColumns and
 * EraseColumns convert pixels into times and values, hand them to the edit functions and let Warn
 * report a failure. m_kind, m_left and m_top fix what is visible, and painting, hit testing and
 * editing share the geometry methods built on them. Whatever changes the kind, number or channel
 * refills the frame's boxes or their text and repaints, while OnUpdate and OnScroll follow the
 * song and the scroll bars.
 */
#include "views/piano/ControllerView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/TrkEvtSelection.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "platform/ui/MessageBox.h"
#include "props/PropInt.h"
#include "props/PropRPN.h"
#include "props/PropTime.h"
#include "resources/CommandIds.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/SplitterWndEx.h"
#include "views/base/AppViews.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "views/piano/ControllerLabelView.h"
#include "views/piano/PianoRollView.h"
#include "views/piano/PianoRollViewFrame.h"
#include "views/piano/ValueTools.h"
#include "views/timeline/ScreenColors.h"
#include "views/timeline/TimeRulerView.h"
#include "ui/UiStrings.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <set>

namespace {

// The last (time, value) shown by any controller pane, so that an unchanged pair is not written
// again.
int32_t g_controllerShownTime = INT32_MIN;
int g_shownValue = INT32_MIN;


// Every number the list (or a list it is based on) names, ascending.
std::vector<int> NamedEntries(const CNameList* list)
{
    // The set sorts the numbers and drops those that both a list and its base name. The depth
    // limit ends the walk even if lists were based on each other in a circle.
    std::set<int> numbers;
    for (int depth = 0; list && depth <= CNameList::MaxBasedOnDepth; ++depth, list = list->GetBasedOn()) {
        int pos = -1, n = 0;
        const char* text = nullptr;
        while (list->NextItem(pos, n, text))
            if (text && *text)
                numbers.insert(n);
    }
    return {numbers.begin(), numbers.end()};
}

} // namespace

CControllerView::CControllerView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    // Qt then leaves the background alone, so OnDraw has to fill the whole clip itself. Mouse
    // tracking lets the tools see moves with no button held.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    m_tool = std::make_unique<CValueToolDraw>();
}

CControllerView::~CControllerView() = default;

CSeq* CControllerView::GetSong() const
{
    return GetDocument() ? GetDocument()->GetSong() : nullptr;
}

CTrkEvtSelection* CControllerView::GetSelection() const
{
    return GetDocument() ? GetDocument()->GetSelection() : nullptr;
}

void CControllerView::SetTrack(CTrack* track)
{
    m_track = track;
    FillCombos();
    update();
}

// --- what is shown -----------------------------------------------------------------------------

void CControllerView::SetKind(int kind)
{
    // The number goes back to 0 because a number of one kind means nothing in another; a caller
    // that wants a certain number sets it afterwards. The channel is kept.
    m_kind.kind = std::clamp(kind, 0, 5);
    m_kind.number = 0;
    m_top = m_kind.MaxValue();
    // From the wheel to an RPN the top stays 16383, so the label pane sees no change and does not
    // repaint although its numbers differ. Callers therefore finish with RepaintBoth.
    if (m_label)
        m_label->SetTopValue(m_top);
    UpdateScrollBar();
}

void CControllerView::SetNumber(int number)
{
    // The range depends on the kind, so the kind must be set first: an RPN number of 200 would be
    // cut to 127 while the kind is still a controller.
    m_kind.number = std::clamp(number, 0, m_kind.kind == SControllerKind::kControl ? 127 : 16383);
}

void CControllerView::SetChannel(int channel)
{
    m_kind.channel = std::clamp(channel, 0, 15);
}

void CControllerView::ShowController(CTrack* track, int number, int channel)
{
    m_track = track;
    SetKind(SControllerKind::kControl);
    SetNumber(number);
    SetChannel(channel);
    FillCombos();
    RepaintBoth();
}

void CControllerView::SetTopValue(int top)
{
    m_top = std::clamp(top, 0, m_kind.MaxValue());
    // The label pane keeps its own top value and has to be told of each change, or its numbers
    // would no longer stand beside the rows they name.
    if (m_label)
        m_label->SetTopValue(m_top);
    UpdateScrollBar();
    update();
}

// --- geometry ----------------------------------------------------------------------------------

int CControllerView::ValueY(int v) const
{
    // Row of a value, counted from the top edge. On the fine scale values above the top are held
    // at row 0. On the wide scale the half step rounds to the nearest row: with the top at 16383,
    // the value 16383 falls on row 1, 8192 on row 64 and 0 on row 128.
    const int vpp = m_kind.ValuesPerPixel();
    if (vpp == 1)
        return std::max(0, m_top - v);
    return (m_top - vpp / 2 - v) / vpp + 1;
}

int CControllerView::ZeroLine() const
{
    // The row where bars begin for every kind but the wheel: that of value 0, or the pane's last
    // row when 0 lies below it.
    return std::min(m_top / m_kind.ValuesPerPixel(), std::max(0, height() - 1));
}

int CControllerView::CentreLine() const
{
    // Agrees with ValueY(8192): with the top at 16383 it is 8191 / 128 + 1 = 64. Wheel bars start
    // here, so the two must be changed together.
    return (m_top - 8192) / m_kind.ValuesPerPixel() + 1;
}

int CControllerView::LowestVisibleValue() const
{
    // One row more than the pane has, so that a value at the bottom edge is not dropped by
    // rounding.
    return std::max(0, m_top - m_kind.ValuesPerPixel() * (height() + 1));
}

int CControllerView::ValueAtY(int y) const
{
    // Coarser than ValueY on the wide scale: each row answers a single value, 128 apart from its
    // neighbour's.
    return std::clamp(m_top - y * m_kind.ValuesPerPixel(), 0, m_kind.MaxValue());
}

int CControllerView::BottomHeight() const
{
    // Both scales fill the same 128 rows, since 127 / 1 and 16383 / 128 are both 127; a lower pane
    // limits this to its last row.
    return std::max(0, std::min(m_kind.MaxValue() / m_kind.ValuesPerPixel(), height() - 1));
}

int32_t CControllerView::TicksToPixels(int32_t ticks) const
{
    // With a ruler its zoom is used, so that bars stand under the ruler's marks; m_ownZoom serves
    // only when there is none.
    return m_ruler ? m_ruler->TicksToPixels(ticks) : m_ownZoom.TicksToPixels(ticks);
}

int32_t CControllerView::PixelsToTicks(int32_t pixels) const
{
    return m_ruler ? m_ruler->PixelsToTicks(pixels) : m_ownZoom.PixelsToTicks(pixels);
}

int CControllerView::XOfTime(int32_t t) const
{
    // The difference is taken in 64 bits because it may not fit in 32, and is then held to half
    // the range before the conversion.
    return TicksToPixels(static_cast<int32_t>(std::clamp<int64_t>(int64_t(t) - m_left, INT32_MIN / 2, INT32_MAX / 2)));
}

int32_t CControllerView::TimeAtX(int x) const
{
    // The inverse of XOfTime up to rounding: one pixel can cover many ticks, so an event's time
    // does not always survive the way to x and back.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(PixelsToTicks(x)) + m_left, INT32_MIN, INT32_MAX));
}

QRect CControllerView::GetEventRect(CStream* clip, int index, bool hitTest) const
{
    // An index without an event, or an event of another kind, gives a null rectangle.
    // InvalidateEvent tests for that, and in HitTest a null rectangle contains no point.
    int32_t t = 0;
    const CEvent* e = clip ? clip->GetEventPtr(index, &t) : nullptr;
    int value = 0;
    if (!e || !m_kind.GetValue(*e, value))
        return QRect();
    const int x = XOfTime(t);
    const int y = ValueY(value);
    // A click hits the bar's value end where it is drawn: with 128 values to a pixel the value's
    // own row would be empty or, below the wheel's centre, rows off.
    if (hitTest)
        return QRect(x, y, 2, 1);
    // Wheel bars run up or down from the centre row. A QRect made from two points includes both,
    // so x to x + 1 is a bar two pixels wide.
    if (m_kind.kind == SControllerKind::kWheel) {
        const int c = CentreLine();
        return QRect(QPoint(x, std::min(c, y)), QPoint(x + 1, std::max(c, y)));
    }
    return QRect(QPoint(x, std::min(y, ZeroLine())), QPoint(x + 1, std::max(y, ZeroLine())));
}

void CControllerView::InvalidateEvent(CStream* clip, int index)
{
    const QRect r = GetEventRect(clip, index, false);
    // The margin also covers the dot OnDraw paints for a bar of no length, which reaches two
    // pixels to each side of x.
    if (!r.isNull())
        update(r.adjusted(-3, -3, 3, 3));
}

CControllerView::SHit CControllerView::HitTest(int x, int y) const
{
    // The time is filled in even when nothing is hit. When bars of several clips overlap, the
    // first clip in the track's order wins, and within it the earliest event.
    SHit hit;
    hit.time = TimeAtX(x);
    if (!m_track)
        return hit;
    const int32_t right = RightTime();
    const auto& clips = m_track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        const int n = clip->GetEventCount();
        // Both the start and the break at the right edge rely on a clip's events being in time
        // order.
        for (int i = clip->FindTime(m_left); i < n; ++i) {
            int32_t t = 0;
            const CEvent* e = clip->GetEventPtr(i, &t);
            if (!e || t > right)
                break;
            if (GetEventRect(clip, i, true).contains(x, y)) {
                hit.clip = clip;
                hit.index = i;
                return hit;
            }
        }
    }
    return hit;
}

void CControllerView::ShowPosition(int32_t time, int value)
{
    // The readout shows no time before 0. Wheel values are shown about the centre, so a stored
    // 8192 reads 0 and a stored 0 reads -8192.
    time = std::max<int32_t>(0, time);
    if (m_kind.kind == SControllerKind::kWheel)
        value -= 8192;
    if (time == g_controllerShownTime && value == g_shownValue)
        return;
    g_controllerShownTime = time;
    g_shownValue = value;
    std::string text;
    CPropTime(time, 0, 0x7FFFFFFF).Format(text, GetSong());
    text += "\n" + std::to_string(value);
    if (m_frame)
        m_frame->SetReadoutText(QString::fromStdString(text));
}

// --- edits -------------------------------------------------------------------------------------

int CControllerView::LineY(QPoint start, QPoint end, int x)
{
    // A vertical line would divide by zero, so it answers the start's row. Otherwise the row is
    // interpolated in whole numbers: from (10, 20) to (20, 40), x = 15 gives 20 + 20 * 5 / 10 =
    // 30.
    if (end.x() == start.x() || end.y() == start.y())
        return start.y();
    return start.y() + (end.y() - start.y()) * (x - start.x()) / (end.x() - start.x());
}

void CControllerView::Warn(EControllerEdit result)
{
    // Success and "nothing changed" keep id at 0 and show no message.
    int id = 0;
    if (result == EControllerEdit::kOutOfMemory)
        id = CPianoRollView::kStrOutOfMemory;
    else if (result == EControllerEdit::kBeyondClip)
        id = CPianoRollView::kStrNoteBeyondClip;
    if (!id)
        return;
    const QString text = LoadUiString(id);
    if (IViewHost* host = IViewHost::GetInstalled())
        host->WarningMessageText(text.toStdString());
    else
        WarningMessageText(text);
}

void CControllerView::ApplyLine(QPoint start, QPoint end)
{
    if (!m_track)
        return;
    // The line may have been drawn from right to left; times must ascend, while LineY still gets
    // the points as drawn.
    const int x1 = std::min(start.x(), end.x()), x2 = std::max(start.x(), end.x());
    const int32_t t1 = TimeAtX(x1), t2 = TimeAtX(x2);
    const int vpp = m_kind.ValuesPerPixel();
    if (m_kind.kind == SControllerKind::kVelocity) {
        // Velocities are not replaced by a series: each existing note is asked for the line's
        // height at its own time. DrawVelocities holds the answers to 1..127, so a line outside
        // the value range needs no check here.
        Warn(DrawVelocities(
            m_track, t1, t2, [&](int32_t t) { return m_top - LineY(start, end, XOfTime(t)) * vpp; }, this));
        return;
    }
    // One entry for each change of row, not for each pixel. A line from (10, 20) to (14, 22)
    // passes rows 20, 20, 21, 21, 22 and gives entries at x = 10, 12 and 14.
    std::vector<std::pair<int32_t, int>> series;
    // No row has this value, so the first pixel always makes an entry.
    int previous = INT_MIN;
    for (int x = x1; x <= x2; ++x) {
        const int y = LineY(start, end, x);
        if (y == previous)
            continue;
        previous = y;
        series.emplace_back(TimeAtX(x), y);
    }
    // Rows become values only now, after equal rows were dropped. The wheel's + 1 makes the centre
    // row exact: with the top at 16383, row 64 gives 16383 - 8192 + 1 = 8192, where 8191 would
    // leave the wheel slightly off centre. The other kinds are held at 0, as row 128 would give
    // -1.
    for (auto& [t, y] : series)
        y = m_kind.kind == SControllerKind::kWheel ? m_top - y * vpp + 1 : std::max(0, m_top - y * vpp);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const EControllerEdit result = DrawControllers(m_track, GetSelection(), m_kind, t1, t2, series);
    // Restored before Warn, so that a message box does not come up under the wait cursor.
    QApplication::restoreOverrideCursor();
    Warn(result);
}

void CControllerView::ApplyColumns(const std::vector<int>& columns, int left, int right)
{
    // Each column holds the drawn row plus 1, and 0 means the column was not touched, which keeps
    // row 0 apart from "nothing drawn".
    if (!m_track || right < left || columns.empty())
        return;
    // The stroke may have left the pane on either side; the limits are brought back inside the
    // vector, which is indexed by x.
    left = std::max(0, left);
    right = std::min(right, static_cast<int>(columns.size()) - 1);
    const int32_t t1 = TimeAtX(left), t2 = TimeAtX(right);
    const int vpp = m_kind.ValuesPerPixel();
    if (m_kind.kind == SControllerKind::kVelocity) {
        Warn(DrawVelocities(
            m_track, t1, t2,
            [&](int32_t t) {
                // A note's time can round to a pixel just outside the range, so x is tested before
                // it is used as an index. A negative answer leaves the note's velocity alone.
                const int x = XOfTime(t);
                if (x < left || x > right || columns[static_cast<size_t>(x)] == 0)
                    return -1;
                return m_top - (columns[static_cast<size_t>(x)] - 1) * vpp;
            },
            this));
        return;
    }
    // Untouched columns and repeated heights add nothing. With the top at 127 on the fine scale,
    // the columns 0, 5, 5, 0, 7 give the value 123 at x = 1 and 121 at x = 4. The old events of
    // the whole range from left to right make way, those under untouched columns included.
    std::vector<std::pair<int32_t, int>> series;
    int last = 0;
    for (int x = left; x <= right; ++x) {
        const int h = columns[static_cast<size_t>(x)];
        if (h == 0 || h == last)
            continue;
        last = h;
        const int y = h - 1;
        series.emplace_back(TimeAtX(x),
                            m_kind.kind == SControllerKind::kWheel ? m_top - y * vpp + 1 : std::max(0, m_top - y * vpp));
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const EControllerEdit result = DrawControllers(m_track, GetSelection(), m_kind, t1, t2, series);
    QApplication::restoreOverrideCursor();
    Warn(result);
}

void CControllerView::EraseColumns(int left, int right)
{
    // A velocity is part of its note and cannot be erased by itself, so that kind is left out.
    if (!m_track || right < left || m_kind.kind == SControllerKind::kVelocity)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const EControllerEdit result = EraseControllers(m_track, GetSelection(), m_kind, TimeAtX(left), TimeAtX(right));
    QApplication::restoreOverrideCursor();
    Warn(result);
}

// --- tools -------------------------------------------------------------------------------------

int CControllerView::GetToolNumber() const
{
    return m_tool ? m_tool->GetNumber() : CValueTool::kSelect;
}

void CControllerView::SelectTool(int number)
{
    // A gesture in progress is ended while its tool still exists; the assignment below discards
    // that tool together with what it knows of the drag.
    if (m_captured && m_tool)
        m_tool->OnCancelMode(this);
    switch (number) {
    case CValueTool::kDraw: m_tool = std::make_unique<CValueToolDraw>(); break;
    case CValueTool::kErase: m_tool = std::make_unique<CValueToolErase>(); break;
    case CValueTool::kScrub: m_tool = std::make_unique<CValueToolScrub>(); break;
    case CValueTool::kLine: m_tool = std::make_unique<CValueToolLine>(); break;
    default: m_tool = std::make_unique<CValueToolSelect>(); break;
    }
}

void CControllerView::SetFeedback(const SFeedback& feedback)
{
    // The old and the new shape are repainted together, else the old one would stay on screen.
    // Corners may come in any order, hence normalized(), and the margin leaves room for the pen's
    // width of 2.
    auto area = [](const SFeedback& f) {
        if (f.kind == SFeedback::kNone)
            return QRect();
        if (f.kind == SFeedback::kLine)
            return QRect(f.a, f.b).normalized().adjusted(-3, -3, 3, 3);
        return f.rect.normalized().adjusted(-3, -3, 3, 3);
    };
    const QRect dirty = area(m_feedback).united(area(feedback));
    m_feedback = feedback;
    if (!dirty.isNull())
        update(dirty);
}

void CControllerView::AddStroke(const QRect& r, const QColor& color)
{
    // Strokes are only a picture of the gesture, painted over the bars until ClearStrokes; the
    // song is not touched here.
    m_strokes.emplace_back(r.normalized(), color);
    update(r.normalized());
}

void CControllerView::ClearStrokes()
{
    if (m_strokes.empty())
        return;
    m_strokes.clear();
    update();
}

bool CControllerView::ScrollBy(int hCode, int vCode)
{
    // The splitter scrolls the panes that share an axis together. Without one only this pane
    // moves, with the horizontal code packed into the low byte and the vertical code into the high
    // byte, as OnScroll unpacks them.
    auto* splitter = dynamic_cast<CSplitterWndEx*>(parentWidget());
    if (splitter)
        return splitter->SyncScroll(this, hCode, vCode, 0, true);
    return OnScroll(static_cast<unsigned>(hCode & 0xFF) | (static_cast<unsigned>(vCode & 0xFF) << 8), 0, true);
}

void CControllerView::RepeatMouseMove()
{
    // The test of m_captured ties the repeat to a gesture still in progress; the press and move
    // handlers supply the pointer's position through Track.
    m_autoRepeat.Arm(this, [this] { return m_captured; });
}

// --- the frame's boxes -------------------------------------------------------------------------

QComboBox* CControllerView::Combo(int id) const
{
    return m_frame ? m_frame->GetCombo(id) : nullptr;
}

CNameList* CControllerView::GetNameList() const
{
    if (!m_track)
        return nullptr;
    // The names depend on the instrument assigned to the track's port and the shown channel, so a
    // change of track or channel can change the list. Velocity, wheel and aftertouch have no
    // numbers and get no list.
    CInstrument* instrument = GetAssignedInstrument(m_track->GetPort(), m_kind.channel);
    if (!instrument)
        return nullptr;
    switch (m_kind.kind) {
    case SControllerKind::kControl: return instrument->GetControllerNames();
    case SControllerKind::kRpn: return instrument->GetRpnNames();
    case SControllerKind::kNrpn: return instrument->GetNrpnNames();
    default: return nullptr;
    }
}

void CControllerView::FillCombos()
{
    if (QComboBox* kind = Combo(ID_CONTROLLER_KIND)) {
        // Clearing and filling a box changes its current index; the blocker keeps that from being
        // signalled like a user's choice. The same holds for the two boxes below.
        QSignalBlocker block(kind);
        kind->clear();
        // The box's index is used as the kind itself, both here and in OnKindChosen, so the order
        // of the names has to match EKind.
        for (int id : kStrKindNames)
            kind->addItem(LoadUiString(id));
        kind->setCurrentIndex(m_kind.kind);
        kind->setEnabled(true);
    }
    if (QComboBox* number = Combo(ID_CONTROLLER_NUMBER)) {
        QSignalBlocker block(number);
        number->clear();
        const bool numbered = m_kind.kind >= SControllerKind::kControl;
        number->setEnabled(numbered);
        if (numbered) {
            // Stays -1 when the list does not name the current number; RestoreNumberText then
            // writes the number itself into the box.
            int current = -1;
            if (CNameList* list = GetNameList())
                for (int n : NamedEntries(list)) {
                    // The number travels as item data, because the index only counts the named
                    // entries.
                    number->addItem(QString::fromUtf8(list->GetItemName(n)), n);
                    if (n == m_kind.number)
                        current = number->count() - 1;
                }
            number->setCurrentIndex(current);
            RestoreNumberText();
        }
    }
    if (QComboBox* channel = Combo(ID_CHANNEL)) {
        QSignalBlocker block(channel);
        channel->clear();
        const bool channelled = m_kind.kind != SControllerKind::kVelocity;
        channel->setEnabled(channelled);
        if (channelled) {
            const QString format = LoadUiString(kStrChannel);
            // Shown as 1..16 but stored as 0..15, so the box's index is the stored channel.
            for (int c = 1; c <= 16; ++c) {
                char text[64];
                std::snprintf(text, sizeof text, format.isEmpty() ? "Channel %d" : format.toUtf8().constData(), c);
                channel->addItem(QString::fromUtf8(text));
            }
            channel->setCurrentIndex(m_kind.channel);
        }
    }
}

void CControllerView::RestoreNumberText()
{
    QComboBox* number = Combo(ID_CONTROLLER_NUMBER);
    if (!number || !number->isEditable() || m_kind.kind < SControllerKind::kControl)
        return;
    QString text;
    // The name is used only if the lookup gives a text; otherwise the plain number is shown, in
    // the RPN notation for RPN and NRPN.
    if (CNameList* list = GetNameList(); list && *list->LookupItem(m_kind.number))
        text = QString::fromUtf8(list->GetItemName(m_kind.number));
    if (text.isEmpty()) {
        std::string s;
        if (m_kind.kind == SControllerKind::kControl)
            CPropInt(m_kind.number, INT32_MIN, INT32_MAX).Format(s, GetSong());
        else
            CPropRPN(m_kind.number, 0).Format(s, GetSong());
        text = QString::fromStdString(s);
    }
    QSignalBlocker block(number);
    number->setEditText(text);
}

void CControllerView::RepaintBoth()
{
    update();
    if (m_label)
        m_label->update();
}

void CControllerView::FocusFrame()
{
    // Takes the keyboard back from the frame's box, so that the next keys reach keyPressEvent
    // here.
    setFocus();
}

void CControllerView::OnKindChosen(int index)
{
    // Choosing the kind already shown must not get through: SetKind would reset the number to 0
    // and scroll back to the top.
    if (index < 0 || index > 5 || index == m_kind.kind)
        return;
    SetKind(index);
    FillCombos();
    RepaintBoth();
}

void CControllerView::OnNumberChosen(int index)
{
    QComboBox* number = Combo(ID_CONTROLLER_NUMBER);
    if (!number || index < 0)
        return;
    const QVariant data = number->itemData(index);
    if (!data.isValid())
        return;
    if (data.toInt() != m_kind.number) {
        SetNumber(data.toInt());
        RepaintBoth();
    }
    // Done even when the number is unchanged, since the box may hold text the user typed before
    // choosing.
    RestoreNumberText();
    FocusFrame();
}

void CControllerView::ApplyNumberText()
{
    QComboBox* box = Combo(ID_CONTROLLER_NUMBER);
    if (!box || m_kind.kind < SControllerKind::kControl)
        return;
    // The text is first looked up as a name and only then read as a number, so an entry whose name
    // looks like a number wins. Afterwards RestoreNumberText replaces what was typed with the text
    // of the number in force.
    const std::string text = box->currentText().trimmed().toStdString();
    int n = m_kind.number;
    bool found = false;
    if (CNameList* list = GetNameList())
        found = list->FindItem(text, n);
    if (!found) {
        if (m_kind.kind == SControllerKind::kControl) {
            // The limits are those of SetNumber for this kind; the property starts from the
            // current number.
            CPropInt prop(m_kind.number, 0, 127);
            if (prop.Parse(text.c_str(), GetSong()))
                n = prop.m_value;
        } else {
            CPropRPN prop(m_kind.number, 0);
            if (prop.Parse(text.c_str(), GetSong()))
                n = prop.m_value;
        }
    }
    if (n != m_kind.number) {
        SetNumber(n);
        RepaintBoth();
    }
    RestoreNumberText();
    FocusFrame();
}

void CControllerView::OnChannelChosen(int index)
{
    if (index < 0 || index > 15 || index == m_kind.channel)
        return;
    SetChannel(index);
    // The other channel may have another instrument, so the number box needs that instrument's
    // names.
    FillCombos();
    RepaintBoth();
}

// --- state -------------------------------------------------------------------------------------

void CControllerView::GetSavedState(int32_t& scale, int32_t& kind, int32_t& number, int32_t& channel) const
{
    // The scale follows from the kind, which is why ApplySavedState does not take it back.
    scale = m_kind.ValuesPerPixel();
    kind = m_kind.kind;
    number = m_kind.number;
    channel = m_kind.channel;
}

void CControllerView::ApplySavedState(int32_t track, int32_t kind, int32_t number, int32_t channel,
                                      bool useCurrentTrack)
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = GetSong();
    // If the song has no such track, the pane keeps the one it shows.
    const int n = useCurrentTrack && doc ? doc->GetCurrentTrack() : track;
    if (CTrack* t = song ? song->GetTrack(n) : nullptr)
        m_track = t;
    // This order matters: SetKind clears the number, and SetNumber limits it by the kind.
    SetKind(kind);
    SetNumber(number);
    SetChannel(channel);
    FillCombos();
    RepaintBoth();
}

// --- painting ----------------------------------------------------------------------------------

void CControllerView::OnDraw(QPainter& p, const QRect& clip)
{
    p.fillRect(clip, ToQColor(GetScreenColor(kScreenWindowBackground)));
    // The last row to paint on: the row of value 0, or the clip's bottom if that comes first. A
    // clip wholly below the value range gets only the background, strokes and overlays.
    const int z = std::min(m_top / m_kind.ValuesPerPixel(), clip.bottom());
    if (clip.top() <= z) {
        const int32_t right = RightTime();
        CSeq* song = GetSong();
        CMeterKeyMap* meters = song ? song->GetMeterKeyMap() : nullptr;
        // Beat lines while a beat spans eight pixels, measure lines always; both only in the clip box.
        if (meters) {
            // The search asks for the next start after a time, so it begins one tick early;
            // otherwise a line exactly at the left edge would be missed.
            const int32_t from = std::max<int32_t>(0, m_left - 1);
            const int32_t first = TimeAtX(clip.left() - 1), last = std::min(right, TimeAtX(clip.right() + 1));
            auto lines = [&](int32_t (CMeterKeyMap::*next)(int32_t) const, const QColor& color) {
                p.setPen(color);
                for (int32_t t = (meters->*next)(std::max(from, first - 1)); t <= last && t > 0;) {
                    const int x = XOfTime(t);
                    p.drawLine(x, clip.top(), x, z);
                    // A map that does not move forward would keep this loop running for ever,
                    // hence the break.
                    const int32_t after = (meters->*next)(t);
                    if (after <= t)
                        break;
                    t = after;
                }
            };
            // With 480 ticks to the quarter the beat lines vanish once a pixel covers more than 60
            // ticks. Measure lines come second, so that their colour wins where both fall on the
            // same x.
            if (m_tpq / 8 >= PixelsToTicks(1))
                lines(&CMeterKeyMap::NextBeatStart, ToQColor(GetScreenColor(kScreenRules)));
            lines(&CMeterKeyMap::NextMeasureStart, ToQColor(GetScreenColor(kScreenMajorRules)));
        }
        // The value grid at every quarter of the range.
        p.setPen(ToQColor(GetScreenColor(kScreenRules)));
        // 32 or 4096, which puts the lines level with the label pane's numbers.
        const int step = (m_kind.MaxValue() + 1) / 4;
        for (int v = 0; v <= m_kind.MaxValue(); v += step) {
            const int y = ValueY(v);
            if (y >= clip.top() && y <= clip.bottom())
                p.drawLine(clip.left(), y, clip.right(), y);
        }
        // The bars of the events from the left edge to the right edge.
        if (m_track) {
            const QColor text = ToQColor(GetScreenColor(kScreenWindowText));
            const QColor events = ToQColor(GetScreenColor(kScreenEvents));
            CTrkEvtSelection* selection = GetSelection();
            const int lowest = LowestVisibleValue();
            const int base = m_kind.kind == SControllerKind::kWheel ? CentreLine() : z;
            // Wider than the clip, because a dot reaches two pixels to each side: an event just
            // outside may still have a part inside.
            const int32_t from = TimeAtX(clip.left() - 2);
            const int32_t to = std::min(right, TimeAtX(clip.right() + 3));
            const auto& clips = m_track->GetStreams();
            for (int c = 0; c < clips.GetCount(); ++c) {
                CStream* clipStream = clips.GetAt(c);
                const int n = clipStream->GetEventCount();
                for (int i = clipStream->FindTime(std::max(m_left, from)); i < n; ++i) {
                    int32_t t = 0;
                    const CEvent* e = clipStream->GetEventPtr(i, &t);
                    if (!e || t > to)
                        break;
                    int value = 0;
                    if (!m_kind.GetValue(*e, value) || value < lowest)
                        continue;
                    const int x = XOfTime(t);
                    const int y = ValueY(value);
                    if (y == base) {
                        // A bar of no length: a dot with a white centre.
                        p.setPen(text);
                        p.setBrush(text);
                        p.drawEllipse(QRect(x - 2, y - 2, 5, 5));
                        p.setPen(Qt::white);
                        p.drawPoint(x, y);
                        p.setBrush(Qt::NoBrush);
                        continue;
                    }
                    // The selection knows an event by its clip and index, the same pair HitTest
                    // answers.
                    const bool selected = selection && selection->IsEventSelected(clipStream, i);
                    p.fillRect(QRect(QPoint(x, std::min(y, base)), QPoint(x + 1, std::max(y, base))),
                               selected ? text : events);
                }
            }
        }
    }
    for (const auto& [r, color] : m_strokes)
        if (r.intersects(clip))
            p.fillRect(r, color);
    // The Now line and the tools' bands and lines, inverted.
    p.save();
    // Inverting needs no second pass to remove it, since every paint starts from a freshly filled
    // background.
    p.setCompositionMode(QPainter::RasterOp_NotDestination);
    if (m_now >= m_left && m_now < RightTime())
        p.fillRect(QRect(XOfTime(m_now), clip.top(), 1, clip.height()), Qt::black);
    p.restore();
    if (m_feedback.kind != SFeedback::kNone) {
        p.save();
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 2));
        p.setBrush(Qt::NoBrush);
        if (m_feedback.kind == SFeedback::kLine)
            p.drawLine(m_feedback.a, m_feedback.b);
        else
            p.drawRect(m_feedback.rect.normalized());
        p.restore();
    }
}

void CControllerView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setClipRegion(e->region());
    OnDraw(p, e->rect());
}

void CControllerView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    // The zoom depends on the width and the scroll bar's page on the height, so both are renewed.
    m_ownZoom.SetClientWidth(width());
    UpdateScrollBar();
}

// --- hints, time origin, scrolling -------------------------------------------------------------

void CControllerView::OnInitialUpdate()
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = GetSong();
    if (m_frame) {
        // The neighbours are looked up only if they have not been set already, and before the time
        // origin below, which needs the ruler's zoom.
        if (!m_ruler)
            m_ruler = m_frame->GetTimeRuler();
        if (!m_label)
            m_label = dynamic_cast<CControllerLabelView*>(m_frame->GetControllerLabelPane());
    }
    if (doc && song) {
        // Of several tracks the first in the set is taken; the set is ordered by address, not by
        // track number.
        std::set<CTrack*> tracks;
        if (GetTracksForCommand(doc, 0, tracks) && !tracks.empty())
            m_track = *tracks.begin();
        else
            m_track = song->GetTrack(doc->GetCurrentTrack());
        m_now = song->GetNow();
        m_tpq = std::max(1, song->GetTimebase());
        m_ownZoom.SetUnit(m_tpq);
        // Puts the Now time in the middle of the pane, or starts at 0 when Now is less than half a
        // pane into the song.
        m_left = std::max<int32_t>(0, m_now - PixelsToTicks(width() / 2));
    }
    m_tool = std::make_unique<CValueToolDraw>();
    SetKind(SControllerKind::kVelocity);
    // A track's channel outside 0..15 is brought to the nearest valid one, as the box and the
    // events need a real channel.
    m_kind.channel = m_track ? std::clamp(m_track->GetChannel(), 0, 15) : 0;
    FillCombos();
    RepaintBoth();
}

void CControllerView::SetTimeOrigin(int32_t leftTime, int32_t shownNow)
{
    m_left = std::max<int32_t>(0, leftTime);
    m_now = shownNow;
    if (m_ruler)
        m_tpq = std::max(1, m_ruler->GetTickUnit());
    update();
}

void CControllerView::OnUpdate(CView*, int hint, intptr_t arg)
{
    // The first group of hints changes nothing this pane draws. Hints not named here repaint
    // everything, so a new hint is handled correctly, if slowly, by default.
    switch (hint) {
    case hintTempoMap:
    case hintTracksChanged:
    case hintTrackVolPan:
    case hintTrackKeyOffset:
    case hintCurrentTrack:
        return;
    case hintNow: {
        const int32_t now = static_cast<int32_t>(arg);
        const int32_t right = RightTime();
        // Only narrow strips at the old and new positions are repainted, as this hint can come
        // often during playback. The old strip has to be worked out before m_now is overwritten.
        if (m_now >= m_left && m_now < right)
            update(QRect(XOfTime(m_now) - 1, 0, 3, height()));
        if (now >= m_left && now < right)
            update(QRect(XOfTime(now) - 1, 0, 3, height()));
        m_now = now;
        return;
    }
    case hintTimebase: {
        // The new timebase is in the high 16 bits and the old one in the low 16. Going from 120 to
        // 480, a left edge at 1920 becomes 7680 and stays at the same musical place; the product
        // is taken in 64 bits.
        const int newTb = static_cast<int>((static_cast<uint32_t>(arg) >> 16) & 0xFFFF);
        const int oldTb = static_cast<int>(static_cast<uint32_t>(arg) & 0xFFFF);
        if (newTb > 0 && oldTb > 0) {
            m_tpq = newTb;
            m_ownZoom.SetUnit(newTb);
            m_left = static_cast<int32_t>(int64_t(newTb) * m_left / oldTb);
            m_now = static_cast<int32_t>(int64_t(newTb) * m_now / oldTb);
        }
        update();
        return;
    }
    case hintTrackLeaving:
        // -1 stands for all tracks. The gesture is cancelled while m_track is still set, and the
        // pointer is dropped so that no later paint or edit uses a track that has left.
        if (m_track && (arg == -1 || arg == m_track->GetNumber())) {
            if (m_tool && m_captured)
                m_tool->OnCancelMode(this);
            m_track = nullptr;
        }
        update();
        return;
    default:
        update();
        return;
    }
}

bool CControllerView::OnScroll(unsigned code, int pos, bool doScroll)
{
    bool moved = false;
    // Each axis has its own byte, and a value above 7 leaves that axis alone. With doScroll false
    // nothing changes and the answer only says whether the scroll would move the pane.
    const unsigned h = code & 0xFF, v = (code >> 8) & 0xFF;
    if (h <= 7) {
        const int32_t left = CTimeZoom::ScrollLeftTime(h, pos, m_left, m_tpq, PixelsToTicks(width()),
                                                       GetSong() ? GetSong()->GetEndTime() : m_left);
        if (left != m_left) {
            moved = true;
            if (doScroll)
                m_left = left;
        }
    }
    if (v <= 7) {
        // The page is measured in values: 100 rows are 100 values on the fine scale and 12800 on
        // the wide one.
        const int top = ScrollTopValue(v, pos, m_top, m_kind.MaxValue(), height() * m_kind.ValuesPerPixel());
        if (top != m_top) {
            moved = true;
            if (doScroll) {
                m_top = top;
                if (m_label)
                    m_label->SetTopValue(top);
                UpdateScrollBar();
            }
        }
    }
    if (moved && doScroll)
        update();
    return moved;
}

void CControllerView::UpdateScrollBar()
{
    auto* splitter = dynamic_cast<CSplitterWnd*>(parentWidget());
    QScrollBar* bar = splitter ? splitter->GetVScrollBar(2) : nullptr;
    if (!bar)
        return;
    const int max = m_kind.MaxValue();
    const int page = std::max(1, height() * m_kind.ValuesPerPixel());
    // Setting the bar from here must not come back as a scroll request.
    QSignalBlocker block(bar);
    bar->setRange(0, std::max(0, max - page + 1));
    bar->setPageStep(page);
    // The bar counts downwards from the maximum: with a maximum of 127 and the top at 117 it
    // stands at 10. It is disabled when a page holds the whole range.
    bar->setValue(max - m_top);
    bar->setEnabled(page <= max);
}

// --- commands and input ------------------------------------------------------------------------

bool CControllerView::OnCmdMsg(int id, CCmdUI* ui)
{
    int number = 0;
    switch (id) {
    case ID_TOOL_SELECT: number = CValueTool::kSelect; break;
    case ID_TOOL_DRAW: number = CValueTool::kDraw; break;
    case ID_TOOL_ERASE: number = CValueTool::kErase; break;
    case ID_TOOL_SCRUB: number = CValueTool::kScrub; break;
    case ID_TOOL_DRAW_LINE: number = CValueTool::kLine; break;
    default: return false;
    }
    // With a ui object the call only asks for the command's state, and the current tool gets the
    // check mark; without one the command is carried out.
    if (ui) {
        ui->Enable(true);
        ui->SetCheck(GetToolNumber() == number ? 1 : 0);
    } else {
        SelectTool(number);
    }
    return true;
}

void CControllerView::mousePressEvent(QMouseEvent* e)
{
    // Recorded before the tool runs, so that an auto-repeat armed during the press starts from the
    // right place.
    m_autoRepeat.Track(e->position().toPoint());
    if (e->button() == Qt::LeftButton && m_tool)
        m_tool->OnLButtonDown(this, CTool::MouseFlags(e), e->position().toPoint());
}

void CControllerView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && m_tool)
        m_tool->OnLButtonDblClk(this, CTool::MouseFlags(e), e->position().toPoint());
}

void CControllerView::mouseMoveEvent(QMouseEvent* e)
{
    m_autoRepeat.Track(e->position().toPoint());
    if (m_tool)
        m_tool->OnMouseMove(this, CTool::MouseFlags(e), e->position().toPoint());
}

void CControllerView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton || !m_tool)
        return;
    m_tool->OnLButtonUp(this, CTool::MouseFlags(e), e->position().toPoint());
}

void CControllerView::keyPressEvent(QKeyEvent* e)
{
    // Escape belongs to the gesture while one is in progress; otherwise it goes to the frame's
    // shortcuts like any other key.
    if (e->key() == Qt::Key_Escape && m_captured && m_tool) {
        m_tool->OnCancelMode(this);
        return;
    }
    if (m_frame && m_frame->TranslateAccelerator(e->key(), e->modifiers()))
        return;
    CView::keyPressEvent(e);
}

void CControllerView::focusOutEvent(QFocusEvent* e)
{
    CView::focusOutEvent(e);
    // A popup taking the focus does not end the gesture, nor does a loss of focus while a button
    // is held, since the release can still arrive and finish it.
    if (e->reason() != Qt::PopupFocusReason && m_captured && m_tool && QApplication::mouseButtons() == Qt::NoButton)
        m_tool->OnCancelMode(this);
}
