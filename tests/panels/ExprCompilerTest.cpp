// Generated code against the interpreter: every operator over the values at the 32-bit edges,
// codes the interpreter fails, W^X of the code buffer, the registers and memory the code
// touches, and variables added to a compiled panel. Without the generator the same tests show
// the interpreter running.
#include "PanelFixture.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>

#if HD_HAVE_CAPSTONE
#include <capstone/capstone.h>
#endif

namespace {

// Each expression is evaluated twice, by CExprCode::Interpret and by Run, and the two must agree,
// so the interpreter is the reference and few expected values are written out. A test first makes
// its variables and expressions, then calls CompileAll, and after that changes values and
// evaluates again. The checks on memory read the process's mapping list, from inside a compile as
// well as after it, and the last test disassembles the entries instead of running them.
// Expectations about entries and the buffer depend on CExprCompiler::IsAvailable, so a build
// without the generator runs the same value checks.
const int32_t kEdges[] = {INT_MIN, INT_MIN + 1, -33, -8, -7, -2, -1, 0, 1, 2, 7, 31, 32, 33, 40, 127, INT_MAX};

// The operators are spliced between two operands with spaces around them, so an entry must be a
// complete binary operator of the language.
const char* const kBinary[] = {"*", "/", "%", "+", "-", "<<", ">>", "<", ">", "<=", ">=",
                               "==", "!=", "&", "^", "|", "&&", "||"};

// The mappings of the process that are writable and executable at once.
std::vector<std::string> WritableExecutableMappings()
{
    std::vector<std::string> bad;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms;
        fields >> range >> perms;
        // A line starts with the address range and then permissions such as "rwxp": index 1 is the
        // write flag and index 2 the execute flag. The size test keeps a short or blank line from
        // being indexed past its end.
        if (perms.size() >= 3 && perms[1] == 'w' && perms[2] == 'x')
            bad.push_back(line);
    }
    return bad;
}

// The permissions of the mapping that holds address.
std::string PermissionsOf(const void* address)
{
    std::ifstream maps("/proc/self/maps");
    std::string line;
    const auto a = reinterpret_cast<uintptr_t>(address);
    while (std::getline(maps, line)) {
        unsigned long lo = 0, hi = 0;
        // Seven characters and the terminator fill the buffer exactly, which is why the scan below
        // is limited to %7s.
        char perms[8] = {};
        // The upper bound of a mapping is exclusive: an address equal to hi belongs to the next
        // mapping, if there is one.
        if (std::sscanf(line.c_str(), "%lx-%lx %7s", &lo, &hi, perms) == 3 && a >= lo && a < hi)
            return perms;
    }
    // An address in no mapping gives an empty string, which no expected permission text equals.
    return "";
}

class CWatchingHost : public CTestPanelHost {
public:
    int ShowProgress(CView* view, int done, int total, const char* text, int flag) override
    {
        // The mappings are sampled while the caller of ShowProgress is still at work, so a mapping
        // that is writable and executable for part of a compile can be caught, which a look
        // afterwards would miss.
        for (const std::string& m : WritableExecutableMappings())
            seen.push_back(m);
        return CTestPanelHost::ShowProgress(view, done, total, text, flag);
    }
    std::vector<std::string> seen;
};

} // namespace

class ExprCompiler : public PanelFixture {
protected:
    // The flag is set on the fixture's host before the test body runs. A test that builds its own
    // host has to set it there again.
    void SetUp() override { host.compile = 1; }

    // Evaluates the code both ways; the generated code must exist where the generator does.
    void ExpectSameBothWays(CExpression* e, const std::string& what)
    {
        // A fatal assertion in a helper leaves the helper alone; the calling test goes on with its
        // next expression.
        ASSERT_NE(e, nullptr) << what;
        CExprCode* code = e->GetCode();
        int32_t interpreted = 0, compiled = 0;
        const int ok = code->Interpret(&interpreted);
        const int ran = code->Run(&compiled);
        // Success must agree even when both fail. The values are compared only after a success,
        // since a failed evaluation has no result to compare.
        EXPECT_EQ(ran, ok) << what;
        if (ok) {
            EXPECT_EQ(compiled, interpreted) << what;
        }
        // Without this check a code that got no entry could pass by being interpreted twice, and
        // the comparison above would say nothing about generated code.
        if (CExprCompiler::IsAvailable() && ok) {
            EXPECT_GE(code->GetCodeEntry(), 0) << what;
        }
    }
};

