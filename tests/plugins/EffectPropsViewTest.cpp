// The property view of a live effect in the program: opened for an effect of a track's chain with
// its title, a gain typed into its page heard through the chain from the next block, one view per
// effect (a second opening of the active view closes it, of a background one raises it), the view
// following its effect into another chain and closing when the bin removes it or its track goes,
// the 72-byte layout record reattached or closed on load. Pictures under test-output/plugins.
#include "PlugInFixture.h"

#include "support/MouseInput.h"
#include "support/AppViewFixture.h"

#include "audio/AudDocument.h"
#include "document/TunemillDoc.h"
#include "editing/TrackRows.h"
#include "engine/EngineAudBridge.h"
#include "platform/sys/File.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/PlugInClassId.h"
#include "plugins/ui/EffectPropsView.h"
#include "plugins/ui/EffectPropsViewFactory.h"
#include "plugins/ui/EffectsView.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "plugins/ui/PlugInParamPage.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "views/base/AppViews.h"
#include "views/track/TrackViewFactory.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace effectpropsview {

using plugtest::kAmpUri;
constexpr const char* kLatencyUri = "http://plugin.org.uk/swh-plugins/artificialLatency";

FxInfo Info(const char* uri, const char* name)
{
    FxInfo info{};
    info.clsid = ClassIdFromUri(uri);
    std::strncpy(info.name, name, sizeof info.name - 1);
    return info;
}

class EffectPropsViewTest : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterEffectPropsViewFactory();
        RegisterEffectsViewFactory();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!plugtest::PackageInstalled("swh-lv2"))
            GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
        lv2 = std::make_unique<plugtest::Lv2Path>(home.File("lv2"), std::vector<std::string>{"swh-lv2"});
        // The engine's bridge keeps the audio document in step with the song's tracks, as it does
        // once the program has opened JACK (none runs here).
        CEngineAudBridge::Install();
        ASSERT_TRUE(OpenDocument(std::string()));
        song = doc->GetSong();
        audio = song->GetAudDocument();
        ASSERT_NE(audio, nullptr);
        CTrack::Create(song, 0)->SetName("Vocal");
        chain = CAudFxChains::GetTrackChain(*audio, 0);
        ASSERT_NE(chain, nullptr);
        ASSERT_TRUE(chain->Insert(0, Info(kAmpUri, "Reverb")));
        doc->SetModifiedFlag(false);
    }
    void TearDown() override
    {
        AppViewFixture::TearDown();
        CSeqAudBridge::SetFactory(nullptr);
        lv2.reset();
    }
    CEffectPropsView* Open(CAudFxChain& in, int index, int kind)
    {
        FxInfo info{};
        EXPECT_TRUE(in.GetInfo(index, info));
        CAppView* view = CEffectPropsViewFactory::OpenPropsView(doc, in.GetEffect(index), info, kind);
        QApplication::processEvents();
        return dynamic_cast<CEffectPropsView*>(view);
    }
    // Lets posted closes run.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }
    // The chain's gain on a block of 0.25s, as the left side's first sample.
    static float HeardGain(CAudFxChain& c)
    {
        std::vector<float> left(256, 0.25f), right(256, 0.25f);
        c.Process(left.data(), right.data(), 256);
        return left[100] / 0.25f;
    }
    static void Grab(QWidget* w, const char* name)
    {
        const std::string dir = hd::test::BuildPath("test-output/plugins");
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(w->grab().save(QString::fromStdString(dir + "/" + name)));
    }
    // The view's layout record.
    static std::vector<uint8_t> Record(CEffectPropsView& view)
    {
        CMemFile file;
        EXPECT_TRUE(view.SaveState(file));
        std::vector<uint8_t> bytes(static_cast<size_t>(file.GetLength()));
        file.SeekToBegin();
        file.Read(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return bytes;
    }
    // A new view made as a layout makes it, reading the record; the view while it stays open.
    CEffectPropsView* LoadRecord(const std::vector<uint8_t>& bytes, bool& read, const GUID& guid = CEffectPropsViewFactory::kGuid,
                                 bool fromFile = false)
    {
        auto* view = dynamic_cast<CEffectPropsView*>(CEffectPropsViewFactory::Instance()->CreateView(doc));
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        CMemFile file;
        file.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
        file.SeekToBegin();
        QPointer<QMdiSubWindow> frame = view->GetChildFrame();
        read = view->LoadState(file, guid, static_cast<uint32_t>(bytes.size()), fromFile);
        if (!read)
            view->DestroyFrame();
        Settle();
        return frame ? view : nullptr;
    }

    std::unique_ptr<plugtest::Lv2Path> lv2;
    CSeq* song = nullptr;
    CAudDocument* audio = nullptr;
    CAudFxChain* chain = nullptr;
};

