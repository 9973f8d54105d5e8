// The panel model: a value set on a 64-member group ring without a window, the default panel of
// 256 tracks, and one received controller offered to every action of a 64-strip panel.
#include "panels/model/Action.h"
#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "song/Event.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class CBenchHost : public CPanelHostDefaults {
public:
    int EnsureTrack(int) override { return 1; }
};

// A song of n MIDI tracks on port 0 and its panel; the transport is the do-nothing default.
struct SBenchPanel {
    explicit SBenchPanel(int tracks)
    {
        song = CSeq::Create();
        for (int i = 0; i < tracks; ++i) {
            CTrack* t = CTrack::Create(song, i);
            t->SetPort(0);
            t->SetChannel(i % 16);
        }
        panel = std::make_unique<CPanel>(&host, song);
    }
    ~SBenchPanel()
    {
        panel.reset();
        CSeq::Destroy(song);
    }
    std::vector<int> Numbers() const
    {
        std::vector<int> n;
        for (int i = 0; i < song->GetTracks().GetCount(); ++i)
            n.push_back(song->GetTracks().GetKeyAt(i));
        return n;
    }
    CBenchHost host;
    CSeq* song = nullptr;
    std::unique_ptr<CPanel> panel;
};

// Goal: under 0.5 ms for 64 members.
void BM_PanelGroupValue(benchmark::State& state)
{
    SBenchPanel b(1);
    const int n = int(state.range(0));
    std::vector<CWidget*> members;
    for (int i = 0; i < n; ++i) {
        CWidget* w = CWidgetCtlFactory::CreateWidget(kWidgetSlider, b.panel.get(), b.panel->GetRootCluster());
        w->SetTrackNumber(1);
        w->SetValueText(("g" + std::to_string(i)).c_str());
        w->GetCtl()->SetRange(0, 127 - i % 64, 0, 0);
        w->GetFirstAction().Set(kActController, nullptr, "7", ("g" + std::to_string(i)).c_str(), 0, 0);
        if (!members.empty())
            members[0]->JoinGroup(w, 1);
        members.push_back(w);
    }
    int32_t value = 0;
    for (auto _ : state) {
        value = (value + 37) % 128;
        members[0]->SetGroupValue(value, 0, 0);
        benchmark::DoNotOptimize(members.back()->GetValue());
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_PanelGroupValue)->Arg(16)->Arg(64)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

// Goal: under 50 ms for 256 tracks.
void BM_PanelBuildDefault(benchmark::State& state)
{
    SBenchPanel b(int(state.range(0)));
    const std::vector<int> numbers = b.Numbers();
    for (auto _ : state) {
        bool ok = b.panel->BuildDefaultPanel(numbers);
        benchmark::DoNotOptimize(ok);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PanelBuildDefault)->Arg(64)->Arg(256)->Complexity(benchmark::oN)->Unit(benchmark::kMillisecond);

// Goal: under 50 us for a 64-strip panel (a DIN port's 1000 messages a second then cost under 5 %
// of the user-interface thread). Tracks use the 16 channels in turn: the controller moves the
// volume of four strips.
void BM_PanelOfferController(benchmark::State& state)
{
    SBenchPanel b(64);
    b.panel->BuildDefaultPanel(b.Numbers());
    CEvent cc;
    cc.InitWithData(CEvent::Control, 7, 0);
    cc.SetChannel(0);
    int value = 0;
    int taken = 0;
    for (auto _ : state) {
        cc.SetParamValue(value = (value + 1) & 127, 0);
        taken = b.panel->OfferEvent(cc, -1);
        benchmark::DoNotOptimize(taken);
    }
    state.counters["actions"] = b.panel->GetActionCount();
    state.counters["taken"] = taken;
}
BENCHMARK(BM_PanelOfferController)->Unit(benchmark::kMicrosecond);

} // namespace
