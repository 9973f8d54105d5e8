#include "editing/OptionArguments.h"

#include <climits>
#include <cstdlib>
#include <memory>

#include "props/Property.h"
#include "props/Variant.h"

namespace {

// Numbers from scripts are whole decimal texts (times in ticks): the property parsers read a
// leading number and ignore the rest, which would turn "abc" into 0. The property's own range
// check follows through SetVariant.
bool BindNumber(CProperty& option, const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    long long v = std::strtoll(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != 0 || v < INT32_MIN || v > INT32_MAX)
        return false;
    return option.SetVariant(CVariant::FromI4(static_cast<int32_t>(v)));
}

} // namespace

bool BindOptionArguments(const std::vector<std::string>& args, std::initializer_list<CProperty*> options,
                         std::initializer_list<size_t> counts, CSeq* song, std::string& error)
{
    bool countOk = false;
    for (size_t n : counts)
        countOk = countOk || (n == args.size() && n <= options.size());
    if (!countOk) {
        error = "Wrong number of arguments";
        return false;
    }
    // Parsed into copies first, so that a refused value leaves every option as it was.
    std::vector<std::unique_ptr<CProperty>> parsed;
    CProperty* const* option = options.begin();
    for (size_t i = 0; i < args.size(); ++i, ++option) {
        std::unique_ptr<CProperty> copy((*option)->Clone());
        if (copy->IsText() ? !copy->Parse(args[i].c_str(), song) : !BindNumber(*copy, args[i])) {
            error = "argument " + std::to_string(i + 1) + ": value \"" + args[i] + "\" out of range";
            return false;
        }
        parsed.push_back(std::move(copy));
    }
    option = options.begin();
    for (size_t i = 0; i < parsed.size(); ++i, ++option)
        (*option)->CopyFrom(*parsed[i]);
    return true;
}
