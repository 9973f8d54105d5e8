// The numeric, text and system-exclusive property kinds: format, parse, clamp, step, variants.
#include "props/DisplayOptions.h"
#include "props/PropBool.h"
#include "props/PropEnum.h"
#include "props/PropInt.h"
#include "props/PropIntFix100.h"
#include "props/PropIntFix64.h"
#include "props/PropLyric.h"
#include "props/PropMsbLsb.h"
#include "props/PropPeaveyTrack.h"
#include "props/PropPitch.h"
#include "props/PropPitchOfs.h"
#include "props/PropRPN.h"
#include "props/PropSysx.h"
#include "props/PropText.h"
#include "props/PropWord.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace {

// Starts from "unset" so that a Format which writes nothing shows up as a mismatch; plain empty
// text is a real result here, as an empty CPropSysx must format to "".
std::string Fmt(const CProperty& p)
{
    std::string s = "unset";
    p.Format(s, nullptr);
    return s;
}

// Reads the value back through GetVariant, so every CheckParses and CheckSteps row exercises that
// path too. Booleans leave early because ChangeType would turn true into -1, while the tables
// expect 1.
int32_t I4(const CProperty& p)
{
    CVariant v;
    p.GetVariant(v);
    if (v.vt == VT_BOOL)
        return v.boolVal ? 1 : 0;
    // An EXPECT, because the fatal ASSERT forms need a function returning void. After a failed
    // conversion the test is marked failed and lVal is still returned.
    EXPECT_TRUE(v.ChangeType(VT_I4));
    return v.lVal;
}

// One parse: the text, whether it is accepted, and the value afterwards (the old one when refused).
struct ParseCase {
    const char* text;
    bool accepted;
    int32_t value;
};

// Builds a new property for each row, so an accepted text cannot change the start of the next one.
// A refused row therefore lists the value that make sets: 5 for CPropInt(5, 0, 10) with "11".
void CheckParses(const std::function<std::unique_ptr<CProperty>()>& make, const std::vector<ParseCase>& cases)
{
    for (const auto& c : cases) {
        auto p = make();
        EXPECT_EQ(p->Parse(c.text, nullptr), c.accepted) << "text '" << c.text << "'";
        EXPECT_EQ(I4(*p), c.value) << "text '" << c.text << "'";
    }
}

// The key is a character code: '+' and '-' take the small step, ']' and '[' the large one, whose
// size depends on the property kind and, for CPropRPN, on the display option.
struct StepCase {
    int32_t start;
    int key;
    int32_t expected;
};

// Callers must write the type out, as in CheckSteps<CPropInt>, because T cannot be deduced from a
// lambda through std::function. Each row applies exactly one step to a fresh property.
template <typename T>
void CheckSteps(const std::function<T(int32_t)>& make, const std::vector<StepCase>& cases)
{
    for (const auto& c : cases) {
        T p = make(c.start);
        p.Step(c.key, nullptr);
        EXPECT_EQ(I4(p), c.expected) << "from " << c.start << " key " << char(c.key);
    }
}

TEST(PropBoolTest, ParsesOnlyExactDigits)
{
    // Unlike CPropInt, which skips blanks and stops at the first other character, this kind takes
    // the whole text or nothing, so "01" and " 1" are refused.
    CheckParses([] { return std::make_unique<CPropBool>(0); },
                {{"1", true, 1}, {"0", true, 0}, {"true", false, 0}, {"01", false, 0}, {" 1", false, 0}, {"", false, 0}});
    CPropBool b(1);
    b.Step('+', nullptr);
    EXPECT_EQ(b.m_value, 1);
    b.Step('[', nullptr);
    EXPECT_EQ(b.m_value, 0);
    // Nonzero values other than 1 still show as "1". SetVariant goes further and stores 1 for an
    // incoming 2, as checked below.
    EXPECT_EQ(Fmt(CPropBool(7)), "1");
    CVariant v;
    CPropBool(1).GetVariant(v);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_TRUE(b.SetVariant(CVariant::FromI4(2)));
    EXPECT_EQ(b.m_value, 1);
    // Text that does not convert must leave the value at 1, not reset it to 0.
    EXPECT_FALSE(b.SetVariant(CVariant::FromString("maybe")));
    EXPECT_EQ(b.m_value, 1);
}

