// The views' context menus offer the effect plug-ins, as the Edit menu does: the program in-process,
// the track view's clip pane right-clicked on a MIDI clip, a plug-in chosen from its popup with
// the mouse, and its dialog answered OK; the edit is one undo step named after the plug-in.
#include "PlugInFixture.h"

#include "support/AppViewFixture.h"
#include "support/ModalAnswer.h"

#include "editing/TrkEvtSelection.h"
#include "engine/MidiFxChain.h"
#include "views/base/CmdUI.h"
#include "editing/UndoAction.h"
#include "editing/UndoHistory.h"
#include "platform/ui/Wnd.h"
#include "resources/CommandIds.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "views/track/ClipsView.h"
#include "views/track/TrackViewFactory.h"
#include "views/track/TrackViewFrame.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

namespace {

class PlugInContextMenus : public AppViewFixture {
protected:
    void RegisterFactories() override { RegisterTrackViewFactory(); }
    void PrepareHome() override
    {
        std::filesystem::create_directories(home.File("mfx"));
        std::filesystem::copy_file(hd::test::BuildPath(HD_TEST_MFX), home.File("mfx/hd_test_mfx.so"));
        CMidiFxRegistry::Rescan();
        // One LV2 package, so that the audio popup is small and known.
        if (plugtest::PackageInstalled("swh-lv2"))
            lv2 = std::make_unique<plugtest::Lv2Path>(home.File("lv2"), std::vector<std::string>{"swh-lv2"});
        else
            setenv("LV2_PATH", home.Path().c_str(), 1);
        ResetPlugInDiscovery(true);
        CLv2World::Get();  // read, as the program's start has read them by the time a menu opens
    }
    void TearDown() override
    {
        AppViewFixture::TearDown();
        lv2.reset();
        ResetPlugInDiscovery(true);
        CMidiFxRegistry::Rescan();
    }
    static QAction* Item(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                return a;
        return nullptr;
    }

    // A clip of the events on track 1 of the open document.
    CStream* ClipWith(const std::vector<CEvent>& events)
    {
        CSeq* song = doc->GetSong();
        CTrack* track = song->GetTrack(1) ? song->GetTrack(1) : CTrack::Create(song, 1);
        CStream* clip = CStream::Create(track, 4, true);
        for (const CEvent& e : events)
            clip->AppendEvent(e);
        return clip;
    }

    std::unique_ptr<plugtest::Lv2Path> lv2;
};

TEST_F(PlugInContextMenus, TheClipPaneOffersBothPopupsAndRunsTheChosenPlugIn)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    auto* frame = dynamic_cast<CTrackViewFrame*>(app->GetFrameOf(doc));
    ASSERT_NE(frame, nullptr);
    CSeq* song = doc->GetSong();
    CStream* clip = ClipWith({plugtest::NoteAt(0, 60, 240), plugtest::NoteAt(480, 64, 240)});
    doc->GetSelection()->SelectStream(clip);
    QApplication::processEvents();
    CClipsView* pane = frame->GetClipsPane();
    ASSERT_NE(pane, nullptr);

