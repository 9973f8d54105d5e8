// The staff view's side of its mouse tools: the tool commands, the messages handed to the current
// tool, ending a gesture from a key, the scrub line, and what the tools ask of the view.
#include "resources/CommandIds.h"
#include "views/staff/StaffView.h"

#include "notation/ChordGrid.h"
#include "platform/ui/MessageBox.h"
#include "ui/UiStrings.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "views/staff/StaffPalette.h"
#include "views/staff/StaffTimeRuler.h"
#include "views/staff/StaffTool.h"
#include "views/staff/StaffViewFrame.h"

#include <algorithm>

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QStatusBar>
#include <QStyle>

namespace {

// The snap dialog's list starts at its entry "Quarter".
constexpr int kSnapListFromQuarter = 4;

int CommandOfKind(int kind)
{
    switch (kind) {
    case CStaffView::ToolSelect: return ID_TOOL_SELECT;
    case CStaffView::ToolErase: return ID_TOOL_ERASE;
    case CStaffView::ToolScrub: return ID_TOOL_SCRUB;
    default: return ID_TOOL_DRAW;
    }
}

} // namespace

int CStaffView::GetToolKind() const
{
    return m_tool ? m_tool->GetNumber() : ToolDraw;
}

void CStaffView::SetToolKind(int kind)
{
    SelectTool(CommandOfKind(kind));
}

bool CStaffView::OnCmdMsg(int id, CCmdUI* ui)
{
    switch (id) {
    case ID_TOOL_SELECT:
    case ID_TOOL_DRAW:
    case ID_TOOL_ERASE:
    case ID_TOOL_SCRUB:
        if (ui) {
            ui->Enable(true);
            ui->SetCheck(m_tool && CommandOfKind(m_tool->GetNumber()) == id ? 1 : 0);
        } else {
            SelectTool(id);
        }
        return true;
    case ID_SNAP_PROPERTIES:
        if (ui) {
            ui->Enable(true);
        } else {
            // The list from the quarter on, and no move mode: notation snaps no finer in time.
            m_snapGrid.RunDialog(kSnapListFromQuarter, -1, nullptr);
            // Whatever the dialog answered, snapping is on afterwards.
            m_snapGrid.Enable(true);
            m_snapOn = true;
            ShowSnapValue(m_snapGrid.GetGrid());
        }
        return true;
    default:
        return OnPrintCommand(id, ui) || OnLayoutCommand(id, ui) || OnPaletteCommand(id, ui);
    }
}

void CStaffView::SelectTool(int command)
{
    CStaffTool* tool = CStaffTool::Create(command);
    if (!tool)
        return;
    // A gesture in progress ends as cancelled before its tool goes.
    EndMouseGesture(CTool::kFlagsCancel);
    m_tool.reset(tool);
    if (IViewHost* host = IViewHost::GetInstalled())
        if (QWidget* main = host->GetMainWindow())
            if (auto* status = main->findChild<QStatusBar*>())
                status->showMessage(LoadUiString(CStaffTool::StatusStringOf(command)));
    m_tool->OnInsertSettingsChanged(this);
}

void CStaffView::EndMouseGesture(unsigned flags)
{
    if (QWidget::mouseGrabber() == this && m_tool)
        m_tool->OnStaffLButtonUp(this, flags, QPoint());
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    if (CStaffTimeRulerWnd* ruler = m_frame ? m_frame->GetRuler() : nullptr; ruler && ruler->IsCaptured())
        ruler->EndGesture(flags);
}

void CStaffView::SetRulerLine(int x)
{
    if (x == m_rulerX)
        return;
    if (m_rulerX != INT32_MIN)
        UpdateOverlay(QRect(m_rulerX, 0, 1, height()));
    m_rulerX = x;
    if (x != INT32_MIN)
        UpdateOverlay(QRect(x, 0, 1, height()));
}

void CStaffView::ReplayMouseMove()
{
    if (QWidget::mouseGrabber() == this && m_tool)
        m_tool->OnStaffMouseMove(this, 0, mapFromGlobal(QCursor::pos()));
}

int CStaffView::HitTest(QPoint pt, StaffHit& hit, bool findObjects, bool chromatic, bool snap)
{
    if (m_layout->GetLastSlot() < 1)
        return HitNothing;
    m_painter->clientWidth = width();
    m_painter->clientHeight = height();
    m_painter->insertDivision = insertDivision;
    const int grid = snap && m_snapOn && m_snapGrid.IsEnabled() ? m_snapGrid.GetGrid() : 0;
    // The draw tool's hits are places for the palette's kind; every other tool's are notes'.
    const int mode = m_tool && m_tool->IsDrawTool() ? GetInsertEventKind() : CEvent::Note;
    const int kind = m_painter->HitTest(LeftMeasure(), pt.x(), pt.y(), hit, findObjects, chromatic, grid, mode);
    // The notes being recorded are a copy of the take: nothing of them is selected or edited.
    if (m_takeCopy && hit.note.clip == m_takeCopy && (kind == HitNote || kind == HitTiedNote))
        return HitNothing;
    return kind;
}