TEST(PropIntTest, ParseReadsLikeAtoiAndKeepsToRange)
{
    // Text without digits reads as 0, which is accepted only because 0 lies in the range 0 to 10.
    // The last row does not fit 32 bits and must be refused, not wrapped into a number that might
    // pass.
    CheckParses([] { return std::make_unique<CPropInt>(5, 0, 10); },
                {{"11", false, 5}, {"abc", true, 0}, {"7x", true, 7}, {"  +3", true, 3}, {"-1", false, 5},
                 {"10", true, 10}, {"99999999999", false, 5}});
}

TEST(PropIntTest, StepsClampWithoutOverflow)
{
    // A step past a limit lands on the limit, so 5 with ']' gives 10. A key that is no step key,
    // such as 'x', leaves the value alone.
    CheckSteps<CPropInt>([](int32_t v) { return CPropInt(v, 0, 10); },
                         {{5, ']', 10}, {5, '[', 0}, {9, '+', 10}, {10, '+', 10}, {0, '-', 0}, {5, 'x', 5}});
    // With the full 32-bit range, adding first and comparing afterwards would overflow a signed
    // integer, which is undefined in C++. INT32_MAX - 3 with ']' must end exactly at INT32_MAX.
    CheckSteps<CPropInt>([](int32_t v) { return CPropInt(v, INT32_MIN, INT32_MAX); },
                         {{INT32_MAX, '+', INT32_MAX}, {INT32_MAX - 3, ']', INT32_MAX}, {INT32_MIN, '-', INT32_MIN},
                          {INT32_MIN + 5, '[', INT32_MIN}});
}

TEST(PropIntTest, RangePropsVariantsAndCopies)
{
    CPropInt p(5, -3, 10);
    CProperty *lo = nullptr, *hi = nullptr;
    // Both pointers are dereferenced next, so failure must end the test here. The caller owns the
    // two properties and deletes them.
    ASSERT_TRUE(p.GetRangeProps(&lo, &hi));
    EXPECT_EQ(Fmt(*lo), "-3");
    EXPECT_EQ(Fmt(*hi), "10");
    // The range properties can hold any number.
    EXPECT_TRUE(lo->Parse("-2000000000", nullptr));
    delete lo;
    delete hi;

    EXPECT_FALSE(p.SetVariant(CVariant::FromI4(11)));
    EXPECT_FALSE(p.SetVariant(CVariant::FromString("x")));
    EXPECT_TRUE(p.SetVariant(CVariant::FromString("7")));
    EXPECT_EQ(p.m_value, 7);

    std::unique_ptr<CProperty> c(p.Clone());
    p.m_value = 1;
    // The range is narrowed to 0..2 before the copy, which would shut out the clone's 7. CopyFrom
    // must therefore bring the range along with the value, as the check on m_max shows.
    p.SetRange(0, 2);
    ASSERT_TRUE(p.CopyFrom(*c));
    EXPECT_EQ(p.m_value, 7);
    EXPECT_EQ(p.m_max, 10);
    // The word's value 3 would fit the range of p, so only the difference in class can cause the
    // refusal.
    CPropWord w(3, 0, 9);
    EXPECT_FALSE(p.CopyFrom(w));
    EXPECT_EQ(p.m_value, 7);
}

TEST(PropWordTest, ComparesBeforeNarrowing)
{
    // Cut to 16 bits, -1 would become 65535 and 65536 would become 0, both inside the range. Their
    // refusal shows that the limits are compared at full width.
    CheckParses([] { return std::make_unique<CPropWord>(0, 0, 65535); },
                {{"-1", false, 0}, {"65535", true, 65535}, {"65536", false, 0}});
    // Stepping needs the same care: 65535 + 1 stored in 16 bits would wrap to 0 instead of staying
    // at the maximum.
    CheckSteps<CPropWord>([](int32_t v) { return CPropWord(uint16_t(v), 0, 65535); },
                          {{65535, '+', 65535}, {65530, ']', 65535}, {0, '-', 0}, {5, '[', 0}});
}

