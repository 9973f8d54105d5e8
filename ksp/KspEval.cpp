// The evaluator, argument fetching, assignment and the texts of values.
#include "ksp/KspEval.h"

#include "ksp/KspBuiltins.h"
#include "ksp/KspError.h"
#include "ksp/KspHeap.h"
#include "ksp/KspHost.h"
#include "ksp/KspLiteral.h"
#include "ksp/KspRunState.h"
#include "ksp/KspSymbolTable.h"
#include "document/TunemillDoc.h"
#include "editing/TrkEvtSelection.h"
#include "song/Seq.h"
#include "props/Property.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Evaluates program text by recursion: a form in parentheses is copied to a stack entry, split
// into tokens and dispatched to its built-in, which gets its arguments unevaluated and fetches
// them through the same evaluator. Anything else is read as a variable, a time name or a literal.
// String values live in the run's heap and belong to whoever holds the value, who must drop them
// or hand them on. The stack, the heap and the last error's detail are shared through the run
// state. Errors leave by exception.
CKspEvalStack::CKspEvalStack(CKspHeap& heap, int depth)
    : m_heap(heap), m_entries(static_cast<Entry**>(heap.Alloc(sizeof(Entry*) * static_cast<size_t>(depth)))), m_max(depth)
{
    // A null slot marks a depth not reached yet; Push allocates its entry on first use, so shallow
    // programs pay only for the pointers.
    if (m_entries)
        for (int i = 0; i < depth; ++i)
            m_entries[i] = nullptr;
}

CKspEvalStack::Entry& CKspEvalStack::Push(const char* text)
{
    // Bounds the recursion of nested forms: with a depth of 3, the fourth form open at once raises
    // error 12.
    if (m_depth >= m_max)
        KspRaise(KSP_ERR_STACK_OVERFLOW, text);
    if (!m_entries[m_depth]) {
        auto* entry = static_cast<Entry*>(m_heap.Alloc(sizeof(Entry)));
        if (!entry)
            KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
        entry->copy = nullptr;
        entry->capacity = 0;
        m_entries[m_depth] = entry;
    }
    Entry& e = *m_entries[m_depth];
    size_t length = std::strlen(text);
    // An entry keeps its copy's block for the next form at its depth.
    if (e.capacity < length + 1) {
        // The old text is not needed any more, so its block goes before the larger one is
        // requested. A form of 9 characters gets 64 bytes, one of 100 gets 101.
        m_heap.Free(e.copy);
        e.capacity = std::max<size_t>(length + 1, 64);
        e.copy = static_cast<char*>(m_heap.Alloc(e.capacity));
        if (!e.copy) {
            // Keeps the entry consistent: with capacity 0 the next Push at this depth allocates
            // again instead of copying through the null pointer.
            e.capacity = 0;
            KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
        }
    }
    std::memcpy(e.copy, text, length + 1);
    // Raised only after every allocation has succeeded, so a failed Push leaves the depth
    // unchanged.
    ++m_depth;
    return e;
}

// KspEval calls this at each step, which lets the user stop a program that loops, as long as the
// loop evaluates something.
void KspCheckEscape()
{
    IKspHost& host = IKspHost::Get();
    if (host.IsEscapeHeld()) {
        host.EscapeBox();
        KspRaise(KSP_ERR_CANCEL, nullptr);
    }
}

// The caller owns the result and must pass it to KspDrop or store it. A null text never comes
// back, as a failed allocation raises error 7.
KspValue KspNewString(const char* text, size_t length)
{
    KspValue v;
    v.type = KSP_STRING;
    v.text = KspState().heap->CopyText(text, length);
    if (!v.text)
        KspRaise(KSP_ERR_OUT_OF_MEMORY, nullptr);
    return v;
}

// Gives strings a block of their own, so that original and copy can be dropped independently;
// other types carry their value in the struct.
KspValue KspCopyValue(const KspValue& value)
{
    if (value.type == KSP_STRING)
        return KspNewString(value.text, std::strlen(value.text));
    return value;
}

void KspDrop(KspValue& value)
{
    if (value.type == KSP_STRING) {
        KspState().heap->Free(value.text);
        // The type stays KSP_STRING, so a dropped value must not be read again: its text is null.
        value.text = nullptr;
    }
}

