/*
 * Paints the column of keys or note names beside the note pane, and turns a press or drag along it
 * into sound and a selection of the notes in that key range. Row 0 shows m_topKey, and painting,
 * hit testing and the band all derive from that key and RowHeight, so they must change together.
 * Press starts a gesture, mouse moves extend it and Release ends it by changing the selection. The
 * band is mirrored into the note pane as feedback. The note pane and the frame may be absent, and
 * most steps then fall back to defaults or do nothing.
 */
#include "views/piano/PianoRollLabelView.h"

#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "instruments/NameList.h"
#include "platform/ui/InterfaceFont.h"
#include "props/PropPitch.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/piano/PianoRollView.h"
#include "views/piano/PianoRollViewFrame.h"
#include "views/piano/PianoRollZoom.h"
#include "views/timeline/ScreenColors.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

namespace {

constexpr QRgb kKeyboardText = qRgb(64, 0, 0);
constexpr QRgb kKeyboardBackground = qRgb(239, 255, 255);

} // namespace

CPianoRollLabelView::CPianoRollLabelView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    // Qt does not clear the background of an opaque widget, so paintEvent must fill the whole clip
    // rectangle in either of its branches.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
}

int CPianoRollLabelView::RowHeight() const
{
    return PianoRollZoom::RowHeight(CPianoRollView::LineHeight(), m_frame ? m_frame->GetVerticalZoom() : 2);
}

// Leaves the scroll bar alone; UpdateScrollBar brings it into line with the new top key.
void CPianoRollLabelView::SetTopKey(int key)
{
    key = std::clamp(key, 0, 127);
    if (key == m_topKey)
        return;
    m_topKey = key;
    update();
}

int CPianoRollLabelView::KeyAtY(int y) const
{
    const int R = RowHeight();
    // Rounds down for points above the pane too. With R = 10, y = -1 and y = -10 both give row -1,
    // the key above the top one, and y = -11 gives row -2; plain division would put -1 into row 0.
    const int row = y >= 0 ? y / R : -((-y + R - 1) / R);
    return std::clamp(m_topKey - row, 0, 127);
}

void CPianoRollLabelView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    const QRect clip = e->rect();
    const int R = RowHeight();
    const int zoom = m_frame ? m_frame->GetVerticalZoom() : 2;
    // Rows are counted from the top of the pane to the last one the clip touches.
    const int n = clip.bottom() / R + 1;
    const CNameList* names = m_notes ? m_notes->GetNoteNames() : nullptr;
    if (!names || names->IsDiatonic()) {
        // A keyboard: octave names on the C lines, black keys and E/F lines at the taller zooms.
        p.fillRect(clip, QColor(kKeyboardBackground));
        p.setFont(CInterfaceFont::Normal());
        const QFontMetrics fm(p.font());
        const int b = 2 * width() / 3;
        CSeq* song = GetDocument() ? GetDocument()->GetSong() : nullptr;
        // Starts one row above the pane, because the name of a C is centred on the lower edge of
        // its row. With key 59 on top, the line of key 60 falls at y = -1, and its name is still
        // shown, pushed down to y = 0.
        for (int i = -1; i < n; ++i) {
            const int key = m_topKey - i;
            if (key < 0 || key > 127)
                continue;
            switch (key % 12) {
            case 0: {
                const int y = R * (i + 1) - 1;
                p.setPen(QColor(kKeyboardText));
                p.drawLine(0, y, width(), y);
                std::string text;
                CPropPitch(key, 0).Format(text, song);
                const int top = std::max(0, y - fm.height() / 2);
                p.drawText(QRect(0, top, width(), fm.height()), Qt::AlignLeft | Qt::AlignTop,
                           QString::fromStdString(text));
                break;
            }
            case 5:
                // Key 5 of the octave is F, whose lower edge borders on E with no black key
                // between. A smaller zoom number means taller rows, so these details vanish above
                // 6.
                if (zoom <= 6) {
                    p.setPen(QColor(kKeyboardText));
                    p.drawLine(0, R * (i + 1) - 1, width(), R * (i + 1) - 1);
                }
                break;
            case 1:
            case 3:
            case 6:
            case 8:
            case 10:
                if (zoom <= 6) {
                    p.setPen(QColor(kKeyboardText));
                    // The line runs from the black key's middle to the right edge and parts the
                    // two white keys beside it.
                    p.drawLine(b, R * i + R / 2 - 1, width(), R * i + R / 2 - 1);
                    p.setPen(Qt::black);
                    p.setBrush(Qt::black);
                    // Starting at -2 puts the rounded left corners outside the pane. The bottom
                    // stops at R * (i + 1) - 2, which leaves one pixel free before the next row.
                    p.drawRoundedRect(QRect(QPoint(-2, R * i), QPoint(b - 1, R * (i + 1) - 2)), 2, 2);
                    p.setBrush(Qt::NoBrush);
                }
                break;
            default:
                break;
            }
        }
    } else {
        // One name per row in a font as tall as the row.
        p.fillRect(clip, ToQColor(GetSysColor(COLOR_BTNFACE)));
        QFont font = CInterfaceFont::Normal();
        // Qt accepts only pixel sizes above zero.
        font.setPixelSize(std::max(1, R));
        font.setWeight(QFont::Normal);
        p.setFont(font);
        p.setPen(ToQColor(GetScreenColor(kScreenWindowText)));
        const QFontMetrics fm(font);
        for (int i = 0; i < n && m_topKey - i >= 0; ++i) {
            const int key = m_topKey - i;
            const int top = R * i + R / 2 - fm.height() / 2;
            p.drawText(QRect(0, top, width(), fm.height()), Qt::AlignLeft | Qt::AlignTop,
                       QString::fromUtf8(names->GetItemName(key)));
        }
    }
    if (m_bandShown) {
        // The band goes from the upper edge of its highest key to the lower edge of its lowest.
        // With m_topKey 72, R = 10 and keys 60 to 64, the lines lie at 80 and 130, five rows
        // apart. The right side stays open.
        const int y1 = R * (m_topKey - std::max(m_bandA, m_bandB));
        const int y2 = R * (m_topKey - std::min(m_bandA, m_bandB) + 1);
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(0, y1, width(), y1);
        p.drawLine(0, y2, width(), y2);
        p.drawLine(0, y1, 0, y2);
    }
}