TEST(PropIntFix100Test, FormatsHundredths)
{
    // For -50 and -5 the whole part is 0 and carries no sign, so the minus must be written
    // separately to get "-0.50" and "-0.05".
    const std::pair<int32_t, const char*> cases[] = {
        {12345, "123.45"}, {-150, "-1.50"}, {5, "0.05"}, {-5, "-0.05"}, {-50, "-0.50"}, {0, "0.00"}, {100, "1.00"}};
    for (auto [v, text] : cases)
        EXPECT_EQ(Fmt(CPropIntFix100(v, INT32_MIN, INT32_MAX)), text) << v;
}

TEST(PropIntFix100Test, ParsesWholeAndFraction)
{
    // Digits after the second decimal are dropped, so "1.005" gives 100. "1001" means 100100
    // hundredths, above the limit of 100000, and the starting 1 stays.
    CheckParses([] { return std::make_unique<CPropIntFix100>(1, -100000, 100000); },
                {{"-0.5", true, -50}, {" -0.5", true, 50}, {"1.005", true, 100}, {".5", true, 50}, {"2", true, 200},
                 {"-1.25", true, -125}, {"123.45", true, 12345}, {"1001", false, 1}, {"1.5x", true, 105}});
    // The small step is one whole unit, 100 hundredths: 50 goes up to 150, and down it would reach
    // -50 and is held at 0.
    CheckSteps<CPropIntFix100>([](int32_t v) { return CPropIntFix100(v, 0, 1500); },
                               {{50, '-', 0}, {50, '+', 150}, {600, ']', 1500}, {600, '[', 0}});
}

TEST(PropIntFix64Test, FormatsAndParsesSixFractionBits)
{
    // The stored number counts 64ths and is rounded to two decimals: 1/64 = 0.0156 shows as 0.02,
    // and 255/64 = 3.984 as 3.98.
    const std::pair<int32_t, const char*> formats[] = {{64, "1.00"}, {96, "1.50"}, {1, "0.02"}, {255, "3.98"}, {0, "0.00"}};
    for (auto [v, text] : formats)
        EXPECT_EQ(Fmt(CPropIntFix64(v, 0, 255)), text) << v;
    // Parsing rounds to the nearest 64th: 3.98 * 64 = 254.72 gives 255, so the text shown for 255
    // reads back as 255. "0.0" is refused because the minimum here is 1.
    CheckParses([] { return std::make_unique<CPropIntFix64>(64, 1, 255); },
                {{"1.5", true, 96}, {"12.5", true, 96}, {"x.5", false, 64}, {"0.0", false, 64}, {".5", true, 32},
                 {"3.98", true, 255}, {"2", true, 128}, {"", false, 64}, {"1.25", true, 80}});
    CheckSteps<CPropIntFix64>([](int32_t v) { return CPropIntFix64(v, 1, 255); },
                              {{1, '-', 1}, {250, ']', 255}, {64, '+', 65}, {5, '[', 1}});
}

TEST(PropMsbLsbTest, HalvesAndNone)
{
    // The value is the first half times 128 plus the second, so 128 shows as 1:0 and 127:127 is
    // 127 * 128 + 127 = 16383. -1 stands for none and shows without a colon.
    EXPECT_EQ(Fmt(CPropMsbLsb(128, 0)), "1:0");
    EXPECT_EQ(Fmt(CPropMsbLsb(-1, -1)), "-1");
    // A colon or a blank may separate the halves, and each half ends at 127. A lone number is held
    // to the same limit, so "3" is accepted and "200" is not.
    CheckParses([] { return std::make_unique<CPropMsbLsb>(5, 0); },
                {{"1:0", true, 128}, {"1 0", true, 128}, {"200", false, 5}, {"0:128", false, 5}, {"127:127", true, 16383},
                 {"-1", false, 5}, {"3", true, 3}});
    // With a minimum of -1, none becomes a legal value. It is a state of the whole value, so a
    // second half of 5 beside -1 is refused.
    CheckParses([] { return std::make_unique<CPropMsbLsb>(5, -1); },
                {{"-1", true, -1}, {"-1:", true, -1}, {"-1:0", true, -1}, {"-1:-1", true, -1}, {"-1:5", false, 5},
                 {"-2", false, 5}});
    // The large step moves the first half by one, which is 128: 200 becomes 72, while 100 would
    // fall below 0 and stops there.
    CheckSteps<CPropMsbLsb>([](int32_t v) { return CPropMsbLsb(v, 0); },
                            {{0, '-', 0}, {16383, '+', 16383}, {16300, ']', 16383}, {100, '[', 0}, {200, '[', 72}});
    CheckSteps<CPropMsbLsb>([](int32_t v) { return CPropMsbLsb(v, -1); }, {{0, '-', -1}, {-1, '+', 0}});
    CPropMsbLsb m(0, -1);
    EXPECT_FALSE(m.SetVariant(CVariant::FromI4(16384)));
    EXPECT_FALSE(m.SetVariant(CVariant::FromI4(-2)));
    EXPECT_TRUE(m.SetVariant(CVariant::FromI4(-1)));
}

