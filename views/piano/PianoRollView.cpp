/*
 * Draws one track's notes as rows of keys against time and turns mouse and keyboard input into
 * undoable edits of that track. Times become x positions relative to m_left through the ruler's
 * zoom, or the view's own without a ruler, and keys become rows counted down from m_topKey. Mouse
 * events go to the current tool object, which is handed the view and so can use its hit testing,
 * feedback slots and edit methods. Document hints arrive in OnUpdate, which moves the Now line,
 * follows a recording, rescales times or lets go of the track. OnInitialUpdate settles the track
 * and timebase before the note names, and those before the drawing length, since each step uses
 * the one before.
 */
#include "views/piano/PianoRollView.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "document/TunemillDoc.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/Hints.h"
#include "editing/InsertEvent.h"
#include "editing/ModifyEvent.h"
#include "editing/RemoveEvent.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "instruments/Instrument.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "platform/ui/InterfaceFont.h"
#include "platform/ui/MessageBox.h"
#include "props/PropDur.h"
#include "props/PropTime.h"
#include "resources/CommandIds.h"
#include "ui/PickTrackDlg.h"
#include "song/MeterKeyMap.h"
#include "song/Seq.h"
#include "song/SongIterator.h"
#include "song/Stream.h"
#include "song/StreamCursor.h"
#include "song/StreamImp.h"
#include "song/Track.h"
#include "views/base/AppViews.h"
#include "views/base/CmdUI.h"
#include "views/base/ViewHost.h"
#include "views/base/ViewTransport.h"
#include "views/piano/NoteNameListDlg.h"
#include "views/timeline/NotePropsDlg.h"
#include "views/piano/NoteTools.h"
#include "views/timeline/TimelineGutter.h"
#include "views/piano/PianoRollLabelView.h"
#include "views/piano/PianoRollViewFrame.h"
#include "views/piano/PianoRollZoom.h"
#include "views/timeline/ScreenColors.h"
#include "views/timeline/TimeRulerView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <set>

namespace {

// The last (time, key) shown, shared by every note pane, so that an unchanged position is not
// written again.
int32_t g_shownTime = INT32_MIN;
// INT32_MIN stands for nothing shown: ShowPosition raises its time to at least 0, so the next
// position can't match and is written.
int g_shownKey = INT32_MIN;

// Keeps the corners of a note that runs far out of the pane within 16 bits; an x of 40000 is drawn
// as 32767.
int Clamp16(int v)
{
    return std::clamp(v, -32768, 32767);
}

// The menu of the pane: the transforms the document's commands run on the selection.
const struct {
    int id;
    const char* text;
} kContextMenu[] = {
    {ID_EDIT_SLIDE, "&Slide..."},       {ID_EDIT_QUANTIZE, "&Quantize..."}, {ID_EDIT_GROOVE_QUANTIZE,
     "&Groove Quantize..."}, {ID_EDIT_INTERPOLATE, "&Interpolate..."},
    {ID_EDIT_LENGTH, "Lengt&h..."},      {ID_EDIT_RETROGRADE, "&Retrograde"},  {ID_EDIT_TRANSPOSE,
     "Tra&nspose..."},       {ID_EDIT_SCALE_VELOCITY, "Scale &Velocity..."},
    {ID_EDIT_FIT_TO_TIME, "Fit to Ti&me..."}, {ID_EDIT_FIT_IMPROVISATION, "&Fit Improvisation"},
};

} // namespace

CPianoRollView::CPianoRollView(CTunemillDoc* doc, QWidget* parent) : CView(doc, parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);  // painting covers every pixel
    setFocusPolicy(Qt::StrongFocus);
    // Moves arrive with no button down too, so the tool's OnMouseMove also runs while the pointer
    // only hovers.
    setMouseTracking(true);
    m_tool = std::make_unique<CNoteToolDraw>();
}

CPianoRollView::~CPianoRollView() = default;

CPianoRollLabelView* CPianoRollView::GetLabelPane() const
{
    return m_frame ? m_frame->GetLabelPane() : nullptr;
}

CSeq* CPianoRollView::GetSong() const
{
    return GetDocument() ? GetDocument()->GetSong() : nullptr;
}

CTrkEvtSelection* CPianoRollView::GetSelection() const
{
    return GetDocument() ? GetDocument()->GetSelection() : nullptr;
}

// The number is kept beside the pointer because hints name a track by number, with -1 here for no
// track. The note names are not looked up again; the caller does that with UpdateNoteNames, as
// PickTrack does.
void CPianoRollView::SetTrack(CTrack* track)
{
    m_track = track;
    m_trackNumber = track ? track->GetNumber() : -1;
    m_namesBank = m_namesPatch = -2;
    update();
}

// --- geometry --------------------------------------------------------------------------------

int CPianoRollView::LineHeight()
{
    return std::max(8, CInterfaceFont::LineHeight());
}

int CPianoRollView::RowHeight() const
{
    // Without a frame the vertical zoom is 2, the same value a new SPianoRollState starts with;
    // OnDraw falls back on it too.
    return PianoRollZoom::RowHeight(LineHeight(), m_frame ? m_frame->GetVerticalZoom() : 2);
}

// Leaves m_autoTopKey and the scroll bar alone. A caller that moves the top key for good must
// clear the flag itself, or the next resize chooses the key afresh.
void CPianoRollView::SetTopKey(int key)
{
    key = std::clamp(key, 0, 127);
    if (key == m_topKey)
        return;
    m_topKey = key;
    update();
}

// Plain division would put y = -1 in row 0, so a negative y is rounded away from zero. With rows
// of 10 pixels, -1 and -10 give row -1 and -11 gives row -2. The result stays within 0..127 even
// for a point far outside the pane.
int CPianoRollView::KeyAtY(int y) const
{
    const int R = RowHeight();
    // Rows above the pane count as keys above the top one.
    const int row = y >= 0 ? y / R : -((-y + R - 1) / R);
    return std::clamp(m_topKey - row, 0, 127);
}

int32_t CPianoRollView::TicksToPixels(int32_t ticks) const
{
    // The ruler's zoom comes first so that notes line up with its marks; m_ownZoom serves only a
    // pane without a ruler.
    return m_ruler ? m_ruler->TicksToPixels(ticks) : m_ownZoom.TicksToPixels(ticks);
}

int32_t CPianoRollView::PixelsToTicks(int32_t pixels) const
{
    return m_ruler ? m_ruler->PixelsToTicks(pixels) : m_ownZoom.PixelsToTicks(pixels);
}

int CPianoRollView::XOfTime(int32_t t) const
{
    // The difference is taken in 64 bits and held to half the 32-bit range, so distant times can't
    // wrap round to the other side. A time before m_left gives a negative x.
    return TicksToPixels(static_cast<int32_t>(std::clamp<int64_t>(int64_t(t) - m_left, INT32_MIN / 2, INT32_MAX / 2)));
}

int32_t CPianoRollView::TimeAtX(int x) const
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(PixelsToTicks(x)) + m_left, INT32_MIN, INT32_MAX));
}

