/*
 * Turns properties into the argument texts of a script call. Text properties are formatted and
 * quoted; the others go through a variant and come out as a decimal number. Both list overloads
 * feed one helper that writes each property in turn and hands over the results together.
 */
#include "props/ScriptArgument.h"

#include "props/Property.h"
#include "props/Variant.h"

bool ScriptArgument(const CProperty& property, std::string& out)
{
    if (property.IsText()) {
        std::string text;
        property.Format(text, nullptr);
        if (text.find('"') != std::string::npos)
            return false;
        out = '"' + text + '"';
        return true;
    }
    CVariant value;
    property.GetVariant(value);
    // Flags are handled before the number conversion, because ChangeType would turn true into -1
    // instead of 1.
    if (value.vt == VT_BOOL) {
        out = value.boolVal ? "1" : "0";
        return true;
    }
    if (!value.ChangeType(VT_I4))
        return false;
    out = std::to_string(value.lVal);
    return true;
}

namespace {

bool Append(const CProperty* const* properties, size_t count, std::vector<std::string>& out)
{
    // Collected aside first, so that a null or unwritable property halfway leaves out untouched.
    std::vector<std::string> texts;
    for (size_t i = 0; i < count; ++i) {
        std::string text;
        if (!properties[i] || !ScriptArgument(*properties[i], text))
            return false;
        texts.push_back(std::move(text));
    }
    out.insert(out.end(), texts.begin(), texts.end());
    return true;
}

} // namespace

bool ScriptArguments(std::initializer_list<const CProperty*> properties, std::vector<std::string>& out)
{
    return Append(properties.begin(), properties.size(), out);
}

bool ScriptArguments(const std::vector<CProperty*>& properties, std::vector<std::string>& out)
{
    return Append(properties.data(), properties.size(), out);
}