TEST(PropRPNTest, FollowsTheDisplayOption)
{
    // The option is a global, so the destructor puts it back to 0 however the test is left, and
    // later tests see the default.
    struct Restore {
        ~Restore() { RPN_MSB_LSB = 0; }
    } restore;
    RPN_MSB_LSB = 0;
    CPropRPN p(300, 0);
    EXPECT_EQ(Fmt(p), "300");
    p.Step('[', nullptr);
    EXPECT_EQ(p.m_value, 290);
    EXPECT_FALSE(p.Parse("16384", nullptr));
    EXPECT_EQ(p.m_value, 290);

    // The same object now behaves differently, so the option has to be read at each call and not
    // kept from construction. The text for 300 becomes 2 * 128 + 44, and the large step grows from
    // 10 to 128, giving 172.
    RPN_MSB_LSB = 1;
    p.m_value = 300;
    EXPECT_EQ(Fmt(p), "2:44");
    p.Step('[', nullptr);
    EXPECT_EQ(p.m_value, 172);
    EXPECT_TRUE(p.Parse("1:1", nullptr));
    EXPECT_EQ(p.m_value, 129);
    EXPECT_FALSE(p.Parse("0:200", nullptr));
    EXPECT_EQ(p.m_value, 129);
}

enum class EFruit { apple, pear, plum };
enum class EColour { red, green, blue };

TEST(PropEnumTest, CopiesOnlyWithinOneEnumeration)
{
    CPropEnum<EFruit> fruit(1, 0, 2);
    CPropEnum<EColour> colour(2, 0, 2);
    // Both properties hold plain numbers in the same range 0..2, so only the enumeration type can
    // tell them apart.
    EXPECT_FALSE(fruit.CopyFrom(colour));
    EXPECT_EQ(fruit.GetValue(), EFruit::pear);
    CPropEnum<EFruit> other(2, 0, 2);
    EXPECT_TRUE(fruit.CopyFrom(other));
    EXPECT_EQ(fruit.GetValue(), EFruit::plum);
    EXPECT_FALSE(fruit.Parse("3", nullptr));
    fruit.Step(']', nullptr);
    EXPECT_EQ(fruit.GetValue(), EFruit::plum);
    std::unique_ptr<CProperty> c(fruit.Clone());
    // The clone must be of the same instantiation, or CopyFrom would not accept it back.
    EXPECT_NE(dynamic_cast<CPropEnum<EFruit>*>(c.get()), nullptr);
}

TEST(PropTextTest, LengthLimitsParseButNotVariants)
{
    CPropText t("x", 4);
    EXPECT_FALSE(t.Parse("abcde", nullptr));
    EXPECT_EQ(t.m_text, "x");
    EXPECT_TRUE(t.Parse("abcd", nullptr));
    // Four characters, more bytes.
    EXPECT_TRUE(t.Parse("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", nullptr));
    // The limit of 4 counts characters and binds Parse alone; a variant of five characters is
    // stored whole.
    EXPECT_TRUE(t.SetVariant(CVariant::FromString("abcde")));
    EXPECT_EQ(t.m_text, "abcde");
    EXPECT_FALSE(t.CanStep());
    EXPECT_TRUE(t.IsText());
}

