// The process-wide table of names that binding codes carry as 16-bit atoms: adding a name that is
// there already counts one more reference; deleting drops one and frees the atom at zero.
#pragma once

#include <cstdint>
#include <string>

using ATOM = uint16_t;

// 0 when the name is empty or longer than 255 characters.
ATOM GlobalAddAtom(const std::string& name);
// One reference less; false for an atom that is not in use.
bool GlobalDeleteAtom(ATOM atom);
// The name, cut to maxChars characters; empty for an atom that is not in use.
std::string GlobalGetAtomName(ATOM atom, size_t maxChars = 255);
// How many references the atom has (0 when it is free).
int GlobalAtomRefCount(ATOM atom);
