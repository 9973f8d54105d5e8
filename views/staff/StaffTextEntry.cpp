// Lyrics and expressions typed in place: an edit box on the lyric line (or the expression line)
// of the hit's track. Each pass edits one text; the key that ends it stores the text and walks on
// (lyrics: to the next note at least a gap later, or the lyric already there; expressions: to
// the next expression) or back, so that a verse is typed syllable by syllable. Every text stored,
// changed or removed is one undo step.
//
// An existing text is shown and edited whole, however long it is (a lyric of several verses
// from a file keeps them), and stored only when it changed; a new text is at most 31 characters.
#include "views/staff/StaffTool.h"

#include "QRVUtil/Dict.h"
#include "document/TunemillDoc.h"
#include "editing/InsertEvent.h"
#include "editing/RemoveEvent.h"
#include "platform/ui/MessageBox.h"
#include "props/PropLyric.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SongIterator.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "ui/CellPropEditCtrl.h"
#include "views/staff/StaffView.h"

#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

namespace {

constexpr unsigned kNewTextLength = 31;
constexpr unsigned kExistingTextLength = 0xFFFF; // as the event list edits texts
constexpr int kEntryEditId = 1;

// The text an entry pass edits: one in the song (its clip and index) or a new one at a time,
// going into a clip.
struct TextSpot {
    CStream* clip = nullptr;
    int index = -1;
    int32_t time = 0;
    bool existing = false;
};

TextSpot SpotAt(CSongIterator& it, int i, int32_t time, bool existing)
{
    TextSpot spot;
    spot.time = time;
    spot.existing = existing;
    int index = -1;
    if (it.GetAt(i, &spot.clip, &index) && existing)
        spot.index = index;
    return spot;
}

// Visits the track's events from the time on, forward or back (from the last one at most),
// until the visitor answers true.
template <typename Visit>
void WalkFrom(CSongIterator& it, int32_t time, bool forward, Visit visit)
{
    int i = it.SeekTime(time); // rebuilt: the song changed since the last walk
    const int count = it.GetCount();
    if (!forward)
        i = std::min(i, count - 1);
    for (; forward ? i < count : i >= 0; forward ? ++i : --i) {
        int32_t t = 0;
        const CEvent* e = it.PeekEventAt(i, &t);
        if (!e || visit(i, t, *e))
            return;
    }
}

// The next lyric forward or back from the current one: a lyric met first, else one for the
// nearest note at least a gap away (a note of the same chord or cluster has none of its own),
// taking the lyric already standing within a gap of that note.
std::optional<TextSpot> WalkLyrics(CSongIterator& it, const TextSpot& current, int gap, bool forward)
{
    const int64_t now = current.time;
    std::optional<TextSpot> found, candidate;
    WalkFrom(it, current.time, forward, [&](int i, int32_t t, const CEvent& e) {
        if (candidate && (forward ? t >= int64_t{candidate->time} + gap : t <= int64_t{candidate->time} - gap))
            found = candidate;
        else if (e.GetType() == CEvent::Lyric && (forward ? t > now : t < now))
            found = SpotAt(it, i, t, true);
        else if (!candidate && e.GetType() == CEvent::Note && (forward ? t >= now + gap : t <= now - gap))
            candidate = SpotAt(it, i, t, false);
        return found.has_value();
    });
    return found ? found : candidate;
}

std::optional<TextSpot> WalkExpressions(CSongIterator& it, const TextSpot& current, bool forward)
{
    std::optional<TextSpot> found;
    WalkFrom(it, current.time, forward, [&](int i, int32_t t, const CEvent& e) {
        if (e.GetType() == CEvent::Expression && (forward ? t > current.time : t < current.time))
            found = SpotAt(it, i, t, true);
        return found.has_value();
    });
    return found;
}

// The text of the spot in the song; false when it is no longer the text the entry left there.
bool ReadSpot(const TextSpot& spot, int kind, std::string& text)
{
    text.clear();
    if (!spot.existing)
        return spot.clip != nullptr;
    int32_t time = 0;
    const CEvent* e = spot.clip ? spot.clip->GetEventPtr(spot.index, &time) : nullptr;
    if (!e || e->GetType() != kind || time != spot.time)
        return false;
    if (e->GetText())
        text = e->GetText();
    return true;
}

// Stores the typed text at the spot: an emptied text goes, a changed one is replaced, a new one
// is inserted. False when the song refused the change.
bool StoreText(CStaffView* view, TextSpot& spot, int kind, const std::string& text, const std::string& old)
{
    if (text.empty()) {
        if (!spot.existing)
            return true;
        if (!RemoveEventUndoable(spot.clip, spot.index, nullptr))
            return false;
        spot.existing = false;
        spot.index = -1;
        return true;
    }
    if (spot.existing) {
        if (text == old)
            return true; // the same text again: no step
        int32_t time = 0;
        CEvent changed(*spot.clip->GetEventPtr(spot.index, &time));
        changed.SetTime(time);
        changed.SetText(text.c_str());
        CTunemillDoc* doc = view->GetDocument();
        int index = -1;
        if (!CStaffPainter::ReplaceEvent(doc ? doc->GetSelection() : nullptr, spot.clip, spot.index, spot.clip, changed,
                                         nullptr, &index))
            return false;
        if (index >= 0)
            spot.index = index;
        return true;
    }
    CEvent made;
    made.Init(kind, spot.time);
    made.SetText(text.c_str());
    const int index = spot.clip->FindTime(spot.time);
    if (!InsertEventUndoable(spot.clip, index, made, nullptr))
        return false;
    spot.index = index;
    spot.existing = true;
    return true;
}

void EnterTexts(CStaffView* view, StaffHit& hit, bool existing, int kind)
{
    CTrack* track = hit.track;
    CSeq* song = view->GetLayout()->GetSong();
    if (!track || !song)
        return;
    const bool lyric = kind == CEvent::Lyric;
    TextSpot current;
    current.time = hit.event.GetTime();
    current.existing = existing;
    if (existing) {
        current.clip = hit.note.clip;
        current.index = hit.note.event;
    } else {
        // A lyric goes with its note; an expression into the clip nearest to its time.
        current.clip = lyric && hit.note.clip ? hit.note.clip : track->FindNearestClip(current.time);
    }
    if (!current.clip) {
        MessageBeep();
        return;
    }
    const int gap = (song->GetTimebase() + 8) / 16;
    CDict<int, CTrack*> one(1);
    one.SetAt(track->GetNumber(), track);
    CSongIterator it(one);
    QPointer<CStaffView> alive(view);
    const QFont font = view->GetTextFont(lyric ? StaffFontLyric : StaffFontExpr);
    for (;;) {
        view->repaint();
        std::string old;
        if (!ReadSpot(current, kind, old))
            break;
        int32_t x = view->TimeToClientX(current.time, true);
        if (x == INT32_MIN)
            x = 0;
        const QRect box = view->TextEntryBox(kind, track->GetNumber(), x);
        CPropLyric text(old, current.existing ? kExistingTextLength : kNewTextLength);
        CCellPropEditCtrl edit(song, &text);
        edit.SetSyllableKeys(lyric);
        view->SetEntryCaret(x, box.top());
        const bool committed = edit.EditInPlace(view, CRect(box), CCellPropEditCtrl::kBorderStyle, 0,
                                                CCellPropEditCtrl::spinNone, &font, kEntryEditId);
        if (!alive)
            return; // the view went while the box was open
        view->SetEntryCaret(INT32_MIN, 0);
        if (!committed)
            break;
        if (!StoreText(view, current, kind, text.m_text, old)) {
            view->ReportFailedEdit(false);
            break;
        }
        const int key = edit.GetEndKey();
        const bool shift = edit.GetEndShift();
        const bool forward = (key == 9 && !shift) || key == ' ' || key == '-' || key == 39;
        const bool backward = (key == 9 && shift) || key == 37;
        if (!forward && !backward)
            break;
        const std::optional<TextSpot> next =
            lyric ? WalkLyrics(it, current, gap, forward) : WalkExpressions(it, current, forward);
        if (next)
            current = *next;
        else
            MessageBeep(); // the same text again
    }
    hit.event.SetTime(current.time);
    hit.note.clip = current.clip;
    hit.note.event = current.existing ? current.index : -1;
    view->repaint();
    // The keys go on to the view (its palette letters), as before the entry.
    if (view->isVisible())
        view->setFocus(Qt::OtherFocusReason);
}

} // namespace

void CStaffToolDraw::EnterLyrics(CStaffView* view, StaffHit& hit, bool existing)
{
    EnterTexts(view, hit, existing, CEvent::Lyric);
}

void CStaffToolDraw::EnterExpressions(CStaffView* view, StaffHit& hit, bool existing)
{
    EnterTexts(view, hit, existing, CEvent::Expression);
}