// The view over the track's amplifier: its title, and a gain typed into its page reaches the
// playing chain from the next block and marks the song modified.
TEST_F(EffectPropsViewTest, AGainTypedIntoThePageIsHeardFromTheNextBlock)
{
    CEffectPropsView* view = Open(*chain, 0, CEffectPropsView::kindTrack);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetTitle(), "Reverb [1: Vocal]");
    EXPECT_EQ(view->GetChildFrame()->windowTitle().toStdString(), "Reverb [1: Vocal]");
    song->GetTrack(0)->SetName("");
    EXPECT_EQ(view->GetTitle(), "Reverb [Track 1]");
    EXPECT_NEAR(HeardGain(*chain), 1.f, 1e-6f);

    auto* number = dynamic_cast<QDoubleSpinBox*>(view->GetParamPage()->GetNumberField(0));
    ASSERT_NE(number, nullptr) << "the gain has a slider and a number field";
    QLineEdit* field = number->findChild<QLineEdit*>();
    DoubleClick(field, field->rect().center());
    field->selectAll();
    QTest::keyClicks(field, "6");
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(chain->GetParam(0, 0), 6.f);
    EXPECT_NEAR(HeardGain(*chain), std::pow(10.f, 6.f / 20.f), 1e-5f);
    EXPECT_TRUE(doc->IsModified());
    view->GetChildFrame()->showNormal();
    QApplication::processEvents();
    Grab(app->GetMainFrame(), "effect_props_view.png");

    // The effect's preset row: its state saved as a user preset, and loaded back after a change.
    ASSERT_NE(view->GetPresetStore(), nullptr);
    view->GetPresetCombo()->setEditText("Loud");
    QTest::mouseClick(GetDlgItem(view, CEffectPropsView::kSaveId), Qt::LeftButton);
    ASSERT_TRUE(chain->SetParam(0, 0, -3.f));
    const int loud = view->GetPresetCombo()->findText("Loud");
    ASSERT_GE(loud, 0);
    view->GetPresetCombo()->setCurrentIndex(loud);
    emit view->GetPresetCombo()->activated(loud);
    EXPECT_FLOAT_EQ(chain->GetParam(0, 0), 6.f) << "the preset loaded into the playing effect";
    EXPECT_FLOAT_EQ(static_cast<float>(number->value()), 6.f) << "and the page shows it";
    EXPECT_NEAR(HeardGain(*chain), std::pow(10.f, 6.f / 20.f), 1e-5f);
}

// One view per effect: opening it again while it is active closes it; while another window is
// active, raises it.
TEST_F(EffectPropsViewTest, ASecondOpeningClosesTheActiveViewAndRaisesAnother)
{
    CEffectPropsView* view = Open(*chain, 0, CEffectPropsView::kindTrack);
    ASSERT_NE(view, nullptr);
    QMdiArea* area = GetAppMdiArea();
    QPointer<QMdiSubWindow> frame = view->GetChildFrame();
    ASSERT_EQ(area->currentSubWindow(), frame.data());

    // Another window in front: the view comes back to the front, the same one.
    ASSERT_TRUE(chain->Insert(1, Info(kAmpUri, "Second")));
    CEffectPropsView* second = Open(*chain, 1, CEffectPropsView::kindTrack);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(second, view);
    EXPECT_EQ(Open(*chain, 0, CEffectPropsView::kindTrack), view);
    EXPECT_EQ(area->currentSubWindow(), frame.data());

    // Active: closed.
    EXPECT_EQ(Open(*chain, 0, CEffectPropsView::kindTrack), nullptr);
    Settle();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(CEffectPropsView::FindView(chain->GetEffect(0)), nullptr);
    EXPECT_EQ(CEffectPropsView::FindView(chain->GetEffect(1)), second);
}