// Works as a toggle: the pair already shown is removed, and a different pair replaces it. The
// order of a and b counts in that comparison, so a caller that wants the band gone must pass the
// same pair in the same order.
void CPianoRollLabelView::HighlightKeys(int a, int b)
{
    // Drawn twice it goes, as the inverted band always did.
    if (m_bandShown && m_bandA == a && m_bandB == b) {
        m_bandShown = false;
    } else {
        m_bandShown = true;
        m_bandA = a;
        m_bandB = b;
    }
    update();
    if (!m_notes)
        return;
    CPianoRollView::SFeedback f;
    if (m_bandShown) {
        const int R = RowHeight();
        f.kind = CPianoRollView::SFeedback::kKeyBand;
        // These are the same edges as in paintEvent, so the two halves of the band meet across the
        // panes.
        f.rect = QRect(QPoint(0, R * (m_topKey - std::max(a, b))), QPoint(m_notes->width(), R * (m_topKey - std::min(a, b) + 1)));
    }
    m_notes->SetFeedback(1, f);
}

// m_startKey stays the fixed end of the drag. m_audition holds the sounding note, and its key
// doubles as the moving end.
void CPianoRollLabelView::Press(QPoint pt)
{
    m_pressed = true;
    const int key = KeyAtY(pt.y());
    m_audition.Init(CEvent::Note, 0);
    m_audition.SetChannel(m_notes ? m_notes->GetDrawChannel() : 0);
    m_audition.SetKey(key);
    m_audition.SetVelocity(m_notes ? m_notes->GetDrawVelocity() : 100);
    if (m_notes)
        m_notes->Audition(m_audition, true);
    m_startKey = key;
    HighlightKeys(key, key);
}

void CPianoRollLabelView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        Press(e->position().toPoint());
}

// Qt delivers the second press of a quick pair as a double click, so it is treated as a press
// here; otherwise every other fast click would be silent.
void CPianoRollLabelView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && !m_pressed)
        Press(e->position().toPoint());
}

void CPianoRollLabelView::mouseMoveEvent(QMouseEvent* e)
{
    if (!m_pressed)
        return;
    const QPoint pt = e->position().toPoint();
    m_autoRepeat.Track(pt);
    const int key = KeyAtY(pt.y());
    const int old = m_audition.GetKey();
    if (key == old)
        return;
    // The old note must be silenced before SetKey, because m_audition carries the key to silence.
    if (m_notes)
        m_notes->Audition(m_audition, false);
    m_audition.SetKey(key);
    if (m_notes)
        m_notes->Audition(m_audition, true);
    // Takes the old band away before scrolling, since its place depends on m_topKey; it is shown
    // again below with the new top key.
    HighlightKeys(m_startKey, old);
    bool scrolled = false;
    if (auto* splitter = dynamic_cast<CSplitterWndEx*>(parentWidget())) {
        // Once the top key has moved, the same point outside the pane maps to a further key, so a
        // repeated move gets past the check for an unchanged key even if the mouse rests.
        if (pt.y() < 0)
            scrolled = splitter->SyncScroll(this, -1, SB_LINEUP, 0, true);
        else if (pt.y() >= height())
            scrolled = splitter->SyncScroll(this, -1, SB_LINEDOWN, 0, true);
    }
    HighlightKeys(m_startKey, key);
    // While the mouse stays outside, the next step comes at the pace of the auto-repeat.
    if (scrolled)
        m_autoRepeat.Arm(this, [this] { return m_pressed; });
}