// A note that began left of the pane may still reach into it, so scans start m_scanBack quarter
// notes early: with m_left 4800, a scan-back of 8 and 120 ticks per quarter, at 3840. A note that
// starts earlier still is neither drawn nor hit, however long it is.
int32_t CPianoRollView::ScanFrom() const
{
    return static_cast<int32_t>(std::max<int64_t>(0, int64_t(m_left) - int64_t(m_scanBack) * m_tpq));
}

// The shortest length is a 32nd note, 15 ticks at 120 per quarter. A 5-tick note is shown as 15
// and a 240-tick one as 240, but in drum mode both are shown as 15. Drawing and hit testing share
// this, so what is seen is what can be clicked.
int CPianoRollView::DisplayDuration(int duration) const
{
    const int shortest = m_tpq / 8;
    return (m_drumMode || duration < shortest) ? shortest : duration;
}

// Switching on shortens the drawing length to a 32nd note at most, and switching off does not
// bring the old length back. The inner max covers a timebase under 8, where the division gives 0.
void CPianoRollView::SetDrumMode(bool on)
{
    m_drumMode = on;
    if (on)
        m_drawDuration = std::min(m_drawDuration, std::max(1, m_tpq / 8));
    update();
}

// --- notes -----------------------------------------------------------------------------------

CPianoRollView::SHit CPianoRollView::HitTest(int x, int y) const
{
    // A miss still carries the time under x, even without a track; callers recognise a hit by its
    // nonzero zone.
    SHit hit;
    const int key = KeyAtY(y);
    hit.time = TimeAtX(x);
    if (!m_track)
        return hit;
    const int32_t right = RightTime();
    int32_t bestStart = INT32_MIN;
    int bestDuration = 0;
    const auto& clips = m_track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        const int n = clip->GetEventCount();
        // Events stand in time order within a clip, so the search can start at ScanFrom and stop
        // at the first event at or past the right edge.
        for (int i = clip->FindTime(ScanFrom()); i < n; ++i) {
            int32_t t = 0;
            const CEvent* e = clip->GetEventPtr(i, &t);
            if (!e || t >= right)
                break;
            if (e->GetType() != CEvent::Note || e->GetKey() != key)
                continue;
            const int d = DisplayDuration(e->GetDuration());
            // Compared in pixels with both ends included, so a note narrower than one pixel can
            // still be hit.
            const int x1 = XOfTime(t), x2 = XOfTime(t + d);
            if (x < x1 || x > x2)
                continue;
            // The latest start wins; ties go to the later event.
            if (t >= bestStart) {
                bestStart = t;
                bestDuration = d;
                hit.clip = clip;
                hit.index = i;
            }
        }
    }
    if (!hit.clip)
        return hit;
    // Zones split the note by its displayed length: halves in drum mode, else thirds. For a note
    // from 0 to 120, times up to 40 are zone 1, 41 to 80 zone 2 and later ones zone 3. The 64-bit
    // copies keep the doubled length from overflowing.
    const int64_t c = hit.time, s = bestStart, d = bestDuration;
    if (m_drumMode)
        hit.zone = c <= s + d / 2 ? 1 : 2;
    else
        hit.zone = c > s + (2 * d) / 3 ? 3 : c > s + d / 3 ? 2 : 1;
    return hit;
}

// Gives a null rectangle when the index holds no event. Otherwise both corners are included, so
// even a note whose ends share one x is a pixel wide and not taken for null.
QRect CPianoRollView::NoteRect(CStream* clip, int index) const
{
    int32_t t = 0;
    const CEvent* e = clip ? clip->GetEventPtr(index, &t) : nullptr;
    if (!e)
        return QRect();
    const int R = RowHeight();
    const int left = XOfTime(t), right = XOfTime(t + DisplayDuration(e->GetDuration()));
    const int top = R * (m_topKey - e->GetKey());
    return QRect(QPoint(left, top), QPoint(right, top + R - 1));
}

void CPianoRollView::InvalidateNote(CStream* clip, int index)
{
    const QRect r = NoteRect(clip, index);
    if (!r.isNull())
        update(r.adjusted(-1, -1, 2, 2));
}

// Visits the same stretch of each clip as OnDraw; a selected note outside it has nothing on the
// screen to refresh.
void CPianoRollView::InvalidateSelectedNotes()
{
    CTrkEvtSelection* selection = GetSelection();
    if (!m_track || !selection)
        return;
    const int32_t right = RightTime();
    const auto& clips = m_track->GetStreams();
    for (int c = 0; c < clips.GetCount(); ++c) {
        CStream* clip = clips.GetAt(c);
        const int n = clip->GetEventCount();
        for (int i = clip->FindTime(ScanFrom()); i < n; ++i) {
            int32_t t = 0;
            if (!clip->GetEventPtr(i, &t) || t >= right)
                break;
            if (selection->IsEventSelected(clip, i))
                InvalidateNote(clip, i);
        }
    }
}

// A missing string resource becomes an empty message, since a std::string must not be built from a
// null pointer. The installed host shows the text if there is one, else the view's own message
// box.
void CPianoRollView::Warn(int stringId)
{
    const char* text = GetResString(GetResourceModule(), stringId);
    const std::string message = text ? text : "";
    if (IViewHost* host = IViewHost::GetInstalled())
        host->WarningMessageText(message);
    else
        WarningMessageText(QString::fromStdString(message));
}

bool CPianoRollView::EraseAt(int x, int y)
{
    const SHit hit = HitTest(x, y);
    if (!hit.zone)
        return false;
    // This must come before the removal, because afterwards the index names another event or none
    // and the old rectangle can't be computed.
    InvalidateNote(hit.clip, hit.index);
    if (!RemoveEventUndoable(hit.clip, hit.index, this)) {
        Warn(kStrOutOfMemory);
        update();
        return false;
    }
    return true;
}

// A new time can move the event to another index, so the place it ended up at is returned through
// newIndex, which may be null and is written only on success. The selection is read before the
// edit and restored at the new index if the edit dropped it, and the selection's other listeners
// are told only in that case.
bool CPianoRollView::ModifyNote(CStream* clip, int index, const CEvent& event, int* newIndex)
{
    CTrkEvtSelection* selection = GetSelection();
    const bool wasSelected = selection && selection->IsEventSelected(clip, index);
    int placed = index;
    if (!ModifyEventUndoable(clip, index, clip, event, this, false, &placed, nullptr))
        return false;
    if (wasSelected && selection && !selection->IsEventSelected(clip, placed)) {
        selection->SelectEvent(clip, placed);
        if (CSelectionHolder* holder = GetDocument()->GetSelectionHolder())
            holder->NotifyChanged(this);
    }
    if (newIndex)
        *newIndex = placed;
    update();
    return true;
}

// The note goes into the nearest clip, or into a new one when the track has none. False means
// nothing was inserted; a missing track is the only failure without a warning.
bool CPianoRollView::InsertNote(const CEvent& note)
{
    if (!m_track)
        return false;
    CStream* clip = m_track->FindNearestClip(note.GetTime());
    if (clip) {
        // A clip keeps 24-bit times after its start: a note past that would be moved silently.
        const int64_t rel = int64_t(note.GetTime()) - clip->GetStartOffset();
        // The clip's GetMaxUserOffset is taken off the limit: if it is 100, a note may start at
        // most MaxTime - 100 ticks after the clip's start. A clip without an implementation object
        // takes off nothing.
        const int64_t limit = int64_t(CEvent::MaxTime) - (clip->GetImp() ? clip->GetImp()->GetMaxUserOffset() : 0);
        if (rel > limit) {
            Warn(kStrNoteBeyondClip);
            return false;
        }
    } else {
        clip = CStream::Create(m_track, 1, true);
        if (!clip) {
            Warn(kStrOutOfMemory);
            return false;
        }
    }
    if (!InsertEventUndoable(clip, clip->FindTime(note.GetTime()), note, this)) {
        Warn(kStrOutOfMemory);
        update();
        return false;
    }
    TakeDrawDefaults(note);
    update();
    return true;
}

