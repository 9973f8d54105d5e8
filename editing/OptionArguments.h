// Binding a script's arguments to a command's options: each argument's text is parsed by its
// option's property, within the range the property holds.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class CProperty;
class CSeq;

// The first args.size() options take the arguments in order; the count must be one of counts.
// False with error set for a wrong count ("Wrong number of arguments") or a value an option
// refuses (its text, or a number outside the option's range); the options are then unchanged.
bool BindOptionArguments(const std::vector<std::string>& args, std::initializer_list<CProperty*> options,
                         std::initializer_list<size_t> counts, CSeq* song, std::string& error);