TEST(PropLyricTest, LineBreaksRoundTripThroughThePilcrow)
{
    // The line break is shown as the two UTF-8 bytes C2 B6, and Parse must turn them back into one
    // newline.
    CPropLyric l("la\nlee", 32);
    const std::string shown = Fmt(l);
    EXPECT_EQ(shown, "la\xC2\xB6lee");
    CPropLyric back("", 32);
    ASSERT_TRUE(back.Parse(shown.c_str(), nullptr));
    EXPECT_EQ(back.m_text, "la\nlee");
}

TEST(PropSysxTest, ParsesAndFramesHexBytes)
{
    struct Case {
        const char* text;
        bool accepted;
        const char* shown;  // the Format after the parse
    };
    // Missing F0 and F7 are added around the data. A second F0, a byte of 80 or more as data, or
    // bytes after F7 cause a refusal, and blank text is accepted and empties the message.
    const Case cases[] = {
        {"41 10 42 12", true, "F0 41 10 42 12 F7"},
        {"f0 7e f7", true, "F0 7E F7"},
        {"F0 F0 41", false, "F0 01 F7"},
        {"F0 90 F7", false, "F0 01 F7"},
        {"F0 41 F7 42", false, "F0 01 F7"},
        {"123", true, "F0 23 F7"},
        {"", true, ""},
        {"   ", true, ""},
        {"F0 4G", false, "F0 01 F7"},
        {"F7", true, "F0 F7"},
    };
    // No accepted row formats to this message, so finding it afterwards proves that a refused text
    // changed nothing.
    const uint8_t start[] = {0xF0, 0x01, 0xF7};
    for (const auto& c : cases) {
        CPropSysx p(3, start);
        EXPECT_EQ(p.Parse(c.text, nullptr), c.accepted) << c.text;
        EXPECT_EQ(Fmt(p), c.shown) << c.text;
    }
}

TEST(PropSysxTest, LongTextsStopAt255Bytes)
{
    std::string body;
    for (int i = 0; i < 253; ++i)
        body += " 01";
    // A C++ array cannot have zero elements, so one unused byte goes with the count of 0.
    const uint8_t none[] = {0};
    // F0 + 253 data bytes + F7 = 255: the rest of the text is ignored.
    CPropSysx ok(0, none);
    EXPECT_TRUE(ok.Parse(("F0" + body + " F7 55 66").c_str(), nullptr));
    EXPECT_EQ(ok.m_count, 255);
    EXPECT_EQ(ok.m_bytes[254], 0xF7);
    // One more data byte leaves no room for F7.
    CPropSysx bad(0, none);
    // F0 and 254 data bytes already fill all 255 places, so the message could not be closed. It is
    // refused whole and the property stays empty.
    EXPECT_FALSE(bad.Parse(("F0" + body + " 01 F7").c_str(), nullptr));
    EXPECT_EQ(bad.m_count, 0);
}

TEST(PropSysxTest, VariantThatDoesNotParseIsRefused)
{
    const uint8_t start[] = {0xF0, 0x01, 0xF7};
    CPropSysx p(3, start);
    // SetVariant follows the same rules as Parse, framing included: "43 10" below is stored as F0
    // 43 10 F7.
    EXPECT_FALSE(p.SetVariant(CVariant::FromString("F0 90 F7")));
    EXPECT_EQ(Fmt(p), "F0 01 F7");
    EXPECT_TRUE(p.SetVariant(CVariant::FromString("43 10")));
    EXPECT_EQ(Fmt(p), "F0 43 10 F7");
    CVariant v;
    p.GetVariant(v);
    EXPECT_EQ(v.vt, VT_BSTR);
    EXPECT_EQ(v.bstrVal, "F0 43 10 F7");
}

