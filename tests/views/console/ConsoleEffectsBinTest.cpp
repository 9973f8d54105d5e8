// The effects bins in the console: an audio track strip shows its track's insert chain and a main
// strip its output's, a double-click opens the effect's property view named after the track, and
// Delete in the bin takes the effect out of the playing chain and closes its view. An aux strip's
// bin takes an effect from its menu into the bus's chain, which the saved song keeps; a MIDI
// strip's bin puts a MIDI effect into its track's chain; an audio effect dragged from a track's bin
// lands in a bus's and is refused by a MIDI one. Pictures go to build/test/test-output/console and
// build/test/test-output/plugins.
#include "support/MouseInput.h"
#include "support/AppViewFixture.h"
#include "support/Lv2Path.h"

#include "BinMenu.h"

#include "audio/AudChannels.h"
#include "engine/Engine.h"
#include "audio/AudDocument.h"
#include "document/DocFile.h"
#include "engine/MidiEventQueue.h"
#include "engine/MidiFxChain.h"
#include "engine/MidiFxRegistry.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "platform/sys/File.h"
#include "plugins/AudFxChain.h"
#include "plugins/AudFxChains.h"
#include "plugins/PlugIn.h"
#include "plugins/PlugInClassId.h"
#include "plugins/PlugInManager.h"
#include "plugins/ui/EffectPropsView.h"
#include "plugins/ui/EffectPropsViewFactory.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "plugins/ui/PlugInParamPage.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "ui/FakeEdit.h"
#include "views/base/AppViews.h"
#include "views/console/AudioTrackStrip.h"
#include "views/console/AuxStrip.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MainStrip.h"
#include "views/console/MidiTrackStrip.h"
#include "views/track/TrackViewFactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <typeinfo>
#include <vector>

namespace {

constexpr const char* kAmpUri = "http://plugin.org.uk/swh-plugins/amp";

FxInfo Amp(const char* name)
{
    FxInfo info{};
    info.clsid = ClassIdFromUri(kAmpUri);
    std::strncpy(info.name, name, sizeof info.name - 1);
    return info;
}

using namespace binmenu;

class ConsoleEffectsBin : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterConsoleViewFactory();
        RegisterEffectPropsViewFactory();
    }
    // The test MIDI effects in the program's plug-in folder.
    void PrepareHome() override
    {
        std::filesystem::create_directories(home.File("mfx"));
        std::filesystem::copy_file(hd::test::BuildPath(HD_TEST_MFX), home.File("mfx/hd_test_mfx.so"));
        CMidiFxRegistry::Rescan();
    }
    void SetUp() override
    {
        AppViewFixture::SetUp();
        if (HasFatalFailure())
            return;
        if (!hd::test::PackageInstalled("swh-lv2"))
            GTEST_SKIP() << "swh-lv2 is not installed (scripts/deps)";
        lv2 = std::make_unique<hd::test::Lv2Path>(home.File("lv2"), std::vector<std::string>{"swh-lv2"});
        app->GetEngine()->GetAudioChannels().SetCounts(1, 0);
        ASSERT_TRUE(OpenDocument(std::string()));
    }
    void TearDown() override
    {
        AppViewFixture::TearDown();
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

    static std::vector<std::string> Names(const IFxChain& chain)
    {
        std::vector<std::string> names;
        for (int i = 0; i < chain.GetCount(); ++i) {
            FxInfo info{};
            EXPECT_TRUE(chain.GetInfo(i, info));
            names.push_back(info.name);
        }
        return names;
    }
    // An item of the source bin entered and dropped on the target at the point; whether it was taken.
    static bool Drop(CPatchPointCtrl* source, int index, CPatchPointCtrl* target, QPoint at)
    {
        std::unique_ptr<QMimeData> data(source->MakeDragData(index));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        QApplication::processEvents();
        return drop.isAccepted();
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
    DoubleClick(bin, bin->GetItemRect(1).center());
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
    DoubleClick(mainBin, mainBin->GetItemRect(0).center());
    QApplication::processEvents();
    view = CEffectPropsView::FindView(output->GetEffect(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), CEffectPropsView::kindMaster);
}

TEST_F(ConsoleEffectsBin, AnAuxBusBinTakesAnEffectFromItsMenuAndTheSavedSongKeepsIt)
{
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(console->GetAuxContainer(), nullptr);
    CAuxStrip* aux = console->GetAuxContainer()->GetAux(1);
    CPatchPointCtrl* bin = aux->GetBin();
    ASSERT_NE(bin, nullptr) << "a bus offers its chain";
    CAudDocument* audio = doc->GetSong()->GetAudDocument();
    EXPECT_EQ(bin->GetFxChain(), CAudFxChains::GetLoopChain(*audio, 1));
    const int amp = CommandOf(CAudioPlugInManager::GetInstance(), ClassIdFromUri(kAmpUri));
    ASSERT_NE(amp, 0);

    doc->SetModifiedFlag(false);
    ASSERT_TRUE(Choose(bin, Below(bin), amp));
    CAudFxChain* loop = CAudFxChains::FindLoopChain(*audio, 1);
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(loop->GetCount(), 1);
    FxInfo info{};
    ASSERT_TRUE(loop->GetInfo(0, info));
    EXPECT_EQ(info.clsid, ClassIdFromUri(kAmpUri));
    EXPECT_EQ(bin->GetItemCount(), 1);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(CAudFxChains::FindLoopChain(*audio, 0) ? CAudFxChains::FindLoopChain(*audio, 0)->GetCount() : 0, 0)
        << "the other bus keeps none";

    // A double-click opens the effect's view as a bus's.
    DoubleClick(bin, bin->GetItemRect(0).center());
    QApplication::processEvents();
    CEffectPropsView* view = CEffectPropsView::FindView(loop->GetEffect(0));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), CEffectPropsView::kindLoop);

    // Saved and opened again: the bus's chain holds the effect and its strip's bin shows it.
    const std::string path = home.File("aux-effect.sqp");
    ASSERT_TRUE(OnSaveDocument(*doc, path));
    ASSERT_TRUE(app->CloseDocument(doc));
    QApplication::processEvents();
    ASSERT_NE(OpenDocument(path), nullptr);
    audio = doc->GetSong()->GetAudDocument();
    loop = CAudFxChains::FindLoopChain(*audio, 1);
    ASSERT_NE(loop, nullptr);
    ASSERT_EQ(loop->GetCount(), 1);
    ASSERT_TRUE(loop->GetInfo(0, info));
    EXPECT_EQ(info.clsid, ClassIdFromUri(kAmpUri));
    console = OpenConsole();
    ASSERT_NE(console, nullptr);
    bin = console->GetAuxContainer()->GetAux(1)->GetBin();
    ASSERT_NE(bin, nullptr);
    EXPECT_EQ(bin->GetItemCount(), 1);
}