TEST_F(ExprCompiler, EveryOperatorGivesTheInterpretersResult)
{
    CVariable* a = Var("a", 0);
    CVariable* b = Var("b", 0);
    CVariable* c = Var("c", 0);
    std::vector<std::pair<std::string, CExpression*>> exprs;
    for (const char* op : kBinary) {
        // Both operands in registers, and the right one in place as a slot or a number.
        for (const std::string& text : {std::string("(a + 0) ") + op + " (b + 0)", std::string("a ") + op + " b",
                                         std::string("a ") + op + " 7", std::string("a ") + op + " -1",
                                         std::string("a ") + op + " 0", std::string("a ") + op + " 33"})
            exprs.emplace_back(text, Expr(text.c_str()));
    }
    // Conditionals must evaluate just the chosen branch and leave one value whichever way they go.
    // With a = 0, "a ? 1 / b : b % a" takes the branch that divides by zero.
    for (const char* text : {"-a", "!a", "~a", "a ? b : c", "(a ? b : c) + a * (b ? c : a)", "-(a / b)",
                             "a ? 1 / b : b % a", "!(a < b) == (c || a) && ~b ^ -c"})
        exprs.emplace_back(text, Expr(text));
    // Compiling follows the last Expr. From here on only values change, and the slots stay where
    // they are, so one compile serves every pair below.
    panel.CompileAll(0);
    ASSERT_EQ(panel.GetCodeBuffer().IsEnabled(), CExprCompiler::IsAvailable());
    for (int32_t va : kEdges) {
        for (int32_t vb : kEdges) {
            a->SetValue(va, 1, nullptr, 0);
            b->SetValue(vb, 1, nullptr, 0);
            // Deriving c from the pair avoids a third loop and still gives both outcomes of a
            // condition: a = 7 and b = 2 give c = 5, while equal values give c = 0.
            c->SetValue(va ^ vb, 1, nullptr, 0);
            for (auto& [text, e] : exprs)
                ExpectSameBothWays(e, text + " with a=" + std::to_string(va) + " b=" + std::to_string(vb));
        }
    }
}

TEST_F(ExprCompiler, DivisionByConstantsGivesTheInterpretersQuotients)
{
    CVariable* n = Var("n", 0);
    // The fixed divisors are the signed extremes, the trivial ones, zero, and powers of two with
    // their neighbours on both sides. 641 times 6700417 is 2^32 + 1.
    std::vector<int32_t> divisors = {INT_MIN, -7, -2, -1, 0, 1, INT_MAX, INT_MAX - 1, 1 << 30, (1 << 30) + 1,
                                     (1 << 30) - 1, 65535, 65536, 65537, 641, 6700417, 1000000007};
    for (int32_t d = 2; d <= 70; ++d)
        divisors.push_back(d);
    // The seed is fixed, so a failing divisor or value comes back on the next run. The lambda
    // holds it by reference, and the values drawn further down continue the same sequence.
    uint32_t seed = 71;
    auto next = [&seed]() { seed = seed * 1664525u + 1013904223u; return int32_t(seed); };
    // The shift is made on the unsigned value, so zeros come in from the top and the divisors get
    // smaller as i grows: at i = 29 three bits are left, a number from 0 to 7.
    for (int i = 0; i < 30; ++i)
        divisors.push_back(int32_t(uint32_t(next()) >> (i % 31)));
    std::vector<std::pair<std::string, CExpression*>> exprs;
    // INT_MIN needs its own spelling because -d would overflow for it and 2147483648 is too large
    // for a number in the language. ~2147483647 has exactly its bits.
    for (int32_t d : divisors) {
        // A negative divisor folds into one number.
        const std::string num = d == INT_MIN ? "~2147483647" : d < 0 ? "(-" + std::to_string(-d) + ")" : std::to_string(d);
        for (const char* op : {" / ", " % "}) {
            std::string text = "n" + std::string(op) + num;
            exprs.emplace_back(text, Expr(text.c_str()));
        }
    }
    panel.CompileAll(0);
    std::vector<int32_t> values = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX, INT_MAX - 1, -65536, 65536};
    for (int i = 0; i < 40; ++i)
        values.push_back(next());
    for (int32_t v : values) {
        n->SetValue(v, 1, nullptr, 0);
        for (auto& [text, e] : exprs)
            ExpectSameBothWays(e, text + " with n=" + std::to_string(v));
    }
}