// Makes the length, velocity and channel of the note last inserted, or last changed in its
// properties dialog, the ones to draw with next. The length is kept at 1 tick or more.
void CPianoRollView::TakeDrawDefaults(const CEvent& note)
{
    m_drawDuration = std::max(1, note.GetDuration());
    m_drawVelocity = note.GetVelocity();
    m_drawChannel = note.GetChannel();
}

// Skips the formatting when neither time nor key has changed, unless force is set. A key of -1
// shows the time alone.
void CPianoRollView::ShowPosition(int32_t t, int key, bool force)
{
    t = std::max<int32_t>(0, t);
    if (!force && t == g_shownTime && key == g_shownKey)
        return;
    g_shownTime = t;
    g_shownKey = key;
    std::string text;
    CPropTime(t, 0, 0x7FFFFFFF).Format(text, GetSong());
    if (key != -1) {
        std::string name;
        // A list that is not diatonic, such as a drum map, has one name for each key. Otherwise
        // the name is built from the pitch, with the default list when none is chosen and the bare
        // number when there is no list at all.
        if (m_noteNames && !m_noteNames->IsDiatonic()) {
            name = m_noteNames->GetItemName(key);
        } else {
            const CNameList* names = m_noteNames ? m_noteNames : GetDefaultNoteNames();
            name = names ? names->GetPitchName(key, IDiatonicString::EnharmonicSpelling(0), 0) : std::to_string(key);
        }
        text += "\n" + name + " (" + std::to_string(key) + ")";
    }
    if (m_frame)
        m_frame->SetReadoutText(QString::fromStdString(text));
}

void CPianoRollView::ShowDuration(bool show, int duration)
{
    std::string text;
    if (show)
        CPropDur(static_cast<uint16_t>(std::clamp(duration, 0, 0xFFFF))).Format(text, GetSong());
    if (m_frame)
        m_frame->SetReadoutText(QString::fromStdString(text));
    // The readout no longer shows a position, so the remembered one is dropped; otherwise
    // ShowPosition would skip its write when the pointer is still at the same place.
    g_shownTime = INT32_MIN;
}

// Takes the names and drum mode from the track's instrument for the patch sounding at t. The two
// optional flags are cleared before any early return, so callers can rely on them. Names chosen by
// hand, a missing instrument or a missing song leave the current names and mode as they are.
// Nothing is repainted here; that is left to the caller.
void CPianoRollView::UpdateNoteNames(int32_t t, bool reset, bool* namesChanged, bool* drumChanged)
{
    if (namesChanged)
        *namesChanged = false;
    if (drumChanged)
        *drumChanged = false;
    if (!m_track)
        return;
    if (reset)
        m_namesBank = m_namesPatch = -2;
    if (!m_useInstrumentNames)
        return;
    CInstrument* instrument = GetAssignedInstrument(m_track->GetPort(), std::max(0, m_track->GetChannel()));
    if (!instrument)
        return;
    CSeq* song = GetSong();
    if (!song)
        return;
    // The bank and patch in force at t on this track alone.
    CDict<int, CTrack*> one(1);
    // The iterator works on a dictionary of tracks, so this track is wrapped in one of its own. It
    // starts from time 0 because the patch in force at t may have been set long before.
    one.SetAt(m_track->GetNumber(), m_track);
    CSongIterator iterator(one);
    iterator.SeekTime(0);
    CStreamCursor cursor;
    cursor.Update(*m_track, iterator, t);
    int bank = cursor.GetBank(), patch = cursor.GetPatch();
    // A negative patch means that no patch was found in the events up to t, so the track's own
    // bank and patch settings apply.
    if (patch < 0) {
        bank = m_track->GetBank();
        patch = m_track->GetPatch();
    }
    m_namesBank = bank;
    m_namesPatch = patch;
    CNameList* names = instrument->GetNoteNames(bank, patch);
    // The flags are raised only for a real difference, so another patch with the same name list
    // does not count as a change.
    if (names != m_noteNames) {
        m_noteNames = names;
        if (namesChanged)
            *namesChanged = true;
    }
    const bool drum = instrument->IsDrumPatch(bank, patch);
    if (drum != m_drumMode) {
        m_drumMode = drum;
        if (drum)
            m_drawDuration = std::min(m_drawDuration, std::max(1, m_tpq / 8));
        if (drumChanged)
            *drumChanged = true;
    }
}

// Centres the rows on the key range of the notes that end at or after the left edge, right up to
// the track's end. Keys 48 to 72 in 24 rows give 60 + 12 = 72. A top key below the row count is
// raised to it, and 127 is the limit. Without such notes the answer is 72, and without any rows
// yet it is the highest key found.
int CPianoRollView::TopKeyForTrack() const
{
    int lo = 128, hi = -1;
    if (m_track) {
        const auto& clips = m_track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clip = clips.GetAt(c);
            const int n = clip->GetEventCount();
            for (int i = 0; i < n; ++i) {
                int32_t t = 0;
                const CEvent* e = clip->GetEventPtr(i, &t);
                if (!e || e->GetType() != CEvent::Note || int64_t(t) + DisplayDuration(e->GetDuration()) < m_left)
                    continue;
                lo = std::min(lo, e->GetKey());
                hi = std::max(hi, e->GetKey());
            }
        }
    }
    if (hi < 0)
        return 72;
    const int n = VisibleRows();
    if (n <= 0)
        return hi;
    int top = (lo + hi) / 2 + n / 2;
    if (top < n)
        top = n;
    return std::min(top, 127);
}

void CPianoRollView::UpdateScrollBar()
{
    auto* splitter = dynamic_cast<CSplitterWnd*>(parentWidget());
    QScrollBar* bar = splitter ? splitter->GetVScrollBar(1) : nullptr;
    if (!bar)
        return;
    const PianoRollZoom::SKeyScrollBar s = PianoRollZoom::KeyScrollBar(VisibleRows(), m_topKey);
    // Signals are blocked so that these settings don't come back as a scroll of the pane. The
    // range is set before the value because the bar limits its value to the range in force.
    QSignalBlocker block(bar);
    bar->setRange(s.minimum, s.maximum);
    bar->setPageStep(std::max(1, VisibleRows()));
    bar->setValue(s.position);
    bar->setEnabled(s.enabled);
}

int CPianoRollView::GetToolNumber() const
{
    return m_tool ? m_tool->GetNumber() : kToolSelect;
}

