// A boolean script argument: "1"/"0", "true"/"false", "on"/"off" (any case).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool ParseKspBool(const std::string& text, int32_t& value, std::string& error);
// Each argument in turn into the value of the same place; the caller checks the count.
bool ParseKspBools(const std::vector<std::string>& args, int32_t* const* values, std::string& error);
// An integer script argument within [low, high].
bool ParseKspInt(const std::string& text, int64_t low, int64_t high, int64_t& value, std::string& error);
