// Cutting a program text into top-level forms, and a form into its tokens.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

inline constexpr int kKspMaxTokens = 255;
inline constexpr int kKspTokenSlots = 256;
inline constexpr int kKspUnexpectedEndText = 16983;
inline constexpr int kKspMissingParenText = 16984;

// Appends one line of text from position: carriage returns dropped, comments (";" outside a
// string to the end of the line) dropped; true when a line feed ended it. Every line break counts
// as a blank: after a line feed the buffer ends in a blank, so that lines beginning with "(" join.
bool KspReadLine(std::string& buffer, const char* text, size_t& position);
// The next top-level form from position, or none; advances the position. An unbalanced form at
// the end warns "missing one or more closing parentheses", an empty rest "Unexpected end of file"
// when the form is required (both through the host).
std::optional<std::string> KspReadForm(const char* text, size_t& position, bool required);
// Splits a form's private copy in place into at most 255 tokens (tokens has 256 slots); answers
// the count. Raises error 8 for an open string, 19 for unbalanced parentheses, 9 beyond 255 tokens.
int KspTokenize(char* form, char** tokens);
