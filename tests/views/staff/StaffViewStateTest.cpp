// The staff view's state record written by the frame and read back (the test decodes the bytes
// itself), the older record, a placement-only load, a track that went away, and sizes that do not
// add up, counted so that no track count can wrap them.
#include "StaffViewFixture.h"

#include "platform/sys/File.h"
#include "views/staff/StaffViewState.h"

#include <cstring>

namespace {

int32_t At(const std::vector<uint8_t>& b, size_t offset)
{
    int32_t v = 0;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}

void Put(std::vector<uint8_t>& b, size_t offset, int32_t v)
{
    std::memcpy(b.data() + offset, &v, 4);
}

std::vector<int> EntryTracks(const CStaffView* view)
{
    std::vector<int> tracks;
    for (int i = 0; i < view->GetLayout()->GetTrackEntryCount(); ++i)
        tracks.push_back(view->GetLayout()->GetTrackEntry(i).track);
    return tracks;
}

} // namespace

class StaffViewStateFixture : public StaffViewFixture {
protected:
    // The blupi song with a staff view of tracks 1, 2 and 4.
    CStaffViewFrame* OpenThreeTracks()
    {
        if (!OpenDocument(kBlupi))
            return nullptr;
        CStaffViewFrame* frame = OpenStaff();
        if (!frame)
            return nullptr;
        std::map<int, CTrack*> picked;
        for (int n : {1, 2, 4})
            picked[n] = doc->GetSong()->GetTrack(n);
        return frame->GetStaffView()->ApplyPickedTracks(picked) ? frame : nullptr;
    }

    static std::vector<uint8_t> Save(CStaffViewFrame* frame)
    {
        CMemFile file;
        EXPECT_TRUE(frame->SaveState(file));
        return file.Data();
    }

    static bool Load(CStaffViewFrame* frame, std::vector<uint8_t> bytes, bool legacy, bool placementOnly)
    {
        CMemFile file(bytes);
        return frame->LoadState(file, legacy ? CStaffViewFactory::kOldGuid : CStaffViewFactory::kGuid,
                                static_cast<uint32_t>(bytes.size()), placementOnly);
    }
};

