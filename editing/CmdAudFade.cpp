/*
 * Fades the selected audio along an envelope, or cross-fades overlapping events of the same track.
 * RunDialog or SetOption sets m_points, MakeRecords turns them into the engine's records, and
 * ApplyToTrack hands these to CAudFxFade; the records must therefore exist before Do. The
 * cross-fade also needs OnEvent to note each event's song track beforehand, since ApplyToTrack
 * pairs events only within one track.
 */
#include "editing/CmdAudFade.h"

#include "audio/AudEvent.h"
#include "audio/AudTrack.h"
#include "editing/AudEngineError.h"
#include "editing/AudProgressSinks.h"
#include "editing/CommandDialogs.h"
#include "editing/EditWarning.h"
#include "editing/Selection.h"
#include "song/Event.h"
#include "song/Stream.h"
#include "song/Track.h"

#include <algorithm>
#include <memory>
#include <cstdlib>
#include <new>
#include <sstream>

namespace {

constexpr int IDS_NO_OVERLAP = 17258;

} // namespace

bool CCmdAudFade::RunDialog(int commandId, bool crossfade, CSelection* selection)
{
    // Fade and cross-fade each remember their own last type. The dialog starts from that type's
    // envelope, and the choice is stored only once it is confirmed.
    m_type = RememberedFadeType(crossfade);
    m_points = EnvelopeOfStockFade(m_type);
    if (!RunCommandDialog(commandId, *this, selection))
        return false;
    RememberedFadeType(crossfade) = m_type;
    try {
        MakeRecords();
    } catch (const std::bad_alloc&) {
        ShowEditWarning(IDS_AUD_OUT_OF_MEMORY);
        return false;
    }
    return true;
}

void CCmdAudFade::MakeRecords()
{
    m_records = FadeRecordsOfEnvelope(m_points);
}

void CCmdAudXFade::MakeRecords()
{
    m_records = FadeRecordsOfEnvelope(m_points);
    // The same curve serves both sides: m_records fades the earlier event out, and this list fades
    // the later one in.
    m_fadeIn = FadeRecordsOfEnvelope(m_points, true);
}

bool CCmdAudFade::SetOption(const std::string& name, const std::string& value, std::string& error)
{
    std::vector<SEnvPoint> points;
    if (name == "shape") {
        char* end = nullptr;
        const long type = std::strtol(value.c_str(), &end, 10);
        // The end pointer catches empty text and trailing characters, so "3x" is refused as well
        // as 8.
        if (end == value.c_str() || *end || type < 2 || type > 7) {
            error = "shape: a stock fade from 2 to 7";
            return false;
        }
        points = EnvelopeOfStockFade(int(type));
    } else if (name == "points") {
        std::istringstream in(value);
        std::string pair;
        while (in >> pair) {
            SEnvPoint p;
            char colon = 0;
            std::istringstream one(pair);
            // A pair must be used up completely, so "5:10x" fails. Two points may share an x,
            // which makes a step in the curve. Only y is checked against the limits here; x is
            // bounded by the order together with the first and last point checked below.
            if (!(one >> p.x >> colon >> p.y) || colon != ':' || !one.eof() || p.y < 0 || p.y > kEnvelopeMax ||
                (!points.empty() && p.x < points.back().x)) {
                error = "points: x:y pairs, x ascending, y from 0 to 10000";
                return false;
            }
            points.push_back(p);
        }
        if (points.size() < 2 || points.front().x != 0 || points.back().x != kEnvelopeMax) {
            error = "points: at least two, from x 0 to x 10000";
            return false;
        }
    } else {
        return CCmdAud::SetOption(name, value, error);
    }
    // Reached only when the whole value is valid, so an error leaves the earlier curve in place.
    // The records are rebuilt here because a scripted run does not pass through RunDialog.
    m_points = std::move(points);
    MakeRecords();
    return true;
}

bool CCmdAudFade::Execute(CSelection* selection)
{
    if (!RunDialog(kCommandId, false, selection))
        return false;
    const bool ok = Do(selection);
    m_records.clear(); // the list lives while the command runs
    return ok;
}

