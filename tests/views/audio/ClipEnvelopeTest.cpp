// A clip envelope's numbers as the audio view shows them: values and rows of the envelope area
// in the three mappings, the dB and pan texts, the Node Properties box's hundredths, and the node
// at or before an offset.
#include "audio/AutomationTrack.h"
#include "views/audio/ClipEnvelope.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ClipEnvelope;

TEST(ClipEnvelope, ValuesAndRowsOfTheThreeMappings)
{
    const int top = 10, bottom = 110;
    struct Case {
        int mapping;
        double value;
        int y;
    } cases[] = {
        {kVolume, 0.0, 110},          {kVolume, 1.0, 60},          {kVolume, 2.0, 10},
        {kPanRightOnTop, 0.0, 110},   {kPanRightOnTop, 1.0, 10},   {kPanRightOnTop, 0.25, 85},
        {kPanRightAtBottom, 0.0, 10}, {kPanRightAtBottom, 1.0, 110}, {kPanRightAtBottom, 0.25, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapping " << c.mapping << " value " << c.value);
        EXPECT_EQ(ValueToY(c.mapping, c.value, top, bottom), c.y);
        EXPECT_DOUBLE_EQ(YToValue(c.mapping, c.y, top, bottom), c.value);
    }
    // Rows beyond the area read as its edges; an area without height reads 0.
    EXPECT_DOUBLE_EQ(YToValue(kVolume, -50, top, bottom), 2.0);
    EXPECT_DOUBLE_EQ(YToValue(kPanRightAtBottom, 500, top, bottom), 1.0);
    EXPECT_DOUBLE_EQ(YToValue(kVolume, 10, 10, 10), 0.0);
    // Pan runs downwards unless the setting puts right on top; volume ignores it.
    EXPECT_EQ(MappingOf(kPanId, false), kPanRightAtBottom);
    EXPECT_EQ(MappingOf(kPanId, true), kPanRightOnTop);
    EXPECT_EQ(MappingOf(kVolumeId, true), kVolume);
}

TEST(ClipEnvelope, DecibelAndPanTexts)
{
    struct Case {
        double gain;
        const char* text;
    } decibels[] = {
        {0.0, "-INF"},
        {0.5, "-6.02 dB"},
        {2.0, "6.02 dB"},
        {1.0, "0 dB"},
        {std::pow(10.0, -20.0 / 20), "-20.00 dB"},
        {std::pow(10.0, -123.456 / 20), "-123.5 dB"},  // rounded to four digits
        {std::pow(10.0, 0.4567 / 20), "0.45 dB"},      // four digits, two shown
        {std::pow(10.0, -0.0456 / 20), "-0.04 dB"},
        {std::pow(10.0, 0.004 / 20), "0 dB"},
    };
    for (const Case& c : decibels)
        EXPECT_EQ(DecibelText(c.gain), c.text) << c.gain;
    struct Pan {
        double value;
        const char* text;
    } pans[] = {{0.5, "C"}, {0.0, "100.00% L"}, {1.0, "100.00% R"}, {0.25, "50.00% L"}, {0.505, "1.00% R"}};
    for (const Pan& c : pans)
        EXPECT_EQ(PanText(c.value), c.text) << c.value;
    EXPECT_EQ(ValueText(kVolumeId, 0.5), "-6.02 dB");
    EXPECT_EQ(ValueText(kPanId, 0.5), "C");
}

TEST(ClipEnvelope, NodePropertiesHundredthsRoundTrip)
{
    const int32_t minimum = MinimumVolumeHundredths(16);
    EXPECT_EQ(minimum, -9600);
    // A volume: at most +6.02 dB; silence and anything below the minimum are the minimum, which
    // reads back as silence.
    EXPECT_EQ(VolumeToHundredths(2.0, minimum), 602);
    EXPECT_EQ(VolumeToHundredths(0.5, minimum), -602);
    EXPECT_EQ(VolumeToHundredths(1.0, minimum), 0);
    EXPECT_EQ(VolumeToHundredths(0.0, minimum), minimum);
    EXPECT_EQ(VolumeToHundredths(1e-9, minimum), minimum);
    EXPECT_DOUBLE_EQ(HundredthsToVolume(minimum, minimum), 0.0);
    EXPECT_NEAR(HundredthsToVolume(-602, minimum), 0.5, 1e-4);
    EXPECT_DOUBLE_EQ(HundredthsToVolume(0, minimum), 1.0);
    // A pan position: -100.00 % full left to 100.00 % full right.
    EXPECT_EQ(PanToHundredths(0.0), -10000);
    EXPECT_EQ(PanToHundredths(0.5), 0);
    EXPECT_EQ(PanToHundredths(1.0), 10000);
    EXPECT_DOUBLE_EQ(HundredthsToPan(-10000), 0.0);
    EXPECT_DOUBLE_EQ(HundredthsToPan(2500), 0.625);
}

TEST(ClipEnvelope, NodeAtOrBeforeAnOffset)
{
    CAutomationTrack env;
    EXPECT_EQ(NodeAtOrBefore(env, 0), -1);
    env.Insert(100, 1.0);
    env.Insert(200, 0.5);
    env.Insert(300, 0.0);
    struct Case {
        int64_t offset;
        int node;
    } cases[] = {{99, -1}, {100, 0}, {199, 0}, {200, 1}, {250, 1}, {300, 2}, {100000, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(NodeAtOrBefore(env, c.offset), c.node) << c.offset;
}
