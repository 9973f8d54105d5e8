// The staff settings: stored values, font descriptions, the grid, and one object per document.
#include "notation/StaffAssignment.h"
#include "notation/StaffDoc.h"
#include "platform/profile/PrivateProfile.h"
#include "song/Seq.h"
#include "support/SettingsHome.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(StaffDoc, DefaultsWithoutStoredValues)
{
    SettingsHome home;
    CStaffDoc doc;
    doc.LoadSettings();
    EXPECT_EQ(doc.resolution, 2);
    EXPECT_EQ(doc.fill, 1);
    EXPECT_EQ(doc.trim, 1);
    EXPECT_EQ(doc.beamRests, 0);
    EXPECT_EQ(doc.showPedalEvents, 1);
    EXPECT_EQ(doc.showChordGrids, 1);
    EXPECT_EQ(doc.displayPointSize, 26);
    EXPECT_EQ(doc.rastralPointSize, 26);
    EXPECT_EQ(doc.chanSeparateVoices, 1);
    const int sizes[StaffFontCount] = {192, 192, 192, 256, 192, 256};
    for (int i = 0; i < StaffFontCount; ++i) {
        EXPECT_EQ(doc.fonts[i].face, "Times New Roman");
        EXPECT_EQ(doc.fonts[i].size, sizes[i]);
    }
    EXPECT_EQ(doc.fonts[StaffFontTuplet].bold, 1);
    EXPECT_EQ(doc.fonts[StaffFontTuplet].italic, 1);
}

TEST(StaffDoc, SavedValuesReadBackAndIniValuesAreNeverWritten)
{
    SettingsHome home;
    // This 0 goes straight into the ini file. The 1 set further down must not replace it when the
    // settings are saved, so the second document still reads 0.
    ASSERT_TRUE(WritePrivateProfileInt("WINTUNE", "StaffViewChanSeparateVoices", 0, "TUNEMILL.INI"));
    CStaffDoc doc;
    doc.LoadSettings();
    EXPECT_EQ(doc.chanSeparateVoices, 0);
    doc.SetResolution(3);
    doc.fill = 0;
    doc.beamRests = 1;
    doc.SetPointSize(40);
    // The argument is an index, not a size: 7 gives 18 points and leaves the display size of 40
    // alone.
    doc.SetRastralSize(7);
    doc.fonts[StaffFontLyric] = StaffFontDesc{"Serif", 300, 1, 1, 2};
    doc.chanSeparateVoices = 1;
    doc.SaveSettings();

    CStaffDoc again;
    again.LoadSettings();
    EXPECT_EQ(again.resolution, 3);
    EXPECT_EQ(again.fill, 0);
    EXPECT_EQ(again.beamRests, 1);
    EXPECT_EQ(again.displayPointSize, 40);
    EXPECT_EQ(again.rastralIndex, 7);
    EXPECT_EQ(again.rastralPointSize, 18);
    EXPECT_EQ(again.fonts[StaffFontLyric].face, "Serif");
    EXPECT_EQ(again.fonts[StaffFontLyric].size, 300);
    EXPECT_EQ(again.fonts[StaffFontLyric].charSet, 2);
    EXPECT_EQ(again.chanSeparateVoices, 0);
}

// Parts missing from the text keep the values already in the description, and a bold value of 7 is
// stored as 1.
TEST(StaffDoc, FontDescriptionsReadToTheFirstMissingPart)
{
    struct {
        const char* text;
        StaffFontDesc expected;
    } cases[] = {
        {"", {"Old", 100, 1, 1, 3}},
        {"Face,250", {"Face", 250, 1, 1, 3}},
        {"Face,250,0", {"Face", 250, 0, 1, 3}},
        {"Face,250,7,0,128", {"Face", 250, 1, 0, 128}},
    };
    for (const auto& c : cases) {
        StaffFontDesc d{"Old", 100, 1, 1, 3};
        ParseFontDesc(c.text, d);
        EXPECT_EQ(d.face, c.expected.face) << c.text;
        EXPECT_EQ(d.size, c.expected.size) << c.text;
        EXPECT_EQ(d.bold, c.expected.bold) << c.text;
        EXPECT_EQ(d.italic, c.expected.italic) << c.text;
        EXPECT_EQ(d.charSet, c.expected.charSet) << c.text;
    }
    // A stored text beyond 95 characters is cut, never overrun.
    std::string longFace(300, 'x');
    StaffFontDesc d;
    // The cut after 95 characters also removes the comma and the number behind it, so the 250 is
    // never read.
    ParseFontDesc((longFace + ",250").c_str(), d);
    EXPECT_EQ(d.face, std::string(95, 'x'));
    EXPECT_EQ(d.size, 0);
}

