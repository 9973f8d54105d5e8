// The effects bins in the console: an audio track strip shows its track's insert chain and a main
// strip its output's, a double-click opens the effect's property view named after the track, and
// Delete in the bin takes the effect out of the playing chain and closes its view. Pictures go to
// build/test/test-output/console.
#include "support/AppViewFixture.h"
#include "support/Lv2Path.h"

#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/PlugInClassId.h"
#include "plugins/ui/EffectPropsView.h"
#include "plugins/ui/EffectPropsViewFactory.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/base/AppViews.h"
#include "views/console/AudioTrackStrip.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MainStrip.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <cstring>

namespace {

constexpr const char* kAmpUri = "http://plugin.org.uk/swh-plugins/amp";

FxInfo Amp(const char* name)
{
    FxInfo info{};
    info.clsid = ClassIdFromUri(kAmpUri);
    std::strncpy(info.name, name, sizeof info.name - 1);
    return info;
}

class ConsoleEffectsBin : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterConsoleViewFactory();
        RegisterEffectPropsViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!hd::test::PackageInstalled("swh-lv2"))
            GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
        lv2 = std::make_unique<hd::test::Lv2Path>(home.File("lv2"), std::vector<std::string>{"swh-lv2"});
        CAudChannels::SetCounts(1, 0);
        ASSERT_TRUE(OpenDocument(std::string()));
    }
    void TearDown() override
    {
        AppViewFixture::TearDown();
        CAudChannels::SetCounts(0, 0);
        lv2.reset();
    }
    CConsoleView* OpenConsole()
    {
        if (QMdiSubWindow* current = app->GetMainFrame()->GetMdiArea()->currentSubWindow())
            current->showNormal();
        if (!OpenView(doc, CConsoleViewFactory::kCommand))
            return nullptr;
        QApplication::processEvents();
        return CConsoleView::FromDocument(doc);
    }

    std::unique_ptr<hd::test::Lv2Path> lv2;
};

}  // namespace

TEST_F(ConsoleEffectsBin, TheStripsBinsEditTheirChainsAndOpenTheEffectsViews)
{
    CSeq* song = doc->GetSong();
    CTrack* track = CTrack::Create(song, 1);
    track->SetPort(-1);
    track->SetName("Drums");
    CAudDocument* audio = song->GetAudDocument();
    CAudFxChain* insert = CAudFxChains::GetTrackChain(*audio, 1);
    CAudFxChain* output = CAudFxChains::GetMasterChain(*audio, 0);
    ASSERT_TRUE(insert->Insert(0, Amp("Gain")));
    ASSERT_TRUE(insert->Insert(1, Amp("Trim")));
    ASSERT_TRUE(output->Insert(0, Amp("Master")));
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);

    auto* strip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    CPatchPointCtrl* bin = strip->GetBin();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->GetFxChain(), insert);
    ASSERT_EQ(bin->GetItemCount(), 2);
    EXPECT_EQ(bin->GetItemName(0), "Gain");
    EXPECT_FALSE(bin->GetItemRect(1).isEmpty()) << "both effects show";
    auto* main = dynamic_cast<CMainStrip*>(console->FindStrip(IConsoleStrip::kMainBus, 0));
    ASSERT_NE(main, nullptr);
    CPatchPointCtrl* mainBin = main->GetBin();
    ASSERT_NE(mainBin, nullptr);
    EXPECT_EQ(mainBin->GetFxChain(), output);
    EXPECT_EQ(mainBin->GetItemName(0), "Master");
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "console", "console_effects_bins.png");

    // A double-click on the second effect opens its view, named after the track.
    const uint64_t trim = insert->GetEffect(1);
    QTest::mouseDClick(bin, Qt::LeftButton, {}, bin->GetItemRect(1).center());
    QApplication::processEvents();
    CEffectPropsView* view = CEffectPropsView::FindView(trim);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetTitle(), "Trim [2: Drums]");
    EXPECT_EQ(view->GetKind(), CEffectPropsView::kindTrack);
    QPointer<QMdiSubWindow> frame = view->GetChildFrame();

    // Delete in the bin: out of the chain, the view closed, the song modified.
    doc->SetModifiedFlag(false);
    QTest::mouseClick(bin, Qt::LeftButton, {}, bin->GetItemRect(1).center());
    QTest::keyClick(bin, Qt::Key_Delete);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_EQ(insert->GetCount(), 1);
    FxInfo left{};
    ASSERT_TRUE(insert->GetInfo(0, left));
    EXPECT_STREQ(left.name, "Gain");
    EXPECT_EQ(bin->GetItemCount(), 1);
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(doc->IsModified());

    // The output's effect opens as an output's.
    QTest::mouseDClick(mainBin, Qt::LeftButton, {}, mainBin->GetItemRect(0).center());
    QApplication::processEvents();
    view = CEffectPropsView::FindView(output->GetEffect(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), CEffectPropsView::kindMaster);
}
