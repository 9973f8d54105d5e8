// The console's audio track, aux and main strips without a sound server: which controls an aux
// bus's flags give, the container's columns, the custom names' bytes, the audio strip's send
// columns and switches, the main strip's controller numbering, scales and meter rules, the forced
// chases and the snapshot at time 0. Pictures go to build/test/test-output/console.
#include "audio/AudChannels.h"
#include "audio/AudDocument.h"
#include "audio/AudGain.h"
#include "console/AuxCustomNames.h"
#include "console/TrackMix.h"
#include "document/TunemillDoc.h"
#include "editing/Hints.h"
#include "engine/Engine.h"
#include "plugins/ui/PatchPointCtrl.h"
#include "platform/profile/PrivateProfile.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/SeqBag.h"
#include "song/Stream.h"
#include "song/Track.h"
#include "support/AppViewFixture.h"
#include "views/base/AppViews.h"
#include "views/console/AudioTrackStrip.h"
#include "views/console/AuxStrip.h"
#include "views/console/AuxStripContainer.h"
#include "views/console/ConsoleView.h"
#include "views/console/ConsoleViewFactory.h"
#include "views/console/MainStrip.h"
#include "views/console/StripSections.h"
#include "views/track/TrackViewFactory.h"
#include "support/TrackEvents.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <map>

