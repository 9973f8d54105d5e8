// Update mode: the default panel's volume and pan widgets follow the song's controllers up to the
// Now time, a rewind starts the scan again, and MIDI input moves widgets only while it is on.
#include "PanelLiveFixture.h"

#include "panels/model/Action.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/Variable.h"
#include "document/DocFile.h"
#include "support/CommandLine.h"
#include "support/TestPaths.h"

#include <filesystem>
#include <random>
#include <sstream>

namespace {

using PanelUpdateMode = PanelLiveFixture;

// The last value of the controller at or before now on the track, -1 when none.
int LastAtOrBefore(const std::vector<CEvent>& events, int number, int32_t now)
{
    int value = -1;
    for (const CEvent& e : events)
        if (e.GetParamNumber() == number && e.GetTime() <= now)
            value = e.GetParamValue();
    return value;
}

TEST_F(PanelUpdateMode, WidgetsTakeTheLastControllerAtOrBeforeNow)
{
    CSongPanel s;
    // Two tracks of ramps; track 1's events sit in two clips so the merge is exercised.
    std::vector<CEvent> first, second;
    for (int i = 0; i < 40; ++i) {
        first.push_back(Controller(100 + i * 50, 7, i * 3));
        first.push_back(Controller(125 + i * 50, 10, 127 - i * 3));
        second.push_back(Controller(90 + i * 70, i % 2 ? 10 : 7, (i * 5) % 128));
    }
    s.Clip(0, first);
    s.Clip(1, std::vector<CEvent>(second.begin(), second.begin() + 20));
    s.Clip(1, std::vector<CEvent>(second.begin() + 20, second.end()));
    s.Song()->GetTrack(0)->SetVolume(90);
    s.Song()->GetTrack(1)->SetVolume(33);
    CPanel& panel = s.Build({0, 1});
    std::mt19937 random(74);
    std::uniform_int_distribution<int32_t> times(0, 3000);
    for (int n = 0; n < 20; ++n) {
        const int32_t now = times(random);
        SCOPED_TRACE(now);
        s.Song()->SetNow(now);
        panel.UpdateToTime(now, 0);
        for (int track = 0; track < 2; ++track) {
            const std::vector<CEvent>& events = track == 0 ? first : second;
            for (int number : {7, 10}) {
                const int expected = LastAtOrBefore(events, number, now);
                if (expected >= 0) {
                    EXPECT_EQ(s.Controller(track, number)->GetValue(), expected) << "track " << track << " cc " << number;
                }
            }
        }
    }
    // A rewind before the first CC 7 gives the track's volume setting.
    s.Song()->SetNow(50);
    panel.UpdateToTime(50, 0);
    EXPECT_EQ(s.Controller(0, 7)->GetValue(), 90);
    EXPECT_EQ(s.Controller(1, 7)->GetValue(), 33);
}

// The same on a file another program wrote, the reference read back by that program.
TEST_F(PanelUpdateMode, WidgetsFollowAFileMidoWrote)
{
    const std::string script = "/usr/bin/python3 " + hd::test::SourcePath("tests/views/panel/panel_midi.py");
    const std::string path = home.Path() + "/ramps.mid";
    if (RunCommandLine(script + " ramps " + path + " 2>/dev/null").second != 0)
        GTEST_SKIP() << "python3-mido is not available";
    // (track, time, number, value) of every control change as mido reads them.
    std::vector<std::tuple<int, int32_t, int, int>> reference;
    std::istringstream lines(ShellOutput(script + " controllers " + path));
    for (int track, time, number, value; lines >> track >> time >> number >> value;)
        reference.emplace_back(track, time, number, value);
    ASSERT_EQ(reference.size(), 160u);
    CSongPanel s;
    ASSERT_TRUE(OnOpenDocument(s.doc, path));
    ASSERT_EQ(s.Song()->GetTracks().GetCount(), 2);
    CPanel& panel = s.Build({0, 1});
    auto expected = [&](int track, int number, int32_t now) {
        int value = -1;
        for (const auto& [t, time, n, v] : reference)
            if (t == track && n == number && time <= now)
                value = v;
        return value;
    };
    std::mt19937 random(76);
    std::uniform_int_distribution<int32_t> times(0, 3200);
    for (int n = 0; n < 20; ++n) {
        const int32_t now = times(random);
        SCOPED_TRACE(now);
        s.Song()->SetNow(now);
        panel.UpdateToTime(now, 0);
        for (int track = 0; track < 2; ++track)
            for (int number : {7, 10}) {
                const int want = expected(track, number, now);
                if (want >= 0) {
                    EXPECT_EQ(s.Controller(track, number)->GetValue(), want) << "track " << track << " cc " << number;
                }
            }
    }
    // Before the first CC 7 the widget shows the track's volume setting.
    s.Song()->GetTrack(1)->SetVolume(77);
    s.Song()->SetNow(10);
    panel.UpdateToTime(10, 0);
    EXPECT_EQ(s.Controller(1, 7)->GetValue(), 77);
}

TEST_F(PanelUpdateMode, ALaterEventOfOnePassWins)
{
    CSongPanel s;
    s.Clip(0, {Controller(100, 7, 10), Controller(200, 7, 20), Controller(300, 7, 30)});
    CPanel& panel = s.Build({0});
    s.Song()->SetNow(10);
    panel.UpdateToTime(10, 0);
    s.Song()->SetNow(250);
    panel.UpdateToTime(250, 0);
    EXPECT_EQ(s.Controller(0, 7)->GetValue(), 20);
    s.Song()->SetNow(1000);
    panel.UpdateToTime(1000, 0);
    EXPECT_EQ(s.Controller(0, 7)->GetValue(), 30);
}

TEST_F(PanelUpdateMode, NothingMovesWithUpdateModeOff)
{
    CSongPanel s;
    s.Clip(0, {Controller(100, 7, 10)});
    CPanel& panel = s.Build({0});
    CWidget* volume = s.Controller(0, 7);
    const int32_t before = volume->GetValue();
    panel.SetModes(1, 0);
    s.Song()->SetNow(500);
    panel.UpdateToTime(500, 1);
    panel.OnMidiEvent(Controller(0, 7, 3));
    s.Song()->GetTrack(0)->SetVolume(5);
    panel.RefreshActions(-1);
    EXPECT_EQ(volume->GetValue(), before);
    panel.SetModes(1, 1);
    panel.OnMidiEvent(Controller(0, 7, 3));
    EXPECT_EQ(volume->GetValue(), 3);
}

// A window whose capture the test sets: the widget the user holds.
struct CHoldingWindow : IPanelWindow {
    void Invalidate(const SPanelRect&, bool) override {}
    void RedrawValue(CWidget*, int32_t) override {}
    CWidget* GetCaptureWidget() override { return held; }
    void ReleaseCapture() override { held = nullptr; }
    CWidget* GetCurrentWidget() override { return nullptr; }
    void ClearCurrentWidget() override {}
    void GetScrollPos(int* x, int* y) override { *x = *y = 0; }
    CWidget* held = nullptr;
};

TEST_F(PanelUpdateMode, AHeldSliderAndItsGroupStayWhereTheHandPutsThem)
{
    CSongPanel s;
    s.Clip(0, {Controller(100, 7, 10)});
    s.Clip(1, {Controller(100, 7, 20)});
    s.Clip(2, {Controller(100, 7, 30)});
    CPanel& panel = s.Build({0, 1, 2});
    CWidget* held = s.Controller(0, 7);
    CWidget* partner = s.Controller(1, 7);
    CWidget* other = s.Controller(2, 7);
    ASSERT_TRUE(held->JoinGroup(partner, 0));
    const int32_t heldValue = held->GetValue(), partnerValue = partner->GetValue();
    CHoldingWindow window;
    window.held = held;
    panel.SetPanelWnd(&window);
    s.Song()->SetNow(200);
    panel.UpdateToTime(200, 0);
    EXPECT_EQ(held->GetValue(), heldValue);
    EXPECT_EQ(partner->GetValue(), partnerValue);
    EXPECT_EQ(other->GetValue(), 30) << "widgets outside the group follow";
    window.held = nullptr;
    panel.UpdateToTime(200, 1);
    EXPECT_EQ(held->GetValue(), 10);
    EXPECT_EQ(partner->GetValue(), 20);
    panel.SetPanelWnd(nullptr);
}

TEST_F(PanelUpdateMode, ClipsSwappedByAnEditAreFollowed)
{
    // An undo swaps whole clips in and out: the streams must not read the old ones.
    CSongPanel s;
    s.Clip(0, {Controller(100, 7, 10)});
    CPanel& panel = s.Build({0});
    CTrack* track = s.Song()->GetTrack(0);
    CStream::Destroy(track->GetStreams().GetAt(0));
    s.Clip(0, {Controller(100, 7, 44)});
    s.Song()->SetNow(200);
    panel.UpdateToTime(200, 1);
    EXPECT_EQ(s.Controller(0, 7)->GetValue(), 44);
}

} // namespace
