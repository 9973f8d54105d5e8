// The scrub tool: while the left button is held a line follows the pointer and every note of the
// shown tracks that starts or stops sounding at the line's time is sent at once to its track's
// output. The state is the program's (one for every staff view). The scan for sounding notes
// starts the pre-scan's measures before the view and never looks at later notes than the span the
// pointer covered, so a step costs the same whatever the song's length.
#include "views/staff/StaffTool.h"

#include "notation/StaffAssignment.h"
#include "song/MeterKeyMap.h"
#include "views/base/ViewTransport.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/staff/StaffView.h"

#include <QApplication>

#include <algorithm>
#include <climits>

namespace {

constexpr int kNone = INT32_MIN;
constexpr int32_t kMax = INT32_MAX;

struct ScrubState {
    int lastX = kNone;
    int32_t lastTime = kMax;
    int32_t lastScanStart = kMax;
};

ScrubState& State()
{
    static ScrubState state;
    return state;
}

} // namespace

static void StaffScrubStep(CStaffView* view, int x, bool restart)
{
    ScrubState& g = State();
    CSeq* song = view->GetLayout()->GetSong();
    if (!song)
        return;
    int32_t now = kMax, candidate = kMax;
    if (x != kNone) {
        now = view->TimeAtX(x, false);
        const int first = std::max(view->LeftMeasure() - GetPreScanCount(), 1);
        candidate = song->GetMeterKeyMap()->MBTToTicks(first, 1, 0);
    }
    const int32_t scanStart = std::min(candidate, g.lastScanStart);
    const int32_t scanEnd = g.lastX == kNone ? now : x == kNone ? g.lastTime : std::max(g.lastTime, now);
    if (now != g.lastTime) {
        const CStaffDoc& settings = *view->GetStaffDoc();
        const int32_t shortest =
            settings.minHighlightTicks ? settings.minHighlightTicks : settings.halfGridTicks + 1;
        for (const auto& [number, track] : view->GetPickedTracks()) {
            if (!track)
                continue;
            const auto& clips = track->GetStreams();
            for (int c = 0; c < clips.GetCount(); ++c) {
                CStream* clip = clips.GetAt(c);
                const int end = clip->FindTimeAfter(scanEnd);
                for (int i = clip->FindTime(scanStart); i < end; ++i) {
                    int32_t start = 0;
                    const CEvent* e = clip->GetEventPtr(i, &start);
                    if (!e || e->GetType() != CEvent::Note)
                        continue;
                    const int64_t stop = int64_t(start) + std::max<int32_t>(e->GetDuration(), shortest);
                    const bool before = g.lastTime >= start && g.lastTime < stop;
                    const bool after = now >= start && now < stop;
                    if (before == after)
                        continue;
                    CEvent note;
                    clip->GetEvent(note, i);
                    note.SetTime(start);
                    if (!after)
                        note.SetVelocity(0);
                    ViewTransport(view->GetDocument()).SendTrackEventNow(track, note);
                }
            }
        }
    }
    // The line and the highlights are painted by the view's next paint.
    if (restart)
        g.lastX = kNone;
    view->SetScrubLine(x, now);
    g.lastX = x;
    g.lastTime = now;
    g.lastScanStart = candidate;
}

void CStaffToolScrub::OnStaffLButtonDown(CStaffView* view, unsigned, QPoint pt)
{
    view->grabMouse();
    view->SetScrubbing(true);
    StaffScrubStep(view, std::clamp(pt.x(), 0, std::max(view->width() - 1, 0)), false);
}

void CStaffToolScrub::OnStaffMouseMove(CStaffView* view, unsigned, QPoint pt)
{
    ApplyCursor(view);
    if (QWidget::mouseGrabber() != view) {
        view->UpdateNoteInfo(false, -1, 0, 0, -1);
        return;
    }
    // At the edges the view scrolls a beat or a staff, and goes on every 100 ms while held.
    bool scrolled = false;
    if (pt.x() < 0)
        scrolled = view->ScrollHorizontally(0, 0);
    else if (pt.x() >= view->width())
        scrolled = view->ScrollHorizontally(1, 0);
    if (pt.y() < 0)
        scrolled = view->ScrollVertically(0, 0) || scrolled;
    else if (pt.y() >= view->height())
        scrolled = view->ScrollVertically(1, 0) || scrolled;
    const int x = std::clamp(pt.x(), 0, std::max(view->width() - 1, 0));
    if (scrolled) {
        StaffScrubStep(view, x, true);
        view->UpdateNoteInfo(false, view->TimeAtX(x, false), 0, 0, -1);
        view->ArmAutoRepeat();
        return;
    }
    StaffScrubStep(view, x, false);
    view->UpdateNoteInfo(false, -1, 0, 0, -1);
}

void CStaffToolScrub::OnStaffLButtonUp(CStaffView* view, unsigned, QPoint)
{
    if (!QWidget::mouseGrabber())
        return;
    StaffScrubStep(view, kNone, false);
    view->SetScrubbing(false);
    ReleaseCaptureOf(view);
}