void CPianoRollView::SelectToolNumber(int number)
{
    // A gesture under way is cancelled while its tool still exists, because replacing m_tool
    // destroys the tool along with what it remembers of the drag.
    if (m_captured && m_tool)
        m_tool->OnCancelMode(this);
    switch (number) {
    case kToolDraw: m_tool = std::make_unique<CNoteToolDraw>(); break;
    case kToolErase: m_tool = std::make_unique<CNoteToolErase>(); break;
    case kToolScrub: m_tool = std::make_unique<CNoteToolScrub>(); break;
    case kToolLine: m_tool = std::make_unique<CNoteToolLine>(); break;
    // An unknown number ends up here, so m_tool is never left empty by this method.
    default: m_tool = std::make_unique<CNoteToolSelect>(); break;
    }
}

// Each slot holds one shape, and passing kNone clears it. A slot number out of range is ignored.
void CPianoRollView::SetFeedback(int slot, const SFeedback& feedback)
{
    if (slot < 0 || slot >= kFeedbackSlots)
        return;
    // The whole pane's width or height for the lasso's lines and the scrub line.
    auto area = [this](const SFeedback& f) {
        if (f.kind == SFeedback::kNone)
            return QRegion();
        QRect r = f.rect.normalized();
        if (f.kind == SFeedback::kLine || f.kind == SFeedback::kLassoBand || f.kind == SFeedback::kKeyBand)
            return QRegion(rect());
        return QRegion(r.adjusted(-3, -3, 3, 3));
    };
    // The old shape's area is worked out before the slot is overwritten, so the same repaint
    // removes the old shape and draws the new one. The margin of 3 in the lambda leaves room for
    // the thick pens of PaintFeedback.
    const QRegion dirty = area(m_feedback[slot]) + area(feedback);
    m_feedback[slot] = feedback;
    update(dirty);
}

// Keeps one note out of OnDraw, identified by clip and index. Both the note shown again and the
// newly hidden one are invalidated, and a null clip hides none. The index is not adjusted when the
// clip's events move.
void CPianoRollView::SetHiddenNote(CStream* clip, int index)
{
    if (m_hiddenClip)
        InvalidateNote(m_hiddenClip, m_hiddenIndex);
    m_hiddenClip = clip;
    m_hiddenIndex = clip ? index : -1;
    if (clip)
        InvalidateNote(clip, index);
}

void CPianoRollView::RepeatMouseMove()
{
    // The condition ties the repeat to the capture, while mousePressEvent and mouseMoveEvent keep
    // m_autoRepeat informed of the pointer's position.
    m_autoRepeat.Arm(this, [this] { return m_captured; });
}

// Goes through the splitter and not straight to OnScroll, so that the panes beside this one move
// along. A code of -1 leaves that direction alone, and without a fitting parent nothing scrolls.
bool CPianoRollView::ScrollBy(int hCode, int vCode)
{
    auto* splitter = dynamic_cast<CSplitterWndEx*>(parentWidget());
    return splitter && splitter->SyncScroll(this, hCode, vCode, 0, true);
}

// Ends a note by sending it again with velocity 0, which MIDI treats as a note-off. The change is
// made on a copy, so the caller's note keeps its velocity.
void CPianoRollView::Audition(const CEvent& note, bool on)
{
    if (!m_track)
        return;
    CEvent e(note);
    if (!on)
        e.SetVelocity(0);
    ViewTransport(GetDocument()).SendTrackEventNow(m_track, e);
}

// --- drawing ---------------------------------------------------------------------------------

void CPianoRollView::PaintNote(QPainter& p, int mode, QRect r, bool selected)
{
    // Mode 1 is the drum diamond, mode 2 the flat block of a note being recorded, and other values
    // give the bevelled box. Selection changes the fill to the text colour, except in mode 2,
    // which ignores it.
    const int l = Clamp16(r.left()), t = Clamp16(r.top()), rr = Clamp16(r.right()), b = Clamp16(r.bottom());
    const QColor text = ToQColor(GetScreenColor(kScreenWindowText));
    const QColor events = ToQColor(GetScreenColor(kScreenEvents));
    if (rr < l || b < t)
        return;
    switch (mode) {
    case 1: {
        // A diamond through the top centre, the right end of the middle, the bottom centre, the left end.
        const int mx = (l + rr) / 2, my = (t + b) / 2;
        const QPoint pts[] = {{mx, t}, {rr, my}, {mx, b}, {l, my}};
        p.setPen(text);
        p.setBrush(selected ? text : events);
        p.drawPolygon(pts, 4);
        break;
    }
    case 2:
        // An outlined drawRect reaches one pixel past the QRect's right and bottom, so the corners
        // are pulled in by one to end at rr and b.
        p.setPen(events);
        p.setBrush(events);
        p.drawRect(QRect(QPoint(l, t), QPoint(std::max(l, rr - 1), std::max(t, b - 1))));
        break;
    default: {
        // As the system's rectangle: the right and bottom edges are left out.
        const int r1 = std::max(l, rr - 1), b1 = std::max(t, b - 1);
        p.fillRect(QRect(QPoint(l, t), QPoint(r1, b1)), selected ? text : events);
        p.setPen(text);
        p.drawLine(l, t, r1, t);
        p.drawLine(l, b1, r1, b1);
        p.drawLine(l, t, l, b1);
        p.drawLine(r1, t, r1, b1);
        // The bevel is left out where it would fill the box: it takes a row of at least 7 pixels
        // and a few pixels of width inside the outline.
        if (t + 5 < b && r1 - l > 3) {
            p.setPen(ToQColor(GetSysColor(COLOR_BTNHIGHLIGHT)));
            p.drawLine(l + 1, t + 1, r1 - 1, t + 1);
            p.drawLine(l + 1, t + 1, l + 1, b1 - 1);
            p.setPen(ToQColor(GetSysColor(COLOR_BTNSHADOW)));
            p.drawLine(r1 - 1, t + 2, r1 - 1, b1 - 1);
            p.drawLine(l + 1, b1 - 1, r1 - 1, b1 - 1);
        }
        break;
    }
    }
}