int32_t CStaffView::TimeAtX(int x, bool snap)
{
    m_painter->clientWidth = width();
    m_painter->insertDivision = insertDivision;
    return m_painter->TimeAtX(x, snap && m_snapOn && m_snapGrid.IsEnabled() ? m_snapGrid.GetGrid() : 0);
}

void CStaffView::ReportFailedEdit(bool ok)
{
    // The editing layer does not tell memory from a refusal: the song is unchanged either way,
    // so the view stays open.
    if (!ok)
        WarningMessageText(LoadUiString(kStrOutOfMemory));
}

void CStaffView::SetScrubbing(bool on)
{
    m_scrubbing = on;
    m_painter->scrubbing = on;
    if (!on) {
        m_scrubX = INT32_MIN;
        m_painter->now = m_nowTime;
    }
    update();
}

void CStaffView::SetScrubLine(int x, int32_t time)
{
    m_scrubX = x;
    if (x != INT32_MIN)
        m_painter->now = time;
    update();
}

void CStaffView::SetBand(const QRect& band)
{
    // Only the strips of the old and the new frame are painted again.
    auto frameOf = [](const QRect& r) {
        QRegion region;
        if (!r.isEmpty())
            region = QRegion(r.adjusted(-1, -1, 1, 1)).subtracted(QRegion(r.adjusted(2, 2, -2, -2)));
        return region;
    };
    const QRegion dirty = frameOf(m_band).united(frameOf(band));
    m_band = band;
    UpdateOverlay(dirty);
}

void CStaffView::SetDraggedEvent(CStream* clip, int index)
{
    if (m_painter->draggedClip == clip && m_painter->draggedIndex == index)
        return;
    m_painter->draggedClip = clip;
    m_painter->draggedIndex = clip ? index : -1;
    update();
}

int CStaffView::HalfGridTicks() const
{
    return m_settings->timebase >> (std::min<int>(m_settings->resolution, 3) + 1);
}

QRect CStaffView::PreviewStrip(const StaffHit& hit) const
{
    // Five heads wide around the pointer, over the client height.
    const int w = m_layout->GetMetrics().headWidth;
    return QRect(hit.x - 5 * w / 2, 0, 5 * w, height());
}

void CStaffView::SetPreviewNote(const StaffHit& hit)
{
    ClearPreviewNote();
    m_previewNote = hit;
    UpdateOverlay(PreviewStrip(hit));
}

void CStaffView::ClearPreviewNote()
{
    if (!m_previewNote)
        return;
    UpdateOverlay(PreviewStrip(*m_previewNote));
    m_previewNote.reset();
}

QRect CStaffView::SymbolPreviewBox(const StaffHit& hit)
{
    const StaffMetrics& m = m_layout->GetMetrics();
    const int S = std::max<int>(m.staffSpace, 1), U = std::max<int>(m.headWidth, 1);
    const int ox = m_layout->GetOriginX(), oy = m_layout->GetOriginY();
    const int top = m_painter->TopExtent(hit.staff) - oy, bottom = m_painter->BottomExtent(hit.staff) - oy;
    const int x = hit.x;
    auto scaled = [S](int size) { return (size * S + 64) / 128; };
    // The width of the text the hit holds in a font, or 0 when it holds none of the kind.
    auto textWidth = [&hit](int type, const QFont& font) {
        const char* text = hit.event.GetType() == type ? hit.event.GetText() : nullptr;
        return text && *text ? QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text)) : 0;
    };
    switch (GetInsertEventKind()) {
    case CEvent::Lyric: {
        const int h = scaled(m_settings->fonts[StaffFontLyric].size * 3 / 2);
        const int w = textWidth(CEvent::Lyric, m_fonts.text[StaffFontLyric]);
        const int width = w > 0 ? w : 4 * U;
        return QRect(x - width / 2, bottom, width, h);
    }
    case CEvent::Expression: {
        const int h = scaled(m_settings->fonts[StaffFontExpr].size * 3 / 2);
        const int w = textWidth(CEvent::Expression, m_fonts.text[StaffFontExpr]);
        return QRect(x - U, bottom + 2 * S, w > 0 ? w + U : 3 * U, h);
    }
    case CEvent::Hairpin: {
        // The template moved to the hit, from the pointer (or from before the first measure) to
        // its end (or the last measure's end), around the line the painter draws hairpins on.
        const CEvent& hairpin = StaffHairpinTemplate();
        const int last = m_layout->GetLastSlot();
        const int32_t start = hit.event.GetTime(), end = start + hairpin.GetDuration();
        int left = x - U / 2;
        if (last >= 1 && start < m_layout->GetSlot(1).startTick)
            left = m_layout->GetSlot(1).xOrigin - 2 * U - ox;
        int32_t right = m_painter->TimeToX(end);
        if (right == INT32_MIN)
            right = last >= 1 ? m_painter->PositionX(last, m_layout->GetSlot(last).Length32(), 32) : ox + width();
        right -= ox;
        const QFontMetrics fm(m_fonts.text[StaffFontExpr]);
        const int line = bottom + 2 * S + fm.boundingRect(QLatin1Char('M')).height() / 2;
        const int half = (5 * S + 4) / 8;
        return QRect(QPoint(left, line - half), QPoint(std::max(right, left + 1), line + half));
    }
    case CEvent::Chord: {
        int h = scaled(m_settings->fonts[StaffFontChordText].size * 4 / 3);
        if (ChordHasGrid(StaffChordTemplate()) && m_settings->showChordGrids)
            h += 4 * S;
        return QRect(x - 2 * U, top - S - h, 4 * U, h);
    }
    case CEvent::Control:
        return QRect(x - U, bottom + S / 2, 2 * U, 3 * S);
    default:
        return QRect();
    }
}

