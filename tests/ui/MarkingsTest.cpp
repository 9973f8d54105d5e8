// Scale markings: the count sets the array, and an index past it changes nothing.
#include "ui/Markings.h"

#include <gtest/gtest.h>

// Sizes an array of scale markings to two and checks that a new element is blank, that the last
// one can be filled, that indexes 2 and -1 give null and leave the count alone, and that a
// negative count empties the array.
TEST(MarkingsTest, SetMarkingFillsAnElementAndRefusesAnIndexPastTheCount)
{
    CMarkings m;
    m.SetMarkingCount(2);
    ASSERT_EQ(m.GetMarkingCount(), 2);
    EXPECT_TRUE(m.GetMarking(1).label.isEmpty());
    EXPECT_EQ(m.GetMarking(1).value, 0.0f);
    const CMarking* set = m.SetMarking(1, QStringLiteral("0 dB"), 100, 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->label, QStringLiteral("0 dB"));
    EXPECT_EQ(set->flags, 1u);
    EXPECT_EQ(m.SetMarking(2, QStringLiteral("x"), 1, 0), nullptr);
    EXPECT_EQ(m.SetMarking(-1, QStringLiteral("x"), 1, 0), nullptr);
    EXPECT_EQ(m.GetMarkingCount(), 2);
    m.SetMarkingCount(-3);
    EXPECT_EQ(m.GetMarkingCount(), 0);
}
