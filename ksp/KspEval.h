// The evaluator: forms are evaluated straight from their text, copied onto the evaluation stack
// and tokenized at every evaluation; atoms resolve as variables, time names, then literals. Also
// what the built-ins use to fetch their arguments and to hand texts and results back.
#pragma once

#include "ksp/KspReader.h"
#include "ksp/KspValue.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CKspHeap;
class CKspSymbolTable;
class CProperty;

// The forms under evaluation: one entry per nesting level, at most MaxEvalStack of them.
class CKspEvalStack {
public:
    struct Entry {
        char* copy;
        size_t capacity;
        char* tokens[kKspTokenSlots];
    };

    // Entries are made when a form first reaches their depth; invalid when the heap refuses
    // the list of them (the caller checks IsValid).
    CKspEvalStack(CKspHeap& heap, int depth);
    bool IsValid() const { return m_entries != nullptr; }
    // A private copy of the form's text on a new entry; error 12 (detail the text) when full.
    Entry& Push(const char* text);
    void Pop() { --m_depth; }
    void Clear() { m_depth = 0; }
    int GetDepth() const { return m_depth; }

private:
    CKspHeap& m_heap;
    Entry** m_entries;
    int m_max;
    int m_depth = 0;
};

// Escape held: the empty OK/Cancel box, then error 22.
void KspCheckEscape();
KspValue KspEval(const char* text, CKspSymbolTable& table);
// Evaluates and drops the value (a string's text goes back to the heap).
void KspEvalAndDrop(const char* text, CKspSymbolTable& table);
void KspDrop(KspValue& value);
// A string value of a copy of the text on the run's heap (error 7 when refused).
KspValue KspNewString(const char* text, size_t length);
// A fresh value of the same contents (a string's text copied).
KspValue KspCopyValue(const KspValue& value);

// Evaluates and converts to the tag (a string for KSP_STRING); error 10 with the argument's text
// when that cannot be.
KspValue KspFetch(EKspType tag, const char* argument, CKspSymbolTable& table);
// Fetch with a range check in the tag's own width and signedness (error 14, detail the argument):
// bounds beyond the width are cut to it.
int16_t KspFetchInt(const char* argument, CKspSymbolTable& table, int32_t low = INT16_MIN, int32_t high = INT16_MAX);
uint16_t KspFetchWord(const char* argument, CKspSymbolTable& table, int64_t low = 0, int64_t high = UINT16_MAX);
int32_t KspFetchLong(const char* argument, CKspSymbolTable& table, int64_t low = INT32_MIN, int64_t high = INT32_MAX);
uint32_t KspFetchDword(const char* argument, CKspSymbolTable& table, int64_t low = 0, int64_t high = UINT32_MAX);

// The value of a name read as an atom when it is a variable or a time name; false otherwise.
bool KspReadName(const char* name, CKspSymbolTable& table, KspValue& value);
// Assigns to a variable (converted to its type; error 6 for a constant, 10 when it cannot be
// converted) or to Now, From or Thru (as a dword); error 5 for any other name.
void KspAssign(const char* name, const KspValue& value, CKspSymbolTable& table);

// Binds a form's arguments, evaluated in order, to the properties (at most 64, the list ended by
// null); error 3 when the counts differ, 14 when a property refuses its value.
void KspBindArguments(int count, char** tokens, CKspSymbolTable& table, CProperty* first, ...);
void KspBindArgumentList(int count, char** tokens, CKspSymbolTable& table, const std::vector<CProperty*>& props);

// Appends a value's text unless it would not stay below the limit; false then. A string value is
// freed either way. Numbers end with a blank, strings and NIL do not.
bool KspAppendValueText(std::string& buffer, size_t limit, KspValue& value);
// The texts of a form's arguments one after the other, within size - 1 characters; the arguments
// after the first one that does not fit are not evaluated.
std::string KspConcatArgs(size_t size, int count, char** tokens, CKspSymbolTable& table);
// A run's result: its text appended to out within outLength; the host variable (when named) read
// back as a 16-bit signed number.
void KspStoreResult(KspValue& value, std::string& out, size_t outLength, CKspSymbolTable& table,
                    const char* hostName, int* hostValue);
