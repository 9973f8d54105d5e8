// KSP program files hold their text in code page 437 (the console's character set); the program
// works in UTF-8. Both entries, the editor and Run KSP, convert at the file's edge.
#pragma once

#include <string>

// The file's bytes as UTF-8; every byte has a character.
std::string KspDecodeFileText(const std::string& bytes);
// The text as the file's bytes; false when a character has no byte, which *missing then holds (as
// UTF-8; an invalid UTF-8 sequence is missing as well).
bool KspEncodeFileText(const std::string& text, std::string& bytes, std::string* missing);