bool CCmdAudFade::ApplyToTrack(CSelection*)
{
    CAudFxFade fade(m_records.empty() ? nullptr : m_records.data());
    return fade.Apply(m_track, 1, m_fromSample, m_thruSample) || ReportAudioEngineError();
}

bool CCmdAudXFade::Execute(CSelection* selection)
{
    if (!RunDialog(kCommandId, true, selection))
        return false;
    const bool ok = Do(selection);
    m_records.clear();
    m_fadeIn.clear();
    if (ok && !m_overlap) {
        // Nothing faded: the song gets its own clips back and the command leaves no step.
        Undo();
        ShowEditWarning(IDS_NO_OVERLAP);
        return false;
    }
    return ok;
}

int CCmdAudXFade::OnEvent(CSelection* selection, CStream* clip, int index)
{
    const CEvent* e = clip->GetEventPtr(index, nullptr);
    // The work later sees only the entries of m_track, so the song track is looked up by the audio
    // event's pointer.
    if (e && e->GetAudEvent() && clip->GetTrack())
        m_trackOf[e->GetAudEvent()] = clip->GetTrack()->GetNumber();
    return CCmdAud::OnEvent(selection, clip, index);
}

bool CCmdAudXFade::ApplyToTrack(CSelection*)
{
    CAudFxFade out(m_records.empty() ? nullptr : m_records.data());
    CAudFxFade in(m_fadeIn.empty() ? nullptr : m_fadeIn.data());
    // The inner loop below stops at the first event that starts too late, which is right only in
    // this order.
    m_track->Sort();
    // The events of each song track in the engine's order (where their audio begins).
    std::map<int, std::vector<CAudTrack::Entry>> byTrack;
    for (const CAudTrack::Entry& e : m_track->GetEntries())
        byTrack[m_trackOf[e.event]].push_back(e);
    m_trackOf.clear();
    m_overlap = false;
    int32_t pairs = 0;
    // The first pass only counts, two engine calls for each pair, so that the progress guard knows
    // its total; the second pass does the fades.
    for (int pass = 0; pass < 2; ++pass) {
        std::unique_ptr<CNestedProgressGuard> progress;
        if (pass == 1)
            progress = std::make_unique<CNestedProgressGuard>(pairs);
        for (const auto& byTrackEntry : byTrack) {
            // Named: clang before 16 lets no lambda capture a structured binding.
            const std::vector<CAudTrack::Entry>& entries = byTrackEntry.second;
            auto startOf = [&](size_t i) { return CAudTrack::AudioStart(entries[i]); };
            auto endOf = [&](size_t i) { return startOf(i) + entries[i].event->GetDuration(); };
            for (size_t i = 0; i + 1 < entries.size(); ++i) {
                const int64_t lo = std::max(m_fromSample, startOf(i)), hi = std::min(m_thruSample, endOf(i));
                for (size_t j = i + 1; j < entries.size(); ++j) {
                    const int64_t bLo = std::max(m_fromSample, startOf(j)), bHi = std::min(m_thruSample, endOf(j));
                    if (bLo >= hi)
                        break;
                    // With events at 0 to 1000, 200 to 400 and 800 to 1500, the second is skipped
                    // and the first pairs with the third over 800 to 1000. An event sharing either
                    // edge of the earlier one still counts as a partner.
                    if (bLo > lo && bHi < hi)
                        continue; // inside the earlier one: not its partner
                    // The engine takes positions relative to each event's own start. In that
                    // example the first event fades out over 800 to 1000 and the third fades in
                    // over 0 to 200.
                    if (pass == 0) {
                        pairs += 2;
                    } else if (!out.Apply(entries[i].event, 1, bLo - startOf(i), hi - startOf(i)) ||
                               !in.Apply(entries[j].event, 1, bLo - startOf(j), hi - startOf(j))) {
                        return ReportAudioEngineError();
                    }
                    m_overlap = true;
                    // An event fades out into one partner only, the first that qualifies.
                    break;
                }
            }
        }
    }
    return true;
}
