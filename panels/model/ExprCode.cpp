// Emitting, folding and interpreting formula code.
#include "panels/model/ExprCode.h"

#include "panels/model/Dependent.h"
#include "panels/model/ExprArith.h"
#include "panels/model/Panel.h"
#include "panels/model/Variable.h"

#include <cstring>
#include <new>

namespace {

// Parsing never nests and runs on one thread, so one buffer serves every parse. Its current
// user is known: a second code taking it empties the first one properly (releasing what its
// items hold) instead of leaving it to release the second one's items.
CExprItem g_scratch[kExprMaxItems];
// Null while no code holds the buffer. Clear and Detach reset it, so it never outlives the code it
// points to.
CExprCode* g_scratchUser = nullptr;

// A code that the interpreter's checked loop evaluates without failing: every operator finds its
// operands, the stack stays below 256 entries and one result is left.
bool IsWellFormed(const CExprItem* items, int count)
{
    // Tracks only the stack depth: "6 x +" goes 1, 2, 1 and passes, while "6 +" fails because the
    // operator finds one operand.
    int n = 0;
    for (int i = 0; i < count; ++i) {
        if (n == kExprStackSize)
            return false;
        const int32_t op = items[i].opcode;
        int takes = 0;
        if (op == kTokNumber || op == kTokIdentifier)
            takes = -1;
        else if (IsUnaryOpcode(op))
            takes = 1;
        else if (op == '?')
            takes = 3;
        else if (IsFoldableBinaryOpcode(op))
            takes = 2;
        else
            return false;
        if (n < takes)
            return false;
        // An operator replaces its operands with one result, so the depth falls by takes - 1; the
        // -1 of a number or variable raises it by one.
        n -= takes == -1 ? -1 : takes - 1;
    }
    return n == 1;
}

} // namespace

CExprCode::~CExprCode()
{
    Clear();
}

// Both Clear calls come before the buffer is taken over, since each releases variables through the
// items it still sees there.
void CExprCode::Reset(CPanel* panel)
{
    Clear();
    if (g_scratchUser)
        g_scratchUser->Clear();
    g_scratchUser = this;
    m_panel = panel;
    m_codeEntry = -1;
    m_items = g_scratch;
    m_capacity = kExprMaxItems;
    m_count = 0;
    m_directVariable = nullptr;
    m_scratch = true;
}

int CExprCode::Emit(int32_t opcode, const CExprToken& token)
{
    // The capacity is 0 until Reset and equals the count in a detached code, so Emit returns 0 in
    // both cases.
    if (m_count >= m_capacity)
        return 0;
    CExprItem item;
    item.opcode = opcode;
    if (opcode == kTokNumber) {
        item.value = token.value;
    } else if (opcode == kTokIdentifier) {
        CVariable* v = m_panel ? m_panel->GetVariable(token.text) : nullptr;
        if (!v)
            return 0;
        // The item's own reference, taken after the last check that can fail, so a 0 from Emit
        // leaves nothing to release.
        v->AddRef();
        item.variable = v;
    }
    m_items[m_count++] = item;
    return 1;
}

// On a failed allocation it returns null and this code keeps its items. On success the caller owns
// the new code, whose entry is -1 until SetCodeEntry is called.
CExprCode* CExprCode::Detach()
{
    auto* code = new (std::nothrow) CExprCode;
    if (!code)
        return nullptr;
    if (m_count > 0) {
        code->m_items = new (std::nothrow) CExprItem[m_count];
        if (!code->m_items) {
            delete code;
            return nullptr;
        }
        // A byte copy moves the variable pointers without AddRef. This code must therefore forget
        // its items below, or its next Clear would release the same references again.
        std::memcpy(static_cast<void*>(code->m_items), m_items, sizeof(CExprItem) * m_count);
    }
    code->m_panel = m_panel;
    code->m_capacity = code->m_count = m_count;
    code->m_directVariable = m_directVariable;
    // The references moved with the items.
    if (g_scratchUser == this)
        g_scratchUser = nullptr;
    m_count = 0;
    m_capacity = 0;
    m_items = nullptr;
    m_scratch = false;
    m_directVariable = nullptr;
    code->Fold();
    // Checked after folding, because the flag must describe the items that will actually run.
    code->m_wellFormed = IsWellFormed(code->m_items, code->m_count);
    return code;
}