TEST_F(ConsoleEffectsBin, AMidiStripBinPutsMidiEffectsIntoItsTracksChain)
{
    CSeq* song = doc->GetSong();
    CTrack* track = CTrack::Create(song, 2);
    track->SetName("Keys");
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* strip = dynamic_cast<CMidiTrackStrip*>(console->FindTrackStrip(2));
    ASSERT_NE(strip, nullptr);
    CPatchPointCtrl* bin = strip->GetBin();
    ASSERT_NE(bin, nullptr);
    ASSERT_NE(bin->GetFxChain(), nullptr);
    EXPECT_EQ(bin->GetFxChain()->GetKind(), 1);
    EXPECT_EQ(bin->GetItemCount(), 0);
    void* chain = nullptr;
    EXPECT_FALSE(song->GetMidiFxInsert(2, nullptr, &chain, false)) << "no chain until the first effect";
    // The bin sits under the name, the port menu under the bin.
    ASSERT_NE(strip->findChild<CFakeEdit*>(), nullptr);
    EXPECT_GT(bin->y(), strip->findChild<CFakeEdit*>()->geometry().bottom());
    EXPECT_GT(strip->PortButton().y(), bin->geometry().bottom());

    const int octave = CommandNamed(CMidiPlugInManager::GetInstance(), "Octave Up");
    ASSERT_NE(octave, 0);
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(Choose(bin, Below(bin), octave));
    ASSERT_TRUE(song->GetMidiFxInsert(2, nullptr, &chain, false));
    auto* midi = static_cast<CMidiFxChain*>(chain);
    ASSERT_EQ(midi->GetCount(), 1);
    CMidiFxChain::Info info{};
    ASSERT_TRUE(midi->GetPlugInInfo(0, info));
    EXPECT_STREQ(info.name, "Octave Up");
    EXPECT_EQ(bin->GetItemName(0), "Octave Up");
    EXPECT_TRUE(doc->IsModified());

    // Effects changed elsewhere come in with their hint.
    ASSERT_TRUE(midi->InsertPlugIn(0, info.clsid));
    doc->NotifyViews(nullptr, hintMidiFx, -1);
    QApplication::processEvents();
    EXPECT_EQ(bin->GetItemCount(), 2);
}

