/*
 * Runs a noise gate over the selected audio events and either overwrites the closed stretches with
 * silence or replaces an event by its sounding pieces. Settings live in one shared object that
 * presets, scripts and the dialog fill; Apply copies them into the command before it walks the
 * selection. Clip storage is separated first, then the events are edited, then split clips are
 * sorted, and m_pass tells OnStream which of its two walks is running. OnEvent gets the gate's
 * transition points in song samples and hands them to one of the two editing methods.
 */
#include "editing/CmdAudRemSilence.h"

#include "audio/AudEvent.h"
#include "editing/AudEngineError.h"
#include "editing/AudProgressSinks.h"
#include "editing/CommandDialogs.h"
#include "editing/FindAudioEvents.h"
#include "editing/OptionBinding.h"
#include "editing/Selection.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Script arguments bind by position in this list and ConvertLegacyPreset reads its values by the
// same indexes, so a new or moved setting must be changed in all of these places together with
// kCount.
void CRemoveSilenceProps::All(CProperty* out[kCount])
{
    CProperty* all[kCount] = {&openLevel, &closeLevel, &attack, &hold, &release, &granularity, &splitEvents};
    std::copy(all, all + kCount, out);
}

CRemoveSilenceProps& GetRemoveSilenceProps()
{
    static CRemoveSilenceProps props;
    return props;
}

int RemoveSilenceLevelToDb(int level)
{
    // Zero and negative levels are returned as they stand, so -40 stays -40; the logarithm has no
    // finite value to give for them.
    return level > 0 ? static_cast<int>(20.0 * std::log(level * 0.01)) : level;
}

bool& CCmdAudRemSilence::StockGateLoaded()
{
    static bool loaded = false;
    return loaded;
}

void CCmdAudRemSilence::GetPresetClassId(uint8_t id[16])
{
    // {93CDCBC2-FBF9-11CF-953F-00AA00A76449}
    static const uint8_t kId[16] = {0xC2, 0xCB, 0xCD, 0x93, 0xF9, 0xFB, 0xCF, 0x11,
                                    0x95, 0x3F, 0x00, 0xAA, 0x00, 0xA7, 0x64, 0x49};
    std::memcpy(id, kId, 16);
}

bool CCmdAudRemSilence::ConvertLegacyPreset(const uint8_t* old, size_t size, CFile& out)
{
    // Seven 20-byte records; what the old preset lacks reads as 0.
    const std::vector<int32_t> values =
        LegacyPresetValues(old, size, std::vector<int32_t>(CRemoveSilenceProps::kCount, 0));
    auto value = [&](int i) { return values[static_cast<size_t>(i)]; };
    // The conversion goes through the shared settings, so it also replaces the values a following
    // run would use.
    CRemoveSilenceProps& props = GetRemoveSilenceProps();
    // Assigning m_value directly needs the limits applied by hand; they repeat the property's
    // declared range, so an old -120 becomes -96.
    props.openLevel.m_value = std::clamp(RemoveSilenceLevelToDb(value(0)), -96, 100);
    props.closeLevel.m_value = std::clamp(RemoveSilenceLevelToDb(value(1)), -96, 100);
    CPropWord* words[] = {&props.attack, &props.hold, &props.release, &props.granularity};
    // The mask keeps the low 16 bits, so -1 becomes 65535 and 65536 becomes 0. The maximum then
    // lifts a granularity of 0 to its least value 1, while the three times may stay 0.
    for (int i = 0; i < 4; ++i)
        words[i]->m_value = static_cast<uint16_t>(std::max<int>(words[i]->m_min, value(2 + i) & 0xFFFF));
    props.splitEvents.m_value = value(6) != 0;
    CProperty* all[CRemoveSilenceProps::kCount];
    props.All(all);
    return WritePresetVariants(out, all, CRemoveSilenceProps::kCount);
}

void CCmdAudRemSilence::LoadParams()
{
    // OnEvent reads only these copies, so this has to run before the event walk.
    const CRemoveSilenceProps& p = GetRemoveSilenceProps();
    m_gate.openLevel = p.openLevel.m_value;
    m_gate.closeLevel = p.closeLevel.m_value;
    m_gate.attack = p.attack.m_value;
    m_gate.hold = p.hold.m_value;
    m_gate.release = p.release.m_value;
    m_gate.granularity = p.granularity.m_value;
    m_gate.reserved = 0;
    m_split = p.splitEvents.m_value != 0;
}

bool CCmdAudRemSilence::Execute(CSelection* selection)
{
    CRemoveSilenceProps& props = GetRemoveSilenceProps();
    // Only the first run takes the stock values; later runs start from whatever the settings hold
    // by then.
    if (!StockGateLoaded()) {
        AudGateParams stock;
        AudGetStockGate(0, stock);
        props.openLevel.m_value = stock.openLevel;
        props.closeLevel.m_value = stock.closeLevel;
        props.attack.m_value = static_cast<uint16_t>(stock.attack);
        props.hold.m_value = static_cast<uint16_t>(stock.hold);
        props.release.m_value = static_cast<uint16_t>(stock.release);
        props.granularity.m_value = static_cast<uint16_t>(stock.granularity);
        StockGateLoaded() = true;
    }
    // Cancel: nothing done, so the document does not keep the command.
    if (!RunCommandDialog(kCommandId, *this, selection))
        return true;
    // Reporting runs only when Do fails, and its answer then becomes the result.
    return Do(selection) || ReportAudioEngineError();
}

bool CCmdAudRemSilence::KspBindArguments(const std::vector<std::string>& args, std::string& error)
{
    // All seven must be given, as no setting has a default here. They land in the shared settings,
    // where LoadParams picks them up.
    if (args.size() != CRemoveSilenceProps::kCount) {
        error = "Wrong number of arguments";
        return false;
    }
    CProperty* all[CRemoveSilenceProps::kCount];
    GetRemoveSilenceProps().All(all);
    return BindArgumentsInOrder(args, all, error);
}