void CPianoRollLabelView::Release(Qt::KeyboardModifiers mods)
{
    if (!m_pressed)
        return;
    // Cleared first, because the setFocus call at the end can bring a focusOutEvent, which must
    // not end the press a second time.
    m_pressed = false;
    if (m_notes)
        m_notes->Audition(m_audition, false);
    const int key = m_audition.GetKey();
    // Passing the stored pair back switches the band off.
    if (m_bandShown)
        HighlightKeys(m_bandA, m_bandB);
    CTrkEvtSelection* selection = GetDocument() ? GetDocument()->GetSelection() : nullptr;
    CTrack* track = m_notes ? m_notes->GetTrack() : nullptr;
    const bool ctrl = mods & Qt::ControlModifier, shift = mods & Qt::ShiftModifier;
    bool changed = false;
    if (selection && m_notes) {
        if (!ctrl && !shift && selection->HasAnySelection()) {
            // The selected notes are invalidated while the selection still tells which they are.
            m_notes->InvalidateSelectedNotes();
            selection->SelectNone();
            changed = true;
        }
        // The drag may have gone up or down, so the ends are put in order.
        const int lo = std::min(m_startKey, key), hi = std::max(m_startKey, key);
        for (int c = 0; track && c < track->GetStreams().GetCount(); ++c) {
            CStream* clip = track->GetStreams().GetAt(c);
            for (int i = 0; i < clip->GetEventCount(); ++i) {
                const CEvent* ev = clip->GetEventPtr(i, nullptr);
                if (!ev || ev->GetType() != CEvent::Note || ev->GetKey() < lo || ev->GetKey() > hi)
                    continue;
                const bool selected = selection->IsEventSelected(clip, i);
                // With Ctrl each note in the range changes its state. Otherwise unselected notes
                // are added and selected ones stay as they are, without a repaint. Shift therefore
                // extends the selection, and a plain press starts from the one emptied above.
                if (ctrl && selected)
                    selection->DeselectEvent(clip, i);
                else if (!selected)
                    selection->SelectEvent(clip, i);
                else
                    continue;
                changed = true;
                m_notes->InvalidateNote(clip, i);
            }
        }
        // The holder is told once, after all the notes, and only if something really changed.
        if (changed)
            if (CSelectionHolder* holder = GetDocument()->GetSelectionHolder())
                holder->NotifyChanged(this);
    }
    if (m_frame)
        m_frame->setFocus();
}

void CPianoRollLabelView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        Release(e->modifiers());
}

void CPianoRollLabelView::focusOutEvent(QFocusEvent* e)
{
    CView::focusOutEvent(e);
    // With a mouse button still down the gesture goes on, and the release event ends it. With none
    // down, the press is finished here so that no note is left sounding.
    if (m_pressed && QApplication::mouseButtons() == Qt::NoButton)
        Release(Qt::NoModifier);
}

void CPianoRollLabelView::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && m_pressed) {
        Release(Qt::NoModifier);
        return;
    }
    CView::keyPressEvent(e);
}

void CPianoRollLabelView::contextMenuEvent(QContextMenuEvent*)
{
    if (m_notes && m_notes->RunNoteNamesDialog()) {
        update();
        m_notes->update();
    }
}

// For hintNow the argument is a time, for hintTrackReplaced a track number, where -1 stands for
// all tracks. Those two repaint only what UpdateNoteNames reports as changed, which spares a full
// repaint whenever the time moves; other hints repaint this column.
void CPianoRollLabelView::OnUpdate(CView*, int hint, intptr_t arg)
{
    if (!m_notes) {
        update();
        return;
    }
    bool names = false, drum = false;
    if (hint == hintNow) {
        m_notes->UpdateNoteNames(static_cast<int32_t>(arg), false, &names, &drum);
    } else if (hint == hintTrackReplaced) {
        if (arg == -1 || arg == m_notes->GetTrackNumber())
            m_notes->UpdateNoteNames(m_notes->GetNowTime(), true, &names, &drum);
    } else {
        update();
        return;
    }
    if (names)
        update();
    if (drum)
        m_notes->update();
}

void CPianoRollLabelView::UpdateScrollBar()
{
    auto* splitter = dynamic_cast<CSplitterWnd*>(parentWidget());
    QScrollBar* bar = splitter ? splitter->GetVScrollBar(1) : nullptr;
    if (!bar)
        return;
    const int rows = height() / RowHeight();
    const PianoRollZoom::SKeyScrollBar s = PianoRollZoom::KeyScrollBar(rows, m_topKey);
    // Setting the range or value would emit signals and could start another scroll. The range goes
    // in before the value, since Qt limits the value to the current range.
    QSignalBlocker block(bar);
    bar->setRange(s.minimum, s.maximum);
    bar->setValue(s.position);
    bar->setEnabled(s.enabled);
}

bool CPianoRollLabelView::OnScroll(unsigned code, int pos, bool doScroll)
{
    // The vertical scroll code is in the high byte: 0x01FF gives 1, a line down. Codes above 7,
    // such as 0xFF for no vertical movement, are refused.
    const unsigned v = (code >> 8) & 0xFF;
    if (v > 7)
        return false;
    // Works on a copy, so that a call with doScroll false only tells whether the scroll is
    // possible and leaves the view unchanged.
    int top = m_topKey;
    if (!PianoRollZoom::ScrollTopKey(v, pos, height() / RowHeight(), top))
        return false;
    if (doScroll) {
        m_topKey = top;
        repaint();
        UpdateScrollBar();
    }
    return true;
}