    std::vector<std::string> top, midi, audio;
    bool clicked = false, answered = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && clicked && !answered) {
            answered = true;
            GrabTo(modal, "plugins", "context-menu-dialog.png");
            QTest::mouseClick(static_cast<QAbstractButton*>(GetDlgItem(modal, IDOK)), Qt::LeftButton);
            return;
        }
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || clicked)
            return;
        if (top.empty()) {
            for (QAction* a : menu->actions())
                top.push_back(a->isSeparator() ? "-" : a->text().toStdString());
            QAction* midiItem = Item(menu, QStringLiteral("&MIDI Effects"));
            QAction* audioItem = Item(menu, QStringLiteral("A&udio Effects"));
            if (audioItem && audioItem->menu())
                for (QAction* a : audioItem->menu()->actions())
                    audio.push_back(a->text().toStdString());
            if (!midiItem || !midiItem->menu()) {
                menu->close();
                return;
            }
            for (QAction* a : midiItem->menu()->actions())
                midi.push_back(a->text().toStdString());
            // Pointing at the item opens its popup.
            menu->setActiveAction(midiItem);
            return;
        }
        // The MIDI popup is open: the mouse chooses the plug-in.
        if (QAction* octave = Item(menu, QStringLiteral("Octave Up..."))) {
            GrabTo(menu->parentWidget() ? menu->parentWidget() : menu, "plugins", "context-menu-clips.png");
            GrabTo(menu, "plugins", "context-menu-midi-effects.png");
            clicked = true;
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(octave).center());
        }
    });
    poll.start();
    const QPoint at(pane->XOfTime(100), pane->GetTrackRowRect(1).ToQRect().center().y());
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, pane->mapToGlobal(at));
    QApplication::sendEvent(pane, &event);
    QApplication::processEvents();
    poll.stop();

    ASSERT_FALSE(top.empty()) << "the menu opened";
    EXPECT_NE(std::find(top.begin(), top.end(), "&MIDI Effects"), top.end());
    EXPECT_EQ(std::find(top.begin(), top.end(), "MIDI PLUGIN ROOT"), top.end()) << "the placeholder is replaced";
    EXPECT_EQ(std::find(top.begin(), top.end(), "AUDIO PLUGIN ROOT"), top.end());
    EXPECT_EQ(midi, (std::vector<std::string>{"Octave Up...", "Refuse...", "Start Marker...", "Stretch..."}));
    if (lv2) {
        EXPECT_NE(std::find(top.begin(), top.end(), "A&udio Effects"), top.end());
        EXPECT_FALSE(audio.empty());
    }
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(answered) << "the plug-in dialog opened";
    // Octave Up moved the selected clip's notes; one undo step under the plug-in's name.
    CStream* now = song->GetTrack(1)->GetStreams().GetAt(0);
    ASSERT_EQ(now->GetEventCount(), 2);
    EXPECT_EQ(now->GetEventPtr(0, nullptr)->GetKey(), 72);
    EXPECT_EQ(now->GetEventPtr(1, nullptr)->GetKey(), 76);
    ASSERT_TRUE(doc->GetUndoHistory().CanUndo());
    int index = -1;
    ASSERT_TRUE(doc->GetUndoHistory().GetUndoIndex(index));
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(index)->GetName(), "Octave Up");
    ASSERT_TRUE(doc->GetUndoHistory().Undo());
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetAt(0)->GetEventPtr(0, nullptr)->GetKey(), 60);
}

// Apply MIDI Effects through the program's command route (the console toolbar's button): enabled
// once a selected MIDI track's chain holds an effect, its dialog answered OK, the track's events
// rendered as one undo step and the chain emptied.
TEST_F(PlugInContextMenus, ApplyMidiEffectsRunsThroughTheCommandRoute)
{
    ASSERT_TRUE(OpenDocument(std::string()));
    CSeq* song = doc->GetSong();
    ClipWith({plugtest::NoteAt(0, 60, 240)});
    CTrack* track = song->GetTrack(1);
    doc->GetSelection()->SelectTrack(1, true);
    auto enabled = [&] {
        CCmdUI ui(ID_CONSOLE_MIDI_FX);
        EXPECT_TRUE(app->RouteCommand(ID_CONSOLE_MIDI_FX, &ui));
        return ui.IsEnabled();
    };
    EXPECT_FALSE(enabled()) << "no effect in the chain";
    void* chain = nullptr;
    ASSERT_TRUE(track->GetFxInsert(nullptr, &chain, true)) << "the program makes MIDI tracks' inserts";
    CMidiPlugInManager& midi = CMidiPlugInManager::GetInstance();
    EnsurePlugInsEnumerated();
    MfxGuid octave{};
    for (int i = 0; i < midi.GetCount(); ++i)
        if (midi.GetEntry(i)->GetMenuName() == "Octave Up")
            octave = midi.GetEntry(i)->GetClassId();
    ASSERT_TRUE(static_cast<CMidiFxChain*>(chain)->InsertPlugIn(0, octave));
    EXPECT_TRUE(enabled());

    ModalAnswers<> answer(
        [](QWidget* modal) {
            QTest::mouseClick(static_cast<QAbstractButton*>(GetDlgItem(modal, IDOK)), Qt::LeftButton);
        },
        20);
    app->RouteCommand(ID_CONSOLE_MIDI_FX, nullptr);
    answer.Stop();
    ASSERT_TRUE(answer.Done()) << "the dialog opened";
    EXPECT_EQ(song->GetTrack(1)->GetStreams().GetAt(0)->GetEventPtr(0, nullptr)->GetKey(), 72);
    EXPECT_EQ(static_cast<CMidiFxChain*>(chain)->GetCount(), 0) << "Delete the effects is set at first";
    int index = -1;
    ASSERT_TRUE(doc->GetUndoHistory().GetUndoIndex(index));
    EXPECT_STREQ(doc->GetUndoHistory().GetAt(index)->GetName(), "Apply MIDI Effects");
    EXPECT_FALSE(enabled()) << "the chain is empty now";
}

}  // namespace
