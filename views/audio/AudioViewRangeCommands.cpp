// The audio view's own time-range commands: From = Now and Thru = Now at the view's Now in
// samples, and Set Loop Points from the selection in ticks and samples.
#include "views/audio/AudioView.h"
#include "audio/AudDocument.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "editing/SelectionHolder.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"
#include "views/base/ViewTransport.h"
#include <algorithm>

void CAudioView::SelectToNow(bool from)
{
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    if (!sel)
        return;
    const int64_t now = std::max<int64_t>(m_now, 0);
    const int64_t start = from ? now : std::min(now, sel->GetSampleFrom());
    const int64_t end = from ? std::max(now, sel->GetSampleThru()) : now;
    // An empty range at Now leaves the shown tracks' events as they were.
    if (start != end)
        sel->SelectAllInActiveView();
    sel->SelectSampleRange(start, end);
    if (CSelectionHolder* holder = doc->GetSelectionHolder())
        holder->NotifyChanged(nullptr);
}

void CAudioView::SetLoopPointsFromSelection()
{
    CSeq* song = GetSong();
    CTunemillDoc* doc = GetDocument();
    CTrkEvtSelection* sel = doc ? doc->GetSelection() : nullptr;
    if (!song || !sel || doc->Transport().IsRecording())
        return;
    StoreLoop(sel->GetFrom(), sel->GetThru(), sel->GetSampleFrom(), sel->GetSampleThru(), true);
    doc->NotifyViews(nullptr, hintMarkers, -1);
}

void CAudioView::StoreLoop(int32_t from, int32_t thru, int64_t fromSample, int64_t thruSample, bool switchOn)
{
    CSeq* song = GetSong();
    CAudDocument* audio = song ? song->GetAudDocument() : nullptr;
    if (!song)
        return;
    CSeq::Loop loop = song->GetLoop();
    if (switchOn)
        loop.stopAtEnd = loop.loopContinuously = 1;
    loop.start = from;
    loop.end = thru;
    auto store = [&] {
        song->SetLoop(loop);
        if (audio)
            audio->SetLoop(fromSample, thruSample);
    };
    // Playback of audio pauses while its loop changes under it.
    if (song->HasAudio()) {
        CPlayPause pause(ViewTransport(GetDocument()), song);
        store();
    } else {
        store();
    }
}