void CPianoRollView::OnDraw(QPainter& p, const QRect& clip)
{
    // The background must fill the whole clip first, since the widget is declared opaque and Qt
    // erases nothing for it. The layers follow from back to front, and those that invert come last
    // because they work on the pixels already there.
    p.fillRect(clip, ToQColor(GetScreenColor(kScreenWindowBackground)));
    const QColor rules = ToQColor(GetScreenColor(kScreenRules));
    const QColor major = ToQColor(GetScreenColor(kScreenMajorRules));
    const int R = RowHeight();
    const int zoom = m_frame ? m_frame->GetVerticalZoom() : 2;
    const int32_t right = RightTime();
    CSeq* song = GetSong();
    CMeterKeyMap* meters = song ? song->GetMeterKeyMap() : nullptr;
    // One key more than VisibleRows counts, for a row cut off by the lower edge: top key 72 with
    // 24 rows gives 48, the 25th key.
    const int lowest = std::max(0, m_topKey - VisibleRows());

    // Beat lines while a 32nd note spans a pixel, measure lines always.
    if (meters) {
        // The search returns starts later than the time it is given, so it begins one tick early
        // to find a line exactly at m_left. At time 0 no line is drawn.
        const int32_t from = std::max<int32_t>(0, m_left - 1);
        if (m_tpq / 8 >= PixelsToTicks(1)) {
            p.setPen(rules);
            for (int32_t t = meters->NextBeatStart(from); t < right && t > 0;) {
                const int x = XOfTime(t);
                p.drawLine(x, clip.top(), x, clip.bottom());
                const int32_t next = meters->NextBeatStart(t);
                // Stops the loop if the map has no later beat to offer; otherwise it would never
                // end.
                if (next <= t)
                    break;
                t = next;
            }
        }
        p.setPen(major);
        for (int32_t t = meters->NextMeasureStart(from); t < right && t > 0;) {
            const int x = XOfTime(t);
            p.drawLine(x, clip.top(), x, clip.bottom());
            const int32_t next = meters->NextMeasureStart(t);
            if (next <= t)
                break;
            t = next;
        }
    }

    // Key lines at the lower edge of each row: octave boundaries (below each C) in the major
    // colour, the others only at the taller zooms.
    const int f = std::max(1, clip.top() / R);
    // Here n is the key just under the line and sum - 1 the last pixel of the row above it. With
    // top key 72 the first line has n = 71, and 71 % 12 is 11, so it is the octave boundary below
    // the C at 72. The value -1 gives the edge under key 0.
    for (int sum = R * f, n = m_topKey - f; sum <= clip.bottom() + 1 && n >= -1; --n, sum += R) {
        const bool octave = n == -1 || n % 12 == 11;
        if (!octave && zoom >= 7)
            continue;
        p.setPen(octave ? major : rules);
        p.drawLine(clip.left(), sum - 1, clip.right(), sum - 1);
    }

    // The notes from the scan-back start to the right edge.
    CTrkEvtSelection* selection = GetSelection();
    if (m_track && !m_hideNotes) {
        const int mode = m_drumMode ? 1 : 0;
        const auto& clips = m_track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c) {
            CStream* clipStream = clips.GetAt(c);
            const int n = clipStream->GetEventCount();
            for (int i = clipStream->FindTime(ScanFrom()); i < n; ++i) {
                int32_t t = 0;
                const CEvent* e = clipStream->GetEventPtr(i, &t);
                if (!e || t >= right)
                    break;
                if (e->GetType() != CEvent::Note || (clipStream == m_hiddenClip && i == m_hiddenIndex))
                    continue;
                const int key = e->GetKey();
                const int32_t end = t + DisplayDuration(e->GetDuration());
                // The early start of the scan also brings in notes that ended before the left
                // edge, and these are dropped here.
                if (key < lowest || key > m_topKey || end < m_left)
                    continue;
                const int top = R * (m_topKey - key);
                if (top > clip.bottom() || top + R - 1 < clip.top())
                    continue;
                const int x1 = XOfTime(t), x2 = XOfTime(end);
                if (x2 < clip.left() || x1 > clip.right() + 1)
                    continue;
                PaintNote(p, mode, QRect(QPoint(x1, top), QPoint(x2, top + R - 1)),
                          selection && selection->IsEventSelected(clipStream, i));
            }
        }
    }

    // A take that joined the track at Stop is drawn with the track's clips; until the next hint the
    // copy is left alone.
    if (m_track && !m_hideNotes && m_recorded.IsFollowing() && ViewTransport(GetDocument()).IsRecording())
        PaintRecordedNotes(p, clip);

    // The Now line, inverted, while no button is down.
    if (!m_buttonDown && m_now >= m_left && m_now < right) {
        // This mode ignores the brush colour and inverts what is already painted, so the line
        // shows on the background and on notes alike.
        p.save();
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        const int x = XOfTime(m_now);
        p.fillRect(QRect(x, clip.top(), 1, clip.height()), Qt::black);
        p.restore();
    }
    // Drawn last, so that the inverted shapes lie over the notes and the Now line.
    for (const SFeedback& f : m_feedback)
        PaintFeedback(p, f);
}

void CPianoRollView::PaintFeedback(QPainter& p, const SFeedback& f)
{
    if (f.kind == SFeedback::kNone)
        return;
    p.save();
    // White combined by exclusive or inverts each pixel under it, which keeps the outlines visible
    // over any colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.setBrush(Qt::NoBrush);
    const QRect r = f.rect.normalized();
    switch (f.kind) {
    case SFeedback::kBand:
        p.setPen(QPen(Qt::white, 2, Qt::DotLine));
        p.drawRect(r);
        break;
    case SFeedback::kLassoBand:
        p.setPen(QPen(Qt::white, 2, Qt::DotLine));
        // With axes 2 only the left and right edges are drawn, over the full height, and with 1
        // only the top and bottom, over the full width. Otherwise it is a rectangle, with 10-pixel
        // marks at the pane's left and top borders level with its edges.
        if (f.axes == 2) {
            p.drawLine(r.left(), 0, r.left(), height());
            p.drawLine(r.right(), 0, r.right(), height());
        } else if (f.axes == 1) {
            p.drawLine(0, r.top(), width(), r.top());
            p.drawLine(0, r.bottom(), width(), r.bottom());
        } else {
            p.drawRect(r);
            p.drawLine(0, r.top(), 10, r.top());
            p.drawLine(0, r.bottom(), 10, r.bottom());
            p.drawLine(r.left(), 0, r.left(), 10);
            p.drawLine(r.right(), 0, r.right(), 10);
        }
        break;
    case SFeedback::kDragRect:
        p.setPen(QPen(Qt::white, 3));
        p.drawRect(r);
        break;
    case SFeedback::kNoteImage:
        // The image must appear in its own colours, so the inverting mode set above is replaced
        // for it.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        p.drawImage(r.topLeft(), f.image);
        break;
    case SFeedback::kLine:
        p.fillRect(QRect(r.left(), 0, 1, height()), Qt::white);
        break;
    case SFeedback::kKeyBand:
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(0, r.top(), width(), r.top());
        p.drawLine(0, r.bottom(), width(), r.bottom());
        break;
    default:
        break;
    }
    p.restore();
}

void CPianoRollView::paintEvent(QPaintEvent* e)
{
    QPainter p(this);
    p.setClipRegion(e->region());
    OnDraw(p, e->rect());
}

void CPianoRollView::resizeEvent(QResizeEvent* e)
{
    CView::resizeEvent(e);
    m_ownZoom.SetClientWidth(width());
    // As long as m_autoTopKey is set, a new height means a new choice of the top key, which
    // depends on the row count. OnScroll and ApplyStateFields clear the flag, and from then on a
    // resize keeps the key.
    if (m_autoTopKey && m_frame && m_track)
        m_frame->SetTopKey(TopKeyForTrack());
    UpdateScrollBar();
}

// --- hints, time origin, scrolling -----------------------------------------------------------