TEST_F(ExprCompiler, ShiftsFollowTheInterpreterBeyond31)
{
    Var("x", 1);
    // A shift uses the low five bits of its count: 40 & 31 is 8, and 1 << 8 is 256. The result is
    // written out here, so an error shared by the interpreter and the generated code would show.
    Var("n", 40);
    CExpression* e = Expr("x << n");
    panel.CompileAll(0);
    int32_t v = 0;
    ASSERT_EQ(e->GetCode()->Run(&v), 1);
    EXPECT_EQ(v, 256);
    EXPECT_EQ(e->GetValue(), 256);
}

TEST_F(ExprCompiler, CodesTheInterpreterFailsGetNoEntry)
{
    std::string wide = "w";
    // Operators of equal precedence group to the right, so all 301 operands are pushed before the
    // first addition is made. The text still parses; it is the evaluation that is refused.
    for (int i = 0; i < 300; ++i)
        wide += " + w";
    CExpression* e = Expr(wide.c_str());
    // Two ordinary expressions are compiled beside the refused one, to show that a code without an
    // entry does not spoil its neighbours.
    CExpression* deep = Expr("w + (w + (w + 1))");
    CExpression* alias = Expr("w");
    panel.CompileAll(0);
    EXPECT_EQ(e->GetCodeEntry(), -1);
    int32_t v = 0;
    EXPECT_EQ(e->GetCode()->Run(&v), 0);
    ExpectSameBothWays(deep, "deep");
    EXPECT_EQ(alias->GetVariable(), panel.FindVariable("w"));
}

TEST_F(ExprCompiler, CodeIsNeverWritableAndExecutableAtOnce)
{
    CWatchingHost watching;
    watching.compile = 1;
    CPanel p(&watching, nullptr);
    // Declared after the panel, the formulas are destroyed before it. The host is declared first
    // and so outlives both.
    std::vector<std::unique_ptr<CDependent>> made;
    for (int i = 0; i < 200; ++i) {
        CFormula* f = nullptr;
        std::string text = "t" + std::to_string(i) + " = a * " + std::to_string(i) + " + b";
        ASSERT_EQ(CFormula::Compile(&p, text.c_str(), &f), 1);
        made.emplace_back(f);
    }
    p.CompileAll(1);
    // The streamed part is evaluated only when the expectation fails, so seen[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(watching.seen.empty()) << watching.seen[0];
    EXPECT_TRUE(WritableExecutableMappings().empty());
    // The mapping checks above hold with or without the generator; what follows needs a code
    // buffer to look at.
    if (!CExprCompiler::IsAvailable())
        return;
    const uint8_t* code = p.GetCodeBuffer().GetExecutableCode();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(PermissionsOf(code).substr(0, 4), "r-xp");
    // A second compile-all maps anew.
    p.CompileAll(0);
    EXPECT_EQ(PermissionsOf(p.GetCodeBuffer().GetExecutableCode()).substr(0, 4), "r-xp");
    EXPECT_TRUE(WritableExecutableMappings().empty());
}

TEST_F(ExprCompiler, RefusedExecutableMemoryLeavesTheInterpreterRunning)
{
    Var("x", 3);
    CFormula* f = Formula("y = (x * 7) % 5");
    // The switch is static and so not tied to this panel. It is turned back right after the one
    // compile it is meant for, or it would reach into later compiles and tests.
    CExprCompiler::SimulateMappingFailure(true);
    panel.CompileAll(0);
    CExprCompiler::SimulateMappingFailure(false);
    EXPECT_FALSE(panel.GetCodeBuffer().IsEnabled());
    EXPECT_EQ(panel.GetCodeBuffer().GetExecutableCode(), nullptr);
    // With x = 4 the formula gives 28 % 5 = 3; with x = 5, after the second compile, it gives 35 %
    // 5 = 0. The starting x = 3 would give 1, so neither expected value can be a leftover.
    panel.FindVariable("x")->SetValue(4, 1, nullptr, 0);
    EXPECT_EQ(f->GetTarget()->GetStoredValue(), 3);
    panel.CompileAll(0);
    EXPECT_EQ(panel.GetCodeBuffer().IsEnabled(), CExprCompiler::IsAvailable());
    panel.FindVariable("x")->SetValue(5, 1, nullptr, 0);
    EXPECT_EQ(f->GetTarget()->GetStoredValue(), 0);
}

