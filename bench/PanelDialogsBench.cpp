// "Widget Properties" opening, from the designer's double click to the dialog's first paint, on a
// song of 256 named tracks whose instrument has every name list full: 128 banks of 128 patches,
// note and controller names, and 16384 RPN and NRPN names. The slider's actions are an RPN and an
// NRPN (the longest lists the dialog fills), or a controller and a patch change. Goal: under
// 150 ms. The machine's load average is reported with the figure (load1).
#include "instruments/Instrument.h"
#include "instruments/InstrumentArray.h"
#include "instruments/InstrumentDefinitions.h"
#include "instruments/InstrumentMap.h"
#include "instruments/NameList.h"
#include "instruments/NameListArray.h"
#include "panels/dialogs/WidgetPropsDlg.h"
#include "panels/model/Action.h"
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelUndoActions.h"
#include "panels/model/PanelUndoHistory.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetFactory.h"
#include "panels/ui/DrawnControls.h"
#include "platform/ui/UiApp.h"
#include "song/Seq.h"
#include "song/Track.h"
#include "support/TestHome.h"

#include "BenchSkip.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QEvent>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// With 256 tracks, each of the 64 port and channel pairs set up below is used by four tracks.
constexpr int kTracks = 256;

// Builds the definitions as text in memory, the name lists first and the instrument last. The
// instrument refers to the lists by their bracketed titles, so a title changed in one place must
// be changed in the other.
std::string FullInstrumentDefinitions()
{
    std::string text = ".Patch Names\n";
    for (int b = 0; b < 128; ++b) {
        text += "[Full bank " + std::to_string(b) + "]\n";
        for (int n = 0; n < 128; ++n)
            text += std::to_string(n) + "=Patch " + std::to_string(n) + " of bank " + std::to_string(b) + "\n";
    }
    text += ".Note Names\n[Full notes]\n";
    for (int n = 0; n < 128; ++n)
        text += std::to_string(n) + "=Drum sound " + std::to_string(n) + "\n";
    text += ".Controller Names\n[Full controllers]\n";
    for (int n = 0; n < 128; ++n)
        text += std::to_string(n) + "=Controller " + std::to_string(n) + "\n";
    // The kind goes into both the section and the list title: RPN gives ".RPN Names" and "[Full
    // RPN]", which the instrument's line "RPN=Full RPN" refers to.
    for (const char* kind : {"RPN", "NRPN"}) {
        text += std::string(".") + kind + " Names\n[Full " + kind + "]\n";
        for (int n = 0; n < 16384; ++n)
            text += std::to_string(n) + "=" + kind + " parameter " + std::to_string(n) + "\n";
    }
    text += ".Instrument Definitions\n[Full instrument]\nControl=Full controllers\nRPN=Full RPN\nNRPN=Full NRPN\n";
    // The number in the brackets is the bank's index times 128: b = 2 gives "Patch[256]=Full bank
    // 2", and the last one is Patch[16256].
    for (int b = 0; b < 128; ++b)
        text += "Patch[" + std::to_string(b * 128) + "]=Full bank " + std::to_string(b) + "\n";
    text += "Key[*,*]=Full notes\n";
    return text;
}

// Runs until the dialog has painted once, then cancels it.
class COpenTimer : public QObject {
public:
    // Holds a time of the current round only once seen is true.
    std::chrono::steady_clock::time_point painted;
    bool seen = false;

protected:
    // Installed on the application, so it meets the events of every widget before they do. It
    // returns false on each path, so the dialog still gets its paint event; the time noted is that
    // of the event's arrival.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || seen)
            return false;
        // The dialog's child widgets are painted too, and other windows may be: the cast drops
        // what is no dialog, the title drops the other dialogs.
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || dialog->windowTitle() != QLatin1String("Widget Properties"))
            return false;
        seen = true;
        painted = std::chrono::steady_clock::now();
        // Queued, so that the dialog closes from the event loop and not from inside the delivery
        // of its own paint event.
        QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
};

void BM_WidgetPropertiesOpen256Tracks(benchmark::State& state)
{
    const bool rpn = state.range(0) != 0;
    TestHome home;
    CUiApp::Ensure();
    InstallPanelDrawing();
    InitInstruments();
    ReadInstrumentDefinitionsText(FullInstrumentDefinitions());
    CInstrument* instrument = nullptr;
    if (!GetInstruments().FindByName("Full instrument", instrument) || !instrument) {
        SkipRun(state, "the instrument did not load");
        return;
    }
    // Covers ports 0 to 3 with 16 channels each, the same 64 pairs the tracks are spread over.
    for (int port = 0; port < 4; ++port)
        for (int channel = 0; channel < 16; ++channel)
            AssignInstrument(port, channel, instrument);

    CSeq* song = CSeq::Create();
    for (int i = 0; i < kTracks; ++i) {
        CTrack* track = CTrack::Create(song, i);
        track->SetName(("Track with a longer name " + std::to_string(i + 1)).c_str());
        // Sixteen tracks fill a port, then the next one follows: i = 17 gives port 1, channel 1,
        // and i = 64 is back at port 0, channel 0.
        track->SetPort(i / 16 % 4);
        track->SetChannel(i % 16);
    }
    CPanelHostDefaults host;
    auto owned = std::make_unique<CPanel>(&host, song);
    CPanel& panel = *owned;
    panel.GetRootCluster()->SetRect(0, 0, 400, 300);
    CWidget* slider = CWidgetCtlFactory::CreateWidget(kWidgetSlider, &panel, panel.GetRootCluster());
    slider->SetRect(20, 20, 40, 120);
    slider->SetTrackNumber(0);
    if (rpn) {
        slider->GetFirstAction().Set(kActRpn, "1", "100", "7", 0, 0);
        slider->GetSecondAction().Set(kActNrpn, "1", "200", "7", 0, 0);
    } else {
        slider->GetFirstAction().Set(kActController, "1", "74", "7", 0, 0);
        slider->GetSecondAction().Set(kActPatch, "1", "256", "5", 0, 0);
    }
    CPanelUndoHistory history;
    COpenTimer timer;
    // The dialog is made inside the timed call, so there is no object of its own to filter
    // beforehand.
    qApp->installEventFilter(&timer);
    for (auto _ : state) {
        timer.seen = false;
        const auto start = std::chrono::steady_clock::now();
        EditPanelWidgetProperties(nullptr, &panel, &history, slider);
        // Without a paint, the time in the timer is not of this round, so the run ends with an
        // error instead of a false figure.
        if (!timer.seen) {
            state.SkipWithError("the dialog did not paint");
            break;
        }
        // Only the time up to the paint counts; closing the dialog falls outside it.
        state.SetIterationTime(std::chrono::duration<double>(timer.painted - start).count());
    }
    qApp->removeEventFilter(&timer);
    double load[1] = {0};
    // getloadavg returns how many averages it filled in, so on failure the counter is left out
    // rather than shown as 0.
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
    // The panel was given the song's pointer, so it goes before the song.
    owned.reset();
    CSeq::Destroy(song);
    ExitInstruments();
}
BENCHMARK(BM_WidgetPropertiesOpen256Tracks)
    ->ArgName("rpn")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