// The view follows its effect into an aux bus's chain (title and changes with it), and closes when
// the bin deletes the effect.
TEST_F(EffectPropsViewTest, TheViewFollowsItsEffectAndClosesWhenTheBinRemovesIt)
{
    CEffectPropsView* view = Open(*chain, 0, CEffectPropsView::kindTrack);
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> frame = view->GetChildFrame();
    CAudFxChain* bus = CAudFxChains::GetLoopChain(*audio, 0);
    ASSERT_TRUE(chain->Move(0, *bus, 0));
    EXPECT_EQ(view->GetTitle(), "Reverb [Aux  1]");
    ASSERT_TRUE(view->GetParamPage()->findChild<QDoubleSpinBox*>());
    view->GetParamPage()->findChild<QDoubleSpinBox*>()->setValue(-6.0);
    EXPECT_FLOAT_EQ(bus->GetParam(0, 0), -6.f);
    EXPECT_NEAR(HeardGain(*bus), std::pow(10.f, -6.f / 20.f), 1e-5f);

    QWidget parent;
    parent.resize(160, 120);
    auto* bin = new CPatchPointCtrl(doc, &parent);
    bin->setGeometry(10, 10, 130, 100);
    bin->SetFxChain(bus, CPatchPointCtrl::kindAudio);
    parent.show();
    QApplication::processEvents();
    QTest::mouseClick(bin, Qt::LeftButton, {}, bin->GetItemRect(0).center());
    QTest::keyClick(bin, Qt::Key_Delete);
    Settle();
    EXPECT_EQ(bus->GetCount(), 0);
    EXPECT_TRUE(frame.isNull()) << "the view went with its effect";
}

// The layout record names the effect by chain and index; loaded, it reattaches, and a record that
// no longer matches the song closes its view without a word.
TEST_F(EffectPropsViewTest, TheLayoutRecordReattachesOrClosesItsView)
{
    CAudFxChain* out = CAudFxChains::GetMasterChain(*audio, 1);
    ASSERT_TRUE(out->Insert(0, Info(kAmpUri, "A")));
    ASSERT_TRUE(out->Insert(1, Info(kAmpUri, "B")));
    CEffectPropsView* view = Open(*out, 1, CEffectPropsView::kindMaster);
    ASSERT_NE(view, nullptr);
    const std::vector<uint8_t> record = Record(*view);
    ASSERT_EQ(record.size(), 72u);
    int32_t tail[3];
    std::memcpy(tail, record.data() + 60, sizeof tail);
    EXPECT_EQ(tail[0], 2);
    EXPECT_EQ(tail[1], 1);
    EXPECT_EQ(tail[2], 1);
    FxInfo b{};
    ASSERT_TRUE(out->GetInfo(1, b));
    EXPECT_EQ(std::memcmp(record.data() + 44, &b.clsid, 16), 0);
    view->DestroyFrame();
    Settle();

    bool read = false;
    CEffectPropsView* back = LoadRecord(record, read);
    ASSERT_TRUE(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetEffect(), out->GetEffect(1));
    EXPECT_EQ(CEffectPropsView::FindView(out->GetEffect(1)), back);
    const std::vector<uint8_t> again = Record(*back);
    EXPECT_TRUE(std::equal(again.begin() + 44, again.end(), record.begin() + 44)) << "saved again, the same effect";
    back->DestroyFrame();
    Settle();

    // The older record: a boolean for the aux bus.
    CAudFxChain* bus = CAudFxChains::GetLoopChain(*audio, 0);
    ASSERT_TRUE(bus->Insert(0, Info(kAmpUri, "Bus")));
    std::vector<uint8_t> older = record;
    const int32_t loopTail[3] = {7, 0, 0};
    std::memcpy(older.data() + 60, loopTail, sizeof loopTail);
    back = LoadRecord(older, read, CEffectPropsViewFactory::kOlderGuid);
    EXPECT_TRUE(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetKind(), CEffectPropsView::kindLoop);
    EXPECT_EQ(back->GetEffect(), bus->GetEffect(0));
    back->DestroyFrame();
    Settle();

    // The effect at the place changed class, the place or index is gone, or the layout comes from
    // a file: read, and the view closes. A kind out of range or a wrong size is not read.
    FxInfo latency = Info(kLatencyUri, "Delay");
    ASSERT_TRUE(out->Remove(1));
    ASSERT_TRUE(out->Insert(1, latency));
    auto with = [&](int32_t kind, int32_t location, int32_t index) {
        std::vector<uint8_t> bytes = record;
        const int32_t t[3] = {kind, location, index};
        std::memcpy(bytes.data() + 60, t, sizeof t);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool fromFile;
        bool read;
    } const cases[] = {
        {"another class at the place", record, false, true},
        {"an index past the chain", with(2, 1, 5), false, true},
        {"an output without a chain", with(2, 9, 0), false, true},
        {"a track that does not exist", with(0, 40, 0), false, true},
        {"a layout file", with(2, 1, 0), true, true},
        {"a kind out of range", with(3, 1, 1), false, false},
        {"a short record", std::vector<uint8_t>(record.begin(), record.end() - 1), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadRecord(c.bytes, read, CEffectPropsViewFactory::kGuid, c.fromFile), nullptr) << "closed";
        EXPECT_EQ(read, c.read);
    }
    // The first effect's record still reattaches.
    back = LoadRecord(with(2, 1, 0), read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetEffect(), out->GetEffect(0));
}