namespace {

class ConsoleBusStrips : public AppViewFixture {
protected:
    void RegisterFactories() override
    {
        RegisterTrackViewFactory();
        RegisterConsoleViewFactory();
    }
    void TearDown() override
    {
        AppViewFixture::TearDown();
        CAudioTrackStrip::ResetTileFlag();
    }
    // A new song whose audio document has these buses with these flags.
    void Song(const std::vector<unsigned>& flags)
    {
        ASSERT_TRUE(OpenDocument(std::string()));
        doc->GetSong()->GetAudDocument()->SetFxLoopCount(static_cast<int>(flags.size()));
        for (size_t b = 0; b < flags.size(); ++b)
            doc->GetSong()->GetAudDocument()->GetFxLoop(static_cast<int>(b))->SetFlags(flags[b]);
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
    CTrack* AudioTrack(int number)
    {
        CSeq* song = doc->GetSong();
        CTrack* track = song->GetTrack(number) ? song->GetTrack(number) : CTrack::Create(song, number);
        track->SetPort(-1);
        return track;
    }
};

TEST_F(ConsoleBusStrips, AuxStripsHaveTheControlsTheirFlagsGive)
{
    Song({0x01, 0x07, 0x22, 0x1B, 0x40 | 0x03});
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    CAuxStripContainer* container = console->GetAuxContainer();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->GetAuxCount(), 5);
    struct Row {
        unsigned flags;
        bool bin, send, sendBalance, ret, returnBalance, output;
        int last;  // the last control in focus order
    } const rows[] = {
        {0x01, false, true, true, false, false, true, CStrip::idOutput},
        {0x07, true, true, true, true, true, true, CStrip::idOutput},
        {0x22, false, false, false, true, true, false, CAuxStrip::idReturnBalance},
        {0x1B, false, true, false, true, false, true, CStrip::idOutput},
        {0x43, false, true, true, true, true, true, CStrip::idOutput},
    };
    for (int b = 0; b < 5; ++b) {
        const Row& r = rows[b];
        CAuxStrip* aux = container->GetAux(b);
        SCOPED_TRACE(testing::Message() << "flags " << std::hex << r.flags);
        EXPECT_EQ(aux->GetBusFlags(), r.flags);
        EXPECT_EQ(aux->SendKnob().isVisibleTo(aux), r.send);
        EXPECT_EQ(aux->SendBalance().isVisibleTo(aux), r.sendBalance);
        EXPECT_EQ(aux->ReturnKnob().isVisibleTo(aux), r.ret);
        EXPECT_EQ(aux->ReturnBalance().isVisibleTo(aux), r.returnBalance);
        EXPECT_EQ(aux->OutputButton().isVisibleTo(aux), r.output);
        EXPECT_TRUE(aux->PrePostButton().isVisibleTo(aux));
        // The bin (0x04) is the first control after the name, across the strip below the name.
        ASSERT_EQ(aux->GetBin() != nullptr, r.bin);
        EXPECT_EQ(aux->FocusChain()[1], r.bin ? static_cast<QWidget*>(aux->GetBin())
                                              : r.send ? static_cast<QWidget*>(&aux->SendKnob())
                                                       : static_cast<QWidget*>(&aux->PrePostButton()));
        if (r.bin) {
            const QRect name = aux->FocusChain()[0]->geometry(), bin = aux->GetBin()->geometry();
            EXPECT_TRUE(aux->GetBin()->isVisibleTo(aux));
            EXPECT_EQ(bin.left(), name.left());
            EXPECT_GT(bin.top(), name.bottom());
            EXPECT_EQ(bin.width(), aux->width() - 6);
            EXPECT_EQ(bin.height(), 40);
            EXPECT_GT(aux->SendKnob().y(), bin.bottom());
        }
        EXPECT_EQ(aux->FocusChain().back(), r.output ? static_cast<QWidget*>(&aux->OutputButton())
                                                     : r.last == CAuxStrip::idReturnBalance
                                                           ? static_cast<QWidget*>(&aux->ReturnBalance())
                                                           : nullptr);
        // The controls of the bus's channel: 95, 96, 92, 93, each recorded on the bus's channel.
        if (r.send)
            EXPECT_EQ(aux->SendKnob().GetRecordedController(), 95);
        if (r.returnBalance)
            EXPECT_EQ(aux->ReturnBalance().GetRecordedController(), 93);
        if (r.sendBalance)
            EXPECT_EQ(aux->SendBalance().GetRecordedChannel(), b);
        std::vector<CConsoleControl*> recordable;
        aux->ListRecordableControls(recordable);
        EXPECT_EQ(recordable.size(), static_cast<size_t>(r.send + r.sendBalance + r.ret + r.returnBalance));
        // Forced chase with no automation and no engine value: 127, 64, 0, 64.
        if (r.send)
            EXPECT_EQ(aux->SendKnob().GetValue(), 127);
        if (r.sendBalance)
            EXPECT_EQ(aux->SendBalance().GetValue(), 64);
        if (r.ret)
            EXPECT_EQ(aux->ReturnKnob().GetValue(), 0);
        if (r.returnBalance)
            EXPECT_EQ(aux->ReturnBalance().GetValue(), 64);
        EXPECT_EQ(aux->GetName().toStdString(), "Aux  " + std::to_string(b + 1));
    }
    // The bin's row pushes the controls below it down; without one they start below the name.
    EXPECT_EQ(container->GetAux(1)->PrePostButton().y() - container->GetAux(0)->PrePostButton().y(), 41);
    EXPECT_EQ(container->GetAux(1)->GetStripRect().Height() - container->GetAux(0)->GetStripRect().Height(), 41);
    // The bus with flag 0x40: every audio strip's send to it has a knob and no switch.
    AudioTrack(1);
    doc->NotifyViews(nullptr, hintTrackReplaced, 1);
    QApplication::processEvents();
    auto* strip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetSendCount(), 5);
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(strip->HasSendButton(b), b != 4) << b;
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "console", "aux_strips_by_flags.png");
}