TEST_F(ExprCompiler, AVariableAddedToACompiledPanelKeepsValuesRight)
{
    Var("m", 3);
    std::vector<CFormula*> fs;
    for (int i = 0; i < 1000; ++i) {
        // m stays below 7 throughout, so m % 7 is m and formula i is worth m * (i + 1). The sum is
        // then 1000m - (2m + m) = 997m: 4985 for m = 5.
        std::string text = "f" + std::to_string(i) + " = m * " + std::to_string(i) + " + m % 7";
        fs.push_back(Formula(text.c_str()));
    }
    CExpression* sum = Expr("f999 - f1 + m");
    panel.CompileAll(0);
    EXPECT_EQ(panel.GetCodeBuffer().IsEnabled(), CExprCompiler::IsAvailable());
    panel.FindVariable("m")->SetValue(5, 1, nullptr, 0);
    EXPECT_EQ(fs[999]->GetTarget()->GetStoredValue(), 5 * 999 + 5);
    EXPECT_EQ(sum->GetValue(), 5 * 997);  // f999 - (f1 + m)

    // A new variable sorts before the others and moves every slot.
    CFormula* early = Formula("a0 = m + 1");
    // Entries address a variable by its slot in the block, so after the slots move, old entries
    // would read a neighbour's value. The buffer stays off until the next CompileAll, and the
    // values below must be right in the meantime.
    EXPECT_FALSE(panel.GetCodeBuffer().IsEnabled());
    panel.FindVariable("m")->SetValue(6, 1, nullptr, 0);
    EXPECT_EQ(fs[999]->GetTarget()->GetStoredValue(), 6 * 999 + 6);
    EXPECT_EQ(sum->GetValue(), 6 * 997);
    EXPECT_EQ(early->GetTarget()->GetStoredValue(), 7);
    panel.CompileAll(0);
    panel.FindVariable("m")->SetValue(2, 1, nullptr, 0);
    EXPECT_EQ(fs[500]->GetTarget()->GetStoredValue(), 2 * 500 + 2);
    EXPECT_EQ(sum->GetValue(), 2 * 997);
    EXPECT_EQ(early->GetTarget()->GetStoredValue(), 3);
}

