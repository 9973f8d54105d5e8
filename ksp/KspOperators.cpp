// Assignment, arithmetic, comparison and logic, increment, random, the control forms, exit, beep
// and delay.
#include "ksp/KspError.h"
#include "ksp/KspEval.h"
#include "ksp/KspHandlers.h"
#include "ksp/KspHost.h"
#include "ksp/KspRandom.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// One operation on numbers of a width wide enough that nothing traps; the caller wraps the result.
template <class T>
T Apply(char op, T x, T y)
{
    // The caller must have ruled out a zero divisor, and picks T so that the operation cannot
    // overflow as a signed one.
    switch (op) {
    case '+': return x + y;
    case '-': return x - y;
    case '*': return x * y;
    case '/': return x / y;
    default: return x % y;
    }
}

// The 16-bit forms compute in 32 bits, so the quotient of -32768 / -1 needs no care; the signed
// 32-bit form wraps it instead of trapping, and adds, subtracts and multiplies unsigned.
KspValue Compute(char op, const KspValue& a, const KspValue& b)
{
    // Only the type of a is looked at, so both operands must have gone through KspUnify. The
    // 16-bit results wrap: as ints 30000 + 10000 gives -25536, as words 3 - 5 gives 65534.
    switch (a.type) {
    case KSP_INT:
        return KspValue::Int(static_cast<int16_t>(Apply<int32_t>(op, a.AsInt(), b.AsInt())));
    case KSP_WORD:
        return KspValue::Word(Apply<uint32_t>(op, a.AsWord(), b.AsWord()) & 0xFFFF);
    case KSP_LONG: {
        int32_t x = a.AsLong(), y = b.AsLong();
        if (op == '/' || op == '%') {
            // Dividing -2147483648 by -1 has no 32-bit result and may trap, so the quotient is
            // made by unsigned negation, which gives -2147483648 again; the remainder by -1 is 0
            // for every x.
            if (y == -1)
                return KspValue::Long(op == '/' ? static_cast<int32_t>(0u - a.bits) : 0);
            return KspValue::Long(Apply<int32_t>(op, x, y));
        }
        return KspValue::Long(static_cast<int32_t>(Apply<uint32_t>(op, a.bits, b.bits)));
    }
    default:
        return KspValue::Dword(Apply<uint32_t>(op, a.bits, b.bits));
    }
}

bool IsZeroDivisor(const KspValue& b)
{
    // For the 16-bit types only the low half counts, the same half that Compute divides by.
    return (b.type == KSP_INT || b.type == KSP_WORD) ? b.AsWord() == 0 : b.bits == 0;
}

}  // namespace

KspValue KspSet(int, char** tokens, CKspSymbolTable& table)
{
    KspValue v = KspEval(tokens[2], table);
    // The value is dropped only after the assignment has read it. The result is then read back
    // from the name, so it is what the variable holds now and not the evaluated operand.
    KspAssign(tokens[1], v, table);
    KspDrop(v);
    KspValue result;
    KspReadName(tokens[1], table, result);
    return result;
}

KspValue KspArithmetic(int, char** tokens, CKspSymbolTable& table)
{
    const char* op = tokens[0];
    KspValue a = KspEval(tokens[1], table);
    KspValue b = KspEval(tokens[2], table);
    // Unifying comes before the zero test, as that test and Compute both go by the common type.
    KspUnify(a, b);
    if ((op[0] == '/' || op[0] == '%') && IsZeroDivisor(b))
        KspRaise(KSP_ERR_DIVIDE_BY_ZERO, nullptr);
    KspValue r = Compute(op[0], a, b);
    // A second character "=" marks the assigning forms such as "+=": the first token, evaluated
    // above as an operand, now serves as the name to store to.
    if (op[1] == '=')
        KspAssign(tokens[1], r, table);
    return r;
}

KspValue KspCompare(int, char** tokens, CKspSymbolTable& table)
{
    const char* op = tokens[0];
    // Both operands always: there is no short cut.
    KspValue a = KspEval(tokens[1], table);
    KspValue b = KspEval(tokens[2], table);
    KspUnify(a, b);
    // Signed and unsigned 32-bit values both fit in 64 bits, so one set of comparisons serves all
    // the number types.
    int64_t x = a.Number(), y = b.Number();
    bool r = false;
    if (std::strcmp(op, "<") == 0)
        r = x < y;
    else if (std::strcmp(op, ">") == 0)
        r = x > y;
    else if (std::strcmp(op, "<=") == 0)
        r = x <= y;
    else if (std::strcmp(op, ">=") == 0)
        r = x >= y;
    else if (std::strcmp(op, "==") == 0)
        r = x == y;
    else if (std::strcmp(op, "!=") == 0)
        r = x != y;
    else if (std::strcmp(op, "&&") == 0)
        r = x != 0 && y != 0;
    else
        r = x != 0 || y != 0;
    return KspValue::Long(r ? 1 : 0);
}