TEST_F(ConsoleBusStrips, ContainerStacksColumnsAndWritesCustomNames)
{
    Song({0x03, 0x03, 0x03, 0x03});
    // One stored name: the first bus takes it, the others the numbered default.
    const std::vector<uint8_t> stored = WriteAuxCustomNames({"Drums"});
    CSeqBag* item = CSeqBag::Create();
    item->SetName(kAuxCustomNamesItem);
    item->SetData(stored.data(), static_cast<int>(stored.size()));
    doc->GetSong()->GetBags().Add(item);
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    CAuxStripContainer* container = console->GetAuxContainer();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetAux(0)->GetName().toStdString(), "Drums");
    EXPECT_EQ(container->GetAux(3)->GetName().toStdString(), "Aux  4");
    // Every control lies inside its strip (the output menu at the bottom most of all).
    for (int i = 0; i < 4; ++i) {
        CAuxStrip* a = container->GetAux(i);
        EXPECT_LE(a->OutputButton().geometry().bottom(), a->height() - 1) << i;
    }

    // Four strips where two fit: two columns of two; the extent's height is the second column's.
    const int h = container->GetAux(0)->GetStripRect().Height();
    const int w = container->GetAux(0)->width();
    container->LayOutColumns(2 * h + h / 2);
    EXPECT_EQ(container->GetAux(0)->x(), container->GetAux(1)->x());
    EXPECT_EQ(container->GetAux(2)->x(), container->GetAux(0)->x() + w);
    EXPECT_EQ(container->GetAux(3)->y(), h);
    EXPECT_EQ(container->GetExtent().height(), 2 * h);
    EXPECT_EQ(container->GetExtent().width(), container->GetAux(3)->x() + w + 3);

    // Names of 1, 1 and 2 characters: three 4-byte lengths and four bytes, no terminators.
    container->GetAux(0)->SetName("A");
    container->GetAux(1)->SetName("B");
    container->GetAux(2)->SetName("Cd");
    container->GetAux(3)->SetName("");
    std::vector<unsigned char> bytes(container->WriteCustomNames(nullptr));
    EXPECT_EQ(bytes.size(), 20u);  // the fourth, empty name is a length alone
    container->WriteCustomNames(bytes.data());
    EXPECT_EQ(ReadAuxCustomNames(bytes.data(), 16), (std::vector<std::string>{"A", "B", "Cd"}));
    EXPECT_EQ(WriteAuxCustomNames({"A", "B", "Cd"}).size(), 16u);
    // A length that runs past the end ends the list, never the reader.
    const uint8_t truncated[] = {1, 0, 0, 0, 'A', 200, 0, 0, 0, 'B'};
    EXPECT_EQ(ReadAuxCustomNames(truncated, sizeof truncated), (std::vector<std::string>{"A"}));
}

TEST_F(ConsoleBusStrips, AudioStripTilesSendsAndFollowsItsTrack)
{
    Song({0x03, 0x03, 0x03, 0x03, 0x03, 0x03});
    CTrack* track = AudioTrack(1);
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* strip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetSendCount(), 6);
    // Tiling on: columns of 4 and 2, the strip at least two section widths + 6 wide.
    const CRect s0 = strip->SendSection(0)->GetRect(), s3 = strip->SendSection(3)->GetRect(),
                s4 = strip->SendSection(4)->GetRect(), s5 = strip->SendSection(5)->GetRect();
    EXPECT_EQ(s3.left, s0.left);
    EXPECT_EQ(s3.top, s0.top + 3 * s0.Height());
    EXPECT_EQ(s4.left, s0.left + s0.Width());
    EXPECT_EQ(s4.top, s0.top);
    EXPECT_EQ(s5.top, s0.top + s0.Height());
    EXPECT_GE(strip->width(), 2 * s0.Width() + 6);
    // A forced chase with nothing said: volume 127, pan 64, sends 0.
    EXPECT_EQ(strip->VolumeFader().GetValue(), 127);
    EXPECT_EQ(strip->PanSlider().GetValue(), 64);
    for (int n = 0; n < 6; ++n)
        EXPECT_EQ(strip->SendKnob(n).GetValue(), 0);
    // The send of aux 2 is controller 91 on channel 1; its tip gives the gain.
    EXPECT_EQ(strip->SendKnob(1).GetRecordedController(), 91);
    EXPECT_EQ(strip->SendKnob(1).GetRecordedChannel(), 1);
    strip->SetAuxSendLevel(64, 1, CTrackStrip::kShow, nullptr, false);
    EXPECT_EQ(strip->GetControlTip(&strip->SendKnob(1)).toStdString(), "Aux 2 Send Level = -11.9 dB");
    // Nine marks on the volume scale, 0 dB at the top.
    EXPECT_EQ(strip->VolumeFader().GetMarkingCount(), 9);
    EXPECT_EQ(strip->VolumeFader().GetMarking(8).value, 127);
    EXPECT_EQ(strip->VolumeFader().GetMarking(5).value, AudGainToMidiVol(0.25119));
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "console", "audio_strip_six_sends.png");

    // An archived track's mute: "A", disabled, and a remote mute changes nothing.
    track->SetArchive(true);
    doc->NotifyViews(nullptr, hintTracksChanged, 1);
    EXPECT_EQ(strip->MuteButton().GetWindowText().toStdString(), "A");
    EXPECT_FALSE(strip->MuteButton().isEnabled());
    const bool mutedBefore = track->IsMuted();
    strip->OnRemoteValue(&strip->MuteButton(), mutedBefore ? 0.f : 1.f, false);
    EXPECT_EQ(track->IsMuted(), mutedBefore);
    track->SetArchive(false);
    doc->NotifyViews(nullptr, hintTracksChanged, 1);

    // Snapshot at 0: volume and pan become the track's settings; only the sends are events.
    strip->VolumeFader().SetValue(90, 0);
    strip->PanSlider().SetValue(30, 0);
    strip->SendKnob(2).SetValue(77, 0);
    console->Snapshot();
    track = doc->GetSong()->GetTrack(1);
    ASSERT_NE(track, nullptr);
    EXPECT_EQ(track->GetVolume(), 90);
    EXPECT_EQ(track->GetPan(), 30);
    std::vector<std::pair<int, int>> events;  // (controller, channel)
    for (const TrackEvent& te : EventsOnTrack(track))
        if (te.event->GetType() == CEvent::Control)
            events.emplace_back(te.event->GetParamNumber(), te.event->GetChannel());
    EXPECT_EQ(events.size(), 6u);
    for (auto [controller, channel] : events)
        EXPECT_EQ(controller, 91);
}

