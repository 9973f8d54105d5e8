// The state all panels share and its start-up and shut-down with the first and last live panel.
#include "panels/model/PanelLibrary.h"

#include "QRVUtil/Set.h"
#include "panels/model/PanelMetrics.h"
#include "panels/model/WidgetFactory.h"

#include <algorithm>

namespace {

// The single shared state. The measures and colours here count only while resources is true;
// otherwise the getters ask IPanelMetrics directly.
struct SLibrary {
    CSet<CPanel*> live{16};
    bool registrationPending = true;  // the one-time registrations, retried until they succeed
    bool resources = false;
    int avgCharWidth = 0;
    int lineHeight = 8;
    uint32_t colors[4] = {};
    SPanelLibraryCounts counts;
    int maxUndoSteps = 128;
    int baseOctave = 0;
    int showsBitmaps = 1;
};

// Built on first call, so it is ready even for a panel constructed during static initialisation.
SLibrary& Library()
{
    static SLibrary library;
    return library;
}

} // namespace

// Has to run before the first panel is added to the live set, since a non-empty set makes it
// return at once. A failed registration does not stop the measuring; it only turns the answer
// false.
bool PanelLibraryStartup()
{
    SLibrary& lib = Library();
    if (!lib.live.IsEmpty())
        return true;
    bool ok = true;
    if (lib.registrationPending) {
        // Counts attempts, so a failed registration and its retry add two.
        ++lib.counts.registrations;
        if (CWidgetCtlFactory::InitAll())
            lib.registrationPending = false;
        else
            ok = false;
    }
    // The fonts' measures and the colours, taken while any panel lives.
    IPanelMetrics& metrics = IPanelMetrics::Get();
    lib.avgCharWidth = metrics.GetAvgCharWidth();
    lib.lineHeight = std::max(metrics.GetLineHeight(), 8);
    lib.colors[0] = metrics.GetButtonHighlight();
    lib.colors[1] = metrics.GetButtonFace();
    lib.colors[2] = metrics.GetButtonText();
    lib.colors[3] = metrics.GetButtonShadow();
    lib.resources = true;
    ++lib.counts.startups;
    // StartupAll stands first so that it runs even when the registration failed.
    return CWidgetCtlFactory::StartupAll() && ok;
}

// Has to run after the last panel left the live set, or it does nothing. The registrations stay
// done, so a later start-up skips them.
bool PanelLibraryShutdown()
{
    SLibrary& lib = Library();
    if (!lib.live.IsEmpty())
        return true;
    lib.resources = false;
    ++lib.counts.shutdowns;
    return CWidgetCtlFactory::ShutdownAll();
}

void PanelLibraryAddLive(CPanel* panel)
{
    if (panel)
        Library().live.Add(panel);
}

void PanelLibraryRemoveLive(CPanel* panel)
{
    if (panel)
        Library().live.Remove(panel);
}

int GetLivePanelCount()
{
    return Library().live.GetCount();
}

// A negative index also gives null, so a loop over a count taken earlier must test the result.
CPanel* GetLivePanelAt(int index)
{
    const auto& live = Library().live;
    return index >= 0 && index < live.GetCount() ? live.GetAt(index) : nullptr;
}

// An index outside 0 to 3 gives 0, which is also the value of black.
uint32_t GetPanelSysColor(int which)
{
    SLibrary& lib = Library();
    if (which < 0 || which > 3)
        return 0;
    if (lib.resources)
        return lib.colors[which];
    IPanelMetrics& metrics = IPanelMetrics::Get();
    switch (which) {
    case kPanelBtnHighlight: return metrics.GetButtonHighlight();
    case kPanelBtnFace: return metrics.GetButtonFace();
    case kPanelBtnText: return metrics.GetButtonText();
    default: return metrics.GetButtonShadow();
    }
}

int GetPanelAvgCharWidth()
{
    return Library().resources ? Library().avgCharWidth : IPanelMetrics::Get().GetAvgCharWidth();
}

// The floor of 8 is repeated here so that the height obeys the same minimum before start-up as
// after it.
int GetPanelLineHeight()
{
    return Library().resources ? Library().lineHeight : std::max(IPanelMetrics::Get().GetLineHeight(), 8);
}

bool PanelLibraryHasResources()
{
    return Library().resources;
}

SPanelLibraryCounts GetPanelLibraryCounts()
{
    return Library().counts;
}

// While a panel is live the call has no effect.
void ResetPanelLibraryForTest()
{
    if (Library().live.IsEmpty())
        Library().registrationPending = true;
}

// Values are stored unchecked and replace the previous ones for the whole program.
void SetPanelLibrarySettings(int maxUndoSteps, int baseOctave, int showsBitmaps)
{
    Library().maxUndoSteps = maxUndoSteps;
    Library().baseOctave = baseOctave;
    Library().showsBitmaps = showsBitmaps;
}

int GetPanelMaxUndoSteps()
{
    return Library().maxUndoSteps;
}

int GetPanelBaseOctave()
{
    return Library().baseOctave;
}

int GetPanelShowsBitmaps()
{
    return Library().showsBitmaps;
}