void CPianoRollView::OnInitialUpdate()
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = GetSong();
    if (m_frame && !m_ruler)
        m_ruler = m_frame->GetTimeRuler();
    // A track set earlier is kept. Otherwise the choice falls on a track the commands would act
    // on, then on the document's current track, then on the first in the song, and m_track stays
    // null if there is none.
    if (doc && song && !m_track) {
        std::set<CTrack*> tracks;
        CTrack* first = nullptr;
        if (GetTracksForCommand(doc, 0, tracks) && !tracks.empty())
            first = *tracks.begin();
        if (!first)
            first = song->GetTrack(doc->GetCurrentTrack());
        if (!first && song->GetTracks().GetCount() > 0)
            first = song->GetTracks().GetValueAt(0);
        m_track = first;
        m_trackNumber = first ? first->GetNumber() : -1;
    }
    if (song) {
        m_now = song->GetNow();
        m_tpq = std::max(1, song->GetTimebase());
        m_ownZoom.SetUnit(m_tpq);
    }
    if (IViewHost* host = IViewHost::GetInstalled())
        SetScanBack(host->GetIniInt("ScanBack", kDefaultScanBack, "Piano-roll view"));
    m_useInstrumentNames = true;
    m_noteNames = nullptr;
    m_drumMode = false;
    m_drawChannel = 0;
    UpdateNoteNames(m_now, true);
    // Depends on the drum mode UpdateNoteNames has just found: at 120 ticks per quarter, a drum
    // track starts with 15 ticks and any other with 120.
    m_drawDuration = m_drumMode ? std::max(1, m_tpq / 8) : m_tpq;
    m_drawVelocity = 100;
    m_tool = std::make_unique<CNoteToolDraw>();
    m_autoTopKey = true;
    if (m_frame)
        m_frame->InitialUpdatePanes();
    update();
}

// The unit is read again from the ruler so that ScanFrom and DisplayDuration count in the same
// ticks as the new origin. A negative origin becomes 0.
void CPianoRollView::SetTimeOrigin(int32_t leftTime, int32_t shownNow)
{
    m_left = std::max<int32_t>(0, leftTime);
    m_now = shownNow;
    if (m_ruler)
        m_tpq = std::max(1, m_ruler->GetTickUnit());
    update();
}

// One pixel wider on each side than the line that OnDraw paints.
void CPianoRollView::InvalidateNowColumn(int32_t t)
{
    update(QRect(XOfTime(t) - 1, 0, 3, height()));
}

void CPianoRollView::OnUpdate(CView* sender, int hint, intptr_t arg)
{
    // The ruler is no view of the document: it hears the hints through the note pane.
    if (m_ruler && hint != hintNow)
        m_ruler->OnUpdate(sender, hint, arg);
    switch (hint) {
    case hintTempoMap:
    case hintTrackName:
    case hintTracksChanged:
    case hintTrackVolPan:
    case hintTrackKeyOffset:
    case hintTracksShifted:
    case hintTracksRemapped:
    case hintCurrentTrack:
        // The hints in this group don't repaint the notes. A changed name only concerns the
        // frame's title, and an arg of -1 means all tracks.
        if (hint == hintTrackName && m_frame && (arg == -1 || arg == m_trackNumber))
            m_frame->OnUpdateFrameTitle();
        return;
    case hintNow: {
        if (m_ruler)
            m_ruler->OnUpdate(sender, hint, arg);
        const int32_t now = static_cast<int32_t>(arg);
        const int32_t right = RightTime();
        // The old column is invalidated while m_now still holds it. Only two narrow strips are
        // repainted as the line advances, not the whole pane.
        if (m_now >= m_left && m_now < right)
            InvalidateNowColumn(m_now);
        if (now >= m_left && now < right)
            InvalidateNowColumn(now);
        // Notes being recorded on this track grow with the Now line.
        FollowRecording(now);
        m_now = now;
        return;
    }
    case hintTrackReplaced:
        if (arg == -1 || arg == m_trackNumber) {
            FollowRecording(m_now);
            update();
        }
        return;
    case hintTimebase: {
        // The new timebase comes in the high 16 bits of arg and the old one in the low 16. Going
        // from 120 to 480 moves a left edge of 960 to 3840, the same musical place. The products
        // are formed in 64 bits, and a zero in either half leaves the times alone.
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
        if (arg == -1 || arg == m_trackNumber) {
            // The pointer is cleared before the tool is cancelled, so methods called back from
            // there that test m_track, such as HitTest and Audition, return without touching the
            // leaving track. The close is queued and so runs only after this notification has
            // returned to the event loop.
            m_track = nullptr;
            if (m_tool && m_captured)
                m_tool->OnCancelMode(this);
            // The piano roll closes with its track.
            if (m_frame)
                QMetaObject::invokeMethod(m_frame, "close", Qt::QueuedConnection);
        }
        return;
    default:
        // Any hint without a case of its own may have changed notes or selection, so the whole
        // pane is repainted.
        FollowRecording(m_now);
        update();
        return;
    }
}

// Brings the copy of the notes being recorded up to date and repaints only what grew. The
// following state is read before Follow can change it: when following ends, one full repaint
// removes the recorded blocks, and later calls do nothing. The time is a parameter because
// OnUpdate calls this before it stores the new m_now.
void CPianoRollView::FollowRecording(int32_t now)
{
    const bool was = m_recorded.IsFollowing();
    if (!m_track || !m_recorded.Follow(GetSong(), m_trackNumber)) {
        if (was)
            update();
        return;
    }
    const int R = RowHeight();
    const int lowest = std::max(0, m_topKey - VisibleRows());
    const auto& notes = m_recorded.Notes();
    QRegion dirty;
    for (size_t i = m_recorded.FirstChanged(); i < notes.size(); ++i) {
        const CRecordedNotes::SNote& n = notes[i];
        // A held note reaches to the Now line and a finished one to its own end, but not past that
        // line: a note at 960 lasting 120 ends at 1000 while now is 1000.
        const int32_t end = n.held ? now : std::min<int32_t>(now, n.time + DisplayDuration(n.duration));
        if (n.key < lowest || n.key > m_topKey || end < m_left || end <= n.time)
            continue;
        const int top = R * (m_topKey - n.key);
        dirty += QRect(QPoint(XOfTime(n.time), top), QPoint(XOfTime(end), top + R - 1));
    }
    if (!dirty.isEmpty())
        update(dirty);
}

void CPianoRollView::PaintRecordedNotes(QPainter& p, const QRect& clip)
{
    // Each from its start to its end or the Now line, whichever comes first.
    const int R = RowHeight();
    const int lowest = std::max(0, m_topKey - VisibleRows());
    const int32_t right = RightTime();
    for (const CRecordedNotes::SNote& n : m_recorded.Notes()) {
        const int32_t end = n.held ? m_now : std::min<int32_t>(m_now, n.time + DisplayDuration(n.duration));
        if (n.key < lowest || n.key > m_topKey || end < m_left || n.time >= right)
            continue;
        const int x1 = XOfTime(n.time), x2 = XOfTime(end);
        const int top = R * (m_topKey - n.key);
        // A note that has just begun has no width yet and is left out until the Now line moves on.
        if (x2 <= x1 || x2 < clip.left() || x1 > clip.right() + 1 || top > clip.bottom() || top + R - 1 < clip.top())
            continue;
        PaintNote(p, 2, QRect(QPoint(x1, top), QPoint(x2, top + R - 1)), false);
    }
}

// The low byte of code is the horizontal action and the high byte the vertical one; a value above
// 7 means none in that direction. With doScroll false nothing changes, and the result only tells
// whether the scroll would move anything.
bool CPianoRollView::OnScroll(unsigned code, int pos, bool doScroll)
{
    bool moved = false;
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
        int top = m_topKey;
        if (PianoRollZoom::ScrollTopKey(v, pos, VisibleRows(), top)) {
            moved = true;
            if (doScroll) {
                // From here on the user has chosen the top key, so a later resize must not centre
                // the notes again.
                m_autoTopKey = false;
                m_topKey = top;
                UpdateScrollBar();
            }
        }
    }
    // Painted at once by repaint, where update would wait for the event loop.
    if (moved && doScroll)
        repaint();
    return moved;
}