KspValue KspIncrement(int, char** tokens, CKspSymbolTable& table)
{
    // Adding 0xFFFFFFFF is subtracting 1 modulo 2^32, so both directions share the additions
    // below.
    uint32_t step = tokens[0][0] == '+' ? 1u : 0xFFFFFFFFu;
    KspValue v = KspEval(tokens[1], table);
    // A 16-bit value wraps within its low half and carries nothing into the upper one: 0xFFFF plus
    // 1 gives 0. The value returned is the new one.
    if (v.type == KSP_INT || v.type == KSP_WORD)
        v.bits = (v.bits & 0xFFFF0000u) | ((v.bits + step) & 0xFFFFu);
    else if (v.type == KSP_LONG || v.type == KSP_DWORD)
        v.bits += step;
    KspAssign(tokens[1], v, table);
    return v;
}

KspValue KspRandom(int, char** tokens, CKspSymbolTable& table)
{
    int32_t low = KspFetchLong(tokens[1], table);
    int32_t high = KspFetchLong(tokens[2], table);
    // A span of zero (the whole 32-bit range) or below would divide by zero: answer low.
    if (high < low)
        return KspValue::Long(low);
    // Both ends are included, so 1 to 6 has a span of 6. The subtraction is unsigned because the
    // distance between two 32-bit numbers can exceed the signed range.
    int32_t span = static_cast<int32_t>(static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1u);
    if (span == 0)
        return KspValue::Long(low);
    int32_t r = KspNextRandom();
    int32_t product = static_cast<int32_t>(static_cast<uint32_t>(r) * static_cast<uint32_t>(span));
    // Scales the draw to the span: with a span of 6, a draw of 16383 gives 98298 / 32766 = 3, and
    // low 1 makes that 4. The draws 32766 and 32767 give 6, which the remainder folds back to 0.
    int32_t offset = (product / 32766) % span;
    return KspValue::Long(static_cast<int32_t>(static_cast<uint32_t>(low) + static_cast<uint32_t>(offset)));
}

KspValue KspIf(int count, char** tokens, CKspSymbolTable& table)
{
    if (count != 3 && count != 4)
        KspRaise(KSP_ERR_ARG_COUNT, "if");
    // Just the chosen branch is evaluated, so the other one has no side effects; a false condition
    // without an else branch answers nil.
    bool condition = KspFetch(KSP_INT, tokens[1], table).AsInt() != 0;
    if (condition)
        return KspEval(tokens[2], table);
    if (count == 4)
        return KspEval(tokens[3], table);
    return KspValue::Nil();
}

KspValue KspDo(int count, char** tokens, CKspSymbolTable& table)
{
    if (count == 1)
        return KspValue::Int(0);
    // Every value but the last is dropped; the last one is handed to the caller, who has to drop
    // it.
    for (int i = 1; i < count - 1; ++i)
        KspEvalAndDrop(tokens[i], table);
    return KspEval(tokens[count - 1], table);
}

KspValue KspSwitch(int count, char** tokens, CKspSymbolTable& table)
{
    if (count < 2)
        KspRaise(KSP_ERR_ARG_COUNT, "switch");
    int16_t value = KspFetch(KSP_INT, tokens[1], table).AsInt();
    // Labels and bodies come in pairs from token 2. Labels are evaluated in order up to the first
    // match, so later ones do not run, and a last token without a partner is ignored.
    for (int i = 2; i + 1 < count; i += 2)
        if (KspFetch(KSP_INT, tokens[i], table).AsInt() == value)
            return KspEval(tokens[i + 1], table);
    return KspValue::Nil();
}

KspValue KspWhile(int, char** tokens, CKspSymbolTable& table)
{
    // Both tokens are evaluated afresh on each pass, which relies on evaluation leaving their text
    // intact.
    while (KspFetch(KSP_INT, tokens[1], table).AsInt() != 0)
        KspEvalAndDrop(tokens[2], table);
    return KspValue::Nil();
}

KspValue KspExit(int, char**, CKspSymbolTable&)
{
    // Raised like an error, so it also leaves the loops and branches around it: none of the
    // control forms here catches it.
    KspRaise(KSP_ERR_EXIT, nullptr);
}

KspValue KspBeep(int, char**, CKspSymbolTable&)
{
    IKspHost::Get().Beep();
    return KspValue::Nil();
}

KspValue KspDelay(int, char** tokens, CKspSymbolTable& table)
{
    uint32_t milliseconds = KspFetch(KSP_DWORD, tokens[1], table).AsDword();
    IKspHost& host = IKspHost::Get();
    uint32_t start = host.GetTickCount();
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
    // 32. A host's clock must advance, or only Escape ends the wait; a delay of 0 returns at once.
    while (host.GetTickCount() - start < milliseconds) {
        KspCheckEscape();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return KspValue::Nil();
}