TEST_F(ConsoleEffectsBin, AnAudioEffectDraggedFromATrackLandsInABusAndNotInAMidiBin)
{
    CSeq* song = doc->GetSong();
    CTrack* drums = CTrack::Create(song, 1);
    drums->SetPort(-1);
    drums->SetName("Drums");
    CTrack::Create(song, 2)->SetName("Keys");
    CAudDocument* audio = song->GetAudDocument();
    CAudFxChain* insert = CAudFxChains::GetTrackChain(*audio, 1);
    ASSERT_TRUE(insert->Insert(0, Amp("Gain")));
    ASSERT_TRUE(insert->Insert(1, Amp("Trim")));
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    CPatchPointCtrl* trackBin = console->FindTrackStrip(1)->GetBin();
    CPatchPointCtrl* midiBin = console->FindTrackStrip(2)->GetBin();
    CPatchPointCtrl* auxBin = console->GetAuxContainer()->GetAux(0)->GetBin();
    ASSERT_TRUE(trackBin && midiBin && auxBin);
    ASSERT_TRUE(Choose(midiBin, Below(midiBin), CommandNamed(CMidiPlugInManager::GetInstance(), "Stretch")));
    const std::vector<std::string> midiBefore = Names(*midiBin->GetFxChain());
    ASSERT_EQ(midiBefore.size(), 1u);
    QWidget* frame = console->GetChildFrame();
    frame->resize(frame->width(), 760);
    QApplication::processEvents();
    GrabTo(frame, "plugins", "console_bins_aux_midi_before_drop.png");

    EXPECT_FALSE(Drop(trackBin, 1, midiBin, Below(midiBin))) << "an audio effect in a MIDI bin";
    EXPECT_EQ(Names(*insert), (std::vector<std::string>{"Gain", "Trim"}));
    EXPECT_EQ(Names(*midiBin->GetFxChain()), midiBefore);
    EXPECT_FALSE(Drop(midiBin, 0, auxBin, Below(auxBin))) << "a MIDI effect in a bus's bin";

    ASSERT_TRUE(Drop(trackBin, 1, auxBin, Below(auxBin)));
    EXPECT_EQ(Names(*insert), (std::vector<std::string>{"Gain"}));
    CAudFxChain* loop = CAudFxChains::FindLoopChain(*audio, 0);
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(Names(*loop), (std::vector<std::string>{"Trim"}));
    EXPECT_EQ(trackBin->GetItemCount(), 1);
    EXPECT_EQ(auxBin->GetItemName(0), "Trim");
    GrabTo(frame, "plugins", "console_bins_aux_midi.png");
}