// A whole note is 4 * 120 = 480 ticks, and a sixteenth of it is the grid step of 30. With a
// timebase of 480 the step becomes 1920 / 16 = 120.
TEST(StaffDoc, GridFollowsResolutionAndTimebase)
{
    CStaffDoc doc;
    doc.SetTimebase(120);
    doc.SetResolution(2);
    EXPECT_EQ(doc.gridTicks, 30);
    EXPECT_EQ(doc.halfGridTicks, 15);
    EXPECT_EQ(doc.gridFraction[1], 16);
    doc.OnTimebaseChanged(13, 480 << 16); // other hints do nothing
    EXPECT_EQ(doc.gridTicks, 30);
    // Hint 14 announces a new timebase, which travels in the upper 16 bits of the value.
    doc.OnTimebaseChanged(14, 480 << 16);
    EXPECT_EQ(doc.timebase, 480);
    EXPECT_EQ(doc.gridTicks, 120);
    EXPECT_EQ(doc.halfGridTicks, 60);
}

TEST(StaffDoc, OutOfRangeSizesTakeTheirDefaults)
{
    CStaffDoc doc;
    // Point sizes from 7 to 128 are accepted; the neighbours on both sides of that range fall back
    // to 26.
    const int points[][2] = {{6, 26}, {7, 7}, {128, 128}, {129, 26}};
    for (auto [in, out] : points) {
        doc.SetPointSize(in);
        EXPECT_EQ(doc.displayPointSize, out) << in;
    }
    // Index 3 and the fallback index 2 both give 26 points, so the size alone would not show which
    // one was taken; the index is compared as well.
    const int rastral[][3] = {{-1, 2, 26}, {3, 3, 26}, {8, 8, 13}, {9, 2, 26}};
    for (auto [in, index, size] : rastral) {
        doc.SetRastralSize(in);
        EXPECT_EQ(doc.rastralIndex, index) << in;
        EXPECT_EQ(doc.rastralPointSize, size) << in;
    }
}

// Views and documents are told apart by address alone, so plain ints can stand for both. The third
// view shares the song but not the document, and therefore gets an object of its own.
TEST(StaffDoc, OnePerDocumentSharedByItsViewsAndGoneWithTheLast)
{
    SettingsHome home;
    CSeq* song = CSeq::Create();
    int document = 0, other = 0, view1 = 0, view2 = 0, view3 = 0;
    CStaffDoc* a = AttachStaffDoc(&view1, &document, song);
    CStaffDoc* b = AttachStaffDoc(&view2, &document, song);
    CStaffDoc* c = AttachStaffDoc(&view3, &other, song);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    a->SetResolution(1);
    EXPECT_EQ(FindStaffDoc(&view2)->resolution, 1);
    // Saved while the object still exists, because its resolution is lost with the last view; the
    // fresh object below reads the 1 stored here.
    a->SaveSettings();
    DetachStaffDoc(&view1);
    EXPECT_EQ(FindDocumentStaffDoc(&document), b);
    DetachStaffDoc(&view2);
    EXPECT_EQ(FindDocumentStaffDoc(&document), nullptr);
    EXPECT_EQ(FindStaffDoc(&view2), nullptr);
    // A new view of the song starts from the stored values.
    CStaffDoc* fresh = AttachStaffDoc(&view1, &document, song);
    EXPECT_EQ(fresh->resolution, 1);
    DetachStaffDoc(&view1);
    DetachStaffDoc(&view3);
    CSeq::Destroy(song);
}

TEST(StaffDoc, PreScanCountLimits)
{
    SettingsHome home;
    // The count is kept within 1 to 1024, and -1 lands on the upper limit, not on the lower one.
    const int cases[][2] = {{0, 1}, {1, 1}, {16, 16}, {1024, 1024}, {5000, 1024}, {-1, 1024}};
    for (auto [value, count] : cases) {
        ASSERT_TRUE(WritePrivateProfileInt("WINTUNE", "StaffViewPreScanMeasures", value, "TUNEMILL.INI"));
        ReadPreScanSetting();
        EXPECT_EQ(GetPreScanCount(), count) << value;
    }
    // The count belongs to no object of this test, so without this the last case's 1024 would stay
    // in force for later tests.
    SetPreScanCount(16);
}

} // namespace
