// The panel document: construction, the library's start-up and shut-down, the update bracket,
// marks, RemoveAll, associated tracks and the default panel.
#include "WidgetFixture.h"

#include "panels/model/PanelLibrary.h"
#include "panels/model/WidgetFactory.h"

namespace {

using PanelModel = WidgetFixture;

// Takes a whole panel through its life: construction, library start-up and shut-down, emptying,
// and building a strip for each track of the song. The library's counts run on from panel to
// panel, so tests take a reading first and compare with it. Tests that destroy the fixture's panel
// put a new one in its place before they end. The default-panel tests add song tracks first, then
// build, then find widgets by child index, so the order in which strips and widgets are made is
// part of what they check.
TEST_F(PanelModel, ConstructionLeavesAReadyPanelWithARootOnTrackOne)
{
    CWCluster* root = panel->GetRootCluster();
    ASSERT_TRUE(root && root->GetCtl());
    EXPECT_EQ(root->GetCtl()->GetType(), kWidgetCluster);
    EXPECT_EQ(root->GetPanel(), panel.get());
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_STREQ(root->GetTrackText(), "1");
    EXPECT_TRUE(panel->IsReady());
    EXPECT_FALSE(panel->IsModified());
    int record = 0, update = 0;
    panel->GetModes(&record, &update);
    EXPECT_EQ(record, 1);
    EXPECT_EQ(update, 1);
    SPanelRect r;
    EXPECT_TRUE(panel->GetPanelRect(&r));
    // Marks, name and password.
    panel->SetModified();
    EXPECT_TRUE(panel->IsModified());
    EXPECT_TRUE(panel->IsCustomized());
    EXPECT_EQ(host.modified, 1);
    panel->ClearModified();
    EXPECT_FALSE(panel->IsModified());
    EXPECT_TRUE(panel->IsCustomized());
    panel->SetPassword("  \tsecret ");
    EXPECT_STREQ(panel->GetPassword(), "secret ");
    panel->SetName(nullptr);
    EXPECT_STREQ(panel->GetName(), "");
}

TEST_F(PanelModel, TheLibraryStartsWithTheFirstPanelAndStopsWithTheLast)
{
    ASSERT_EQ(GetLivePanelCount(), 1);
    const SPanelLibraryCounts before = GetPanelLibraryCounts();
    {
        // The block ends the second panel's life before the shut-down count is read, which shows
        // that the library stays up while another panel remains.
        CPanel second(&host, &song);
        EXPECT_EQ(GetLivePanelCount(), 2);
        EXPECT_EQ(GetPanelLibraryCounts().startups, before.startups);  // nothing again
        EXPECT_EQ(GetPanelLibraryCounts().registrations, before.registrations);
    }
    EXPECT_EQ(GetPanelLibraryCounts().shutdowns, before.shutdowns);
    panel.reset();
    EXPECT_EQ(GetLivePanelCount(), 0);
    EXPECT_FALSE(PanelLibraryHasResources());
    EXPECT_EQ(GetPanelLibraryCounts().shutdowns, before.shutdowns + 1);
    // The next panel makes the resources again, measured anew.
    metrics.screen = 600;
    struct Wider : CPinnedMetrics {
        int GetAvgCharWidth() override { return 9; }
    } wider;
    // Installed while no panel lives, because the character width is measured when the library
    // starts and not again for later panels.
    IPanelMetrics::Install(&wider);
    panel = std::make_unique<CPanel>(&host, &song);
    EXPECT_TRUE(PanelLibraryHasResources());
    EXPECT_EQ(GetPanelLibraryCounts().startups, before.startups + 1);
    EXPECT_EQ(GetPanelAvgCharWidth(), 9);
    // The local metrics are about to go out of scope, so the fixture's own have to be back first.
    // Dropping the panel before that makes the next one start the library anew and measure with
    // them.
    panel.reset();
    IPanelMetrics::Install(&metrics);
    panel = std::make_unique<CPanel>(&host, &song);
}

TEST_F(PanelModel, AFailedRegistrationIsRetriedByTheNextPanel)
{
    panel.reset();
    ResetPanelLibraryForTest();
    const int registrations = GetPanelLibraryCounts().registrations;
    CWidgetCtlFactory::FailRegistrationForTest(kWidgetSlider);
    panel = std::make_unique<CPanel>(&host, &song);
    panel.reset();
    panel = std::make_unique<CPanel>(&host, &song);
    // Two panels were made while the slider could not register, and each made one attempt.
    EXPECT_EQ(GetPanelLibraryCounts().registrations, registrations + 2);
    // Minus one is no widget type, so the forced failure ends here. It is static state and would
    // otherwise reach later tests.
    CWidgetCtlFactory::FailRegistrationForTest(-1);
    panel.reset();
    panel = std::make_unique<CPanel>(&host, &song);
    panel.reset();
    panel = std::make_unique<CPanel>(&host, &song);
    // Two more panels but one more attempt: after a registration that succeeded, the next panel
    // does not repeat it.
    EXPECT_EQ(GetPanelLibraryCounts().registrations, registrations + 3);
    // Usable throughout.
    EXPECT_TRUE(Make(kWidgetSlider));
}

TEST_F(PanelModel, RemoveAllKeepsTheRootAndItsProperties)
{
    CWCluster* root = panel->GetRootCluster();
    root->GetCtl()->SetText("Main");
    // Naming a value text creates the variable of that name in the panel, which the FindVariable
    // checks below rely on.
    root->SetValueText("rootvalue");
    CWCluster* strip = MakeCluster();
    Make(kWidgetKnob, strip)->SetValueText("gone");
    Make(kWidgetSlider)->SetValueText("gone2");
    // Selected beforehand, so that the count of 0 afterwards shows that a removed widget also
    // leaves the selection.
    panel->ToggleWidgetSelection(strip);
    ASSERT_TRUE(panel->FindVariable("gone"));
    panel->RemoveAll();
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(panel->GetRootCluster(), root);
    EXPECT_STREQ(root->GetText(), "Main");
    EXPECT_STREQ(root->GetValueText(), "rootvalue");
    EXPECT_EQ(panel->GetSelectedCount(), 0);
    // A variable goes with the last widget that used it. The root keeps its value text, and so its
    // variable stays.
    EXPECT_EQ(panel->FindVariable("gone"), nullptr);
    EXPECT_EQ(panel->FindVariable("gone2"), nullptr);
    EXPECT_TRUE(panel->FindVariable("rootvalue"));
    EXPECT_FALSE(panel->IsUpdating());
    // Only the root's two actions are left.
    EXPECT_EQ(panel->GetActionCount(), 2);
}

TEST_F(PanelModel, AssociatedTracksAreThoseTheSongHas)
{
    Track(4);
    Track(1);
    EXPECT_TRUE(panel->AddTrack(4));
    // Refused because the song has no track 2; a refused track does not enter the list.
    EXPECT_FALSE(panel->AddTrack(2));
    EXPECT_TRUE(panel->AddTrack(1));
    EXPECT_EQ(panel->GetTrackCount(), 2);
    // Listed by track number and not in the order of adding: 4 was added first but stands at index
    // 1.
    EXPECT_EQ(panel->GetTrackNumberAt(0), 1);
    EXPECT_EQ(panel->GetTrackNumberAt(1), 4);
    EXPECT_EQ(panel->GetTrackNumberAt(2), -1);
    panel->ClearTracks();
    EXPECT_EQ(panel->GetTrackCount(), 0);
}

// The strip's widgets as (label, type, y, height, value).
struct SWidgetRow {
    std::string label;
    int type, y, height, value;
    // Memberwise equality lets a test compare a whole strip at once, so a missing, extra or
    // misplaced widget fails as well as a wrong number.
    bool operator==(const SWidgetRow&) const = default;
};

// Lists the children in child order, which makes that order part of every comparison. A null label
// is read as empty text, since a string cannot be built from null.
std::vector<SWidgetRow> Rows(CWCluster* strip)
{
    std::vector<SWidgetRow> rows;
    for (int i = 0; i < strip->GetChildCount(); ++i) {
        CWidget* w = strip->GetChild(i);
        const SPanelRect r = w->GetCtl()->GetRect();
        rows.push_back({w->GetText() ? w->GetText() : "", w->GetCtl()->GetType(), r.top, r.Height(), w->GetValue()});
    }
    return rows;
}

TEST_F(PanelModel, TheDefaultPanelHasAStripPerTrack)
{
    // w = 6, h = 13: K = 13 + 12 + 32 = 57, L = 4 + 32 = 36, S = 3K = 171 at 768 pixels.
    const int w = 6, h = 13, K = 57, L = 36, S = 171;
    Track(0)->SetName("Piano");
    Track(2, -1)->SetVolume(90);  // an audio output
    // The list's order does not matter: the strip for track 0 comes before the one for track 2.
    // The unknown track is left out without failing the build.
    EXPECT_TRUE(panel->BuildDefaultPanel({2, 0, 7}));  // 7 does not exist
    CWCluster* root = panel->GetRootCluster();
    ASSERT_EQ(root->GetChildCount(), 2);
    EXPECT_EQ(panel->GetTrackCount(), 2);
    auto* midi = static_cast<CWCluster*>(root->GetChild(0));
    auto* audio = static_cast<CWCluster*>(root->GetChild(1));
    EXPECT_STREQ(midi->GetText(), "Piano");
    // A track without a name is labelled by its number counted from 1, so index 2 gives "Track 3".
    // The widgets' track numbers count from 1 as well, while the panel's list of associated tracks
    // uses the song's indices.
    EXPECT_STREQ(audio->GetText(), "Track 3");
    // In numbers the rectangle is 3, 3, 46, 411: 36 for the widgets plus 7 makes the strip 43
    // wide. The next strip starts at 46, exactly where this one ends.
    EXPECT_EQ(midi->GetCtl()->GetRect(), (SPanelRect{3, 3, 3 + 6 * w + 7, 3 + L + S + 3 * K + 2 * h + 4}));
    EXPECT_EQ(audio->GetCtl()->GetRect().left, 3 + 6 * w + 7);
    EXPECT_EQ(midi->GetTrackNumber(), 1);
    EXPECT_EQ(audio->GetTrackNumber(), 3);
    // The tops come to 15, 51, 108, 165 and 222. Each widget starts where the one above it ends,
    // for instance 51 + 57 = 108.
    const std::vector<SWidgetRow> wantMidi = {
        {"Mute", kWidgetButton, h + 2, L, 0},
        {"Chorus", kWidgetKnob, h + L + 2, K, 0},
        {"Reverb", kWidgetKnob, h + L + K + 2, K, 0},
        {"Pan", kWidgetKnob, h + L + 2 * K + 2, K, 64},
        {"Volume", kWidgetSlider, h + L + 3 * K + 2, S, 127},
    };
    EXPECT_EQ(Rows(midi), wantMidi);
    // An audio strip has no Chorus or Reverb. Arm stands at 63, inside the room from 51 to 165
    // that those two take on a MIDI strip, so Pan and Volume line up across both strips.
    const std::vector<SWidgetRow> wantAudio = {
        {"Mute", kWidgetButton, h + 2, L, 0},
        {"Arm", kWidgetButton, h + L + 14, L, -1},
        {"Pan", kWidgetKnob, h + L + 2 * K + 2, K, 64},
        {"Volume", kWidgetSlider, h + L + 3 * K + 2, S, 127},
    };
    EXPECT_EQ(Rows(audio), wantAudio);
    // Each widget on its track with its own variable and action.
    CWidget* arm = audio->GetChild(1);
    EXPECT_EQ(arm->GetCtl()->GetMin(), -1);
    EXPECT_EQ(arm->GetCtl()->GetMax(), 2);
    EXPECT_EQ(arm->GetFirstAction().GetActionKind(), kActTrackParam);
    EXPECT_EQ(arm->GetFirstAction().GetTrackParam(), kParamArm);
    // The variable's name joins the track number counted from 1 and the widget's label, which
    // keeps the strips' variables apart.
    EXPECT_EQ(arm->GetValueVariable(), panel->FindVariable("Track3Arm"));
    CWidget* chorus = midi->GetChild(1);
    EXPECT_EQ(chorus->GetFirstAction().GetActionKind(), kActController);
    EXPECT_STREQ(chorus->GetFirstAction().GetFirstText(), "93");
    EXPECT_STREQ(chorus->GetFirstAction().GetSecondText(), "Track1Chorus");
    EXPECT_STREQ(chorus->GetFirstAction().GetChannelText(), "");
    for (CWCluster* strip : {midi, audio})
        for (int i = 0; i < strip->GetChildCount(); ++i) {
            EXPECT_EQ(strip->GetChild(i)->GetCtl()->GetRect().left, strip->GetCtl()->GetRect().left + 3);
            EXPECT_EQ(strip->GetChild(i)->GetCtl()->GetRect().Width(), 6 * w);
            EXPECT_EQ(strip->GetChild(i)->GetTrackNumber(), strip->GetTrackNumber());
        }
    // Building sent nothing and left the tracks' own settings alone.
    EXPECT_TRUE(services.transport.sent.empty());
    // The slider starts at 127 while the track stays at 90: values set during the build must not
    // pass through the actions to the song.
    EXPECT_EQ(song.GetTrack(2)->GetVolume(), 90);
    EXPECT_TRUE(panel->IsReady());
    EXPECT_FALSE(panel->IsUpdating());
    EXPECT_TRUE(midi->GetCtl()->IsActive());

    // Rebuilding on no tracks leaves an empty panel.
    EXPECT_TRUE(panel->BuildDefaultPanel({}));
    EXPECT_EQ(root->GetChildCount(), 0);
    EXPECT_EQ(panel->GetTrackCount(), 2);  // the associated tracks stay until cleared
}

TEST_F(PanelModel, SliderHeightFollowsTheScreen)
{
    Track(0);
    struct Case { int screen, slider; };
    // With K = 57 the slider is 95 high below 500 pixels, 114 from 500 and 171 from 700. The cases
    // stand on both sides of each limit.
    for (const Case& c : {Case{499, 5 * 57 / 3}, Case{500, 2 * 57}, Case{699, 2 * 57}, Case{700, 3 * 57}}) {
        // The same panel is built again with a new screen height, so the height has to be read at
        // each build and not kept from the library's start.
        metrics.screen = c.screen;
        ASSERT_TRUE(panel->BuildDefaultPanel({0}));
        auto* strip = static_cast<CWCluster*>(panel->GetRootCluster()->GetChild(0));
        EXPECT_EQ(strip->GetChild(4)->GetCtl()->GetRect().Height(), c.slider) << c.screen;
    }
}

TEST_F(PanelModel, MuteFollowsTheTrackAndSendsOnceReady)
{
    CTrack* t = Track(0);
    // Muted before the build, so the button's first value of 1 can only come from the track.
    t->SetMute(true);
    ASSERT_TRUE(panel->BuildDefaultPanel({0}));
    auto* strip = static_cast<CWCluster*>(panel->GetRootCluster()->GetChild(0));
    CWidget* mute = strip->GetChild(0);
    EXPECT_EQ(mute->GetValue(), 1);
    // The panel is ready after a build, so this change of the widget goes through its action and
    // unmutes the track.
    mute->SetValue(0, 1, mute, 0);
    EXPECT_FALSE(t->IsMuted());
    // While not ready nothing is sent or changed.
    panel->SetReady(false);
    // The same call with the panel not ready: the track has to stay unmuted.
    mute->SetValue(1, 1, mute, 0);
    EXPECT_FALSE(t->IsMuted());
    panel->SetReady(true);
    t->SetMute(true);
    // Takes the song's index, so 0 is the track that the strip numbers 1.
    panel->TrackChanged(0);
    EXPECT_EQ(mute->GetValue(), 1);
}

} // namespace
