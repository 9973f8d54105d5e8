// A widget's value in the graph: setting it (clamp, the track's start volume and pan, the
// variable, the conditional cluster, the redraw, the actions, the radio ring), recalculation and
// commit, and the event its actions build.
#include "panels/model/Widget.h"

#include "panels/model/Cluster.h"
#include "panels/model/Panel.h"
#include "panels/model/PanelHooks.h"
#include "panels/model/PanelWindow.h"
#include "panels/model/PanelcraftHostApp.h"
#include "panels/model/Variable.h"
#include "panels/model/WidgetCtl.h"
#include "song/Track.h"

#include <algorithm>

namespace {

// Shared by every panel: how deep widget value changes nest, and the Now time the outermost took.
int g_depth = 0;
int32_t g_now = 0;

} // namespace

int CWidget::SetValue(int32_t value, int notify, CDependent* source, int force)
{
    if (g_depth++ == 0)
        g_now = m_panel ? m_panel->GetNow() : 0;
    if (!force && (m_recalculated || value == m_value)) {
        --g_depth;
        return 0;
    }
    const int32_t old = m_value;
    m_queued = 0;
    m_recalculated = 1;
    m_value = ClampToRange(value);

    // At the start of the song a volume or pan widget edits the track's own setting.
    if (g_now == 0 && m_first.GetActionKind() == kActController && m_first.GetFirstDependent()) {
        const int32_t number = m_first.GetFirstDependent()->GetValue();
        CTrack* track = number == 7 || number == 10 ? GetTrack() : nullptr;
        if (track) {
            const int32_t v = std::clamp(m_value, -1, 127);
            if (number == 7)
                track->SetVolume(v);
            else
                track->SetPan(v);
            if (IPanelcraftHostApp* host = m_panel->GetHostApp()) {
                host->SendStoredMix(track, number, v);
                host->TrackChanged(track);
            }
        }
    }
    // The variable keeps the value it was given; the widget shows the clamped one.
    if (m_valueText.dep)
        if (CVariable* variable = m_valueText.dep->GetVariable())
            variable->SetValue(value, 0, nullptr, force);
    if (HasValueDependent() && m_ctl) {
        const bool visible = m_value != m_ctl->GetLow() || !m_parent;
        if (visible != m_ctl->GetVisible()) {
            m_ctl->SetVisible(visible);
            m_ctl->SetShadow(true);
        }
    }
    IPanelWindow* window = m_panel ? m_panel->GetPanelWnd() : nullptr;
    if (m_ctl && m_ctl->IsShown() && window)
        window->RedrawValue(this, old);
    if (m_ctl && m_ctl->IsActive()) {
        // An action is queued even when its value did not change: it sends in the commit.
        CAction& action = m_value == m_ctl->GetLow() && m_second.GetActionKind() != kActSameAsAbove ? m_second : m_first;
        action.SetValue(m_value, 0, nullptr, 0);
        action.MarkPending();
    }
    if (g_depth == 1 && m_radioNext != this)
        ResetRadioPartners(m_value);
    if (notify)
        Propagate(m_panel, source);
    if (m_ctl && m_ctl->GetType() == kWidgetCluster)
        InvalidateRect(false, true);
    m_queued = 0;
    m_recalculated = 0;
    --g_depth;
    return 1;
}

int CWidget::Recalc()
{
    if (m_queued && !m_recalculated) {
        if (m_valueText.dep)
            SetValue(m_valueText.dep->GetValue(), 0, nullptr, 0);
        m_recalculated = 1;
        m_queued = 0;
    }
    return 1;
}

int CWidget::Commit(int32_t /*now*/)
{
    if (m_ctl && m_ctl->GetType() == kWidgetCluster)
        InvalidateRect(false, true);
    m_queued = 0;
    m_recalculated = 0;
    return 1;
}

int CWidget::MakeEvent(CEvent& event, int& more, CAction** built)
{
    CAction* action = &m_first;
    if (m_ctl && m_value == m_ctl->GetLow() && m_second.GetActionKind() != kActSameAsAbove)
        action = &m_second;
    if (built)
        *built = action;
    return action->BuildEvent(event, more);
}

bool CWidget::RecordEvent(CAction* action, int trackIndex, CEvent& event)
{
    IPanelRecorder* recorder = m_panel ? m_panel->GetRecorder() : nullptr;
    return recorder && recorder->TakeEvent(this, action, trackIndex, event);
}