// --- state -----------------------------------------------------------------------------------

void CPianoRollView::SaveStateFields(int32_t& track, int32_t& topKey, int32_t& tpq) const
{
    // No track is stored as 0, the lowest number ClampPianoRollState lets through.
    track = m_trackNumber < 0 ? 0 : m_trackNumber;
    topKey = m_topKey;
    tpq = m_tpq;
}

// A new view takes the document's current track in place of the stored one. If the song has no
// track of that number, the present track stays. The automatic top key is switched off so that the
// first resize doesn't override the stored key.
void CPianoRollView::ApplyStateFields(int32_t track, int32_t topKey, bool forNewView)
{
    CTunemillDoc* doc = GetDocument();
    CSeq* song = GetSong();
    const int number = forNewView && doc ? doc->GetCurrentTrack() : track;
    if (CTrack* t = song ? song->GetTrack(number) : nullptr)
        SetTrack(t);
    m_topKey = std::clamp(static_cast<int>(topKey), 0, 127);
    m_autoTopKey = false;
}

// --- commands --------------------------------------------------------------------------------

bool CPianoRollView::OnCmdMsg(int id, CCmdUI* ui)
{
    // Serves both questions about a command's state and its execution: with ui only the state is
    // filled in, without it the command runs. Returning false for an unknown id tells the router
    // that the view did not handle it.
    int number = 0;
    switch (id) {
    case ID_TOOL_SELECT: number = kToolSelect; break;
    case ID_TOOL_DRAW: number = kToolDraw; break;
    case ID_TOOL_ERASE: number = kToolErase; break;
    case ID_TOOL_SCRUB: number = kToolScrub; break;
    case ID_TOOL_DRAW_LINE: number = kToolLine; break;
    case ID_PICK_TRACK:
        if (ui)
            ui->Enable(true);
        else
            OnPickTrack();
        return true;
    default:
        return false;
    }
    if (ui) {
        ui->Enable(true);
        ui->SetCheck(GetToolNumber() == number ? 1 : 0);
    } else {
        SelectToolNumber(number);
    }
    return true;
}

void CPianoRollView::OnPickTrack()
{
    int number = m_trackNumber < 0 ? 0 : m_trackNumber;
    CPickTrackDlg dlg(&number, window());
    if (dlg.DoModal() == IDOK && number >= 0)
        PickTrack(number);
}

// EnsureTrackWithStream gives a track that has a clip, so a number not yet in use can be picked
// too. The frame is asked first so that it can pass the track on, and the view sets it directly
// only when it stands alone.
bool CPianoRollView::PickTrack(int number)
{
    CSeq* song = GetSong();
    if (!song || number < 0 || number > 255)
        return false;
    CTrack* track = GetDocument() ? GetDocument()->EnsureTrackWithStream(number) : nullptr;
    if (!track)
        return false;
    if (m_frame)
        m_frame->SetTrack(track);
    else
        SetTrack(track);
    UpdateNoteNames(m_now, true);
    // The drawing length starts afresh for the new track, so a length taken from a note on the
    // previous one is not carried over.
    m_drawDuration = m_drumMode ? std::max(1, m_tpq / 8) : m_tpq;
    return true;
}

// The dialog works on a copy of the event, so Cancel leaves the clip untouched. False covers a
// missing note, Cancel and a failed edit, and only the last of these warns.
bool CPianoRollView::RunNoteProperties(CStream* clip, int index)
{
    CEvent note;
    if (!clip || !clip->GetEvent(note, index))
        return false;
    CNotePropsDlg dlg(window());
    dlg.SetNote(note);
    if (dlg.DoModal() != IDOK)
        return false;
    CEvent changed;
    dlg.GetNote(changed);
    if (!ModifyNote(clip, index, changed, nullptr)) {
        Warn(kStrOutOfMemory);
        return false;
    }
    TakeDrawDefaults(changed);
    return true;
}

// --- input -----------------------------------------------------------------------------------

void CPianoRollView::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (e->button() == Qt::LeftButton) {
        m_autoRepeat.Track(pt);
        // OnDraw leaves out the Now line while this is set, so its column is invalidated to take
        // the line off the screen during the drag.
        m_buttonDown = true;
        if (m_now >= m_left && m_now < RightTime())
            InvalidateNowColumn(m_now);
        if (m_tool)
            m_tool->OnLButtonDown(this, CTool::MouseFlags(e), pt);
    } else if (e->button() == Qt::RightButton) {
        // The right button reaches the tool only during a lasso drag, with the left button still
        // held; at other times it is left to contextMenuEvent.
        if (m_lassoMode && (e->buttons() & Qt::LeftButton) && m_tool)
            m_tool->OnRButtonDown(this, CTool::MouseFlags(e), pt);
    }
}

void CPianoRollView::mouseDoubleClickEvent(QMouseEvent* e)
{
    // Qt sends this in place of the second press of a double click, so mousePressEvent does not
    // run for that press.
    if (e->button() == Qt::LeftButton && m_tool)
        m_tool->OnLButtonDblClk(this, CTool::MouseFlags(e), e->position().toPoint());
}

void CPianoRollView::mouseMoveEvent(QMouseEvent* e)
{
    m_autoRepeat.Track(e->position().toPoint());
    if (m_tool)
        m_tool->OnMouseMove(this, CTool::MouseFlags(e), e->position().toPoint());
}

void CPianoRollView::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // Cleared before the tool finishes, so a repaint started from OnLButtonUp already shows the
    // Now line again.
    m_buttonDown = false;
    if (m_now >= m_left && m_now < RightTime())
        InvalidateNowColumn(m_now);
    if (m_tool)
        m_tool->OnLButtonUp(this, CTool::MouseFlags(e), e->position().toPoint());
}

void CPianoRollView::timerEvent(QTimerEvent* e)
{
    if (m_tool)
        m_tool->OnTimer(this, e->timerId());
}

// The tool is told only if it holds the capture, but the button flag is cleared in any case, or
// the Now line would stay hidden.
void CPianoRollView::CancelMode()
{
    if (m_captured && m_tool)
        m_tool->OnCancelMode(this);
    m_buttonDown = false;
}

void CPianoRollView::focusOutEvent(QFocusEvent* e)
{
    // A gesture is cancelled only when no mouse button is down any more; a drag with the button
    // still held goes on without the focus.
    CView::focusOutEvent(e);
    // A context menu or dialog takes the focus without ending a gesture.
    if (e->reason() != Qt::PopupFocusReason && m_captured && QApplication::mouseButtons() == Qt::NoButton)
        CancelMode();
}