TEST_F(StaffViewStateFixture, TheRecordRoundTripsAndSaysWhatTheViewShows)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    CStaffViewFrame* frame = OpenThreeTracks();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    view->SetDisplayPointSize(33);
    view->ScrollVertically(1, 0);
    view->SetToolKind(CStaffView::ToolErase);

    const std::vector<uint8_t> bytes = Save(frame);
    ASSERT_EQ(bytes.size(), 76u + 4 * 3);
    EXPECT_EQ(At(bytes, 0), 44);                     // the placement's length field
    EXPECT_EQ(At(bytes, 44), 1);                     // snap
    EXPECT_EQ(At(bytes, 56), view->GetStaffDoc()->resolution);
    EXPECT_EQ(At(bytes, 60), 1);                     // first visible staff
    EXPECT_EQ(At(bytes, 64), 33);                    // point size
    EXPECT_EQ(At(bytes, 68), 3);                     // tracks
    EXPECT_EQ(At(bytes, 72), CStaffView::ToolErase); // tool
    EXPECT_EQ(At(bytes, 76), 1);
    EXPECT_EQ(At(bytes, 80), 2);
    EXPECT_EQ(At(bytes, 84), 4);

    // A second view takes the record whole.
    CStaffViewFrame* second = OpenStaff();
    ASSERT_TRUE(second && second != frame);
    CStaffView* other = second->GetStaffView();
    ASSERT_TRUE(Load(second, bytes, false, false));
    EXPECT_EQ(EntryTracks(other), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(other->GetDisplayPointSize(), 33);
    EXPECT_EQ(other->GetFirstVisibleStaff(), 1);
    EXPECT_EQ(other->GetVerticalBar()->value(), 1);
    EXPECT_EQ(other->GetToolKind(), CStaffView::ToolErase);
    EXPECT_EQ(Save(second).size(), bytes.size());
    std::vector<uint8_t> again = Save(second);
    EXPECT_TRUE(std::equal(again.begin() + 44, again.end(), bytes.begin() + 44));
    Grab(second, "state_loaded.png");

    // Placement only: snap, placement and tool, but neither staves nor point size.
    std::vector<uint8_t> other1 = bytes;
    Put(other1, 44, 0);
    Put(other1, 64, 50);
    Put(other1, 72, CStaffView::ToolScrub);
    Put(other1, 76, 0);
    ASSERT_TRUE(Load(second, other1, false, true));
    EXPECT_EQ(EntryTracks(other), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(other->GetDisplayPointSize(), 33);
    EXPECT_FALSE(other->IsSnapOn());
    EXPECT_EQ(other->GetToolKind(), CStaffView::ToolScrub);
}

TEST_F(StaffViewStateFixture, OlderRecordsMissingTracksAndBadSizes)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    CStaffViewFrame* frame = OpenThreeTracks();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    const std::vector<uint8_t> current = Save(frame);

    // The older record: 68 bytes, N at 60, the tool at 64, then the tracks.
    std::vector<uint8_t> legacy(68 + 4 * 2, 0);
    std::memcpy(legacy.data(), current.data(), 44);
    Put(legacy, 44, 1);
    Put(legacy, 60, 2);
    Put(legacy, 64, CStaffView::ToolSelect);
    Put(legacy, 68, 3);
    Put(legacy, 72, 5);
    ASSERT_TRUE(Load(frame, legacy, true, false));
    EXPECT_EQ(EntryTracks(view), (std::vector<int>{3, 5}));
    EXPECT_EQ(view->GetToolKind(), CStaffView::ToolSelect);

    // A track the song no longer has is skipped; the staff kept below the staves there are.
    std::vector<uint8_t> gone = current;
    Put(gone, 60, 5);
    Put(gone, 80, 200);
    ASSERT_TRUE(Load(frame, gone, false, false));
    EXPECT_EQ(EntryTracks(view), (std::vector<int>{1, 4}));
    EXPECT_LT(view->GetFirstVisibleStaff(), view->GetLayout()->GetStaffCount());
    EXPECT_EQ(view->GetVerticalBar()->value(), view->GetFirstVisibleStaff());

    struct Bad {
        const char* what;
        std::vector<uint8_t> bytes;
        bool legacy;
    };
    std::vector<uint8_t> longer = current;
    longer.resize(current.size() + 4);
    std::vector<uint8_t> wraps(76, 0);
    Put(wraps, 68, 0x40000000); // 76 + 4 x N is 76 again in 32 bits
    std::vector<uint8_t> wrapsLegacy(68, 0);
    Put(wrapsLegacy, 60, static_cast<int32_t>(0xC0000000u));
    const Bad bad[] = {
        {"one track too few in the size", std::vector<uint8_t>(current.begin(), current.end() - 4), false},
        {"four bytes too many", longer, false},
        {"shorter than the header", std::vector<uint8_t>(current.begin(), current.begin() + 70), false},
        {"a count that wraps", wraps, false},
        {"an older count that wraps", wrapsLegacy, true},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        EXPECT_FALSE(Load(frame, b.bytes, b.legacy, false));
    }
    // Another kind's identifier is not read.
    CMemFile file(current);
    EXPECT_FALSE(frame->LoadState(file, GUID{}, static_cast<uint32_t>(current.size()), false));
}

TEST_F(StaffViewStateFixture, TrackHintsRenumberTheStavesWithoutALayout)
{
    if (!HaveBlupi())
        GTEST_SKIP() << "planetblupi-music-midi is not installed";
    CStaffViewFrame* frame = OpenThreeTracks();
    ASSERT_TRUE(frame);
    CStaffView* view = frame->GetStaffView();
    // Two tracks removed at 2: 2 and 4 move down, 1 stays.
    view->OnUpdate(nullptr, hintTracksShifted, MakeShiftHintArg(2, -2));
    EXPECT_EQ(EntryTracks(view), (std::vector<int>{1, 0, 2}));
    // One inserted at 0: every track moves up.
    view->OnUpdate(nullptr, hintTracksShifted, MakeShiftHintArg(0, 1));
    EXPECT_EQ(EntryTracks(view), (std::vector<int>{2, 1, 3}));
    // Reordered: old number to new.
    int16_t table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<int16_t>(i);
    table[2] = 7;
    table[3] = 0;
    view->OnUpdate(nullptr, hintTracksRemapped, reinterpret_cast<intptr_t>(table));
    EXPECT_EQ(EntryTracks(view), (std::vector<int>{7, 1, 0}));
}
