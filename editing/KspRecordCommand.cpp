#include "editing/KspRecordCommand.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "editing/Command.h"
#include "editing/CommandRegistry.h"
#include "editing/EvtSel.h"
#include "editing/KspRecordText.h"
#include "editing/SongDocument.h"
#include "editing/TrkEvtSelection.h"
#include "QRVUtil/RangeSet.h"
#include "song/Seq.h"
#include "song/Track.h"

struct CKspCommandRecording::SState {
    // A clip's selected events, the clip named by its track and its place there.
    struct SClipEvents {
        int track;
        int clip;
        std::vector<std::pair<long, long>> ranges;
        bool operator==(const SClipEvents&) const = default;
    };
    std::vector<int> tracks;
    int32_t from = 0;
    int32_t thru = 0;
    std::vector<SClipEvents> events;
    int current = -1;
    // The tracks and range select exactly these events; false for events picked one by one.
    bool sayable = true;

    bool SameSelection(const SState& o) const
    {
        return tracks == o.tracks && from == o.from && thru == o.thru && events == o.events;
    }
};

namespace {

// The selection as the last recorded command left it, which a replay reaches too; valid while no
// other form came after it.
struct SWritten {
    CKspCommandRecording::SState after;
    int count = -1;
};

SWritten& Written()
{
    static SWritten written;
    return written;
}

bool SameSet(const CRangeSet& a, const CRangeSet& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a.GetRange(i).low != b.GetRange(i).low || a.GetRange(i).high != b.GetRange(i).high)
            return false;
    return true;
}

bool SameEvents(const CTrkEvtSelection& a, const CTrkEvtSelection& b)
{
    static const CRangeSet empty;
    auto setOf = [](const CTrkEvtSelection& s, CStream* clip) -> const CRangeSet& {
        CEvtSel* entry = s.GetStreamSel(clip);
        return entry ? entry->GetSet() : empty;
    };
    for (const CTrkEvtSelection* s : {&a, &b})
        for (int i = 0; i < s->GetStreamCount(); ++i) {
            CStream* clip = s->GetStreamAt(i);
            if (!SameSet(setOf(a, clip), setOf(b, clip)))
                return false;
        }
    return true;
}

// Whether the forms a recording writes for the tracks and range select the same events again: they
// unselect every track, select the tracks and set From and Thru, which a copy of the selection
// does here.
bool TracksAndRangeSayIt(CTrkEvtSelection& selection, const std::vector<int>& tracks)
{
    CSeq* song = selection.GetSong();
    std::unique_ptr<CSelection> copy(selection.Clone(song));
    auto* replay = dynamic_cast<CTrkEvtSelection*>(copy.get());
    if (!replay)
        return false;
    const CDict<int, CTrack*>& all = song->GetTracks();
    for (int i = 0; i < all.GetCount(); ++i)
        replay->SelectTrack(all.GetKeyAt(i), false);
    for (int number : tracks)
        replay->SelectTrack(number, true);
    replay->SelectTimeRange(selection.GetFrom(), selection.GetThru());
    return SameEvents(selection, *replay);
}

CKspCommandRecording::SState Snapshot(CTrkEvtSelection& selection)
{
    CKspCommandRecording::SState s;
    for (int i = 0; i < selection.GetTracks().GetCount(); ++i)
        s.tracks.push_back(selection.GetTracks().GetAt(i));
    s.from = selection.GetFrom();
    s.thru = selection.GetThru();
    for (int i = 0; i < selection.GetStreamCount(); ++i) {
        const CRangeSet& set = selection.GetStreamSelAt(i)->GetSet();
        CStream* clip = selection.GetStreamAt(i);
        CTrack* track = clip->GetTrack();
        if (set.GetCount() == 0 || !track)
            continue;
        CKspCommandRecording::SState::SClipEvents e{track->GetNumber(), -1, {}};
        const CWArray<CStream*>& clips = track->GetStreams();
        for (int c = 0; c < clips.GetCount(); ++c)
            if (clips.GetAt(c) == clip)
                e.clip = c;
        for (int r = 0; r < set.GetCount(); ++r)
            e.ranges.emplace_back(set.GetRange(r).low, set.GetRange(r).high);
        s.events.push_back(std::move(e));
    }
    std::sort(s.events.begin(), s.events.end(), [](const auto& a, const auto& b) {
        return a.track != b.track ? a.track < b.track : a.clip < b.clip;
    });
    if (ISongDocument* owner = selection.GetOwner())
        s.current = owner->GetCurrentTrack();
    return s;
}

std::string Form(CCommand& command, const std::vector<std::string>& args)
{
    std::string form = "(";
    form += command.GetKspName();
    for (const std::string& arg : args)
        form += " " + arg;
    return form + ")";
}

} // namespace

CKspCommandRecording::CKspCommandRecording(CSelection* selection)
{
    auto* clips = dynamic_cast<CTrkEvtSelection*>(selection);
    if (!KspIsRecording() || !clips)
        return;
    m_selection = clips;
    m_before = std::make_unique<SState>(Snapshot(*clips));
    SState& s = *m_before;
    s.sayable = TracksAndRangeSayIt(*clips, s.tracks);
    if (!s.sayable) {
        // The nearest a script comes: every track with a selected event, over the range.
        CSet<int> involved;
        for (int number : s.tracks)
            involved.Add(number, false);
        for (int i = 0; i < clips->GetStreamCount(); ++i)
            if (!clips->GetStreamSelAt(i)->IsEmpty())
                involved.Add(clips->GetStreamAt(i)->GetTrack()->GetNumber(), false);
        s.tracks.clear();
        for (int i = 0; i < involved.GetCount(); ++i)
            s.tracks.push_back(involved.GetAt(i));
    }
}

CKspCommandRecording::~CKspCommandRecording() = default;

void CKspCommandRecording::Ran(CCommand& command)
{
    if (!m_before || !KspIsRecording())
        return;
    const char* name = command.GetKspName();
    const SCommandMaker* maker = name && *name ? FindCommandMaker(name) : nullptr;
    std::vector<std::string> args;
    if (!maker || !maker->kspName || !*maker->kspName || !command.GetKspArguments(args))
        return;

    const SState& now = *m_before;
    SWritten& written = Written();
    // Any other form since (a Select command, a Go) may have moved the selection: write it all.
    const bool known = written.count == KspGetRecordCount() && written.count > 0;
    const bool sameSelection = known && now.SameSelection(written.after);
    if (!sameSelection && !now.sayable)
        KspRecordText("; Events picked one by one: their tracks and range are selected instead");
    if (!sameSelection) {
        KspRecordText("(TrackSelect 0 -1)");
        for (int number : now.tracks)
            KspRecordText("(TrackSelect 1 %d)", number);
        KspRecordText("(= From %ld)", static_cast<long>(now.from));
        KspRecordText("(= Thru %ld)", static_cast<long>(now.thru));
    }
    if (now.current >= 0 && (!known || now.current != written.after.current))
        KspRecordText("(SetCurrentTrack %d)", now.current);
    KspRecordText("%s", Form(command, args).c_str());
    // The replay runs the same command on the same selection and so leaves it as the command left
    // it here; events picked one by one were not said exactly, so the next command says its own.
    written.after = Snapshot(*m_selection);
    written.count = sameSelection || now.sayable ? KspGetRecordCount() : -1;
}
