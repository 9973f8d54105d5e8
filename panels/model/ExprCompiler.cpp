// The code buffer of a panel and, on x86-64, the generator of its formula code.
//
// Each code becomes one System V function int32_t (const int32_t* block): the value block in RDI,
// the result in EAX. The expression stack is the machine stack with its top entry kept in EAX;
// a number or variable that is the right operand of an operator is used in place. Only RAX, RCX,
// RDX and the stack are touched, nothing is called, and slots are read with 32-bit loads. Every
// operator follows ExprArith.h, so the code gives exactly the interpreter's results.
#include "panels/model/ExprCompiler.h"

#include "panels/model/ExprArith.h"
#include "panels/model/ExprCode.h"
#include "panels/model/Variable.h"

#include <cstring>

#if HD_PANEL_JIT
#include <sys/mman.h>
#include <unistd.h>
#endif

CExprCompiler::~CExprCompiler()
{
    FreeExecutable();
}

bool CExprCompiler::IsAvailable()
{
#if HD_PANEL_JIT
    return true;
#else
    return false;
#endif
}

namespace {
bool g_simulateMappingFailure = false;
} // namespace

void CExprCompiler::SimulateMappingFailure(bool fail)
{
    g_simulateMappingFailure = fail;
}

void CExprCompiler::Reset()
{
    m_enabled = false;
    m_staging.clear();
    m_spans.clear();
    FreeExecutable();
}

#if HD_PANEL_JIT

namespace {

// An operand that is used in place: a number or a slot.
struct Leaf {
    bool isSlot = false;
    int32_t value = 0;  // the number, or the slot's byte offset
};

class CEmitter {
public:
    explicit CEmitter(std::vector<uint8_t>& out) : m_out(out) {}

