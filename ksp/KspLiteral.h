// The value of a literal token: a string, a hexadecimal or decimal number, or a character.
#pragma once

#include "ksp/KspValue.h"

class CKspHeap;

// Raises error 1 (detail the token) for anything that is no valid literal, error 7 when the heap
// refuses a string.
KspValue KspParseLiteral(const char* token, CKspHeap& heap);