void CPianoRollView::keyPressEvent(QKeyEvent* e)
{
    // The frame's shortcuts come first, and a key they use never reaches the switch below.
    if (m_frame && m_frame->TranslateAccelerator(e->key(), e->modifiers()))
        return;
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    switch (e->key()) {
    case Qt::Key_Control:
        // Repeats of a held key are dropped, so the tool hears one 1 for the press and, from
        // keyReleaseEvent, one 0 for the release.
        if (m_tool && !e->isAutoRepeat())
            m_tool->OnControlKey(this, 1);
        return;
    case Qt::Key_Escape:
        if (m_captured)
            CancelMode();
        return;
    case Qt::Key_Up: ScrollBy(-1, SB_LINEUP); return;
    case Qt::Key_Down: ScrollBy(-1, SB_LINEDOWN); return;
    case Qt::Key_PageUp: ScrollBy(-1, SB_PAGEUP); return;
    case Qt::Key_PageDown: ScrollBy(-1, SB_PAGEDOWN); return;
    case Qt::Key_Home: ScrollBy(-1, 6); return;
    case Qt::Key_End: ScrollBy(-1, 7); return;
    case Qt::Key_Left: ScrollBy(CTimeZoom::kLineLeft, -1); return;
    case Qt::Key_Right: ScrollBy(CTimeZoom::kLineRight, -1); return;
    case Qt::Key_Delete:
        // During a gesture, Delete ends the drag through the tool's button-up handler, with a flag
        // in place of a real position, and Ctrl adds one more bit. Outside a gesture it deletes
        // the selection.
        if (m_captured) {
            m_buttonDown = false;
            update();
            if (m_tool)
                m_tool->OnLButtonUp(this, CTool::kFlagsDelete | (ctrl ? 0x10000u : 0u), QPoint());
        } else if (CTrkEvtSelection* selection = GetSelection()) {
            DeleteSelection(selection);
        }
        return;
    case Qt::Key_G:
        if (m_ruler)
            m_ruler->CenterOnTime(m_ruler->GetShownNow());
        return;
    case Qt::Key_I:
        if (m_frame) {
            m_frame->OnCommand(ID_ZOOM_IN_V, CTimelineGutter::kPressed, this);
            m_frame->OnCommand(ID_ZOOM_IN_H, CTimelineGutter::kPressed, this);
        }
        return;
    case Qt::Key_O:
        if (m_frame) {
            m_frame->OnCommand(ID_ZOOM_OUT_V, CTimelineGutter::kPressed, this);
            m_frame->OnCommand(ID_ZOOM_OUT_H, CTimelineGutter::kPressed, this);
        }
        return;
    case Qt::Key_U:
        // The horizontal history belongs to the ruler and the vertical one to the frame, so one
        // key press takes a step back in each.
        if (m_ruler)
            m_ruler->PopZoomHistory();
        if (m_frame)
            m_frame->PopVerticalZoom();
        return;
    case Qt::Key_Z:
        // Z turns lasso mode on while it is held. OnLasso toggles, so it is called here only if
        // the mode is off and in keyReleaseEvent only if it is on. m_lassoByKey notes that the key
        // is down, so that its release knows to end the mode.
        if (!m_lassoByKey && !e->isAutoRepeat() && m_frame) {
            m_lassoByKey = true;
            if (!m_frame->IsLassoMode())
                m_frame->OnLasso();
        }
        return;
    default:
        CView::keyPressEvent(e);
        return;
    }
}

void CPianoRollView::keyReleaseEvent(QKeyEvent* e)
{
    // Some platforms send a release with every repeat of a held key; acting on those would end the
    // lasso mode while Z is still down.
    if (e->isAutoRepeat()) {
        CView::keyReleaseEvent(e);
        return;
    }
    if (e->key() == Qt::Key_Control) {
        if (m_tool)
            m_tool->OnControlKey(this, 0);
        return;
    }
    if (e->key() == Qt::Key_Z && m_lassoByKey) {
        m_lassoByKey = false;
        // A lasso in progress ends at the button's release instead.
        if (!m_buttonDown && m_frame && m_frame->IsLassoMode())
            m_frame->OnLasso();
        return;
    }
    CView::keyReleaseEvent(e);
}

void CPianoRollView::contextMenuEvent(QContextMenuEvent* e)
{
    // In lasso mode the right button is meant for the tool, so no menu opens. A click on a note
    // opens its properties in place of the menu.
    if (m_lassoMode)
        return;
    const QPoint pt = e->pos();
    const SHit hit = HitTest(pt.x(), pt.y());
    if (hit.zone) {
        RunNoteProperties(hit.clip, hit.index);
        return;
    }
    QMenu menu(this);
    // The MIDI effects' popup, as the Edit menu has it, goes where this disabled placeholder stands.
    QAction* placeholder = menu.addAction(QString::fromUtf8(GetResString(GetResourceModule(), kStrMidiPlugInRoot)));
    placeholder->setEnabled(false);
    menu.addSeparator();
    for (const auto& item : kContextMenu) {
        QAction* action = menu.addAction(QString::fromUtf8(item.text));
        const int id = item.id;
        // The item's state is asked through the same routing that runs the command, so the menu
        // agrees with what can be done at that moment. Without a host the item stays disabled.
        CCmdUI state(id);
        IViewHost* host = IViewHost::GetInstalled();
        if (host)
            host->RouteCommand(id, &state);
        action->setEnabled(host && state.IsEnabled());
        QObject::connect(action, &QAction::triggered, this, [id] {
            if (IViewHost* h = IViewHost::GetInstalled())
                h->RunCommand(id);
        });
    }
    IViewHost* host = IViewHost::GetInstalled();
    if (host)
        host->AddPlugInPopups(&menu);
    // The plug-in items are the only ones not connected above: their command ids are their data.
    QAction* chosen = menu.exec(e->globalPos());
    // The fixed items carry no data, which reads as 0, so a command already run by its own
    // connection is not run a second time.
    if (chosen && host && chosen->data().toInt() > 0)
        host->RunCommand(chosen->data().toInt());
}

// The dialog opens with the present names and drum mode, and a track without a channel counts as
// channel 0. False means no track or Cancel, with nothing changed.
bool CPianoRollView::RunNoteNamesDialog()
{
    if (!m_track)
        return false;
    CNoteNameListDlg dlg(m_track->GetPort(), std::max(0, m_track->GetChannel()), window());
    dlg.m_mode.SetValue(m_useInstrumentNames ? CNoteNameListDlg::kUseInstrument : CNoteNameListDlg::kUseThese);
    dlg.m_noteNames = m_noteNames;
    dlg.m_drumMode.m_value = m_drumMode ? 1 : 0;
    if (dlg.DoModal() != IDOK)
        return false;
    // Following the instrument lets UpdateNoteNames work out names and drum mode from the patch at
    // the song's Now. A choice made by hand clears the flag, and UpdateNoteNames then returns
    // early and leaves it in place.
    if (dlg.m_mode.GetValue() == CNoteNameListDlg::kUseInstrument) {
        m_useInstrumentNames = true;
        UpdateNoteNames(GetSong() ? GetSong()->GetNow() : m_now, false);
    } else {
        m_useInstrumentNames = false;
        m_noteNames = dlg.m_noteNames;
        m_drumMode = dlg.m_drumMode.m_value != 0;
        if (m_drumMode)
            m_drawDuration = std::min(m_drawDuration, std::max(1, m_tpq / 8));
    }
    update();
    return true;
}