int CStaffView::FindTrackEntry(int track) const
{
    for (int e = 0; e < m_layout->GetTrackEntryCount(); ++e)
        if (m_layout->GetTrackEntry(e).track == track)
            return e;
    return -1;
}

int32_t CStaffView::TimeToClientX(int32_t time, bool scroll)
{
    const int32_t x = TimeToX(time, scroll);
    return x == INT32_MIN ? INT32_MIN : x - m_layout->GetOriginX();
}

QRect CStaffView::TextEntryBox(int kind, int track, int x)
{
    const StaffMetrics& m = m_layout->GetMetrics();
    const int S = std::max<int>(m.staffSpace, 1), U = std::max<int>(m.headWidth, 1);
    const bool lyric = kind == CEvent::Lyric;
    const QFontMetrics fm(m_fonts.text[lyric ? StaffFontLyric : StaffFontExpr]);
    const int border = std::max(style()->pixelMetric(QStyle::PM_DefaultFrameWidth), 1);
    const int textHeight = fm.height();
    const int w = (lyric ? 8 : 10) * U, h = textHeight + 2 * border + 2;
    // The box's text stands where the painter writes the row: lyrics from the staff's lowest
    // extent down, expressions two spaces lower.
    const int entry = FindTrackEntry(track);
    int top = height() / 2;
    if (entry >= 0 && m_layout->GetLastSlot() >= 1) {
        const int staff = m_layout->GetTrackEntry(entry).firstStaff;
        top = m_painter->BottomExtent(staff) - m_layout->GetOriginY() + (lyric ? 0 : 2 * S) - border - 1;
    }
    const int left = std::clamp(x - (lyric ? 4 : 5) * U, 1, std::max(1, width() - w - 1));
    top = std::clamp(top, 1, std::max(1, height() - 2 * border - textHeight - 3));
    return QRect(left, top, w, h);
}

void CStaffView::SetEntryCaret(int x, int top)
{
    const int U = std::max<int>(m_layout->GetMetrics().headWidth, 1);
    const int S = std::max<int>(m_layout->GetMetrics().staffSpace, 1);
    auto area = [U, S](QPoint at) { return at.x() == INT32_MIN ? QRect() : QRect(at.x() - U, at.y() - S - 2, 2 * U + 2, S + 4); };
    const QRect old = area(m_entryCaret);
    m_entryCaret = QPoint(x, top);
    UpdateOverlay(QRegion(old).united(area(m_entryCaret)));
}

void CStaffView::SetDragRect(const QRect& rect)
{
    auto frameOf = [](const QRect& r) {
        QRegion region;
        if (!r.isEmpty())
            region = QRegion(r.adjusted(-3, -3, 3, 3)).subtracted(QRegion(r.adjusted(3, 3, -3, -3)));
        return region;
    };
    const QRegion dirty = frameOf(m_dragRect).united(frameOf(rect));
    m_dragRect = rect;
    UpdateOverlay(dirty);
}

int CStaffView::NoteValueForDuration(double m)
{
    // thirty-second, sixteenth, dotted sixteenth, eighth, dotted eighth, quarter, dotted quarter,
    // half, dotted half, whole, dotted whole
    const double bounds[] = {1.5, 2.5, 3.5, 5, 7, 10, 14, 20, 28, 40};
    for (int i = 0; i < 10; ++i)
        if (m <= bounds[i])
            return i;
    return 10;
}

