// The default panel for a set of tracks: one strip per track with Mute, Chorus, Reverb, Pan and
// Volume (an audio track: Mute, Arm, Pan and Volume), laid out from the panel font's measures.
#include "panels/model/Panel.h"

#include "QRVUtil/ResModule.h"
#include "QRVUtil/StringDictDict.h"
#include "panels/model/Action.h"
#include "panels/model/Cluster.h"
#include "panels/model/PanelLibrary.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/WidgetCtl.h"
#include "panels/model/WidgetFactory.h"
#include "song/Seq.h"
#include "song/Track.h"

#include <algorithm>
#include <cstdio>

namespace {

enum : int {
    kStrMute = 29177,
    kStrMuteVar = 29178,
    kStrChorus = 29179,
    kStrArm = 29180,
    kStrChorusVar = 29181,
    kStrArmVar = 29182,
    kStrReverb = 29184,
    kStrReverbVar = 29186,
    kStrPan = 29187,
    kStrPanVar = 29188,
    kStrVolume = 29189,
    kStrVolumeVar = 29190,
};

std::string Res(int id)
{
    const char* s = GetResString(GetResourceModule(), id);
    return s ? s : "";
}

// The string with the track number in place of its one "%d".
std::string WithNumber(int id, int n)
{
    std::string pattern = Res(id);
    const size_t at = pattern.find("%d");
    if (at != std::string::npos)
        pattern.replace(at, 2, std::to_string(n));
    return pattern;
}

// Room beside a strip's title: its raised frame and a little air on each side.
constexpr int32_t kTitleMargin = 8;

struct SRow {
    int type;
    int label;
    int variable;
    int32_t kind;     // Track Parameter or Controller
    const char* controller;
    int32_t param;
    int32_t y;
    int32_t height;
    int32_t initial;
};

} // namespace

bool CPanel::BuildDefaultPanel(const std::vector<int>& requested)
{
    BeginUpdate();
    SetReady(false);
    RemoveAll();
    const int32_t w = GetPanelAvgCharWidth(), h = GetPanelLineHeight();
    const int32_t K = h + 2 * w + 10 * h / 4;
    const int32_t L = h / 3 + 10 * h / 4;
    const int screen = IPanelMetrics::Get().GetScreenHeight();
    const int32_t S = screen < 500 ? 5 * K / 3 : screen < 700 ? 2 * K : 3 * K;
    std::vector<int> tracks(requested);
    std::sort(tracks.begin(), tracks.end());
    tracks.erase(std::unique(tracks.begin(), tracks.end()), tracks.end());
    auto fail = [this] {
        SetReady(true);
        EndUpdate();
        return false;
    };
    int32_t x = 3;
    for (int number : tracks) {
        CTrack* track = m_song ? m_song->GetTrack(number) : nullptr;
        if (!track)
            continue;
        const int n = number + 1;
        auto* strip = static_cast<CWCluster*>(CWidgetCtlFactory::CreateWidget(kWidgetCluster, this, m_root.get()));
        if (!strip || !strip->GetCtl())
            return fail();
        strip->SetTrackNumber(n);
        const std::string name = *track->GetName() ? std::string(track->GetName()) : WithNumber(kStrDefaultTrackName, n);
        strip->GetCtl()->SetText(name.c_str());
        strip->GetCtl()->SetLabelFont(kPanelFontValue);
        // A strip is widened to show its title whole, up to three times its width (a longer one is
        // cut); its widgets stay in the middle.
        const int32_t narrow = 6 * w + 7;
        const int32_t width =
            std::clamp(IPanelMetrics::Get().GetTextWidth(kPanelFontValue, name.c_str()) + kTitleMargin, narrow, 3 * narrow);
        strip->SetRect(x, 3, width, L + S + 3 * K + 2 * h + 4);
        const bool audio = CTrack::IsAudioPort(track->GetPort());
        std::vector<SRow> rows;
        rows.push_back({kWidgetButton, kStrMute, kStrMuteVar, kActTrackParam, nullptr, kParamMute, h + 2, L, 0});
        if (audio) {
            rows.push_back({kWidgetButton, kStrArm, kStrArmVar, kActTrackParam, nullptr, kParamArm, h + L + 14, L, -1});
        } else {
            rows.push_back({kWidgetKnob, kStrChorus, kStrChorusVar, kActController, "93", 0, h + L + 2, K, 0});
            rows.push_back({kWidgetKnob, kStrReverb, kStrReverbVar, kActController, "91", 0, h + L + K + 2, K, 0});
        }
        rows.push_back({kWidgetKnob, kStrPan, kStrPanVar, kActController, "10", 0, h + L + 2 * K + 2, K, 64});
        rows.push_back({kWidgetSlider, kStrVolume, kStrVolumeVar, kActController, "7", 0, h + L + 3 * K + 2, S, 127});
        for (const SRow& row : rows) {
            CWidget* widget = CWidgetCtlFactory::CreateWidget(row.type, this, strip);
            if (!widget || !widget->GetCtl())
                return fail();
            CWidgetCtl* ctl = widget->GetCtl();
            ctl->SetText(Res(row.label).c_str());
            widget->SetRect(x + (width - 6 * w) / 2, row.y, 6 * w, row.height);
            widget->SetTrackNumber(n);
            const std::string variable = WithNumber(row.variable, n);
            widget->SetValueText(variable.c_str());
            // The value is set before the action exists, so that building a panel leaves the
            // track's own volume and pan alone.
            const int32_t high = row.param == kParamArm ? n - 1 : 127;
            ctl->SetRange(row.initial < 0 ? -1 : 0, high, row.initial, 0);
            widget->GetFirstAction().Set(row.kind, nullptr, row.controller, variable.c_str(), 0, row.param);
        }
        AddTrack(number);
        x = strip->GetCtl()->GetRect().right;
    }
    m_root->FitToChildren(nullptr, false);
    CompileAll(0);
    TrackChanged(-1);
    CDependent::Propagate(this, nullptr);
    SetReady(true);
    EndUpdate();
    return true;
}
