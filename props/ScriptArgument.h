// A property written as a script's argument, the inverse of binding a script's arguments to
// options: what a recorded script hands back to the same options.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class CProperty;

// Texts in double quotes, every other kind as its number (a flag as 1 or 0). False for a text a
// script cannot write: scripts have no escape for a double quote.
bool ScriptArgument(const CProperty& property, std::string& out);
// Each property in order, appended to out; false (out as it was) when one cannot be written.
bool ScriptArguments(std::initializer_list<const CProperty*> properties, std::vector<std::string>& out);
bool ScriptArguments(const std::vector<CProperty*>& properties, std::vector<std::string>& out);