void CStaffView::UpdateInsertSnap()
{
    const bool enabled = m_snapGrid.IsEnabled();
    if (noteValueFromPalette) {
        m_snapGrid.SetGrid(SnapForLength(-1));
    } else {
        const int per32 = std::max<int>(m_settings->timebase >> 3, 1);
        int d = (m_snapOn && enabled ? m_snapGrid.GetGrid() : 1) / per32;
        if (insertDivision != 32)
            d = d * 3 / 2;
        if (insertLength32 < d)
            m_snapGrid.SetGrid(SnapForLength(-1));
        const int b = insertPhase % 8;
        if (b != 0 && b < d)
            m_snapGrid.SetGrid(SnapForLength(b));
    }
    m_snapGrid.Enable(enabled);
}

void CStaffView::PickUpInsertValues(int kind, const StaffHit& hit)
{
    insertPhase = hit.position;
    if (kind != HitNote) {
        insertLength32 = 0;
        const int snap = SnapForLength(-1);
        if (snap < (m_snapGrid.IsEnabled() ? m_snapGrid.GetGrid() : 1)) {
            m_snapGrid.SetGrid(snap);
            m_snapGrid.Enable(snap > 1);
            ShowSnapValue(snap);
        }
        if (m_tool)
            m_tool->OnInsertSettingsChanged(this);
        return;
    }
    insertLength32 = hit.group.length;
    insertDivision = hit.group.unit ? hit.group.unit : 32;
    insertTied = (hit.note.flags & TiedToNext) != 0;
    insertDuration = hit.event.GetDuration();
    insertChannel = hit.event.GetChannel();
    insertVelocity = hit.event.GetVelocity();
    UpdateInsertSnap();
    if (m_tool)
        m_tool->OnInsertSettingsChanged(this);
    ShowInsertDuration(insertDuration);
    ShowSnapValue(m_snapGrid.GetGrid());
    // The palette follows the duration.
    double m = double(insertDuration) / std::max<int>(m_settings->timebase >> 3, 1);
    if (insertDivision != 32)
        m *= 1.5;
    const int value = NoteValueForDuration(m);
    insertDotted = value >= 2 && value % 2 == 0;
    // The palette shows the note value, and its arithmetic gives length, duration and snap.
    SetPaletteButton(CStaffPaletteButton::NoteCommand(5 - (value + 1) / 2));
    ApplyNoteValue();
}

void CStaffView::ArmAutoRepeat()
{
    m_autoRepeat.Arm(this, [this] { return QWidget::mouseGrabber() == this; });
}

// --- the mouse handed to the tool ------------------------------------------------------------

void CStaffView::mousePressEvent(QMouseEvent* e)
{
    // A right press during a left drag is the tool's (chromatic input), and brings no menu.
    if (e->button() == Qt::RightButton) {
        m_rightButtonConsumed = (e->buttons() & Qt::LeftButton) && QWidget::mouseGrabber() != nullptr;
        if (m_rightButtonConsumed && m_tool)
            m_tool->SetChromatic();
        if (m_rightButtonConsumed)
            return;
    }
    setFocus();
    m_autoRepeat.Track(e->position().toPoint());
    // From a press in the notation on, the snap no longer follows a palette choice.
    if (e->button() == Qt::LeftButton)
        noteValueFromPalette = false;
    if (e->button() == Qt::LeftButton && m_tool)
        m_tool->OnStaffLButtonDown(this, CTool::MouseFlags(e), e->position().toPoint());
    CView::mousePressEvent(e);
}

void CStaffView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // No staff tool reacts to a double click: it is its two clicks.
    mousePressEvent(e);
}

void CStaffView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::RightButton && m_rightButtonConsumed) {
        m_rightButtonConsumed = false;
        return;
    }
    if (e->button() == Qt::LeftButton && m_tool) {
        m_tool->OnStaffLButtonUp(this, CTool::MouseFlags(e), e->position().toPoint());
        if (m_tool)
            m_tool->ClearChromatic();
    }
    CView::mouseReleaseEvent(e);
}

void CStaffView::mouseMoveEvent(QMouseEvent* e)
{
    CView::mouseMoveEvent(e);
    m_autoRepeat.Track(e->position().toPoint());
    if (m_tool) {
        m_tool->OnStaffMouseMove(this, CTool::MouseFlags(e), e->position().toPoint());
        return;
    }
    UpdateNoteInfo(m_snapOn, -1, 0, 0, -1);
}

void CStaffView::timerEvent(QTimerEvent* e)
{
    if (m_tool)
        m_tool->OnStaffTimer(this, e->timerId());
    CView::timerEvent(e);
}