    void Bytes(std::initializer_list<uint8_t> bytes) { m_out.insert(m_out.end(), bytes); }
    void Imm32(int32_t v)
    {
        uint32_t u = uint32_t(v);
        Bytes({uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
    }
    // opcode bytes then ModRM for [rdi + offset] with the register field reg.
    void SlotOperand(std::initializer_list<uint8_t> opcode, int reg, int32_t offset)
    {
        Bytes(opcode);
        if (offset < 128) {
            Bytes({uint8_t(0x47 | (reg << 3)), uint8_t(offset)});
        } else {
            Bytes({uint8_t(0x87 | (reg << 3))});
            Imm32(offset);
        }
    }
    // A forward jump with an 8-bit displacement; answers where to patch.
    size_t Jump(uint8_t opcode)
    {
        Bytes({opcode, 0});
        return m_out.size() - 1;
    }
    void Land(size_t patch) { m_out[patch] = uint8_t(m_out.size() - patch - 1); }

    void LoadEax(const Leaf& leaf)
    {
        if (leaf.isSlot) {
            SlotOperand({0x8B}, 0, leaf.value);  // mov eax, [rdi + offset]
        } else {
            Bytes({0xB8});  // mov eax, imm32
            Imm32(leaf.value);
        }
    }
    void LoadEcx(const Leaf& leaf)
    {
        if (leaf.isSlot) {
            SlotOperand({0x8B}, 1, leaf.value);  // mov ecx, [rdi + offset]
        } else {
            Bytes({0xB9});  // mov ecx, imm32
            Imm32(leaf.value);
        }
    }

    // EAX = EAX op ECX for every two-operand opcode.
    void BinaryWithEcx(int32_t op)
    {
        switch (op) {
        case '+': Bytes({0x01, 0xC8}); break;
        case '-': Bytes({0x29, 0xC8}); break;
        case '&': Bytes({0x21, 0xC8}); break;
        case '|': Bytes({0x09, 0xC8}); break;
        case '^': Bytes({0x31, 0xC8}); break;
        case '*': Bytes({0x0F, 0xAF, 0xC1}); break;
        case kTokShiftLeft: Bytes({0xD3, 0xE0}); break;   // shl eax, cl (the CPU takes cl & 31)
        case kTokShiftRight: Bytes({0xD3, 0xF8}); break;  // sar eax, cl
        case '/':
        case '%': Divide(op == '%'); break;
        case kTokLogicalAnd:
        case kTokLogicalOr:
            Bytes({0x85, 0xC0, 0x0F, 0x95, 0xC0});  // test eax, eax; setne al
            Bytes({0x85, 0xC9, 0x0F, 0x95, 0xC1});  // test ecx, ecx; setne cl
            Bytes({uint8_t(op == kTokLogicalAnd ? 0x20 : 0x08), 0xC8});  // and/or al, cl
            Bytes({0x0F, 0xB6, 0xC0});              // movzx eax, al
            break;
        default:
            Bytes({0x39, 0xC8});  // cmp eax, ecx
            SetFromFlags(op);
            break;
        }
    }

    // The arithmetic ops and comparisons take a number or a slot in place; answers false for
    // the others.
    bool BinaryWithLeaf(int32_t op, const Leaf& leaf)
    {
        static const struct { int32_t op; uint8_t imm, mem; } kAlu[] = {
            {'+', 0x05, 0x03}, {'-', 0x2D, 0x2B}, {'&', 0x25, 0x23}, {'|', 0x0D, 0x0B}, {'^', 0x35, 0x33},
        };
        for (const auto& a : kAlu) {
            if (a.op != op)
                continue;
            if (leaf.isSlot) {
                SlotOperand({a.mem}, 0, leaf.value);
            } else {
                Bytes({a.imm});
                Imm32(leaf.value);
            }
            return true;
        }
        if (op == '*') {
            if (leaf.isSlot) {
                SlotOperand({0x0F, 0xAF}, 0, leaf.value);  // imul eax, [rdi + offset]
            } else {
                Bytes({0x69, 0xC0});  // imul eax, eax, imm32
                Imm32(leaf.value);
            }
            return true;
        }
        if ((op == '/' || op == '%') && !leaf.isSlot && leaf.value >= 2) {
            DivideByConstant(leaf.value, op == '%');
            return true;
        }
        if ((op == kTokShiftLeft || op == kTokShiftRight) && !leaf.isSlot) {
            Bytes({0xC1, uint8_t(op == kTokShiftLeft ? 0xE0 : 0xF8), uint8_t(leaf.value & 31)});
            return true;
        }
        if (IsComparison(op)) {
            if (leaf.isSlot) {
                SlotOperand({0x3B}, 0, leaf.value);  // cmp eax, [rdi + offset]
            } else {
                Bytes({0x3D});  // cmp eax, imm32
                Imm32(leaf.value);
            }
            SetFromFlags(op);
            return true;
        }
        return false;
    }

    static bool IsComparison(int32_t op)
    {
        return op == '<' || op == '>' || op == kTokLessEqual || op == kTokGreaterEqual || op == kTokEqual ||
               op == kTokNotEqual;
    }

    void Unary(int32_t op)
    {
        switch (op) {
        case kTokNegate: Bytes({0xF7, 0xD8}); break;  // neg eax
        case '~': Bytes({0xF7, 0xD0}); break;         // not eax
        case '!': Bytes({0x85, 0xC0, 0x0F, 0x94, 0xC0, 0x0F, 0xB6, 0xC0}); break;  // test; sete al; movzx
        default: break;
        }
    }

private:
    void SetFromFlags(int32_t op)
    {
        uint8_t cc = 0x94;  // sete
        switch (op) {
        case kTokNotEqual: cc = 0x95; break;
        case '<': cc = 0x9C; break;
        case kTokLessEqual: cc = 0x9E; break;
        case kTokGreaterEqual: cc = 0x9D; break;
        case '>': cc = 0x9F; break;
        default: break;
        }
        Bytes({0x0F, cc, 0xC0, 0x0F, 0xB6, 0xC0});  // setcc al; movzx eax, al
    }

    // EAX / d or EAX % d for a constant d >= 2 without a division: the quotient is the high part
    // of a 64-bit product with m = floor(2^(31+l) / d) + 1, l = ceil(log2 d), shifted by 31 + l
    // and raised by 1 for a negative dividend, which truncates toward zero for every 32-bit
    // dividend.
    void DivideByConstant(int32_t d, bool remainder)
    {
        int l = 0;
        while ((int64_t(1) << l) < d)
            ++l;
        const uint64_t m = (uint64_t(1) << (31 + l)) / uint64_t(d) + 1;
        Bytes({0x48, 0x63, 0xC8});            // movsxd rcx, eax
        Bytes({0xBA});                        // mov edx, m (m < 2^32)
        Imm32(int32_t(uint32_t(m)));
        Bytes({0x48, 0x0F, 0xAF, 0xD1});      // imul rdx, rcx
        Bytes({0x48, 0xC1, 0xFA, uint8_t(31 + l)});  // sar rdx, 31 + l
        Bytes({0xC1, 0xF8, 0x1F});            // sar eax, 31
        Bytes({0x29, 0xC2});                  // sub edx, eax
        if (remainder) {
            Bytes({0x69, 0xD2});              // imul edx, edx, d
            Imm32(d);
            Bytes({0x89, 0xC8, 0x29, 0xD0});  // mov eax, ecx; sub eax, edx
        } else {
            Bytes({0x89, 0xD0});              // mov eax, edx
        }
    }

    // EAX / ECX or EAX % ECX with the interpreter's answers for a zero divisor and for -1.
    void Divide(bool remainder)
    {
        Bytes({0x85, 0xC9});                  // test ecx, ecx
        size_t toZero = Jump(0x74);           // jz .zero
        Bytes({0x83, 0xF9, 0xFF});            // cmp ecx, -1
        size_t toDivide = Jump(0x75);         // jne .divide
        if (remainder)
            Bytes({0x31, 0xC0});              // xor eax, eax: x % -1 is 0
        else
            Bytes({0xF7, 0xD8});              // neg eax: x / -1 is -x, wrapping
        size_t toEnd1 = Jump(0xEB);
        Land(toDivide);
        Bytes({0x99, 0xF7, 0xF9});            // cdq; idiv ecx
        if (remainder)
            Bytes({0x89, 0xD0});              // mov eax, edx
        size_t toEnd2 = Jump(0xEB);
        Land(toZero);
        Bytes({0xB8, 0xFF, 0xFF, 0xFF, 0x7F});  // mov eax, 2147483647
        Land(toEnd1);
        Land(toEnd2);
    }

    std::vector<uint8_t>& m_out;
};

// The interpreter's own rules decide which codes get machine code: only those it evaluates
// without failing (at most 256 entries, every operator with its operands, one result).
bool IsCompilable(const CExprCode& code)
{
    int n = 0;
    for (int i = 0; i < code.GetCount(); ++i) {
        if (n == kExprStackSize)
            return false;
        const CExprItem& item = code.GetItem(i);
        const int32_t op = item.opcode;
        if (op == kTokNumber) {
            ++n;
        } else if (op == kTokIdentifier) {
            if (item.variable && item.variable->GetBlockOffset() < 0)
                return false;  // not laid out in the block
            ++n;
        } else if (IsUnaryOpcode(op)) {
            if (n < 1)
                return false;
        } else if (op == '?') {
            if (n < 3)
                return false;
            n -= 2;
        } else if (IsFoldableBinaryOpcode(op)) {
            if (n < 2)
                return false;
            --n;
        } else {
            return false;
        }
    }
    return n == 1;
}

} // namespace

int CExprCompiler::Generate(const CExprCode& code)
{
    if (!IsCompilable(code))
        return -1;
    const int entry = int(m_staging.size());
    CEmitter e(m_staging);
    int inRegisters = 0;  // entries materialised: the top in EAX, the others on the machine stack
    bool hasLeaf = false;
    Leaf leaf;
    auto materialise = [&]() {
        if (!hasLeaf)
            return;
        if (inRegisters > 0)
            e.Bytes({0x50});  // push rax
        e.LoadEax(leaf);
        ++inRegisters;
        hasLeaf = false;
    };
    for (int i = 0; i < code.GetCount(); ++i) {
        const CExprItem& item = code.GetItem(i);
        const int32_t op = item.opcode;
        if (op == kTokNumber || op == kTokIdentifier) {
            materialise();
            hasLeaf = true;
            if (op == kTokNumber) {
                leaf = Leaf{false, item.value};
            } else if (item.variable) {
                leaf = Leaf{true, item.variable->GetBlockOffset()};
            } else {
                leaf = Leaf{false, 0};  // an item without a variable reads 0
            }
        } else if (IsUnaryOpcode(op)) {
            materialise();
            e.Unary(op);
        } else if (op == '?') {
            materialise();
            e.Bytes({0x59, 0x5A});              // pop rcx (true value); pop rdx (condition)
            e.Bytes({0x85, 0xD2});              // test edx, edx
            e.Bytes({0x0F, 0x45, 0xC1});        // cmovne eax, ecx
            inRegisters -= 2;
        } else if (hasLeaf && inRegisters > 0) {
            // The right operand is the leaf, the left one is in EAX.
            if (!e.BinaryWithLeaf(op, leaf)) {
                e.LoadEcx(leaf);
                e.BinaryWithEcx(op);
            }
            hasLeaf = false;
        } else {
            materialise();
            e.Bytes({0x89, 0xC1, 0x58});  // mov ecx, eax; pop rax
            e.BinaryWithEcx(op);
            --inRegisters;
        }
    }
    materialise();
    e.Bytes({0xC3});  // ret
    m_spans.emplace_back(entry, int(m_staging.size()));
    return entry;
}

bool CExprCompiler::Finish()
{
    m_enabled = false;
    FreeExecutable();
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t size = (m_staging.size() + page) / page * page;
    void* p = g_simulateMappingFailure ? MAP_FAILED
                                       : mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    if (!m_staging.empty())
        std::memcpy(p, m_staging.data(), m_staging.size());
    // Never writable and executable at once: the copy is complete before the switch.
    if (mprotect(p, size, PROT_READ | PROT_EXEC) != 0) {
        munmap(p, size);
        return false;
    }
    m_exec = static_cast<uint8_t*>(p);
    m_execSize = size;
    m_enabled = true;
    return true;
}

void CExprCompiler::FreeExecutable()
{
    if (m_exec)
        munmap(m_exec, m_execSize);
    m_exec = nullptr;
    m_execSize = 0;
}

#if defined(__clang__)
__attribute__((no_sanitize("function")))
#endif
int32_t CExprCompiler::Call(const int32_t* block, int entry) const
{
    if (!m_enabled || !m_exec || entry < 0 || size_t(entry) >= m_execSize)
        return 0;
    using Function = int32_t (*)(const int32_t*);
    return reinterpret_cast<Function>(m_exec + entry)(block);
}

#else  // no generator: every code runs in the interpreter

int CExprCompiler::Generate(const CExprCode& /*code*/)
{
    return -1;
}

bool CExprCompiler::Finish()
{
    m_enabled = false;
    return false;
}

void CExprCompiler::FreeExecutable()
{
    m_exec = nullptr;
    m_execSize = 0;
}

int32_t CExprCompiler::Call(const int32_t* /*block*/, int /*entry*/) const
{
    return 0;
}

#endif