TEST_F(ConsoleBusStrips, OneColumnOfSendsWhenTilingIsOff)
{
    WritePrivateProfileInt("Console View", "TileConsoleAuxSends", 0, app->GetIniPath().c_str());
    CAudioTrackStrip::ResetTileFlag();
    Song({0x03, 0x03, 0x03, 0x03, 0x03, 0x03});
    AudioTrack(1);
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* strip = dynamic_cast<CAudioTrackStrip*>(console->FindTrackStrip(1));
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(CAudioTrackStrip::GetSendsPerColumn(), 16);
    const CRect s0 = strip->SendSection(0)->GetRect(), s5 = strip->SendSection(5)->GetRect();
    EXPECT_EQ(s5.left, s0.left);
    EXPECT_EQ(s5.top, s0.top + 5 * s0.Height());
}

TEST_F(ConsoleBusStrips, MainStripsNumberTheirControllersAndKeepTheirScales)
{
    app->GetEngine()->GetAudioChannels().SetCounts(10, 2);
    Song({});
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    auto* main9 = dynamic_cast<CMainStrip*>(console->FindStrip(IConsoleStrip::kMainBus, 9));
    ASSERT_NE(main9, nullptr);
    // Bus 9: controller 41 on channels 2 and 3; both faders start at the engine's 103.
    EXPECT_FALSE(main9->IsOneMeter());
    EXPECT_EQ(main9->LeftFader().GetRecordedController(), 41);
    EXPECT_EQ(main9->LeftFader().GetRecordedChannel(), 2);
    EXPECT_EQ(main9->RightFader().GetRecordedChannel(), 3);
    EXPECT_EQ(main9->LeftFader().GetValue(), 103);
    EXPECT_EQ(main9->GetName().toStdString(), app->GetEngine()->GetAudioChannels().GetMainBusDescription(9));
    // 13 marks (velocity 127 is exactly 8.0); 0 dB at 103, +18 at 127.
    ASSERT_EQ(AudMidiVelToGain(127), 8.0);
    ASSERT_EQ(main9->LeftFader().GetMarkingCount(), 13);
    EXPECT_EQ(main9->LeftFader().GetMarking(9).value, 103);
    EXPECT_EQ(main9->LeftFader().GetMarking(12).value, 127);
    // The tip's gain is the velocity law's.
    main9->SetLeftVolume(127, CMainStrip::kShow, nullptr, false);
    EXPECT_TRUE(main9->GetControlTip(&main9->LeftFader()).endsWith("= 18.1 dB"))
        << main9->GetControlTip(&main9->LeftFader()).toStdString();
    // The meter keeps only its ranges and steps.
    for (auto [range, kept] : {std::pair{30, 60}, {42, 42}, {90, 90}}) {
        main9->SetMeterRange(range);
        EXPECT_EQ(main9->GetMeterRange(), kept);
    }
    for (auto [step, kept] : {std::pair{4, 6}, {12, 12}, {2, 2}}) {
        main9->SetMeterTickStep(step);
        EXPECT_EQ(main9->GetMeterTickStep(), kept);
    }

    // Peaks only: a level at or above 0 dB lights the lamp, which goes dark some time after.
    console->SetMeterOptions(true, true, true);
    EXPECT_FALSE(main9->Meter().isVisibleTo(main9));
    EXPECT_TRUE(main9->LeftPeak().isVisibleTo(main9));
    main9->SetMeterLevels(0.2f, -10.f);
    main9->ApplyPendingPeaks();
    EXPECT_EQ(main9->LeftPeak().GetState(), 1);
    EXPECT_EQ(main9->RightPeak().GetState(), 0);
    int updates = 0;
    while (main9->LeftPeak().GetState() == 1 && updates < 100) {
        main9->SetMeterLevels(-20.f, -20.f);
        main9->ApplyPendingPeaks();
        main9->LeftPeak().grab();
        ++updates;
    }
    EXPECT_EQ(main9->LeftPeak().GetState(), 0);
    EXPECT_GT(updates, 5);
    GrabTo(static_cast<QWidget*>(console->GetChildFrame()), "console", "main_strips_peaks_only.png");

    // One meter: one fader, no 542, one control listed.
    CMainStrip one(console, 0, true);
    one.setGeometry(0, 0, 60, 400);
    ASSERT_TRUE(one.CreateControls(true));
    EXPECT_EQ(one.GetControl(CStrip::idVolumeRight), nullptr);
    EXPECT_NE(one.GetControl(CStrip::idVolume), nullptr);
    std::vector<CConsoleControl*> controls;
    one.ListControls(controls);
    EXPECT_EQ(controls.size(), 1u);
    EXPECT_EQ(one.GetStripRect().Width(), one.GetFaderWidth() + 6);
}

