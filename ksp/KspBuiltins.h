// The built-in table: every name a form can begin with, sorted once by byte order and searched by
// bisection, and the dispatch of a form to its row.
#pragma once

#include "ksp/KspValue.h"

class CKspSymbolTable;

// count: the form's tokens, the name included.
using KspHandler = KspValue (*)(int count, char** tokens, CKspSymbolTable& table);

struct KspBuiltin {
    const char* name;
    int args;            // the exact number of arguments, -1 for any
    KspHandler handler;  // null for a row that only runs its menu command
    int commandId;       // the menu command, 0 for none
};

inline constexpr int kKspBuiltinCount = 114;

// Sorts the table once (later calls do nothing).
void KspSortBuiltins();
const KspBuiltin* KspGetBuiltins();
// The row of that name; error 4 (detail the name) when none.
const KspBuiltin& KspFindBuiltin(const char* name);
// Checks the argument count, then calls the handler or runs the row's menu command.
KspValue KspDispatch(const KspBuiltin& row, int count, char** tokens, CKspSymbolTable& table);