bool CCmdAudRemSilence::Apply(CSelection* working)
{
    LoadParams();
    // The events are counted ahead of the walk because the progress guard needs the total when it
    // is built.
    int count = 0;
    FindAudioEvents(working, &count);
    CNestedProgressGuard progress(count);
    m_pass = 0;
    m_changed = 0;
    // Separation comes before the first edit, and the event walk does not begin if it was stopped.
    if (!working->ForEachStream(this, false) || !working->ForEachEvent(this, false))
        return false;
    if (m_changed == 0) {
        NoteNothingChanged();  // no silence in the range
        return true;
    }
    m_pass = 1;
    return working->ForEachStream(this, false);
}

int CCmdAudRemSilence::OnStream(CSelection*, CStream* clip)
{
    if (m_pass == 0)
        SeparateClipStorage(clip);
    else if (m_split)
        clip->Sort(); // the sounding parts were appended at the clip's end
    return walkNext;
}

bool CCmdAudRemSilence::FindTransitions(int64_t start, const CAudEvent& event, int64_t from, int64_t thru,
                                        std::vector<int64_t>& points)
{
    // Each event gets a gate of its own, so no open or closed state carries over from the event
    // before.
    CAudFxGate gate(m_sampleRate, m_gate);
    if (!gate.Apply(start, &event, from, thru))
        return false;
    points = gate.GetTransitionPoints();
    return true;
}

int CCmdAudRemSilence::OnEvent(CSelection*, CStream* clip, int index)
{
    int64_t start = 0, end = 0;
    const CEvent* e = clip->GetEventSamples(index, &start, &end);
    CAudEvent* audio = e && e->GetType() == CEvent::Audio ? e->GetAudEvent() : nullptr;
    // An event that only touches the range is skipped: with a range of 1000 to 5000 and an event
    // from 5000 to 8000, both sides are 5000.
    if (!audio || std::max(m_fromSample, start) >= std::min(m_thruSample, end))
        return walkNext;
    std::vector<int64_t> points;
    if (!FindTransitions(start, *audio, m_fromSample, m_thruSample, points))
        return walkStop;
    if (points.empty())
        return walkNext;
    // In place an unpaired last point alone closes nothing.
    m_changed += m_split || points.size() >= 2;
    return m_split ? SplitIntoSounding(clip, index, start, end, points) : SilenceInPlace(*audio, start, points);
}

int CCmdAudRemSilence::SilenceInPlace(CAudEvent& audio, int64_t start, const std::vector<int64_t>& points)
{
    // Each closed stretch becomes silence of its length; an unpaired last point closes nothing.
    for (size_t k = 0; k + 1 < points.size(); k += 2) {
        // Points count from the song's start, Delete and InsertSilence from the event's. With
        // start 1000 and points 1500 and 1800, samples 500 to 800 go and 300 silent ones enter at
        // 500. The length is unchanged, so later points still fit.
        const int64_t a = points[k] - start, b = points[k + 1] - start;
        if (!audio.Delete(a, b) || !audio.InsertSilence(a, b - a))
            return walkStop;
    }
    return walkNext;
}

int CCmdAudRemSilence::SplitIntoSounding(CStream* clip, int index, int64_t start, int64_t end,
                                         const std::vector<int64_t>& points)
{
    CSeq* song = clip->GetSeq();
    CEvent whole;
    if (!song || !clip->GetEvent(whole, index))
        return walkStop;
    // The event's audio between two of its samples as a new event of the clip.
    auto keep = [&](int64_t a, int64_t b) {
        // An empty stretch adds no piece and is not a failure.
        if (a >= b)
            return true;
        CEvent piece(whole);
        CAudEvent* audio = piece.GetAudEvent();
        // The tail goes first, since removing the front would shift its offsets. To keep 300 to
        // 600 of an event from 100 to 1100, samples 500 to 1000 are deleted, then 0 to 200, which
        // leaves 300.
        if (!audio || (b < end && !audio->Delete(b - start, end - start)) || (a > start && !audio->Delete(0, a - start)))
            return false;
        piece.SetStartSample(song, a, false);
        // Appending leaves the original at its index until it is deleted below.
        return clip->InsertEvents(clip->GetEventCount(), piece, 1);
    };
    const int64_t s = std::max(m_fromSample, start), clippedEnd = std::min(m_thruSample, end);
    const size_t n = points.size();
    // Before the range the audio stays as it was (where the selection starts inside the event).
    bool ok = keep(start, s);
    // Sounding: [s, t0), [t1, t2), ...; with an even count also [t(n-1), clipped end).
    int64_t from = s;
    // For an event and range of 0 to 1000, points 300 and 500 keep 0 to 300 here and 500 to 1000
    // after the loop. A third point at 800 keeps 500 to 800 here and 800 to 1000 at the end.
    for (size_t k = 0; ok && k < n; k += 2) {
        ok = keep(from, points[k]);
        from = k + 1 < n ? points[k + 1] : -1;
    }
    // OnEvent turns back an empty list, so an even count is at least 2 and n - 1 is a valid index.
    if (ok && n % 2 == 0)
        ok = keep(points[n - 1], clippedEnd);
    // What follows the last boundary: the rest after the clipped end, or all from an unpaired
    // last point on.
    if (ok)
        ok = keep(n % 2 == 0 ? clippedEnd : points[n - 1], end);
    if (!ok || !clip->DeleteEvents(index, 1))
        return walkStop;
    // The original's place now holds the event that followed it, which the walk has to know to go
    // on correctly.
    return walkRemoved;
}
