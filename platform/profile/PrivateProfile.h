// Profile (INI) file access in the form the settings code calls it: "TUNEMILL.INI",
// "RODOVI.INI", "INSTRMAP.INI". A plain file name is read from the program-data folder, else
// from the shipped copy, and written to the program-data folder (a first write starts from the
// shipped contents); a path with "/" is used as it is. Every write rewrites the file atomically.
// Safe to call from any thread.
#pragma once

#include <string>
#include <vector>

// The number as atoi reads it (blanks, sign, digits; no digits give 0, out-of-range numbers are
// clamped); the default when the file, section or key is missing.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);

// Copies the value (or the default, trailing blanks removed) into buffer, cut to size - 1, and
// answers the count copied. With key null: every key of the section; with section null: every
// section name; each zero-terminated, the list ending in a second zero, cut to size - 2.
int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* file);
std::string GetPrivateProfileString(const char* section, const char* key,
                                    const char* defaultValue, const char* file);

// Writes the value; value null deletes the key; key null deletes the section; section null
// only forgets cached file contents. False when the file cannot be written or a name or value
// holds a line break, a section name a "]", or a key a "=".
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);
// Writes the number as "%d".
bool WritePrivateProfileInt(const char* section, const char* key, int value, const char* file);

// The section's "key=value" lines, each zero-terminated, ending in a second zero; answers the
// count copied without the final zero, cut to size - 2 like the section-name list.
int GetPrivateProfileSection(const char* section, char* buffer, int size, const char* file);
std::vector<std::string> GetPrivateProfileSection(const char* section, const char* file);

// The paths that a file argument stands for when read and when written.
std::string ResolveProfilePath(const char* file);
std::string ResolveProfileWritePath(const char* file);