// A track's chain follows the track to its new number when a row is inserted below it, and goes
// with the track when it is deleted, closing its view: no other track plays it.
TEST_F(EffectPropsViewTest, ATracksChainFollowsItsRenumberingAndGoesWithIt)
{
    CTrack::Create(song, 1)->SetName("Bass");
    CAudFxChain* bass = CAudFxChains::GetTrackChain(*audio, 1);
    ASSERT_TRUE(bass->Insert(0, Info(kAmpUri, "Bass amp")));
    const uint64_t vocalAmp = chain->GetEffect(0), bassAmp = bass->GetEffect(0);
    CEffectPropsView* view = Open(*chain, 0, CEffectPropsView::kindTrack);
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> frame = view->GetChildFrame();

    ASSERT_EQ(InsertTrackRow(doc, 0), ETrackRowResult::Done);
    auto effectOn = [&](int track) {
        CAudFxChain* c = CAudFxChains::FindTrackChain(*audio, track);
        return c && c->GetCount() > 0 ? c->GetEffect(0) : 0;
    };
    EXPECT_EQ(effectOn(0), 0u) << "the new empty row has no effects";
    EXPECT_EQ(effectOn(1), vocalAmp);
    EXPECT_EQ(effectOn(2), bassAmp);
    EXPECT_EQ(view->GetTitle(), "Reverb [2: Vocal]");

    ASSERT_EQ(DeleteTrackRows(doc, doc->GetSelection(), 1), ETrackRowResult::Done);
    Settle();
    EXPECT_EQ(effectOn(1), bassAmp) << "Bass moved down with its chain";
    EXPECT_EQ(effectOn(2), 0u);
    SFxPlace place;
    EXPECT_FALSE(CAudFxChains::FindEffect(*audio, vocalAmp, place)) << "the deleted track's effects went with it";
    EXPECT_TRUE(frame.isNull()) << "and so did the view";
}

// The effects view: opened by its command, a plain window of the song.
TEST_F(EffectPropsViewTest, TheEffectsViewOpensEmpty)
{
    ASSERT_TRUE(OpenView(doc, ID_VIEW_EFFECTS));
    QApplication::processEvents();
    auto* view = dynamic_cast<CEffectsView*>(GetActiveAppView());
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetViewDocument(), doc);
    EXPECT_TRUE(view->findChildren<QWidget*>().isEmpty());
}

}  // namespace effectpropsview
