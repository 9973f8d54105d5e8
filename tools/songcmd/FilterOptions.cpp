/*
 * Runs the options that set the event filters, search the song, select by time or choose the
 * groove folder. RunFilterOption compares the option name in turn and sets handled to false only
 * when none fits, so the caller can offer it elsewhere. Arguments are parsed before the editing
 * function is called, and a failure goes through Fail, which prints the message and returns false.
 */
#include "FilterOptions.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "document/TunemillDoc.h"
#include "settings/UserPath.h"
#include "editing/EvtFilter.h"
#include "editing/EvtSearch.h"
#include "editing/GrooveOptions.h"
#include "editing/TrkEvtSelection.h"
#include "song/Event.h"
#include "song/Seq.h"

namespace {

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "songcmd: %s\n", message.c_str());
    return false;
}

// Splits at commas and needs a full decimal number in each part, so 1,,2 and the empty text both
// fail. On failure `out` may already hold the numbers before the bad one.
bool Numbers(const std::string& text, std::vector<long>& out)
{
    size_t start = 0;
    for (;;) {
        size_t at = text.find(',', start);
        std::string part = text.substr(start, at - start);
        char* end = nullptr;
        long v = std::strtol(part.c_str(), &end, 10);
        if (part.empty() || *end)
            return false;
        out.push_back(v);
        if (at == std::string::npos)
            return true;
        start = at + 1;
    }
}

// NAME:ARGS with the script built-ins' names and argument orders.
bool Filter(CTunemillDoc& doc, const std::string& value)
{
    size_t colon = value.find(':');
    std::string name = value.substr(0, colon);
    std::vector<long> a;
    if (colon == std::string::npos || !Numbers(value.substr(colon + 1), a))
        return Fail("--filter needs NAME:NUMBERS");
    bool ok;
    // The name and the argument count must both match, and the count test guards the indexing of
    // `a`. ResetFilter:0,1 is accepted while ResetFilter:0 is reported as a wrong number of
    // arguments.
    if (name == "ResetFilter" && a.size() == 2)
        ok = ResetEvtFilters(static_cast<int>(a[0]), static_cast<int>(a[1]));
    else if (name == "SetFilterKind" && a.size() == 3)
        ok = SetEvtFilterKind(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]));
    else if (name == "SetFilterRange" && a.size() == 5)
        ok = SetEvtFilterRange(static_cast<int>(a[0]), static_cast<int>(a[1]), a[2] != 0, static_cast<int>(a[3]),
                               static_cast<int>(a[4]));
    else
        return Fail("unknown filter built-in or wrong number of arguments: " + value);
    if (!ok)
        return Fail("filter slot or index out of range: " + value);
    // The selection was made under the old filter, so it is filtered again once a setting has
    // changed.
    doc.GetSelection()->ReapplyFilter();
    return true;
}

} // namespace

bool RunFilterOption(CTunemillDoc& doc, const std::string& option, const std::string& value, bool& handled)
{
    handled = true;
    if (option == "--filter")
        return Filter(doc, value);
    if (option == "--filter-select") {
        doc.GetSelection()->SetFilterActive(value == "on");
        doc.GetSelection()->ReapplyFilter();
        return value == "on" || value == "off" || Fail("--filter-select takes on or off");
    }
    if (option == "--search") {
        if (value != "first" && value != "next")
            return Fail("--search takes first or next");
        // Not found after Now: look again from the start, as answering Yes.
        ESearchResult r = RunSearch(&doc, value == "next", [] { return true; });
        if (r == searchFound)
            std::printf("now %d\n", doc.GetSong()->GetNow());
        else
            std::printf("not found\n");
        // Finding nothing is an ordinary result, printed on standard output, and does not fail the
        // run.
        return true;
    }
    if (option == "--select-by-time") {
        const size_t dash = value.find('-');
        std::vector<long> from, thru;
        // The sizes are tested before from[0] and thru[0] are read. The first dash splits, so
        // -5-10 fails on its empty first part, and 0-1920 selects from tick 0 to 1920.
        if (dash == std::string::npos || !Numbers(value.substr(0, dash), from) ||
            !Numbers(value.substr(dash + 1), thru) || from.size() != 1 || thru.size() != 1 || from[0] < 0 ||
            thru[0] < from[0] || thru[0] > CEvent::MaxTime)
            return Fail("--select-by-time needs FROM-THRU in ticks");
        SelectByTime(&doc, static_cast<int32_t>(from[0]), static_cast<int32_t>(thru[0]));
        return true;
    }
    if (option == "--groove-folder") {
        if (!GetGrooveFolder().SetPath(value))
            return Fail("no such folder: " + value);
        return true;
    }
    handled = false;
    return false;
}