TEST_F(ConsoleBusStrips, BusStripsFollowTheAutomationTrack)
{
    app->GetEngine()->GetAudioChannels().SetCounts(1, 0);
    Song({0x03});
    CSeq* song = doc->GetSong();
    // The automation track: main 0 left at 90, the bus's send at 50, from time 0.
    CTrack* automation = CTrack::Create(song, 4);
    automation->SetPort(-1);
    automation->SetMixAutomationFlag(true);
    CStream* clip = CStream::Create(automation, 4, true);
    for (auto [number, channel, value] : {std::tuple{40, 0, 90}, {95, 0, 50}}) {
        CEvent e;
        e.InitWithData(CEvent::Control, number, value);
        e.SetChannel(channel);
        e.SetTime(0);
        clip->AppendEvent(e);
    }
    CConsoleView* console = OpenConsole();
    ASSERT_NE(console, nullptr);
    EXPECT_EQ(console->FindTrackStrip(4), nullptr);
    auto* main = dynamic_cast<CMainStrip*>(console->FindStrip(IConsoleStrip::kMainBus, 0));
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->GetTrackNumber(), 4);
    EXPECT_EQ(main->LeftFader().GetValue(), 90);
    EXPECT_EQ(main->RightFader().GetValue(), 103);
    CAuxStrip* aux = console->GetAuxContainer()->GetAux(0);
    EXPECT_EQ(aux->GetTrackNumber(), 4);
    EXPECT_EQ(aux->SendKnob().GetValue(), 50);

    // Snapshot at 0: the values at the time in the automation track's clip are replaced, the
    // right fader's added; nothing else is written there.
    main->LeftFader().SetValue(80, 0);
    aux->SendKnob().SetValue(40, 0);
    console->Snapshot();
    std::map<std::pair<int, int>, int> at0;  // (controller, channel) -> value at time 0
    int events = 0;
    CTrack* after = song->GetTrack(4);
    for (const auto& [clip, index, e, t] : EventsOnTrack(after))
        if (e->GetType() == CEvent::Control && t == 0) {
            at0[{e->GetParamNumber(), e->GetChannel()}] = e->GetParamValue();
            ++events;
        }
    EXPECT_EQ(at0, (std::map<std::pair<int, int>, int>{
                       {{40, 0}, 80}, {{40, 1}, 103}, {{95, 0}, 40}, {{96, 0}, 64}, {{92, 0}, 0}, {{93, 0}, 64}}));
    EXPECT_EQ(events, 6);
}

} // namespace