// Tab in a bin hands the focus on to the strip's next control: the first send of an audio track,
// the port menu of a MIDI track, the send level of a bus.
TEST_F(ConsoleEffectsBin, TabInABinMovesTheFocusToTheStripsNextControl)
{
    CSeq* song = doc->GetSong();
    CTrack::Create(song, 1)->SetPort(-1);
    CTrack::Create(song, 2);
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* audioStrip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    auto* midiStrip = dynamic_cast<CMidiTrackStrip*>(console->FindTrackStrip(2));
    CAuxStrip* aux = console->GetAuxContainer()->GetAux(0);
    ASSERT_TRUE(audioStrip && midiStrip && aux);
    ASSERT_GT(audioStrip->GetSendCount(), 0);
    app->GetMainFrame()->activateWindow();
    QApplication::processEvents();
    struct Row {
        const char* strip;
        CPatchPointCtrl* bin;
        QWidget* next;
    } const rows[] = {{"audio", audioStrip->GetBin(), &audioStrip->SendKnob(0)},
                      {"MIDI", midiStrip->GetBin(), &midiStrip->PortButton()},
                      {"aux", aux->GetBin(), &aux->SendKnob()}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.strip);
        ASSERT_NE(r.bin, nullptr);
        r.bin->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(r.bin->hasFocus());
        QTest::keyClick(r.bin, Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_TRUE(r.next->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    }
}

// Every bin fills with its strip's colour; a new strip colour reaches the items and area of every
// kind of strip's bin.
TEST_F(ConsoleEffectsBin, BinsTakeTheirStripsColour)
{
    CSeq* song = doc->GetSong();
    CTrack* audioTrack = CTrack::Create(song, 1);
    audioTrack->SetPort(-1);
    CTrack::Create(song, 2);
    CAudDocument* audio = song->GetAudDocument();
    ASSERT_TRUE(CAudFxChains::GetTrackChain(*audio, 1)->Insert(0, Amp("Gain")));
    ASSERT_TRUE(CAudFxChains::GetMasterChain(*audio, 0)->Insert(0, Amp("Master")));
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    ASSERT_NE(console->GetAuxContainer(), nullptr);
    CStrip* strips[] = {dynamic_cast<CStrip*>(console->FindTrackStrip(1)), dynamic_cast<CStrip*>(console->FindTrackStrip(2)),
                        console->GetAuxContainer()->GetAux(0), dynamic_cast<CStrip*>(console->FindStrip(IConsoleStrip::kMainBus, 0))};
    // Inside the sunken frame, below the items; inside an item, clear of its frame and its name.
    const auto area = [](CPatchPointCtrl* bin) { return QColor(bin->grab().toImage().pixel(bin->width() / 2, bin->height() - 4)); };
    const auto item = [](CPatchPointCtrl* bin) {
        const QRect r = bin->GetItemRect(0);
        return QColor(bin->grab().toImage().pixel(r.left() + 3, r.bottom() - 2));
    };
    for (CStrip* strip : strips) {
        ASSERT_NE(strip, nullptr);
        CPatchPointCtrl* bin = strip->GetBin();
        ASSERT_NE(bin, nullptr) << typeid(*strip).name();
        EXPECT_EQ(area(bin), QColor(strip->GetColor())) << typeid(*strip).name();
    }
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "plugins", "console_bins_strip_colours.png");

    const COLORREF red = RGB(200, 40, 40);
    strips[0]->SetColor(red);
    QApplication::processEvents();
    EXPECT_EQ(item(strips[0]->GetBin()), QColor(200, 40, 40)) << "a track's items";
    strips[2]->SetColor(red);
    QApplication::processEvents();
    EXPECT_EQ(area(strips[2]->GetBin()), QColor(200, 40, 40)) << "a bus's area";
    const COLORREF green = RGB(40, 160, 60);
    for (CStrip* strip : strips) {
        strip->SetColor(green);
        QApplication::processEvents();
        CPatchPointCtrl* bin = strip->GetBin();
        EXPECT_EQ(area(bin), QColor(40, 160, 60)) << typeid(*strip).name();
        if (bin->GetItemCount() > 0)
            EXPECT_EQ(item(bin), QColor(40, 160, 60)) << typeid(*strip).name();
    }
}

namespace {
// The key the chain's first effect makes of a middle C.
int MidiFxKeyOfMiddleC(CMidiFxChain& chain)
{
    CMidiEventQueue* in = CMidiEventQueue::Create();
    CMidiEventQueue* out = CMidiEventQueue::Create();
    MfxEvent note{};
    note.kind = MfxEvent::Note;
    note.data.note.key = 60;
    note.data.note.velocity = 100;
    note.data.note.duration = 120;
    in->Add(&note);
    IMfxEventFilter* filter = chain.GetPlugIn(0);
    int key = -1;
    if (filter && filter->FilterEvents(0, 479, in, out) == MFX_S_OK && out->Count() == 1)
        key = out->At(0).data.note.key;
    if (filter)
        filter->Release();
    in->Release();
    out->Release();
    return key;
}
} // namespace

