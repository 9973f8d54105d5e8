/*
 * Serves a constant command table whose rows are pulled in from a data file at compile time.
 * Lookups return pointers into that table, which callers must not delete and which stay valid
 * while the program runs.
 */
#include "resources/CommandTable.h"

#include "resources/CommandIds.h"

#include <algorithm>
#include <iterator>

namespace {

// Kept in ascending id order; FindCommandInfo searches it by halving.
const SCommandInfo kCommands[] = {
#include "resources/CommandTableData.inc"
};

} // namespace

const SCommandInfo* GetCommandTable(size_t* count)
{
    if (count)
        *count = std::size(kCommands);
    return kCommands;
}

const SCommandInfo* FindCommandInfo(int id)
{
    auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                               [](const SCommandInfo& info, int value) { return info.id < value; });
    // The search stops at the first id not below the wanted one, so a missing id lands on its
    // neighbour or the end.
    if (it == std::end(kCommands) || it->id != id)
        return nullptr;
    return &*it;
}