TEST(PropPitchOfsAndTrackGroupTest, FormatParseStep)
{
    // The large step is an octave of 12 semitones and is clamped: 20 with ']' would be 32 and
    // becomes 24.
    CheckSteps<CPropPitchOfs>([](int32_t v) { return CPropPitchOfs(v, -24, 24); },
                              {{0, ']', 12}, {20, ']', 24}, {0, '[', -12}, {-20, '[', -24}, {3, '+', 4}});
    CPropPitchOfs o(0, -24, 24);
    EXPECT_FALSE(o.Parse("25", nullptr));
    EXPECT_TRUE(o.Parse("-7", nullptr));
    EXPECT_EQ(Fmt(o), "-7");
    CProperty *lo = nullptr, *hi = nullptr;
    ASSERT_TRUE(o.GetRangeProps(&lo, &hi));
    EXPECT_EQ(Fmt(*lo) + " " + Fmt(*hi), "-24 24");
    delete lo;
    delete hi;

    EXPECT_EQ(Fmt(CPropPeaveyTrack(9, 1, 97)), "9 - 16");
    // The large step is one group of eight tracks, from 1 to 9; 95 would reach 103 and is held at
    // 97.
    CheckSteps<CPropPeaveyTrack>([](int32_t v) { return CPropPeaveyTrack(v, 1, 97); },
                                 {{1, ']', 9}, {95, ']', 97}, {5, '[', 1}});
}

TEST(PropPitchTest, StepsStayInsideTheKeyboardAndDropTheSpelling)
{
    // Here an octave step is made in full or not at all, so the note name survives: 115 reaches
    // 127, but 116 would need 128 and stays at 116.
    CheckSteps<CPropPitch>([](int32_t v) { return CPropPitch(v, 0); },
                           {{127, '+', 127}, {116, ']', 116}, {115, ']', 127}, {0, '-', 0}, {11, '[', 11}, {12, '[', 0},
                            {60, '+', 61}});
    CPropPitch p(0, 0);
    ASSERT_TRUE(p.Parse("C#4", nullptr));
    // The pitch is read from the property, so the test does not depend on which octave the text's
    // 4 means.
    const int pitch = p.Pitch();
    EXPECT_NE(p.Spelling(), 0);
    std::string shown;
    p.Format(shown, nullptr);
    EXPECT_EQ(shown.substr(0, 2), "C#");
    p.Step('+', nullptr);
    EXPECT_EQ(p.m_value, pitch + 1);
    EXPECT_EQ(p.Spelling(), 0);

    // A question mark in place of the octave gives 128, one above the real pitches. Parse can
    // produce it, but SetVariant refuses it as a number.
    ASSERT_TRUE(p.Parse("c?", nullptr));
    EXPECT_EQ(p.Pitch(), 128);
    EXPECT_FALSE(p.Parse("h3", nullptr));
    EXPECT_EQ(p.Pitch(), 128);
    EXPECT_FALSE(p.SetVariant(CVariant::FromI4(128)));
    EXPECT_TRUE(p.SetVariant(CVariant::FromI4(64)));
    for (int ch : {'C', 'g', '#', '"', '?', ' ', '5'})
        EXPECT_TRUE(p.IsValidChar(ch)) << char(ch);
    for (int ch : {'h', 'Z', ':', '.'})
        EXPECT_FALSE(p.IsValidChar(ch)) << char(ch);
    // Every pitch reads back from its own text.
    for (int v = 0; v < 128; ++v) {
        CPropPitch a(v, -3), b(0, -3);
        std::string t;
        a.Format(t, nullptr);
        ASSERT_TRUE(b.Parse(t.c_str(), nullptr)) << t;
        EXPECT_EQ(b.Pitch(), v) << t;
    }
}

TEST(VariantTest, ConversionsAndStoredForm)
{
    CVariant v = CVariant::FromBool(true);
    ASSERT_TRUE(v.ChangeType(VT_I4));
    // True is stored with all bits set, hence -1. This is why I4 handles booleans before
    // converting.
    EXPECT_EQ(v.lVal, -1);
    CVariant s = CVariant::FromString(" 42 ");
    ASSERT_TRUE(s.ChangeType(VT_I4));
    EXPECT_EQ(s.lVal, 42);
    for (const char* bad : {"", "4 2", "x", "99999999999"}) {
        CVariant b = CVariant::FromString(bad);
        EXPECT_FALSE(b.ChangeType(VT_I4)) << bad;
        // A failed conversion must leave the variant as the string it was.
        EXPECT_EQ(b.vt, VT_BSTR);
    }
}

}  // namespace
