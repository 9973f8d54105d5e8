/*
 * Replaces the tempo changes in a range with a stepped ramp from one tempo to another. Prepare
 * duplicates the tempo map, Apply checks the values, and InsertSeries secures the tempo after the
 * range, cuts the old changes and merges in the new ones. InsertSeries does no checking of its own
 * and relies on its caller for a range in order and a step of at least 1.
 */
#include "editing/CmdInsertTempos.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "QRVUtil/StringDictDict.h"
#include "editing/CommandDialogs.h"
#include "editing/DuperSwapper.h"
#include "editing/EditMessages.h"
#include "editing/OptionArguments.h"
#include "editing/Selection.h"
#include "editing/TempoEdits.h"
#include "song/Seq.h"
#include "song/TempoMap.h"

namespace {

constexpr int kInvalidValue = 16394;
constexpr int kTemposOutOfMemory = 17146;

} // namespace

const char* CCmdInsertTempos::GetName()
{
    return GetResString(GetResourceModule(), kNameId);
}

bool CCmdInsertTempos::Execute(CSelection* selection)
{
    m_from.m_value = selection->GetFrom();
    m_thru.m_value = selection->GetThru();
    return RunCommandDialog(kCommandId, *this, selection) && Do(selection);
}

bool CCmdInsertTempos::SetOption(const std::string& name, const std::string& value, std::string& error)
{
    const std::pair<const char*, CProperty*> options[] = {
        {"from", &m_from}, {"thru", &m_thru}, {"begin", &m_begin}, {"end", &m_end}, {"step", &m_step},
    };
    // The value is bound as a one-argument list, so it is parsed like a script argument. Other
    // names go to the base class.
    for (auto& [key, option] : options)
        if (name == key)
            return BindOptionArguments({value}, {option}, {1}, nullptr, error);
    return CCommand::SetOption(name, value, error);
}

bool CCmdInsertTempos::Prepare(CSelection*, CDuperSwapper* swapper)
{
    return swapper->DupTempoMap();
}

bool CCmdInsertTempos::Apply(CSelection* working)
{
    // A step of 0 would divide by zero in InsertSeries.
    if (m_thru.m_value < m_from.m_value || m_step.m_value < 1) {
        EditWarning(kInvalidValue);
        return false;
    }
    if (!InsertSeries(*working->GetSong()->GetTempoMap(), m_from.m_value, m_thru.m_value, m_begin.m_value,
                      m_end.m_value, m_step.m_value)) {
        EditWarning(kTemposOutOfMemory);
        return false;
    }
    return true;
}

bool CCmdInsertTempos::InsertSeries(CTempoMap& map, int from, int thru, int begin, int end, int step)
{
    TempoEntry entry;
    // The end tempo holds after the range unless a change of its own starts there.
    if (thru < INT32_MAX && map.GetEntry(map.IndexAtTick(thru + 1)).tick != thru + 1) {
        entry.tick = thru + 1;
        entry.tempo = end;
        if (!map.InsertEntry(entry))
            return false;
    }
    if (!map.CutRange(nullptr, from, thru, false, nullptr))
        return false;
    // Also keeps the ramp below from dividing by zero when both tempos are equal.
    if (begin == end || from == thru) {
        entry.tick = from;
        entry.tempo = begin;
        return map.InsertEntry(entry);
    }
    const int distance = std::abs(end - begin);
    const int direction = end > begin ? 1 : -1;
    // Only whole steps count, so the end value may not be reached inside the range. From 100 to
    // 125 by 10 over ticks 0 to 1000 gives 100, 110 and 120 at ticks 0, 400 and 800.
    const int count = distance / step;
    std::vector<TempoEntry> series;
    try {
        series.reserve(static_cast<size_t>(count) + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int previous = -1;
    for (int k = 0; k <= count; ++k) {
        const int value = begin + direction * k * step;
        const int tick = static_cast<int>(from + static_cast<int64_t>(thru - from) * (value - begin) / (end - begin));
        // Of several values on one tick only the first is kept, except that the begin and end
        // values always go in.
        if (tick != previous || value == begin || value == end) {
            entry.tick = tick;
            entry.tempo = value;
            series.push_back(entry);
        }
        previous = tick;
    }
    // In one merge: a long series on a large map would otherwise move the map once per change.
    return InsertTempoEntries(map, std::move(series));
}