namespace {

// Now, From, Thru and End when no variable hides them.
bool ReadTimeName(const char* name, CKspSymbolTable& table, uint32_t& time)
{
    CTunemillDoc* doc = table.GetDocument();
    // Without a document, song or selection the name still counts as known and its time is 0, so
    // reading it raises no error.
    CSeq* song = doc ? doc->GetSong() : nullptr;
    if (std::strcmp(name, "Now") == 0)
        time = song ? static_cast<uint32_t>(song->GetNow()) : 0;
    else if (std::strcmp(name, "From") == 0)
        time = doc && doc->GetSelection() ? static_cast<uint32_t>(doc->GetSelection()->GetFrom()) : 0;
    else if (std::strcmp(name, "Thru") == 0)
        time = doc && doc->GetSelection() ? static_cast<uint32_t>(doc->GetSelection()->GetThru()) : 0;
    else if (std::strcmp(name, "End") == 0)
        time = song ? static_cast<uint32_t>(song->GetLastEventTime()) : 0;
    else
        return false;
    return true;
}

}  // namespace

// The symbol table comes first, which is how a variable called "Now" hides the song's time. A
// string arrives as a copy that the caller must drop. On false, value is untouched.
bool KspReadName(const char* name, CKspSymbolTable& table, KspValue& value)
{
    if (KspSymbol* s = table.Find(name)) {
        value = KspCopyValue(s->value);
        return true;
    }
    uint32_t time;
    if (ReadTimeName(name, table, time)) {
        value = KspValue::Dword(time);
        return true;
    }
    return false;
}

KspValue KspEval(const char* text, CKspSymbolTable& table)
{
    KspCheckEscape();
    if (text[0] == '(') {
        CKspEvalStack& stack = *KspState().stack;
        // The form is split in the entry's copy, never in the caller's text. A nested form pushes
        // an entry of its own, so the tokens of the outer one stay valid while its arguments are
        // evaluated.
        CKspEvalStack::Entry& entry = stack.Push(text);
        int count = KspTokenize(entry.copy, entry.tokens);
        // "()" has no name to look up.
        if (count == 0)
            KspRaise(KSP_ERR_UNKNOWN_PROCEDURE, nullptr);
        const KspBuiltin& row = KspFindBuiltin(entry.tokens[0]);
        KspValue value = KspDispatch(row, count, entry.tokens, table);
        // From here the next form at this depth may overwrite the entry, so the value must not
        // point into its copy or tokens.
        stack.Pop();
        return value;
    }
    // Names are tried before literals, so a text that is no known name ends up in KspParseLiteral.
    KspValue value;
    if (KspReadName(text, table, value))
        return value;
    return KspParseLiteral(text, table.GetHeap());
}

// For forms run only for their effect; dropping the result keeps unused strings from piling up in
// the heap.
void KspEvalAndDrop(const char* text, CKspSymbolTable& table)
{
    KspValue v = KspEval(text, table);
    KspDrop(v);
}

// Converts numbers to the type asked for, but accepts only a string where a string is wanted. A
// string result belongs to the caller. The error's detail is the argument as written, not its
// value.
KspValue KspFetch(EKspType tag, const char* argument, CKspSymbolTable& table)
{
    KspValue v = KspEval(argument, table);
    if (tag == KSP_STRING) {
        if (v.type != KSP_STRING)
            KspRaise(KSP_ERR_TYPES, argument);
        return v;
    }
    if (!KspConvert(v, tag))
        KspRaise(KSP_ERR_TYPES, argument);
    return v;
}

namespace {

int64_t FetchInRange(EKspType tag, const char* argument, CKspSymbolTable& table, int64_t low, int64_t high,
                     int64_t widthLow, int64_t widthHigh)
{
    // The range test sees the number after its conversion to the tag's type, not as the program
    // computed it.
    int64_t n = KspFetch(tag, argument, table).Number();
    // Both limits are inclusive and first brought within the type: for a word, -1 to 100000
    // becomes 0 to 65535. That is why the casts in the callers below lose nothing.
    low = std::clamp(low, widthLow, widthHigh);
    high = std::clamp(high, widthLow, widthHigh);
    if (n < low || n > high)
        KspRaise(KSP_ERR_RANGE, argument);
    return n;
}

}  // namespace

