#include "editing/CommandRegistry.h"

#include <strings.h>

#include <cstdlib>

#include "editing/CmdCopy.h"
#include "editing/CmdCutOrDelete.h"
#include "editing/CmdPaste.h"

namespace {

// One line per command: { "EditTranspose40", 32870, [] () -> CCommand* { return new CCmdTranspose; } }.
// The null line ends the table.
const SCommandMaker kMakers[] = {
    {"EditDelete40", 32800, []() -> CCommand* { return new CCmdDelete; }},
    {"EditCopy40", 57634, []() -> CCommand* { return new CCmdCopy; }},
    {"EditCut40", 57635, []() -> CCommand* { return new CCmdCut; }},
    {"EditPaste40", 57637, []() -> CCommand* { return new CCmdPaste; }},
    {nullptr, 0, nullptr},
};

} // namespace

const SCommandMaker* GetCommandMakers(int* count)
{
    int n = 0;
    while (kMakers[n].make)
        ++n;
    if (count)
        *count = n;
    return kMakers;
}

const SCommandMaker* FindCommandMaker(const std::string& nameOrId)
{
    if (nameOrId.empty())
        return nullptr;
    char* end = nullptr;
    long id = std::strtol(nameOrId.c_str(), &end, 10);
    bool numeric = end && *end == 0;
    int count = 0;
    const SCommandMaker* makers = GetCommandMakers(&count);
    for (int i = 0; i < count; ++i) {
        if (numeric ? makers[i].id == id
                    : makers[i].kspName && *makers[i].kspName && strcasecmp(makers[i].kspName, nameOrId.c_str()) == 0)
            return &makers[i];
    }
    return nullptr;
}
