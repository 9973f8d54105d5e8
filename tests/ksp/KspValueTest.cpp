// Conversions between the numeric tags and the unification of operands.
#include "ksp/KspError.h"
#include "ksp/KspValue.h"

#include <gtest/gtest.h>

namespace {

// One conversion and the payload it must end with. The raw bits are compared, not the number they
// read as, so the upper bits that a 16-bit type ignores are checked too.
struct ConvertCase {
    KspValue from;
    EKspType to;
    uint32_t bits;
};

TEST(KspConvert, FollowsTheTable)
{
    // Widening looks only at the low 16 bits. The payload 0x1FFFF is -1 as KSP_INT and
    // sign-extends to 0xFFFFFFFF; as KSP_WORD it is 65535 and zero-extends to 0xFFFF.
    const ConvertCase cases[] = {
        {KspValue::Int(-1), KSP_WORD, 0xFFFFFFFFu},            // relabel keeps the payload
        {KspValue::Int(-1), KSP_LONG, 0xFFFFFFFFu},            // sign-extend
        {KspValue::Make(KSP_INT, 0x1FFFF), KSP_DWORD, 0xFFFFFFFFu},  // upper bits ignored
        {KspValue::Make(KSP_WORD, 0x1FFFF), KSP_LONG, 0xFFFFu},      // zero-extend the low half
        {KspValue::Word(65535), KSP_INT, 65535u},
        {KspValue::Long(70000), KSP_INT, 70000u},              // relabel: reads as 4464
        {KspValue::Dword(0x80000000u), KSP_LONG, 0x80000000u},
        {KspValue::Long(-5), KSP_DWORD, static_cast<uint32_t>(-5)},
    };
    for (const auto& c : cases) {
        KspValue v = c.from;
        ASSERT_TRUE(KspConvert(v, c.to));
        EXPECT_EQ(v.type, c.to);
        EXPECT_EQ(v.bits, c.bits) << "from " << c.from.type << " to " << c.to;
    }
    // 70000 is 0x11170. The conversion keeps all of it, so AsInt has to take the low half, 0x1170,
    // which is 4464.
    KspValue fromLong = KspValue::Long(70000);
    KspConvert(fromLong, KSP_INT);
    EXPECT_EQ(fromLong.AsInt(), 4464);
}

TEST(KspConvert, RefusesStringsAndNil)
{
    KspValue s;
    s.type = KSP_STRING;
    EXPECT_FALSE(KspConvert(s, KSP_INT));
    KspValue nil = KspValue::Nil();
    EXPECT_FALSE(KspConvert(nil, KSP_LONG));
    // A refused conversion must leave the value as it was, so the type is checked again
    // afterwards.
    KspValue n = KspValue::Int(1);
    EXPECT_FALSE(KspConvert(n, KSP_STRING));
    EXPECT_EQ(n.type, KSP_INT);
}

TEST(KspUnify, LeftDecidesUnlessNarrowerThanRight)
{
    // The right type wins only where the left is 16 bits wide and the right 32. At equal width the
    // left wins, even across signedness.
    struct {
        EKspType left, right, both;
    } const cases[] = {
        {KSP_INT, KSP_WORD, KSP_INT},   {KSP_WORD, KSP_INT, KSP_WORD},  {KSP_INT, KSP_LONG, KSP_LONG},
        {KSP_WORD, KSP_DWORD, KSP_DWORD}, {KSP_LONG, KSP_WORD, KSP_LONG}, {KSP_DWORD, KSP_INT, KSP_DWORD},
        {KSP_LONG, KSP_DWORD, KSP_LONG}, {KSP_DWORD, KSP_LONG, KSP_DWORD},
    };
    for (const auto& c : cases) {
        KspValue l = KspValue::Make(c.left, 1), r = KspValue::Make(c.right, 1);
        KspUnify(l, r);
        EXPECT_EQ(l.type, c.both);
        EXPECT_EQ(r.type, c.both);
    }
    // The word 1 under a long -1: the word widens, and -1 + 1 is the long 0.
    KspValue l = KspValue::Long(-1), r = KspValue::Word(1);
    KspUnify(l, r);
    EXPECT_EQ(l.AsLong() + r.AsLong(), 0);
}

TEST(KspUnify, NonNumericRaisesTypesDoNotMatch)
{
    KspValue l = KspValue::Int(1), r = KspValue::Nil();
    // FAIL returns from the test, so a KspUnify that does not throw cannot pass unnoticed.
    try {
        KspUnify(l, r);
        FAIL() << "no error";
    } catch (const ErrorCode& e) {
        EXPECT_EQ(e.GetCode(), KSP_ERR_TYPES);
        EXPECT_EQ(KspLastErrorDetail(), "");
    }
}

TEST(KspErrorReport, CutsAndFormats)
{
    EXPECT_EQ(KspErrorReport(3, ""), "KSP Error 003:\n  Wrong number of arguments");
    EXPECT_EQ(KspErrorReport(3, "while"), "KSP Error 003:\n  Wrong number of arguments\nwhile");
    EXPECT_EQ(KspErrorReport(17, ""), "KSP Error 017:\n  Program called (error):");
    // For code 17 a detail replaces the whole report, heading included, and is cut at 128 bytes;
    // the other reports are cut at 127 with their heading.
    EXPECT_EQ(KspErrorReport(17, "\"boom\""), "\"boom\"");
    EXPECT_EQ(KspErrorReport(17, std::string(200, 'e')), std::string(128, 'e'));
    std::string longReport = KspErrorReport(1, std::string(300, 'n'));
    EXPECT_EQ(longReport.size(), 127u);
    EXPECT_EQ(longReport.rfind("KSP Error 001:\n  Syntax error\nnnn", 0), 0u);
    // A cut never leaves half a character: "é" is two bytes in UTF-8.
    std::string accents;
    for (int i = 0; i < 100; ++i)
        accents += "\xC3\xA9";
    std::string cut = KspErrorReport(1, accents);
    EXPECT_LE(cut.size(), 127u);
    // The heading takes 30 bytes and leaves 97, an odd number, so a whole-character cut can keep
    // at most 96 of them.
    EXPECT_EQ((cut.size() - std::string("KSP Error 001:\n  Syntax error\n").size()) % 2, 0u);
    std::string cut17 = KspErrorReport(17, accents);
    EXPECT_EQ(cut17.size(), 128u);
}

}  // namespace