int16_t KspFetchInt(const char* argument, CKspSymbolTable& table, int32_t low, int32_t high)
{
    return static_cast<int16_t>(FetchInRange(KSP_INT, argument, table, low, high, INT16_MIN, INT16_MAX));
}

uint16_t KspFetchWord(const char* argument, CKspSymbolTable& table, int64_t low, int64_t high)
{
    return static_cast<uint16_t>(FetchInRange(KSP_WORD, argument, table, low, high, 0, UINT16_MAX));
}

int32_t KspFetchLong(const char* argument, CKspSymbolTable& table, int64_t low, int64_t high)
{
    return static_cast<int32_t>(FetchInRange(KSP_LONG, argument, table, low, high, INT32_MIN, INT32_MAX));
}

uint32_t KspFetchDword(const char* argument, CKspSymbolTable& table, int64_t low, int64_t high)
{
    return static_cast<uint32_t>(FetchInRange(KSP_DWORD, argument, table, low, high, 0, UINT32_MAX));
}

// A variable keeps the type it has, and the new value is converted to it. A name that is no
// variable can only be one of the settable times; "End" can be read but not assigned.
void KspAssign(const char* name, const KspValue& value, CKspSymbolTable& table)
{
    if (KspSymbol* s = table.Find(name)) {
        if (s->constant)
            KspRaise(KSP_ERR_CONSTANT, name);
        KspValue v = value;
        if (s->value.type != v.type) {
            if (!KspConvert(v, s->value.type))
                KspRaise(KSP_ERR_TYPES, name);
        }
        if (s->value.type == KSP_STRING) {
            // The variable takes a copy, so that the caller may still drop its value.
            KspValue copy = KspCopyValue(v);
            // Freed only after the copy exists: if the copy runs out of memory, the variable still
            // has its old text.
            table.GetHeap().Free(s->value.text);
            s->value = copy;
        } else {
            s->value = v;
        }
        return;
    }
    KspValue v = value;
    // Comes before the name check, so a value that does not convert raises error 10 even for an
    // unknown name.
    if (!KspConvert(v, KSP_DWORD))
        KspRaise(KSP_ERR_TYPES, name);
    CTunemillDoc* doc = table.GetDocument();
    bool now = std::strcmp(name, "Now") == 0;
    bool from = std::strcmp(name, "From") == 0;
    bool thru = std::strcmp(name, "Thru") == 0;
    if (!doc || !(now || from || thru))
        KspRaise(KSP_ERR_UNKNOWN_VARIABLE, name);
    // Times beyond the song's range are kept within it rather than wrapped negative.
    int32_t time = static_cast<int32_t>(std::min<uint32_t>(v.AsDword(), INT32_MAX));
    if (now) {
        // While the song plays, the assignment is passed over without an error.
        if (!IKspHost::Get().IsSongPlaying(doc))
            doc->GetSong()->SetNow(time);
        return;
    }
    CTrkEvtSelection* selection = doc->GetSelection();
    if (!selection)
        return;
    uint32_t t = v.AsDword();
    if (from) {
        // A new From beyond Thru pulls Thru along, so the range is never reversed: with 480 to
        // 960, From 600 gives 600 to 960, and From 1200 gives 1200 to 1200.
        if (t > static_cast<uint32_t>(selection->GetThru()))
            selection->SelectTimeRange(time, time);
        else
            selection->SelectTimeRange(time, selection->GetThru());
    } else {
        // The mirror case: with 480 to 960, Thru 100 gives 100 to 100, and Thru 1200 gives 480 to
        // 1200.
        if (t < static_cast<uint32_t>(selection->GetFrom()))
            selection->SelectTimeRange(time, time);
        else
            selection->SelectTimeRange(selection->GetFrom(), time);
    }
}

void KspBindArguments(int count, char** tokens, CKspSymbolTable& table, CProperty* first, ...)
{
    std::vector<CProperty*> props;
    va_list args;
    va_start(args, first);
    // The caller must end the list with a null CProperty pointer; at most 64 properties are taken.
    for (CProperty* p = first; p && props.size() < 64; p = va_arg(args, CProperty*))
        props.push_back(p);
    va_end(args);
    KspBindArgumentList(count, tokens, table, props);
}