void CExprCode::Clear()
{
    CExprItem* items = m_items;
    int count = m_count;
    bool scratch = m_scratch;
    if (g_scratchUser == this)
        g_scratchUser = nullptr;
    m_items = nullptr;
    m_count = m_capacity = 0;
    m_scratch = false;
    m_directVariable = nullptr;
    // Releasing may delete a variable, which may reach back into the panel: the code is
    // already empty by then.
    for (int i = 0; i < count; ++i) {
        if (items[i].opcode == kTokIdentifier && items[i].variable)
            items[i].variable->Release();
    }
    // The scratch buffer is a static array, so only a detached code's items are freed.
    if (!scratch)
        delete[] items;
}

// Releases nothing, so the removed items must not be variables; Fold removes only numbers and
// operators. The ranges can overlap, hence memmove.
void CExprCode::RemoveItems(int at, int n)
{
    std::memmove(static_cast<void*>(m_items + at), m_items + at + n, sizeof(CExprItem) * (m_count - at - n));
    m_count -= n;
}

// Starts again from the first item after each rewrite, as one may enable another: "2 3 4 * +"
// becomes "2 12 +" and then "14". Every rewrite shortens the code, so the loop ends.
void CExprCode::Fold()
{
    for (bool changed = true; changed;) {
        changed = false;
        for (int i = 0; i < m_count && !changed; ++i) {
            CExprItem* a = m_items + i;
            const bool hasNext = i + 1 < m_count;
            if (a->opcode == kTokNumber && hasNext && IsUnaryOpcode(a[1].opcode)) {
                a->value = ExprUnary(a[1].opcode, a->value);
                RemoveItems(i + 1, 1);
                changed = true;
            } else if (a->opcode == kTokNegate && hasNext && a[1].opcode == '+') {
                // A negation directly before the plus applies to its right operand. Wrapping
                // arithmetic makes both forms equal for every value, including -2147483648.
                a->opcode = '-';  // x + (-y) is x - y
                RemoveItems(i + 1, 1);
                changed = true;
            } else if (a->opcode == '~' && hasNext && a[1].opcode == '~') {
                RemoveItems(i, 2);
                changed = true;
            } else if (a->opcode == kTokNumber && i + 2 < m_count && a[1].opcode == kTokNumber &&
                       IsFoldableBinaryOpcode(a[2].opcode)) {
                // Uses the same ExprBinary as the interpreter, so folding cannot change a result:
                // "5 0 /" becomes 2147483647 here too.
                a->value = ExprBinary(a[2].opcode, a->value, a[1].value);
                RemoveItems(i + 1, 2);
                changed = true;
            }
        }
    }
}

// A direct variable bypasses the items and is asked through the virtual GetValue, whereas the
// interpreter reads variables with GetStoredValue.
int CExprCode::Evaluate(int32_t* out)
{
    if (m_directVariable) {
        *out = m_directVariable->GetValue();
        return 1;
    }
    return Run(out);
}

int CExprCode::Run(int32_t* out, int first, int last)
{
    // Generated code needs a panel, an entry, an enabled compiler and a value block; if one of
    // them is missing the interpreter takes over.
    if (m_panel && m_codeEntry >= 0) {
        CExprCompiler& compiler = m_panel->GetCodeBuffer();
        if (compiler.IsEnabled()) {
            int32_t* block = m_panel->GetValueBlock();
            if (block) {
                *out = compiler.Call(block, m_codeEntry);
                return 1;
            }
        }
    }
    return Interpret(out, first, last);
}