#if HD_HAVE_CAPSTONE
// Every entry uses RAX, RCX, RDX (or RSI, R8 to R11), the stack and reads of [rdi + slot] only,
// and every jump stays inside its entry.
TEST_F(ExprCompiler, EntriesTouchOnlyTheirRegistersTheStackAndTheBlock)
{
    if (!CExprCompiler::IsAvailable())
        GTEST_SKIP() << "built without the generator";
    for (const char* v : {"a", "b", "c"})
        Var(v, 1);
    for (int i = 0; i < 40; ++i)
        Var(("pad" + std::to_string(i)).c_str(), i);  // slots beyond a disp8
    std::vector<std::string> texts;
    for (const char* op : kBinary) {
        texts.push_back(std::string("(a + 0) ") + op + " (pad39 + 0)");
        texts.push_back(std::string("a ") + op + " pad39");
        texts.push_back(std::string("b ") + op + " 5");
    }
    texts.push_back("a ? -b : !c");
    texts.push_back("~a ? pad30 : (b ? c : a)");
    for (const std::string& t : texts)
        ASSERT_NE(Expr(t.c_str()), nullptr) << t;
    panel.CompileAll(0);
    // The 43 variables of four bytes make 172 bytes, so the last read that fits starts at 168.
    const int blockBytes = panel.GetVariableCount() * 4;

    csh cs;
    ASSERT_EQ(cs_open(CS_ARCH_X86, CS_MODE_64, &cs), CS_ERR_OK);
    // Without the detail option Capstone does not fill in the operands and register lists that the
    // checks below read.
    cs_option(cs, CS_OPT_DETAIL, CS_OPT_ON);
    // A register is listed in each width the disassembler may report. RBX, RBP and R12 to R15,
    // which the System V convention makes a callee preserve, are absent. RDI is absent too, so it
    // passes as a memory base but not as an operand.
    auto allowedRegister = [](unsigned r) {
        switch (r) {
        case X86_REG_RAX: case X86_REG_EAX: case X86_REG_AX: case X86_REG_AL: case X86_REG_AH:
        case X86_REG_RCX: case X86_REG_ECX: case X86_REG_CX: case X86_REG_CL: case X86_REG_CH:
        case X86_REG_RDX: case X86_REG_EDX: case X86_REG_DX: case X86_REG_DL: case X86_REG_DH:
        case X86_REG_RSI: case X86_REG_ESI:
        case X86_REG_R8: case X86_REG_R9: case X86_REG_R10: case X86_REG_R11:
        case X86_REG_R8D: case X86_REG_R9D: case X86_REG_R10D: case X86_REG_R11D:
        case X86_REG_RSP: case X86_REG_EFLAGS: case X86_REG_RIP:
            return true;
        default:
            return false;
        }
    };
    const uint8_t* base = panel.GetCodeBuffer().GetExecutableCode();
    const auto& spans = panel.GetCodeBuffer().GetEntrySpans();
    // With no spans the loop would check nothing and the test would pass.
    ASSERT_FALSE(spans.empty());
    for (auto [start, end] : spans) {
        cs_insn* insn = nullptr;
        // Giving start as the address makes instruction addresses and jump targets offsets into
        // the buffer, directly comparable with the span.
        size_t n = cs_disasm(cs, base + start, size_t(end - start), uint64_t(start), 0, &insn);
        ASSERT_GT(n, 0u);
        // The disassembler stops at the first byte it cannot decode, so reaching the end of the
        // span shows that the whole entry was read. The closing RET keeps execution from running
        // on into the next entry.
        EXPECT_EQ(insn[n - 1].address + insn[n - 1].size, uint64_t(end)) << "entry " << start;
        EXPECT_EQ(insn[n - 1].id, unsigned(X86_INS_RET));
        for (size_t i = 0; i < n; ++i) {
            const cs_insn& in = insn[i];
            const std::string what = std::string(in.mnemonic) + " " + in.op_str + " in entry " + std::to_string(start);
            EXPECT_NE(in.id, unsigned(X86_INS_CALL)) << what;
            const cs_detail* d = in.detail;
            // These lists hold the registers an instruction uses implicitly, such as RSP for a
            // push; the ones it names are checked as operands below.
            for (int r = 0; r < d->regs_read_count; ++r)
                EXPECT_TRUE(allowedRegister(d->regs_read[r])) << what;
            for (int r = 0; r < d->regs_write_count; ++r)
                EXPECT_TRUE(allowedRegister(d->regs_write[r])) << what;
            for (int o = 0; o < d->x86.op_count; ++o) {
                const cs_x86_op& op = d->x86.operands[o];
                if (op.type == X86_OP_REG) {
                    EXPECT_TRUE(allowedRegister(op.reg)) << what;
                } else if (op.type == X86_OP_MEM) {
                    EXPECT_EQ(op.mem.base, X86_REG_RDI) << what;
                    EXPECT_EQ(op.mem.index, X86_REG_INVALID) << what;
                    EXPECT_EQ(op.mem.segment, X86_REG_INVALID) << what;
                    EXPECT_TRUE(op.mem.disp >= 0 && op.mem.disp + 4 <= blockBytes) << what;
                    EXPECT_EQ(op.size, 4) << what;
                    EXPECT_NE(in.id, unsigned(X86_INS_PUSH)) << what;  // a 64-bit read
                } else if (op.type == X86_OP_IMM && cs_insn_group(cs, &in, X86_GRP_JUMP)) {
                    // A target must lie beyond its own jump, so an entry has no backward jump and
                    // cannot loop.
                    EXPECT_TRUE(op.imm > int64_t(in.address) && op.imm < end) << what;
                }
            }
        }
        cs_free(insn, n);
    }
    cs_close(&cs);
}
#endif