// The MIDI effect's view is live: what is typed into its page is what the track's chain plays.
// One view per effect, and it goes with the effect; its layout record finds the effect again.
TEST_F(ConsoleEffectsBin, ADoubleClickOnAMidiEffectOpensItsLiveView)
{
    CSeq* song = doc->GetSong();
    CTrack::Create(song, 2)->SetName("Keys");
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* strip = dynamic_cast<CMidiTrackStrip*>(console->FindTrackStrip(2));
    ASSERT_NE(strip, nullptr);
    CPatchPointCtrl* bin = strip->GetBin();
    ASSERT_NE(bin, nullptr);
    const int octave = CommandNamed(CMidiPlugInManager::GetInstance(), "Octave Up");
    ASSERT_NE(octave, 0);
    ASSERT_TRUE(Choose(bin, Below(bin), octave));
    ASSERT_TRUE(Choose(bin, Below(bin), octave));
    void* found = nullptr;
    ASSERT_TRUE(song->GetMidiFxInsert(2, nullptr, &found, false));
    auto& chain = *static_cast<CMidiFxChain*>(found);
    ASSERT_EQ(chain.GetCount(), 2);
    ASSERT_EQ(MidiFxKeyOfMiddleC(chain), 72);

    const uint64_t effect = bin->GetFxChain()->GetEffect(0);
    ASSERT_NE(effect, 0u);
    EXPECT_NE(effect, bin->GetFxChain()->GetEffect(1));
    DoubleClick(bin, bin->GetItemRect(0).center());
    QApplication::processEvents();
    CEffectPropsView* view = CEffectPropsView::FindView(effect);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetKind(), CEffectPropsView::kindTrack);
    EXPECT_EQ(view->GetTitle(), "Octave Up [3: Keys]");
    EXPECT_EQ(view->GetChildFrame()->windowTitle().toStdString(), "Octave Up [3: Keys]");
    EXPECT_EQ(CEffectPropsView::FindView(bin->GetFxChain()->GetEffect(1)), nullptr) << "only the clicked effect's view";

    // An interval typed into the page: the playing effect moves the note a fifth, the song changed.
    doc->SetModifiedFlag(false);
    auto* interval = dynamic_cast<QSpinBox*>(view->GetParamPage()->GetControl(0));
    ASSERT_NE(interval, nullptr);
    EXPECT_EQ(interval->value(), 12);
    QLineEdit* field = interval->findChild<QLineEdit*>();
    DoubleClick(field, field->rect().center());
    field->selectAll();
    QTest::keyClicks(field, "7");
    QTest::keyClick(field, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(MidiFxKeyOfMiddleC(chain), 67);
    EXPECT_TRUE(doc->IsModified());
    view->GetChildFrame()->showNormal();
    QApplication::processEvents();
    GrabTo(app->GetMainFrame(), "console", "midi_effect_view.png");

    // The layout record names the track and the effect's place and class, and finds it again.
    CMemFile file;
    ASSERT_TRUE(view->SaveState(file));
    ASSERT_EQ(file.GetLength(), CEffectPropsView::kStateSize);
    std::vector<uint8_t> record(CEffectPropsView::kStateSize);
    file.SeekToBegin();
    file.Read(record.data(), static_cast<uint32_t>(record.size()));
    int32_t tail[3];
    std::memcpy(tail, record.data() + 60, sizeof tail);
    EXPECT_EQ(tail[0], CEffectPropsView::kindTrack);
    EXPECT_EQ(tail[1], 2);
    EXPECT_EQ(tail[2], 0);
    view->DestroyFrame();
    QApplication::processEvents();
    ASSERT_EQ(CEffectPropsView::FindView(effect), nullptr);
    auto* back = dynamic_cast<CEffectPropsView*>(CEffectPropsViewFactory::Instance()->CreateView(doc));
    ASSERT_NE(back, nullptr);
    file.SeekToBegin();
    ASSERT_TRUE(back->LoadState(file, CEffectPropsViewFactory::kGuid, CEffectPropsView::kStateSize, false));
    QApplication::processEvents();
    EXPECT_EQ(CEffectPropsView::FindView(effect), back);
    EXPECT_EQ(back->GetTitle(), "Octave Up [3: Keys]");
    back->DestroyFrame();
    QApplication::processEvents();

    // A second double-click finds the open view: the console's window, made active by the click,
    // goes behind it again, and there is still one view of the effect.
    DoubleClick(bin, bin->GetItemRect(0).center());
    QApplication::processEvents();
    view = CEffectPropsView::FindView(effect);
    ASSERT_NE(view, nullptr);
    QPointer<QMdiSubWindow> frame = view->GetChildFrame();
    DoubleClick(bin, bin->GetItemRect(0).center());
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(CEffectPropsView::FindView(effect), view);
    EXPECT_EQ(GetAppMdiArea()->currentSubWindow(), frame.data());
    const auto frames = GetAppMdiArea()->subWindowList();
    EXPECT_EQ(std::count_if(frames.begin(), frames.end(),
                            [](QMdiSubWindow* w) { return w->windowTitle() == "Octave Up [3: Keys]"; }),
              1);
    // Opened from the view's own side while it is the active window, it closes.
    EXPECT_EQ(CEffectPropsViewFactory::OpenPropsView(doc, effect, FxInfo{}, CEffectPropsView::kindTrack), nullptr);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(CEffectPropsView::FindView(effect), nullptr);

    // Opened again, then Delete in the bin: the effect leaves the chain and its view closes.
    DoubleClick(bin, bin->GetItemRect(0).center());
    QApplication::processEvents();
    view = CEffectPropsView::FindView(effect);
    ASSERT_NE(view, nullptr);
    frame = view->GetChildFrame();
    QTest::mouseClick(bin, Qt::LeftButton, {}, bin->GetItemRect(0).center());
    QTest::keyClick(bin, Qt::Key_Delete);
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    EXPECT_EQ(chain.GetCount(), 1);
    EXPECT_TRUE(frame.isNull());
    EXPECT_EQ(CEffectPropsView::FindView(effect), nullptr);
}