int CExprCode::Interpret(int32_t* out, int first, int last) const
{
    if (last < 0 || last > m_count)
        last = m_count;
    int32_t stack[kExprStackSize];
    // The flag was earned by the whole code, so a partial range goes to the checked loop below:
    // items 1 to 2 of "6 x +" would start with too few operands.
    if (m_wellFormed && first == 0 && last == m_count) {
        // Checked once when the code was detached: no bounds to test on the way.
        int32_t* sp = stack;
        for (const CExprItem* it = m_items, *end = m_items + m_count; it != end; ++it) {
            switch (const int32_t op = it->opcode) {
            case kTokNumber: *sp++ = it->value; break;
            case kTokIdentifier: *sp++ = it->variable ? it->variable->GetStoredValue() : 0; break;
            // Adding as unsigned makes overflow wrap, as ExprBinary does; signed overflow would be
            // undefined.
            case '+': sp[-2] = int32_t(uint32_t(sp[-2]) + uint32_t(sp[-1])); --sp; break;
            case '-': sp[-2] = int32_t(uint32_t(sp[-2]) - uint32_t(sp[-1])); --sp; break;
            case '*': sp[-2] = int32_t(uint32_t(sp[-2]) * uint32_t(sp[-1])); --sp; break;
            case '&': sp[-2] &= sp[-1]; --sp; break;
            case '|': sp[-2] |= sp[-1]; --sp; break;
            case '^': sp[-2] ^= sp[-1]; --sp; break;
            // The operands lie as condition, true value, false value: "1 7 9 ?" leaves 7. Both
            // values have been computed by then.
            case '?': sp[-3] = sp[-3] ? sp[-2] : sp[-1]; sp -= 2; break;
            case kTokNegate: case '!': case '~': sp[-1] = ExprUnary(op, sp[-1]); break;
            // The left operand was pushed first and so lies deeper, which matters for division,
            // shifts and comparisons.
            default: sp[-2] = ExprBinary(op, sp[-2], sp[-1]); --sp; break;
            }
        }
        *out = stack[0];
        return 1;
    }
    int n = 0;
    for (int i = first; i < last; ++i) {
        if (n == kExprStackSize)
            return 0;
        const CExprItem& item = m_items[i];
        const int32_t op = item.opcode;
        if (op == kTokNumber) {
            stack[n++] = item.value;
        } else if (op == kTokIdentifier) {
            stack[n++] = item.variable ? item.variable->GetStoredValue() : 0;
        } else if (IsUnaryOpcode(op)) {
            // An operator short of operands leaves the stack as it is.
            if (n >= 1)
                stack[n - 1] = ExprUnary(op, stack[n - 1]);
        } else if (op == '?') {
            if (n >= 3) {
                stack[n - 3] = stack[n - 3] ? stack[n - 2] : stack[n - 1];
                n -= 2;
            }
        } else if (IsFoldableBinaryOpcode(op)) {
            if (n >= 2) {
                stack[n - 2] = ExprBinary(op, stack[n - 2], stack[n - 1]);
                --n;
            }
        }
    }
    // An empty range or leftover operands end here with 0, and out is not written.
    if (n != 1)
        return 0;
    *out = stack[0];
    return 1;
}

// AddLink also enters the owner as a dependent on the variable's side, so a change of the variable
// queues the owner. A variable that occurs twice is linked twice.
void CExprCode::LinkVariables(CDependent* owner)
{
    for (int i = 0; i < m_count; ++i) {
        if (m_items[i].opcode == kTokIdentifier && m_items[i].variable)
            owner->AddLink(m_items[i].variable, kDepSource);
    }
}

// A distinct "neg" keeps negation apart from the binary minus: "x neg 3 -".
std::string CExprCode::GetOpcodeText(const CExprItem& item)
{
    switch (item.opcode) {
    case kTokNumber: return std::to_string(item.value);
    case kTokIdentifier: return item.variable ? item.variable->GetName() : "";
    case kTokNegate: return "neg";
    case '?': return "ifelse";
    case kTokEqual: return "==";
    case kTokLessEqual: return "<=";
    case kTokGreaterEqual: return ">=";
    case kTokNotEqual: return "!=";
    case kTokLogicalAnd: return "&&";
    case kTokLogicalOr: return "||";
    case kTokShiftLeft: return "<<";
    case kTokShiftRight: return ">>";
    case '!': case '~': case '*': case '/': case '%': case '+': case '-':
    case '<': case '>': case '&': case '^': case '|':
        // For these operators the opcode is the character itself.
        return std::string(1, char(item.opcode));
    default: return "??";
    }
}

std::string CExprCode::GetDisplayText() const
{
    std::string text;
    for (int i = 0; i < m_count; ++i) {
        if (i)
            text += ' ';
        text += GetOpcodeText(m_items[i]);
    }
    return text;
}