void KspBindArgumentList(int count, char** tokens, CKspSymbolTable& table, const std::vector<CProperty*>& props)
{
    const int n = static_cast<int>(props.size());
    // count includes the built-in's own name, so three properties need a count of 4.
    if (count != n + 1)
        KspRaise(KSP_ERR_ARG_COUNT, tokens[0]);
    // Each argument is evaluated and bound before the next one, so when the second is refused, the
    // first property already has its new value.
    for (int i = 0; i < n; ++i) {
        const char* argument = tokens[i + 1];
        KspValue v = KspEval(argument, table);
        CVariant variant;
        switch (v.type) {
        case KSP_INT: variant = CVariant::FromI4(v.AsInt()); break;
        case KSP_WORD: variant = CVariant::FromI4(v.AsWord()); break;
        case KSP_LONG:
        case KSP_DWORD: variant = CVariant::FromI4(v.AsLong()); break;
        case KSP_STRING:
            variant = CVariant::FromString(v.text);
            KspDrop(v);
            break;
        // NIL leaves the variant as constructed, and the property decides whether it accepts that.
        default: break;
        }
        if (!props[i]->SetVariant(variant))
            KspRaise(KSP_ERR_RANGE, argument);
    }
}

// Appends a value whole or not at all, and drops it either way, so the caller must not use it
// afterwards. Numbers get a trailing space; strings and NIL do not.
bool KspAppendValueText(std::string& buffer, size_t limit, KspValue& value)
{
    char number[16];
    const char* piece = number;
    size_t room;  // what the piece may need at most
    switch (value.type) {
    case KSP_INT:
        std::snprintf(number, sizeof number, "%d ", value.AsInt());
        // Room for the longest case, "-32768 ", whatever the number at hand; the other number
        // types likewise reserve by type.
        room = 7;
        break;
    case KSP_WORD:
        std::snprintf(number, sizeof number, "%u ", value.AsWord());
        room = 6;
        break;
    case KSP_LONG:
        std::snprintf(number, sizeof number, "%ld ", static_cast<long>(value.AsLong()));
        room = 13;
        break;
    case KSP_DWORD:
        std::snprintf(number, sizeof number, "%lu ", static_cast<unsigned long>(value.AsDword()));
        room = 12;
        break;
    case KSP_STRING:
        piece = value.text;
        room = std::strlen(value.text);
        break;
    default:
        piece = "NIL";
        room = 4;
        break;
    }
    // Strictly less, so the text stays shorter than limit. With 3 characters held and a limit of
    // 10, an int is refused (3 + 7 is not below 10), even if it would print as "5 ".
    bool fits = buffer.size() + room < limit;
    if (fits)
        buffer += piece;
    KspDrop(value);
    return fits;
}

std::string KspConcatArgs(size_t size, int count, char** tokens, CKspSymbolTable& table)
{
    std::string text;
    for (int i = 1; i < count; ++i) {
        KspValue v = KspEval(tokens[i], table);
        // size must be at least 1, or the subtraction wraps. The first piece that does not fit
        // ends the loop, and the arguments after it are not evaluated, so their effects do not
        // happen.
        if (!KspAppendValueText(text, size - 1, v))
            break;
    }
    return text;
}

// Takes over the value: it is appended or dropped, never left to the caller. The host variable is
// read afterwards, so an unknown name raises error 5 with out already filled.
void KspStoreResult(KspValue& value, std::string& out, size_t outLength, CKspSymbolTable& table,
                    const char* hostName, int* hostValue)
{
    if (outLength > 0)
        KspAppendValueText(out, outLength, value);
    else
        KspDrop(value);
    if (hostName && hostValue) {
        KspValue host;
        if (!KspReadName(hostName, table, host))
            KspRaise(KSP_ERR_UNKNOWN_VARIABLE, hostName);
        *hostValue = host.type == KSP_STRING ? 0 : static_cast<int16_t>(host.bits & 0xFFFF);
        KspDrop(host);
    }
}
